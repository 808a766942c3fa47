// A stand-in for the port helper in tests and benchmarks: it never touches a port. It answers
// from a register file given on its command line, or misbehaves in one of the ways that the
// editor must survive.
//
//   port_helper_stub MODE [R0 R1 ... R7]     (register values by offset, hexadecimal)
//   MODE: ok            "OK", then serve the registers
//         no            "NO test channel is busy", then wait for the end of input
//         silent        say nothing, sleep
//         mute          "OK", then read requests but never answer
//         die-on:N      "OK", serve N requests, die by SIGKILL when the next one comes
//         exit-after:N  "OK", serve N requests, die by SIGALRM 20 ms after the last answer

#include "PortProtocol.h"
#include "SimulatedDrive.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

enum class Death { OnNextRequest, SoonAfterLastAnswer };

class DyingSource : public scandeck::PortSource {
public:
    DyingSource(scandeck::PortSource& inner, long answers, Death death)
        : m_inner(inner), m_left(answers), m_death(death) {}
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
        if (m_death == Death::SoonAfterLastAnswer && m_left == 1) {
            // The alarm's default action ends the process once this answer has gone out.
            ::ualarm(20000, 0);
        }
        --m_left;
    }
    scandeck::PortSource& m_inner;
    long m_left;
    Death m_death;
};

void say(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) {
        std::_Exit(1);
    }
}

void sleepLong() {
    for (int i = 0; i < 60; ++i) {
        ::sleep(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::string mode = argv[1];
    scandeck::RegisterRow registers{};
    for (int i = 2; i < argc && i < 10; ++i) {
        registers[static_cast<std::size_t>(i - 2)] =
            static_cast<std::uint16_t>(std::strtoul(argv[i], nullptr, 16));
    }
    scandeck::SimulatedDrive drive({registers});

    if (mode == "silent") {
        sleepLong();
        return 0;
    }
    if (mode == "no") {
        say("NO test channel is busy");
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        return 1;
    }
    say("OK");
    if (mode == "mute") {
        sleepLong();
        return 0;
    }
    const auto colon = mode.find(':');
    if (colon != std::string::npos) {
        const long answers = std::strtol(mode.c_str() + colon + 1, nullptr, 10);
        const Death death =
            mode.rfind("die-on:", 0) == 0 ? Death::OnNextRequest : Death::SoonAfterLastAnswer;
        DyingSource dying(drive, answers, death);
        scandeck::servePortRequests(STDIN_FILENO, STDOUT_FILENO, dying);
        return 0;
    }
    scandeck::servePortRequests(STDIN_FILENO, STDOUT_FILENO, drive);
    return 0;
}
