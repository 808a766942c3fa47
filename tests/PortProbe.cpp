// scandeck-portprobe: drives the real port helper from inside an emulated machine and prints
// what it finds, ending with one verdict line per case. It is built for the emulated-drive
// test only; never run it against the ports of a real machine.
//
//   scandeck-portprobe [--as-user] protocol HELPER      the protocol, the rights, bad requests
//   scandeck-portprobe [--as-user] poll NAME ROUTE HELPER [ARG...]
//                                    "OK", a full poll with Status 50, no right left, and a
//                                    resource file open for ROUTE "resource", none for "ports"
//   scandeck-portprobe reader HELPER                    a full poll through the editor's reader
//   scandeck-portprobe refused NAME TEXT COMMAND...     "NO" with TEXT in it, exit 1, no answer
//   scandeck-portprobe list NAME LINE HELPER            `--list` holds LINE, leaves stdin alone
//   scandeck-portprobe recheck SHELL-COMMAND HELPER     a serving helper stops once SHELL-COMMAND
//                                                       has given the channel to a driver
//   scandeck-portprobe [--as-user] stopped ROUNDS SECONDS LOAD FREE HELPER
//                                    a helper stopped at a random moment of a flood of requests
//                                    while LOAD gives the channel to a driver, and continued
//                                    SECONDS later, answers nothing more and is gone; FREE takes
//                                    the driver away again before each round
//   scandeck-portprobe [--as-user] exec COMMAND [ARG...]  run COMMAND in the probe's place
//   scandeck-portprobe grant FILE                       give FILE the package's capabilities
//
// --as-user runs the helper as user and group 1000, so that its rights come from its file
// capabilities only, as on an installed system.

#include "PortProtocol.h"
#include "SmallPort.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/capability.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kReplyMs = 3000;
constexpr uid_t kUser = 1000;

bool g_asUser = false;

struct Helper {
    pid_t pid = -1;
    int toHelper = -1;
    int fromHelper = -1;
    int errorsFromHelper = -1;
};

// Becomes the user with --as-user and runs `command`; returns only when it cannot.
void run(const std::vector<std::string>& command) {
    if (g_asUser &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0)) {
        ::_exit(126);
    }
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const auto& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

Helper start(const std::vector<std::string>& command) {
    int in[2];
    int out[2];
    int err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            ::close(fd);
        }
        run(command);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    return {pid, in[1], out[0], err[0]};
}

// Reads up to `size` bytes, stopping at the end of output or after a quiet spell.
std::string readSome(int fd, std::size_t size, int quietMs = kReplyMs) {
    std::string text;
    while (text.size() < size) {
        pollfd waitFor{fd, POLLIN, 0};
        if (::poll(&waitFor, 1, quietMs) <= 0) {
            break;
        }
        char c;
        if (::read(fd, &c, 1) != 1) {
            break;
        }
        text.push_back(c);
    }
    return text;
}

std::string lineFrom(int fd) {
    std::string line;
    for (;;) {
        const std::string c = readSome(fd, 1);
        if (c.empty() || c == "\n") {
            return line;
        }
        line += c;
    }
}

std::string firstLine(const Helper& helper) {
    return lineFrom(helper.fromHelper);
}

int exitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int finish(Helper& helper) {
    ::close(helper.toHelper);
    ::close(helper.fromHelper);
    ::close(helper.errorsFromHelper);
    int status = 0;
    ::waitpid(helper.pid, &status, 0);
    return exitCode(status);
}

std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string shown(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        text += hex(static_cast<unsigned char>(c), 2) + " ";
    }
    return text;
}

