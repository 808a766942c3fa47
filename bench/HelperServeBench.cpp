// A full poll (seven byte reads and the Data word) through the helper's own request loop, with
// the editor's side of a socket pair in this thread and the loop in another, on a register
// file or on the resource-file reader over a made-up resource file (a regular file in a
// temporary folder, read with one pread per register as the kernel's file is); the same poll
// straight from the resource-file reader; and the check that the loop repeats while it serves,
// against a made-up sysfs tree the size of a busy PC. `checks_per_poll` counts every check the
// loop made, `checks_in_polls` the ones that a poll had to wait for.

#include "ChannelAccess.h"
#include "ChannelDiscovery.h"
#include "FakeSysfsTree.h"
#include "FileDescriptor.h"
#include "PortServe.h"
#include "ResourceFilePorts.h"
#include "SimulatedDrive.h"
#include "TempFolder.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace testing_sysfs;
using Clock = std::chrono::steady_clock;

constexpr int kOtherFunctions = 50;
constexpr char kSecondary[] = "0000:00:01.1/1";
constexpr char kNative[] = "0000:00:1f.2/1";

const FakeSysfsTree& busyTree() {
    static const std::unique_ptr<FakeSysfsTree> tree = [] {
        auto made = std::make_unique<FakeSysfsTree>();
        for (const PciFunction& function :
             {legacyPiix(), intelNative(), jmicronAhci(), jmicronPata("pata_jmicron")}) {
            made->add(function);
        }
        for (int i = 0; i < kOtherFunctions; ++i) {
            char address[16];
            std::snprintf(address, sizeof address, "0000:%02x:00.0", 0x10 + i);
            made->add({address,
                       0x020000u,
                       0x8086,
                       0x100e,
                       {ioBar(0x2000 + static_cast<std::uint64_t>(i) * 0x40, 64)},
                       "e1000e"});
        }
        for (int i = 0; i < 40; ++i) {
            made->addPlatformDevice("serial8250." + std::to_string(i));
        }
        return made;
    }();
    return *tree;
}

// The check that the helper makes while it serves channel `id`.
struct ServedCheck {
    explicit ServedCheck(const std::string& id) : sysfs(busyTree().root()) {
        auto channel = scandeck::checkChannelFree(sysfs, id);
        if (channel) {
            served = *channel;
        } else {
            error = channel.error();
        }
    }
    scandeck::Status operator()() const {
        return scandeck::stillServedChannel(scandeck::checkChannelFree(sysfs, served.id), served);
    }
    scandeck::SysfsTree sysfs;
    scandeck::AtaChannel served;
    std::string error;
};

