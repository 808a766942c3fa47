// scandeck-tool on Windows: the arguments as UTF-8 from the wide command line, and standard
// streams in binary mode, so that the tool writes what it writes on Linux byte for byte.

#include "ToolCommands.h"
#include "WindowsText.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <string>
#include <vector>
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

int main() {
    for (FILE* stream : {stdin, stdout, stderr}) {
        _setmode(_fileno(stream), _O_BINARY);
    }
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        args.push_back(scandeck::utf8Text(wide[i]));
    }
    LocalFree(wide);
    return scandeck::runTool(args, std::cout, std::cerr);
}