bool writeBytes(int fd, const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Lines "CapInh:" ... "NoNewPrivs:" of the helper's /proc status; false when any right is left.
// The bounding set can be emptied only by a helper that root runs; for an ordinary user it
// stays full, which grants nothing once no_new_privs is set.
bool printRights(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool none = true;
    int seen = 0;
    for (std::string line; std::getline(status, line);) {
        const bool capability = line.rfind("Cap", 0) == 0;
        if (!capability && line.rfind("NoNewPrivs:", 0) != 0) {
            continue;
        }
        std::printf("helper %s\n", line.c_str());
        ++seen;
        const std::string value = line.substr(line.find(':') + 1);
        if (capability && (line.rfind("CapBnd:", 0) != 0 || !g_asUser)) {
            none = none && value.find_first_not_of("0\t ") == std::string::npos;
        } else if (!capability) {
            none = none && value.find('1') != std::string::npos;
        }
    }
    return none && seen == 6;
}

int verdict(const std::string& name, const std::vector<std::string>& faults) {
    for (const auto& fault : faults) {
        std::printf("fault: %s\n", fault.c_str());
    }
    std::printf("SCANDECK-VERDICT %s %s\n", name.c_str(), faults.empty() ? "PASS" : "FAIL");
    std::fflush(stdout);
    return faults.empty() ? 0 : 1;
}

using namespace scandeck::portprotocol;
// One request of `kind` for the register at `offset`.
std::string request(char kind, unsigned offset) {
    return {kind, static_cast<char>(offset)};
}

// Every byte register from Status down, then the Data word.
const std::string kFullPoll = [] {
    std::string poll;
    for (unsigned offset = kLastOffset; offset > 0; --offset) {
        poll += request(kReadByte, offset);
    }
    return poll + request(kReadWord, 0);
}();

// One full poll; a fault unless all nine bytes come with Status 50.
void pollOnce(const Helper& helper, std::vector<std::string>& faults) {
    writeBytes(helper.toHelper, kFullPoll);
    const std::string answer = readSome(helper.fromHelper, 9);
    std::printf("poll (7 6 5 4 3 2 1, data lo hi): %s\n", shown(answer).c_str());
    if (answer.size() != 9) {
        faults.push_back("the poll was not answered in full");
    } else if (static_cast<unsigned char>(answer[0]) != 0x50) {
        faults.push_back("status is not 50");
    }
}

// The sysfs resource files that `pid` holds open.
std::vector<std::string> openResourceFiles(pid_t pid) {
    std::vector<std::string> files;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd/";
    for (int fd = 0; fd < 64; ++fd) {
        char target[512];
        const ssize_t n = ::readlink((folder + std::to_string(fd)).c_str(), target, sizeof target);
        if (n <= 0) {
            continue;
        }
        const std::string path(target, static_cast<std::size_t>(n));
        if (path.rfind("/sys/", 0) == 0 && path.find("/resource") != std::string::npos) {
            std::printf("helper fd %d: %s\n", fd, path.c_str());
            files.push_back(path);
        }
    }
    return files;
}

int pollCase(const std::string& name, const std::string& route,
             const std::vector<std::string>& command) {
    std::vector<std::string> faults;
    Helper helper = start(command);
    const std::string line = firstLine(helper);
    std::printf("first line: %s\n", line.c_str());
    if (line != kServingLine) {
        faults.push_back("no OK line");
    }
    pollOnce(helper, faults);
    if (!printRights(helper.pid)) {
        faults.push_back("the helper kept some right");
    }
    const bool throughResource = !openResourceFiles(helper.pid).empty();
    if (throughResource != (route == "resource")) {
        faults.push_back("the helper does not read through " + route);
    }
    const int code = finish(helper);
    std::printf("exit at end of input: %d\n", code);
    if (code != kExitDone) {
        faults.push_back("end of input did not end the helper cleanly");
    }
    return verdict(name, faults);
}

int protocolCase(const std::string& helperPath) {
    std::vector<std::string> faults;
    if (pollCase("protocol-poll", "ports", {helperPath}) != 0) {
        faults.push_back("the poll failed");
    }
    const std::pair<const char*, std::string> badRequests[] = {
        {"word at offset 1", request(kReadWord, 1)},
        {"byte at offset 8", request(kReadByte, kLastOffset + 1)},
        {"unknown request", request('X', 1)}};
    for (const auto& [name, badRequest] : badRequests) {
        Helper bad = start({helperPath});
        firstLine(bad);
        // A good request follows the bad one: it must stay unanswered.
        writeBytes(bad.toHelper, badRequest + request(kReadByte, kLastOffset));
        const std::string reply = readSome(bad.fromHelper, 1);
        int status = 0;
        const bool ended = ::waitpid(bad.pid, &status, 0) == bad.pid;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::printf("%s: answered %zu bytes, exit %d\n", name, reply.size(), code);
        if (!reply.empty() || !ended || code != kExitProtocolBroken) {
            faults.push_back(std::string(name) + " did not end the helper");
        }
        ::close(bad.toHelper);
        ::close(bad.fromHelper);
        ::close(bad.errorsFromHelper);
    }
    return verdict("protocol", faults);
}

int readerCase(const std::string& helperPath) {
    scandeck::TSmallPort reader({helperPath});
    reader.OpenDriver();
    std::string values;
    std::uint8_t status = 0;
    const std::uint16_t bytePorts[] = {0x177, 0x176, 0x175, 0x174, 0x173, 0x172, 0x171};
    for (const std::uint16_t port : bytePorts) {
        const std::uint8_t value = reader.ReadByte(port);
        if (port == 0x177) {
            status = value;
        }
        values += hex(value, 2) + " ";
    }
    values += hex(reader.ReadWord(0x170), 4);
    reader.CloseDriver();
    std::printf("reader poll (7 6 5 4 3 2 1 data): %s\n", values.c_str());
    return verdict("reader", status == 0x50 ? std::vector<std::string>{}
                                            : std::vector<std::string>{"status is not 50"});
}

int refusedCase(const std::string& name, const std::string& text,
                const std::vector<std::string>& command) {
    std::vector<std::string> faults;
    Helper helper = start(command);
    const std::string line = firstLine(helper);
    std::printf("first line: %s\n", line.c_str());
    if (line.rfind(kRefusalPrefix, 0) != 0 || line.find(text) == std::string::npos) {
        faults.push_back("no NO line naming \"" + text + "\"");
    }
    // A refusing helper has ended; were it serving, this request would be answered.
    writeBytes(helper.toHelper, request(kReadByte, kLastOffset));
    const std::string answer = readSome(helper.fromHelper, 1, 500);
    if (!answer.empty()) {
        faults.push_back("a refusing helper answered a request");
    }
    const int code = finish(helper);
    std::printf("exit: %d\n", code);
    if (code != kExitRefused) {
        faults.push_back("the exit status of a refusal is not 1");
    }
    return verdict(name, faults);
}

int listCase(const std::string& name, const std::string& expected, const std::string& helperPath) {
    std::vector<std::string> faults;
    Helper helper = start({helperPath, "--list"});
    // Bytes waiting on standard input, which `--list` must leave there.
    writeBytes(helper.toHelper, request(kReadByte, kLastOffset));
    std::string output;
    for (std::string line; !(line = lineFrom(helper.fromHelper)).empty();) {
        std::printf("list: %s\n", line.c_str());
        output += line + "\n";
    }
    const std::string errors = lineFrom(helper.errorsFromHelper);
    if (!errors.empty()) {
        std::printf("list stderr: %s\n", errors.c_str());
    }
    int status = 0;
    ::waitpid(helper.pid, &status, 0);
    const int code = exitCode(status);
    int unread = -1;
    ::ioctl(helper.toHelper, FIONREAD, &unread);
    std::printf("exit: %d, bytes left on its input: %d\n", code, unread);
    if (unread != 2) {
        faults.push_back("--list read its standard input");
    }
    if (output.find(expected + "\n") == std::string::npos) {
        faults.push_back("no line \"" + expected + "\"");
    }
    if (code != kExitDone) {
        faults.push_back("--list did not exit 0");
    }
    ::close(helper.toHelper);
    ::close(helper.fromHelper);
    ::close(helper.errorsFromHelper);
    return verdict(name, faults);
}

int recheckCase(const std::string& shellCommand, const std::string& helperPath) {
    std::vector<std::string> faults;
    Helper helper = start({helperPath});
    const std::string line = firstLine(helper);
    std::printf("first line: %s\n", line.c_str());
    if (line != kServingLine) {
        faults.push_back("no OK line while the channel is free");
    }
    pollOnce(helper, faults);
    const int shell = std::system(shellCommand.c_str());
    std::printf("'%s': %d\n", shellCommand.c_str(), shell);
    if (shell != 0) {
        faults.push_back("the command that gives the channel to a driver failed");
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    writeBytes(helper.toHelper, request(kReadByte, kLastOffset));
    const std::string answer = readSome(helper.fromHelper, 1);
    std::printf("Status after the driver came: %zu bytes\n", answer.size());
    if (!answer.empty()) {
        faults.push_back("the helper answered after a driver took the channel");
    }
    const std::string reason = lineFrom(helper.errorsFromHelper);
    std::printf("helper stderr: %s\n", reason.c_str());
    if (reason.empty()) {
        faults.push_back("no reason on standard error");
    }
    const int code = finish(helper);
    std::printf("exit: %d\n", code);
    if (code == 0 || code >= 128) {
        faults.push_back("the helper did not end with a non-zero status of its own");
    }
    return verdict("recheck", faults);
}

// Everything the helper has written so far, without waiting.
std::size_t drain(int fd) {
    std::size_t got = 0;
    char buffer[4096];
    for (;;) {
        pollfd waitFor{fd, POLLIN, 0};
        if (::poll(&waitFor, 1, 0) <= 0) {
            return got;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return got;
        }
        got += static_cast<std::size_t>(n);
    }
}

// The helper's end within `seconds`, or -1 when it is still there.
int endWithin(pid_t pid, int seconds) {
    for (int tries = 0; tries < seconds * 100; ++tries) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return exitCode(status);
        }
        ::usleep(10000);
    }
    return -1;
}

