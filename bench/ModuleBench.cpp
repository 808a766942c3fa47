/*
 * Measures loading a module from disk, the memory that a load takes, and building a module image
 * from a table. The load benchmarks share files(), which on its first call writes one image to a
 * small file and to the start of a 1 GiB sparse file, so that comparing the two shows what file
 * size costs. They go through loadFile(), which throws unless the expected rows come back, so a
 * failed load cannot pass for a fast one. The peak benchmarks read Linux's /proc counters around a
 * single load.
 */
#include "ModuleFile.h"
#include "ModuleIo.h"
#include "ModuleLayout.h"
#include "WordText.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

scandeck::ScriptTable tableOf(int rows) {
    scandeck::ScriptTable table;
    for (int r = 0; r < rows; ++r) {
        scandeck::ScriptRow row;
        for (std::size_t k = 0; k < scandeck::layout::kSlotWords; ++k) {
            // Words count up through the table: row 0 starts at 1, row 2 at 17. The added 1 keeps
            // the first word of a row from being zero, so no row looks like the terminator that
            // ModuleFiles puts in row 247.
            row.subTexts[k] = scandeck::wordToText(
                static_cast<std::uint16_t>(static_cast<std::size_t>(r) * 8 + 1 + k));
        }
        table.appendRow(row);
    }
    return table;
}

const scandeck::ModuleHeader kHeader{0x55AA, 0x001A, 0x0000, 0x3130, 0x3332, 0x3534, 0x3736};

// The DSP image of `table`; the tables here hold only words' texts, so it cannot fail.
std::vector<std::uint8_t> dspImage(const scandeck::ScriptTable& table) {
    auto image = scandeck::BuildModuleImage(table, kHeader, scandeck::CpuFamily::Dsp);
    if (!image) {
        throw std::runtime_error(image.error());
    }
    return std::move(image).value();
}

// A module of 247 entries and the terminator, written once to a 4 KiB file and to the start
// of a 1 GiB sparse file.
class ModuleFiles {
public:
    ModuleFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "scandeck-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_folder = pattern;
        scandeck::ScriptTable table = tableOf(248);
        table.setSubText(247, 0, "0000");
        const std::vector<std::uint8_t> image = dspImage(table);
        write(module(), image);
        write(sparse(), image);
        // Growing the file after the image is written adds zeros that take almost no disk space
        // where the file system supports holes. The order matters, because write() truncates the
        // file.
        std::filesystem::resize_file(sparse(), std::uintmax_t{1} << 30);
    }
    ~ModuleFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string module() const { return (m_folder / "module.bin").string(); }
    std::string sparse() const { return (m_folder / "sparse.dmp").string(); }

private:
    static void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path m_folder;
};

const ModuleFiles& files() {
    static const ModuleFiles instance;
    return instance;
}

void loadFile(const std::string& path) {
    scandeck::ScriptTable table;
    scandeck::ModuleHeader header{};
    const scandeck::Result<scandeck::FileHead> read =
        scandeck::readFileHead(path, scandeck::layout::kScanReachBytes);
    if (!read) {
        throw std::runtime_error("benchmark module could not be read: " + read.error());
    }
    const auto outcome =
        scandeck::LoadScriptFromModule(read->bytes.data(), read->bytes.size(), table, header, {});
    // The terminator is a table row too, hence 248 and not 247. Change this number together with
    // the one in the ModuleFiles constructor.
    if (!outcome || table.rowCount() != 248) {
        throw std::runtime_error("benchmark module did not load");
    }
    benchmark::DoNotOptimize(header);
}

void BM_LoadModuleFile(benchmark::State& state) {
    const std::string path = files().module();
    for (auto _ : state) {
        loadFile(path);
    }
}
BENCHMARK(BM_LoadModuleFile);

void BM_LoadSparse1GiBFile(benchmark::State& state) {
    const std::string path = files().sparse();
    for (auto _ : state) {
        loadFile(path);
    }
}
BENCHMARK(BM_LoadSparse1GiBFile);

long statusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon stops a field from matching a longer name that begins with it. strtol then skips
    // the blanks and stops at the unit, so "VmRSS:   5120 kB" gives 5120.
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return -1;
}

// Run each of these alone (--benchmark_filter) so that no earlier load has warmed the heap.
// One load with the peak resident size reset before it ("5" to clear_refs): the counter is how
// far the peak rose above the resident size the load started from.
void measurePeak(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        {
            // The inner block closes the stream, and so flushes the write, before the load.
            // Without it the reset could come after the load and wipe out the peak.
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";
        }
        const long before = statusKib("VmRSS");
        loadFile(path);
        const long peak = statusKib("VmHWM");
        state.counters["peak_KiB"] = static_cast<double>(peak);
        // Starting at 5120 KiB and peaking at 5400 gives a rise of 280.
        state.counters["peak_rise_KiB"] = static_cast<double>(peak - before);
    }
}

void BM_PeakMemoryModuleFile(benchmark::State& state) {
    measurePeak(state, files().module());
}
BENCHMARK(BM_PeakMemoryModuleFile)->Iterations(1);

void BM_PeakMemorySparse1GiBFile(benchmark::State& state) {
    measurePeak(state, files().sparse());
}
BENCHMARK(BM_PeakMemorySparse1GiBFile)->Iterations(1);

void BM_BuildFullModuleImage(benchmark::State& state) {
    // Unlike the table in the files, this one has no terminator: all 248 rows are ordinary
    // entries.
    const scandeck::ScriptTable table = tableOf(248);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            scandeck::BuildModuleImage(table, kHeader, scandeck::CpuFamily::PokerArdent));
    }
}
BENCHMARK(BM_BuildFullModuleImage);

} // namespace
