// scandeck-portprobe: drives the real port helper from inside an emulated machine and prints
// what it finds, ending with one verdict line per case. It is built for the emulated-drive
// test only; never run it against the ports of a real machine.
//
//   scandeck-portprobe protocol HELPER   the helper's own protocol, its rights, bad requests
//   scandeck-portprobe reader HELPER     a full poll through the editor's port reader

#include "SmallPort.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kReplyMs = 3000;

struct Helper {
    pid_t pid = -1;
    int toHelper = -1;
    int fromHelper = -1;
};

Helper start(const std::string& path) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    return {pid, in[1], out[0]};
}

// Reads up to `size` bytes, stopping at the end of output or after a quiet spell.
std::string readSome(int fd, std::size_t size) {
    std::string text;
    while (text.size() < size) {
        pollfd waitFor{fd, POLLIN, 0};
        if (::poll(&waitFor, 1, kReplyMs) <= 0) {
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

std::string firstLine(const Helper& helper) {
    std::string line;
    for (;;) {
        const std::string c = readSome(helper.fromHelper, 1);
        if (c.empty() || c == "\n") {
            return line;
        }
        line += c;
    }
}

int finish(Helper& helper) {
    ::close(helper.toHelper);
    ::close(helper.fromHelper);
    int status = 0;
    ::waitpid(helper.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

bool writeBytes(int fd, const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Lines "CapInh:" ... "NoNewPrivs:" of the helper's /proc status; false when any right is left.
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
        if (capability) {
            none = none && value.find_first_not_of("0\t ") == std::string::npos;
        } else {
            none = none && value.find('1') != std::string::npos;
        }
    }
    return none && seen == 6;
}

int protocolCase(const std::string& helperPath) {
    std::vector<std::string> faults;
    Helper helper = start(helperPath);
    const std::string line = firstLine(helper);
    std::printf("first line: %s\n", line.c_str());
    if (line != "OK") {
        faults.push_back("no OK line");
    }
    using namespace std::string_literals;
    const std::string poll = "B\7B\6B\5B\4B\3B\2B\1W\0"s;
    writeBytes(helper.toHelper, poll);
    const std::string answer = readSome(helper.fromHelper, 9);
    std::string shown;
    for (const char c : answer) {
        shown += hex(static_cast<unsigned char>(c), 2) + " ";
    }
    std::printf("poll (7 6 5 4 3 2 1, data lo hi): %s\n", shown.c_str());
    if (answer.size() != 9) {
        faults.push_back("the poll was not answered in full");
    } else if (static_cast<unsigned char>(answer[0]) != 0x50) {
        faults.push_back("status is not 50");
    }
    if (!printRights(helper.pid)) {
        faults.push_back("the helper kept some right");
    }
    const int exitCode = finish(helper);
    std::printf("exit at end of input: %d\n", exitCode);
    if (exitCode != 0) {
        faults.push_back("end of input did not end the helper cleanly");
    }

    const std::pair<const char*, std::string> badRequests[] = {
        {"word at offset 1", "W\1"s}, {"byte at offset 8", "B\x08"s}, {"unknown request", "X\1"s}};
    for (const auto& [name, request] : badRequests) {
        Helper bad = start(helperPath);
        firstLine(bad);
        // A good request follows the bad one: it must stay unanswered.
        writeBytes(bad.toHelper, request + "B\7"s);
        const std::string reply = readSome(bad.fromHelper, 1);
        int status = 0;
        const bool ended = ::waitpid(bad.pid, &status, 0) == bad.pid;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::printf("%s: answered %zu bytes, exit %d\n", name, reply.size(), code);
        if (!reply.empty() || !ended || code != 2) {
            faults.push_back(std::string(name) + " did not end the helper");
        }
        ::close(bad.toHelper);
        ::close(bad.fromHelper);
    }
    for (const auto& fault : faults) {
        std::printf("fault: %s\n", fault.c_str());
    }
    std::printf("SCANDECK-VERDICT protocol %s\n", faults.empty() ? "PASS" : "FAIL");
    return faults.empty() ? 0 : 1;
}

int readerCase(const std::string& helperPath) {
    scandeck::TSmallPort reader({helperPath});
    reader.OpenDriver();
    std::string shown;
    std::uint8_t status = 0;
    const std::uint16_t bytePorts[] = {0x177, 0x176, 0x175, 0x174, 0x173, 0x172, 0x171};
    for (const std::uint16_t port : bytePorts) {
        const std::uint8_t value = reader.ReadByte(port);
        if (port == 0x177) {
            status = value;
        }
        shown += hex(value, 2) + " ";
    }
    shown += hex(reader.ReadWord(0x170), 4);
    reader.CloseDriver();
    std::printf("reader poll (7 6 5 4 3 2 1 data): %s\n", shown.c_str());
    std::printf("SCANDECK-VERDICT reader %s\n", status == 0x50 ? "PASS" : "FAIL");
    return status == 0x50 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scandeck-portprobe protocol|reader HELPER\n");
        return 2;
    }
    const std::string command = argv[1];
    if (command == "protocol") {
        return protocolCase(argv[2]);
    }
    if (command == "reader") {
        return readerCase(argv[2]);
    }
    std::fprintf(stderr, "usage: scandeck-portprobe protocol|reader HELPER\n");
    return 2;
}
