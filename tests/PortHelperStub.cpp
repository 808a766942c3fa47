// A stand-in for the port helper in tests and benchmarks: it never touches a port. It answers
// from a register file given on its command line, or misbehaves in one of the ways that the
// editor must survive.
//
//   port_helper_stub MODE [R0 R1 ... R7] [--channel ID] [--list]
//   R0 ... R7 are register values by offset, hexadecimal. TEXT is percent-encoded ("%1b" is ESC).
//   MODE: ok                  "OK", then serve the registers
//         no                  "NO test channel is busy", then wait for the end of input
//         say:TEXT            TEXT as the first line, then wait for the end of input
//         refuse:TEXT         the helper's refusal of TEXT, then wait for the end of input
//         silent              say nothing, sleep
//         mute                "OK", then read requests but never answer
//         die-on:N            "OK", serve N requests, die by SIGKILL when the next one comes
//         exit-after:N        "OK", serve N requests, die by SIGALRM 20 ms after the last answer
//         stop-after:N:TEXT   "OK", serve N requests; at the next one write TEXT on standard
//                             error and exit 3, as the helper does when a check finds the
//                             channel taken
//         complain:TEXT       TEXT on standard error, exit 1, before any first line
//   --channel ID is accepted and ignored. With --list the stub prints a channel list of every
//   kind instead of serving: as it stands, or TEXT for say:TEXT; silent sleeps, complain fails.

#include "PortProtocol.h"
#include "PortServe.h"
#include "ProtocolLine.h"
#include "SimulatedDrive.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void tell(int fd, const std::string& line) {
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) < 0) {
        std::_Exit(1);
    }
}

void say(const std::string& line) {
    tell(STDOUT_FILENO, line);
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(
                static_cast<char>(std::strtoul(text.substr(i + 1, 2).c_str(), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

enum class Death { OnNextRequest, SoonAfterLastAnswer, StopServing };

// A channel of every kind: a legacy pair, a native-mode card, one with I/O decoding off and an
// AHCI controller.
constexpr const char* kChannelList =
    "0000:00:01.1/0 0x1f0 0x3f6 driven ata_piix\n"
    "0000:00:01.1/1 0x170 0x376 free\n"
    "0000:03:00.0/0 0xd000 0xd102 free\n"
    "0000:03:00.0/1 0xd200 0xd302 off\n"
    "0000:00:1f.2/0 0x0 0x0 unsupported AHCI controller: switch it to IDE mode in the firmware "
    "setup\n";

class DyingSource : public scandeck::PortSource {
public:
    DyingSource(scandeck::PortSource& inner, long answers, Death death, std::string lastWords)
        : m_inner(inner), m_left(answers), m_death(death), m_lastWords(std::move(lastWords)) {}
    std::uint8_t readByte(std::uint8_t offset) override {
        countDown();
        return m_inner.readByte(offset);
    }
    std::uint16_t readWord(std::uint8_t offset) override {
        countDown();
        return m_inner.readWord(offset);
    }

private:
    void countDown() {
        if (m_death == Death::OnNextRequest && m_left == 0) {
            ::kill(::getpid(), SIGKILL);
        }
        if (m_death == Death::StopServing && m_left == 0) {
            tell(STDERR_FILENO, m_lastWords);
            std::_Exit(scandeck::portprotocol::kExitStoppedServing);
        }
        if (m_death == Death::SoonAfterLastAnswer && m_left == 1) {
            // The alarm's default action ends the process once this answer has gone out.
            ::ualarm(20000, 0);
        }
        --m_left;
    }
    scandeck::PortSource& m_inner;
    long m_left;
    Death m_death;
    std::string m_lastWords;
};

void sleepLong() {
    for (int i = 0; i < 60; ++i) {
        ::sleep(1);
    }
}

void waitForEndOfInput() {
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace scandeck::portprotocol;
    std::vector<std::string> arguments;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--list") {
            list = true;
        } else if (argument == "--channel" && i + 1 < argc) {
            ++i;
        } else {
            arguments.push_back(argument);
        }
    }
    if (arguments.empty()) {
        return 2;
    }
    const std::string mode = arguments[0];
    const auto colon = mode.find(':');
    const std::string kind = mode.substr(0, colon);
    scandeck::RegisterRow registers{};
    for (std::size_t i = 1; i < arguments.size() && i < 9; ++i) {
        registers[i - 1] =
            static_cast<std::uint16_t>(std::strtoul(arguments[i].c_str(), nullptr, 16));
    }
    scandeck::SimulatedDrive drive({registers});

    if (mode == "silent") {
        sleepLong();
        return kExitDone;
    }
    if (kind == "complain") {
        tell(STDERR_FILENO, percentDecoded(mode.substr(colon + 1)));
        return kExitRefused;
    }
    if (list) {
        const std::string text =
            kind == "say" ? percentDecoded(mode.substr(colon + 1)) + "\n" : kChannelList;
        return ::write(STDOUT_FILENO, text.data(), text.size()) < 0 ? 1 : 0;
    }
    if (mode == "no" || kind == "say" || kind == "refuse") {
        say(mode == "no"       ? scandeck::refusalLine("test channel is busy")
            : kind == "refuse" ? scandeck::refusalLine(percentDecoded(mode.substr(colon + 1)))
                               : percentDecoded(mode.substr(colon + 1)));
        waitForEndOfInput();
        return kExitRefused;
    }
    say(std::string(kServingLine));
    if (mode == "mute") {
        sleepLong();
        return kExitDone;
    }
    if (colon != std::string::npos) {
        const std::string count = mode.substr(colon + 1);
        const long answers = std::strtol(count.c_str(), nullptr, 10);
        const Death death = kind == "die-on"       ? Death::OnNextRequest
                            : kind == "stop-after" ? Death::StopServing
                                                   : Death::SoonAfterLastAnswer;
        const auto second = count.find(':');
        const std::string lastWords =
            second == std::string::npos ? std::string() : percentDecoded(count.substr(second + 1));
        DyingSource dying(drive, answers, death, lastWords);
        scandeck::servePortRequests(STDIN_FILENO, STDOUT_FILENO, dying);
        return kExitDone;
    }
    scandeck::servePortRequests(STDIN_FILENO, STDOUT_FILENO, drive);
    return kExitDone;
}