void BM_RecheckWhileServing(benchmark::State& state, const char* id) {
    const ServedCheck check(id);
    if (!check.error.empty()) {
        state.SkipWithError(check.error.c_str());
        return;
    }
    for (auto _ : state) {
        scandeck::Status checked = check();
        if (!checked) {
            state.SkipWithError(checked.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(checked);
    }
}
BENCHMARK_CAPTURE(BM_RecheckWhileServing, legacy_channel, kSecondary)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecheckWhileServing, native_channel, kNative)->Unit(benchmark::kMicrosecond);

// The registers of the polls, by offset, as a resource file of a command BAR at offset 0 holds
// them: Data's low byte, then one byte per register (a regular file gives Data's high byte from
// the Error offset, where the kernel's file would give inw's).
constexpr char kResourceBytes[] = {0x34, 0x01, 0x02, 0x03, 0x04, 0x05, '\xA0', 0x50};

// The made-up resource file, open read-only, and the reader over it.
struct ResourceFile {
    ResourceFile()
        : fd(::open(
              folder.write("resource2", std::string(kResourceBytes, sizeof kResourceBytes)).c_str(),
              O_RDONLY | O_CLOEXEC)),
          source(fd.get(), 0) {}
    testing_files::TempFolder folder;
    scandeck::FileDescriptor fd;
    scandeck::ResourceFilePortSource source;
};

// The helper's reads of one poll, Status first, as the editor asks for them.
void BM_FullPollFromResourceFile(benchmark::State& state) {
    ResourceFile resource;
    if (!resource.fd.isOpen() || resource.source.readByte(7) != 0x50) {
        state.SkipWithError("the made-up resource file cannot be read");
        return;
    }
    for (auto _ : state) {
        unsigned sum = 0;
        for (std::uint8_t offset = 7; offset >= 1; --offset) {
            sum += resource.source.readByte(offset);
        }
        sum += resource.source.readWord(0);
        if (!resource.source.lastRead()) {
            state.SkipWithError(resource.source.lastRead().error().c_str());
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FullPollFromResourceFile)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The editor's half, as its port reader does it: one request, a moment's busy look for the
// answer, then sleep until it comes.
bool ask(int fd, const char (&request)[2], std::size_t answerSize, std::uint8_t* answer) {
    if (::send(fd, request, 2, MSG_NOSIGNAL) != 2) {
        return false;
    }
    std::size_t got = 0;
    const auto stopLooking = Clock::now() + std::chrono::microseconds(40);
    while (got < answerSize && Clock::now() < stopLooking) {
        const ssize_t n = ::recv(fd, answer + got, answerSize - got, MSG_DONTWAIT);
        if (n == 0) {
            return false;
        }
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    while (got < answerSize) {
        const ssize_t n = ::recv(fd, answer + got, answerSize - got, MSG_WAITALL);
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// At the editor's default interval of a second the loop makes its checks while it waits between
// polls, so a poll seldom waits for one; CheckFirst is the poll that does, as the first one
// after the helper could not run for a second.
enum class Pace {
    BackToBack, // polls one after another; the check comes due once in a second of them
    CheckFirst, // every poll finds the last check a second old and waits for a new one
};

// What the loop reads the registers from: a register file standing in for the ports, or the
// reader of a locked-down kernel's resource file.
enum class Backend { Registers, ResourceFile };

void BM_FullPollThroughServeLoop(benchmark::State& state, Pace pace, Backend backend) {
    const ServedCheck check(kSecondary);
    if (!check.error.empty()) {
        state.SkipWithError(check.error.c_str());
        return;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    // CheckFirst moves the loop's clock a second ahead before each poll.
    std::atomic<long> secondsAhead{0};
    std::atomic<long> checks{0};
    scandeck::ChannelRecheck recheck;
    recheck.check = [&] {
        ++checks;
        return check();
    };
    recheck.now = [&] { return Clock::now() + std::chrono::seconds(secondsAhead.load()); };
    recheck.lastCheck = Clock::now();
    scandeck::SimulatedDrive drive({{0x1234, 0x01, 0x02, 0x03, 0x04, 0x05, 0xA0, 0x50}});
    ResourceFile resource;
    scandeck::PortSource& source =
        backend == Backend::Registers ? static_cast<scandeck::PortSource&>(drive) : resource.source;
    std::thread loop([&] { scandeck::servePortRequests(ends[1], ends[1], source, recheck); });

    const char bytes[7][2] = {{'B', 7}, {'B', 6}, {'B', 5}, {'B', 4}, {'B', 3}, {'B', 2}, {'B', 1}};
    const char word[2] = {'W', 0};
    std::uint8_t answer[2];
    long polls = 0;
    long checksInPolls = 0;
    for (auto _ : state) {
        if (pace == Pace::CheckFirst) {
            secondsAhead += 1;
        }
        const long checksBefore = checks.load();
        unsigned sum = 0;
        bool answered = true;
        for (const auto& request : bytes) {
            answered = answered && ask(ends[0], request, 1, answer);
            sum += answer[0];
        }
        answered = answered && ask(ends[0], word, 2, answer);
        if (!answered) {
            state.SkipWithError("the loop stopped answering");
            break;
        }
        checksInPolls += checks.load() - checksBefore;
        ++polls;
        benchmark::DoNotOptimize(sum);
    }
    ::shutdown(ends[0], SHUT_WR);
    loop.join();
    ::close(ends[0]);
    ::close(ends[1]);
    const double count = polls == 0 ? 1.0 : static_cast<double>(polls);
    state.counters["checks_per_poll"] = static_cast<double>(checks.load()) / count;
    state.counters["checks_in_polls"] = static_cast<double>(checksInPolls) / count;
}
// Long enough for the loop's own once-a-second check to come due during the run.
BENCHMARK_CAPTURE(BM_FullPollThroughServeLoop, back_to_back, Pace::BackToBack, Backend::Registers)
    ->UseRealTime()
    ->MinTime(2.5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullPollThroughServeLoop, check_first, Pace::CheckFirst, Backend::Registers)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
// The same poll under a locked-down kernel: each answer is a pread of the resource file.
BENCHMARK_CAPTURE(BM_FullPollThroughServeLoop, resource_file, Pace::BackToBack,
                  Backend::ResourceFile)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
