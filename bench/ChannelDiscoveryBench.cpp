// Channel discovery and the free-channel check on a made-up sysfs tree the size of a busy PC:
// the channel list that --list prints, the check by channel that the helper repeats while it
// serves, and the check of the default channel, which needs the whole list.

#include "ChannelDiscovery.h"
#include "FakeSysfsTree.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace testing_sysfs;

constexpr int kOtherFunctions = 50;
constexpr int kPlatformDevices = 40;

// Every kind of controller, fifty functions of other kinds with drivers bound, and the
// platform devices of a desktop.
const FakeSysfsTree& busyTree() {
    static const std::unique_ptr<FakeSysfsTree> tree = [] {
        auto made = std::make_unique<FakeSysfsTree>();
        for (const PciFunction& function :
             {legacyPiix(), intelNative("ata_piix"), jmicronAhci(), jmicronPata("pata_jmicron"),
              sil3112(), vt6421("sata_via")}) {
            made->add(function);
        }
        for (int i = 0; i < kOtherFunctions; ++i) {
            char address[16];
            std::snprintf(address, sizeof address, "0000:%02x:00.0", 0x10 + i);
            const std::uint32_t classCode = i % 5 == 0 ? 0x0c0330u : 0x020000u;
            made->add({address,
                       classCode,
                       0x8086,
                       0x100e,
                       {ioBar(0x2000 + static_cast<std::uint64_t>(i) * 0x40, 64)},
                       i % 5 == 0 ? "xhci_hcd" : "e1000e"});
        }
        for (int i = 0; i < kPlatformDevices; ++i) {
            made->addPlatformDevice("serial8250." + std::to_string(i));
        }
        return made;
    }();
    return *tree;
}

void BM_ListChannels(benchmark::State& state) {
    const scandeck::SysfsTree sysfs(busyTree().root());
    for (auto _ : state) {
        auto channels = scandeck::discoverChannels(sysfs);
        if (!channels) {
            state.SkipWithError(channels.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(channels);
    }
}
BENCHMARK(BM_ListChannels)->Unit(benchmark::kMillisecond);

void checkChannel(benchmark::State& state, const std::string& id) {
    const scandeck::SysfsTree sysfs(busyTree().root());
    for (auto _ : state) {
        auto channel = scandeck::checkChannelFree(sysfs, id);
        if (!channel) {
            state.SkipWithError(channel.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(channel);
    }
}

// A legacy channel: the function's files and the legacy driver's module and platform devices.
void BM_CheckLegacyChannel(benchmark::State& state) {
    checkChannel(state, "0000:00:01.1/1");
}
BENCHMARK(BM_CheckLegacyChannel)->Unit(benchmark::kMicrosecond);

// A native channel: the function's files only.
void BM_CheckNativeChannel(benchmark::State& state) {
    checkChannel(state, "0000:05:01.0/1");
}
BENCHMARK(BM_CheckNativeChannel)->Unit(benchmark::kMicrosecond);

void BM_CheckDefaultChannel(benchmark::State& state) {
    checkChannel(state, "");
}
BENCHMARK(BM_CheckDefaultChannel)->Unit(benchmark::kMillisecond);

} // namespace
