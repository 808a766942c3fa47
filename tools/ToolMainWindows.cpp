// scandeck-tool on Windows: the arguments as UTF-8 from the wide command line, and standard
// streams in binary mode, so that the tool writes what it writes on Linux byte for byte to a
// file or a pipe. A console shows UTF-8 bytes in its own code page, so
// text for a console is written to it as wide text.

#include "ToolCommands.h"
#include "WindowsText.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

namespace {

// The console that standard stream `which` shows, or none when it goes to a file or a pipe.
HANDLE consoleOf(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0
               ? handle
               : nullptr;
}

void writeToConsole(HANDLE console, const std::string& utf8) {
    const std::wstring wide = scandeck::wideText(utf8);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

} // namespace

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
    const HANDLE outConsole = consoleOf(STD_OUTPUT_HANDLE);
    const HANDLE errConsole = consoleOf(STD_ERROR_HANDLE);
    std::ostringstream outText;
    std::ostringstream errText;
    const int status = scandeck::runTool(args, outConsole != nullptr ? outText : std::cout,
                                         errConsole != nullptr ? errText : std::cerr);
    if (outConsole != nullptr) {
        writeToConsole(outConsole, outText.str());
    }
    if (errConsole != nullptr) {
        writeToConsole(errConsole, errText.str());
    }
    return status;
}
