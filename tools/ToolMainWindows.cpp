// scandeck-tool on Windows: the arguments as UTF-8 from the wide command line, and standard
// streams in binary mode, so that the tool writes what it writes on Linux byte for byte to a
// file or a pipe. A console shows UTF-8 bytes in its own code page, so
// text for a console is written to it as wide text.

#include "ToolCommands.h"
#include "WindowsConsole.h"
#include "WindowsText.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main() {
    for (FILE* stream : {stdin, stdout, stderr}) {
        _setmode(_fileno(stream), _O_BINARY);
    }
    const std::vector<std::wstring> wide = scandeck::wideArguments();
    std::vector<std::string> args;
    for (std::size_t i = 1; i < wide.size(); ++i) {
        args.push_back(scandeck::utf8Text(wide[i]));
    }
    const HANDLE outConsole = scandeck::consoleOf(STD_OUTPUT_HANDLE);
    const HANDLE errConsole = scandeck::consoleOf(STD_ERROR_HANDLE);
    std::ostringstream outText;
    std::ostringstream errText;
    const int status = scandeck::runTool(args, outConsole != nullptr ? outText : std::cout,
                                         errConsole != nullptr ? errText : std::cerr);
    if (outConsole != nullptr) {
        scandeck::writeToConsole(outConsole, scandeck::wideText(outText.str()));
    }
    if (errConsole != nullptr) {
        scandeck::writeToConsole(errConsole, scandeck::wideText(errText.str()));
    }
    return status;
}
