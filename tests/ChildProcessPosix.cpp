/*
 * Forks, and in the child redirects both outputs, changes folder, applies the environment and
 * replaces itself with the program, while the parent waits and turns the wait status into one
 * number. A step that fails in the child ends it with 127, so the caller gets 127; -1 comes from a
 * failed fork or wait.
 */
#include "ChildProcess.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_tool {

int runChildProcess(const std::string& program, const std::filesystem::path& folder,
                    const std::vector<std::string>& args,
                    const std::vector<EnvironmentEntry>& environment, const std::string& outPath,
                    const std::string& errPath) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opened before chdir, so relative output paths are taken from the parent's folder.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        for (const auto& [name, value] : environment) {
            if ((value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str())) !=
                0) {
                ::_exit(127);
            }
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // An abort, signal 6, gives 134.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testing_tool
