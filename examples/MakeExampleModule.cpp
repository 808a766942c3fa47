// Writes the example module: a short self-scan script whose test IDs are those of the example
// catalogue, built by the editor's own save path for a Poker/Ardent drive.
#include "ModuleFile.h"
#include "ModuleIo.h"
#include "ModuleLayout.h"
#include "ScriptTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string_view>

namespace {

using scandeck::ScriptRow;

/// ID, P1 ... P7 of one step, as the table shows them.
using StepTexts = std::array<const char*, 8>;

// 0110 shares the description of 0010 (same low byte) but has no colour of its own.
constexpr std::array<StepTexts, 12> kSteps = {{
    {"0030", "0001", "0000", "0000", "0000", "0000", "0000", "0000"},
    {"0020", "0000", "FFFF", "0100", "0000", "0000", "0000", "0000"},
    {"0010", "0000", "0000", "0010", "0001", "0000", "0000", "0000"},
    {"0011", "0000", "0000", "0010", "0001", "0000", "0000", "0000"},
    {"0010", "0000", "0000", "0010", "0002", "0000", "0000", "0000"},
    {"00F5", "0000", "0000", "0000", "0000", "0000", "0000", "0000"},
    {"0110", "0010", "0000", "0020", "0001", "0000", "0000", "0000"},
    {"0020", "0000", "FFFF", "0400", "0000", "0000", "0000", "0000"},
    {"0011", "0000", "0000", "0040", "0003", "0000", "0000", "0000"},
    {"0010", "0000", "0000", "0040", "0003", "0000", "0000", "0000"},
    {"00F5", "0000", "0000", "0000", "0000", "0000", "0000", "0000"},
    {"0000", "0000", "0000", "0000", "0000", "0000", "0000", "0000"},
}};

constexpr std::string_view kVersion = "EXAMPLE1";
// exampleHeader() copies the whole text in pairs of characters, so its length must be exactly that
// of the version field; another length would leave words unset or write past the field.
static_assert(kVersion.size() == scandeck::layout::kVersionBytes);

scandeck::ModuleHeader exampleHeader() {
    scandeck::ModuleHeader header{};
    // The 32-bit signature is split over two words, low half first.
    header[0] = static_cast<std::uint16_t>(scandeck::layout::kSignature & 0xFFFFu);
    header[1] = static_cast<std::uint16_t>(scandeck::layout::kSignature >> 16);
    // The count is 12, which includes the closing all-zero step.
    header[scandeck::layout::kEntryCountWord] = static_cast<std::uint16_t>(kSteps.size());
    for (std::size_t i = 0; i < kVersion.size(); i += 2) {
        const auto low = static_cast<std::uint8_t>(kVersion[i]);
        const auto high = static_cast<std::uint8_t>(kVersion[i + 1]);
        // The first character of a pair goes into the low byte: 'E' (0x45) and 'X' (0x58) give
        // 0x5845. The offset is halved because it counts bytes while the header is indexed by
        // words.
        header[scandeck::layout::kVersionByteOffset / 2 + i / 2] =
            static_cast<std::uint16_t>(low | (high << 8));
    }
    return header;
}

} // namespace

// Builds the whole image in memory before it touches the output, so a failed build leaves an
// existing file as it was. The exit status is 2 for a wrong number of arguments and 1 when
// building or writing fails.
int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: make_example_module OUTPUT.bin\n";
        return 2;
    }
    scandeck::ScriptTable table;
    for (const StepTexts& step : kSteps) {
        ScriptRow row;
        for (std::size_t k = 0; k < step.size(); ++k) {
            // Positions carry over unchanged, so StepTexts must keep the column order of subTexts,
            // the ID first.
            row.subTexts[k] = step[k];
        }
        table.appendRow(row);
    }
    const auto image =
        scandeck::BuildModuleImage(table, exampleHeader(), scandeck::CpuFamily::PokerArdent);
    if (!image) {
        std::cerr << "make_example_module: " << image.error() << '\n';
        return 1;
    }
    const scandeck::Status written = scandeck::writeFileSafely(argv[1], *image);
    if (!written) {
        std::cerr << "make_example_module: " << argv[1] << ": " << written.error() << '\n';
        return 1;
    }
    return 0;
}
