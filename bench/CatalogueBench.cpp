/*
 * Measures catalogue lookups on a temporary file of 1,000 entries, through a reader kept between
 * drawings and through a new reader for each lookup. The benchmarks share the file from
 * largeCatalogue(), which builds it on the first call and keeps it until the program ends. Each
 * looks up the same 496 row IDs per iteration and counts lookups as items, so the rates can be
 * compared directly. A reader that is kept does one lookup before timing starts, which leaves its
 * first parse out of the result.
 */
#include "TestCatalogue.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kDescriptions = 256;
constexpr int kColors = 744;
constexpr int kRowsInADraw = 496;

std::string hex4(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

/// A catalogue of 1,000 entries in a temporary folder, last modified long ago.
class LargeCatalogueFile {
public:
    LargeCatalogueFile() {
        std::string folder =
            (std::filesystem::temp_directory_path() / "catalogue-bench-XXXXXX").string();
        // mkdtemp writes the unique name over the Xs in place, so the string must be modifiable
        // and is copied to m_folder only afterwards.
        if (::mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        m_folder = folder;
        m_path = (m_folder / "DEDIrazud.ini").string();

        std::ofstream out(m_path, std::ios::binary);
        out << "; catalogue for measuring lookups\r\n[SELFSCAN TESTS]\r\n";
        for (int i = 0; i < kDescriptions; ++i) {
            out << hex4(i) << " = Example description of test " << i
                << ", as long as a technician's note\r\n";
        }
        out << "\r\n[TESTS COLOR]\r\n";
        for (int i = 0; i < kColors; ++i) {
            // Colour IDs go up in fives and row IDs in threes, so one row in five matches a colour
            // entry exactly: row 5 gives 000F, the ID of colour 3.
            out << hex4(i * 5) << "=0x" << hex4(i * 77 % 0x10000) << "\r\n";
        }
        // Closed before the time is set, because a later flush would make the file new again. The
        // check of the stream below then also covers the last write.
        out.close();

        // Files modified within the last two seconds are always parsed again.
        const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
        if (!out || ::utimensat(AT_FDCWD, m_path.c_str(), times, 0) != 0) {
            std::abort();
        }
        for (int row = 0; row < kRowsInADraw; ++row) {
            m_rowIds.push_back(hex4(row * 3));
        }
    }
    ~LargeCatalogueFile() {
        // With an error_code a failed removal cannot throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    LargeCatalogueFile(const LargeCatalogueFile&) = delete;
    LargeCatalogueFile& operator=(const LargeCatalogueFile&) = delete;

    const std::string& path() const { return m_path; }
    const std::vector<std::string>& rowIds() const { return m_rowIds; }

private:
    std::filesystem::path m_folder;
    std::string m_path;
    std::vector<std::string> m_rowIds;
};

const LargeCatalogueFile& largeCatalogue() {
    static const LargeCatalogueFile file;
    return file;
}

// One drawing of a full list: a colour lookup per row, the catalogue unchanged since the last.
void BM_DrawUnchangedCatalogue(benchmark::State& state) {
    const auto& file = largeCatalogue();
    const scandeck::TestCatalogue catalogue(file.path());
    benchmark::DoNotOptimize(catalogue.LookUpColor("0000"));
    for (auto _ : state) {
        for (const auto& id : file.rowIds()) {
            benchmark::DoNotOptimize(catalogue.LookUpColor(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRowsInADraw);
}
BENCHMARK(BM_DrawUnchangedCatalogue)->Unit(benchmark::kMicrosecond);

// The same drawing when every lookup parses the file, as a reader without a cache does.
void BM_DrawParsingAtEveryLookup(benchmark::State& state) {
    const auto& file = largeCatalogue();
    for (auto _ : state) {
        for (const auto& id : file.rowIds()) {
            const scandeck::TestCatalogue fresh(file.path());
            benchmark::DoNotOptimize(fresh.LookUpColor(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRowsInADraw);
}
BENCHMARK(BM_DrawParsingAtEveryLookup)->Unit(benchmark::kMicrosecond);

// Loading a full module: a description lookup per row.
void BM_LoadDescriptionsUnchangedCatalogue(benchmark::State& state) {
    const auto& file = largeCatalogue();
    const scandeck::TestCatalogue catalogue(file.path());
    catalogue.LookUpDescription("0000");
    for (auto _ : state) {
        for (const auto& id : file.rowIds()) {
            // Descriptions exist for 0000 to 00FF, so rows 0 to 85 match an entry exactly (85 * 3
            // = 255).
            benchmark::DoNotOptimize(catalogue.LookUpDescription(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRowsInADraw);
}
BENCHMARK(BM_LoadDescriptionsUnchangedCatalogue)->Unit(benchmark::kMicrosecond);

} // namespace