// One round: Sector Count requests as fast as the helper answers them for a random while, then
// SIGSTOP, the driver, `seconds` of waiting and SIGCONT.
void stoppedRound(int round, int seconds, const std::string& load, const std::string& helperPath,
                  std::mt19937& random, std::vector<std::string>& faults) {
    const std::string name = "round " + std::to_string(round);
    Helper helper = start({helperPath});
    if (firstLine(helper) != kServingLine) {
        faults.push_back(name + ": no OK line while the channel is free");
        finish(helper);
        return;
    }
    ::fcntl(helper.toHelper, F_SETFL, O_NONBLOCK);
    const std::string requests = [] {
        std::string many;
        for (int i = 0; i < 64; ++i) {
            many += request(kReadByte, 2);
        }
        return many;
    }();
    const auto floodFor =
        std::chrono::microseconds(std::uniform_int_distribution<int>(1000, 400000)(random));
    const auto until = std::chrono::steady_clock::now() + floodFor;
    std::size_t answered = 0;
    while (std::chrono::steady_clock::now() < until) {
        (void)::write(helper.toHelper, requests.data(), requests.size());
        answered += drain(helper.fromHelper);
    }
    ::kill(helper.pid, SIGSTOP);
    int status = 0;
    const bool stopped =
        ::waitpid(helper.pid, &status, WUNTRACED) == helper.pid && WIFSTOPPED(status);
    const int loaded = std::system(load.c_str());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // What it wrote before the stop is no answer after it.
    answered += drain(helper.fromHelper);
    while (::write(helper.toHelper, requests.data(), requests.size()) > 0) {
    }
    ::kill(helper.pid, SIGCONT);
    const std::string after = readSome(helper.fromHelper, 64, 2000);
    const int code = endWithin(helper.pid, 5);
    std::printf("%s: flooded %lld ms, %zu answers, %s, load %d, after SIGCONT %zu bytes, "
                "end %d\n",
                name.c_str(),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(floodFor).count()),
                answered, stopped ? "stopped" : "NOT STOPPED", loaded, after.size(), code);
    if (!stopped || loaded != 0) {
        faults.push_back(name + ": the helper was not stopped, or the driver did not come");
    }
    if (!after.empty()) {
        faults.push_back(name + ": the helper answered after the driver took the channel");
    }
    if (code == -1) {
        faults.push_back(name + ": the helper is still there");
        ::kill(helper.pid, SIGKILL);
    }
    finish(helper);
}

