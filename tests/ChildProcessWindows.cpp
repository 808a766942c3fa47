/*
 * Builds a command line and an environment block as single wide strings, starts the program with
 * its outputs bound to two files, then waits for it. Each argument is quoted so that the child's C
 * library splits the line into the same arguments again. Both files have to open before the
 * process is created, and this process's handles to them are closed whether or not it started.
 */
#include "ChildProcess.h"
#include "WindowsText.h"

#include <map>
#include <windows.h>

namespace testing_tool {
namespace {

// One argument as the C library's command-line parser reads it back.
std::wstring quoted(const std::wstring& arg) {
    // An empty argument needs the quotes too, or it would vanish from the line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows, so a run is counted until the next
        // character decides. Before a quote, n of them become 2n + 1: one becomes three.
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

// This process's environment with `changes` applied, as CreateProcessW takes it.
std::wstring environmentBlock(const std::vector<EnvironmentEntry>& changes) {
    std::map<std::wstring, std::wstring> variables;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring text(entry);
        // The search starts at 1 because Windows keeps entries such as =C:=C:\work, whose name
        // itself begins with an equals sign.
        const std::size_t equals = text.find(L'=', 1);
        if (equals != std::wstring::npos) {
            variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    FreeEnvironmentStringsW(strings);
    for (const auto& [name, value] : changes) {
        if (value) {
            variables[scandeck::wideText(name)] = scandeck::wideText(*value);
        } else {
            variables.erase(scandeck::wideText(name));
        }
    }
    std::wstring block;
    for (const auto& [name, value] : variables) {
        block += name + L"=" + value + L'\0';
    }
    // One more zero after the last entry's own ends the block.
    return block + L'\0';
}

// The handle must be inheritable, or the child could not use it as a standard stream.
HANDLE inheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(scandeck::wideText(path).c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

int runChildProcess(const std::string& program, const std::filesystem::path& folder,
                    const std::vector<std::string>& args,
                    const std::vector<EnvironmentEntry>& environment, const std::string& outPath,
                    const std::string& errPath) {
    std::wstring commandLine = quoted(scandeck::wideText(program));
    for (const std::string& arg : args) {
        commandLine += L" " + quoted(scandeck::wideText(arg));
    }
    std::wstring block = environmentBlock(environment);
    const HANDLE out = inheritableFile(outPath);
    const HANDLE err = inheritableFile(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // No console: the child writes to the files only (a console host would hold them open).
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                         CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, block.data(),
                                        folder.wstring().c_str(), &startup, &process) != 0;
    // A started child has inherited its own copies, so these can go before the wait.
    for (const HANDLE file : {out, err}) {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
    if (!started) {
        return -1;
    }
    // Without the wait, the exit code of a running child would read as STILL_ACTIVE.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

} // namespace testing_tool
