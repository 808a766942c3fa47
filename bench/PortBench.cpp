// One full poll (seven byte reads and the Data word) through the helper protocol over a socket
// pair to a stand-in helper that serves a register file.

#include "SmallPort.h"

#include <benchmark/benchmark.h>

namespace {

// The byte registers in the order of a poll, Status first.
constexpr std::uint16_t kBytePorts[] = {0x177, 0x176, 0x175, 0x174, 0x173, 0x172, 0x171};

void BM_FullPollThroughHelper(benchmark::State& state) {
    scandeck::TSmallPort reader(
        {PORT_HELPER_STUB, "ok", "1234", "1", "2", "3", "4", "5", "A0", "50"});
    reader.OpenDriver();
    if (reader.ReadByte(0x177) != 0x50) {
        state.SkipWithError("the stand-in helper does not answer");
        return;
    }
    for (auto _ : state) {
        unsigned sum = 0;
        for (const std::uint16_t port : kBytePorts) {
            sum += reader.ReadByte(port);
        }
        sum += reader.ReadWord(0x170);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FullPollThroughHelper)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