int stoppedCase(int rounds, int seconds, const std::string& load, const std::string& free,
                const std::string& helperPath) {
    std::vector<std::string> faults;
    std::mt19937 random(std::random_device{}());
    for (int round = 1; round <= rounds; ++round) {
        if (std::system(free.c_str()) != 0) {
            faults.push_back("the command that frees the channel failed");
            break;
        }
        stoppedRound(round, seconds, load, helperPath, random, faults);
    }
    return verdict("stopped", faults);
}

// The capabilities that the package grants (SCANDECK_HELPER_CAPABILITIES), permitted and
// effective.
int grant(const std::string& file) {
    cap_t capabilities = ::cap_from_text(SCANDECK_HELPER_CAPABILITIES "+ep");
    const bool given = capabilities != nullptr && ::cap_set_file(file.c_str(), capabilities) == 0;
    const int error = errno;
    if (capabilities != nullptr) {
        ::cap_free(capabilities);
    }
    if (!given) {
        std::printf("cannot give %s its capabilities: %s\n", file.c_str(), std::strerror(error));
        return 1;
    }
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: scandeck-portprobe [--as-user] protocol|poll|reader|refused|"
                         "list|recheck|stopped|exec|grant ...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Writing to a helper that has ended must not end the probe. The helpers it starts inherit
    // the ignored SIGPIPE, which the helper has to undo for itself.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--as-user") {
        g_asUser = true;
        args.erase(args.begin());
    }
    if (args.size() < 2) {
        return usage();
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "protocol" && rest.size() == 1) {
        return protocolCase(rest[0]);
    }
    if (command == "poll" && rest.size() >= 3) {
        return pollCase(rest[0], rest[1], {rest.begin() + 2, rest.end()});
    }
    if (command == "reader" && rest.size() == 1) {
        return readerCase(rest[0]);
    }
    if (command == "refused" && rest.size() >= 3) {
        return refusedCase(rest[0], rest[1], {rest.begin() + 2, rest.end()});
    }
    if (command == "list" && rest.size() == 3) {
        return listCase(rest[0], rest[1], rest[2]);
    }
    if (command == "recheck" && rest.size() == 2) {
        return recheckCase(rest[0], rest[1]);
    }
    if (command == "stopped" && rest.size() == 5) {
        return stoppedCase(std::stoi(rest[0]), std::stoi(rest[1]), rest[2], rest[3], rest[4]);
    }
    if (command == "exec") {
        run(rest);
    }
    if (command == "grant" && rest.size() == 1) {
        return grant(rest[0]);
    }
    return usage();
}
