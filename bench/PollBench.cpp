#include "FakePortReader.h"
#include "MonitorPoll.h"
#include "ScriptTable.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace {

// One poll with every switch ticked against an in-process register file: the cost of the
// monitor's own logic, the port reads aside. A running drive whose step moves at each poll
// writes a "Test" line every time.
void BM_PollLogic(benchmark::State& state) {
    scandeck::FakePortReader port;
    port.OpenDriver();
    port.setRegister(7, 0x10);
    scandeck::ScriptTable table;
    for (int i = 0; i < 200; ++i) {
        scandeck::ScriptRow row;
        row.subTexts[scandeck::ScriptRow::kId] = "00F5";
        row.subTexts[scandeck::ScriptRow::kDescription] = "Read verify pass " + std::to_string(i);
        table.appendRow(row);
    }
    std::uint8_t curState = 0;
    std::uint8_t prevState = 0;
    std::uint8_t prevStep = 0xFF;
    scandeck::RunState run;
    std::uint16_t step = 0;
    for (auto _ : state) {
        step = static_cast<std::uint16_t>((step + 1) % 200);
        port.setRegister(2, step);
        const scandeck::PollResult result = scandeck::runPoll(
            port, 0x170, {true, true, true}, table, {curState, prevState, prevStep, run});
        benchmark::DoNotOptimize(result);
        port.clearReads();
    }
}
BENCHMARK(BM_PollLogic);

} // namespace
