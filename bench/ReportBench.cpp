#include "PollLines.h"
#include "PollRecordWriter.h"
#include "RunReport.h"
#include "RunReportText.h"
#include "RunTimeline.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <string>

using scandeck::analyseRecord;
using scandeck::reportText;
using scandeck::runTimelineSvg;
using scandeck::StepNames;

namespace {

constexpr int kPolls = 100000;

// A record of 100,000 polls one second apart, as the editor writes it: a self-scan of 40 steps
// with a busy poll now and then and a few Error register changes.
std::string hundredThousandPolls() {
    std::mt19937 random(1234);
    std::string text = scandeck::recordHeaderLine({"channel 0x170", 1000});
    auto time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1741939200000));
    for (int poll = 0; poll < kPolls; ++poll) {
        scandeck::RegisterRow registers{};
        const bool running = poll > 10 && poll < kPolls - 10;
        registers[7] = running ? (random() % 500 == 0 ? 0x90 : 0x10) : 0x50;
        registers[2] = running ? static_cast<std::uint16_t>(poll * 40 / kPolls) : 0;
        registers[1] = random() % 2000 == 0 ? 0x40 : 0;
        registers[6] = 0xA0;
        registers[5] = static_cast<std::uint16_t>(random() & 0xFF);
        registers[4] = static_cast<std::uint16_t>(random() & 0xFF);
        text += scandeck::recordPollLine(time, registers);
        time += std::chrono::milliseconds(1000 + static_cast<int>(random() % 7) - 3);
    }
    return text;
}

// All that `scandeck-tool report --svg` does with a record already read: the lines, the
// analysis, the text and the timeline.
void BM_ReportOfAHundredThousandPolls(benchmark::State& state) {
    const std::string record = hundredThousandPolls();
    StepNames names;
    names.fromModule = true;
    for (int step = 0; step < 40; ++step) {
        names.rows.push_back({"0010", "Read scan pass " + std::to_string(step)});
    }
    for (auto _ : state) {
        auto polls = scandeck::parsePollLines(record);
        auto report = analyseRecord(std::move(polls).value());
        const std::string text = reportText(report.value(), "run.txt", names);
        const std::string svg = runTimelineSvg(report.value(), "run.txt", names);
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(svg.data());
    }
    state.SetItemsProcessed(state.iterations() * kPolls);
}
BENCHMARK(BM_ReportOfAHundredThousandPolls)->Unit(benchmark::kMillisecond);

} // namespace
