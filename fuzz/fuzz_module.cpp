// Module loading on arbitrary bytes, then building the image again with each family.
// The loader is checked against a plain scan written here from the module layout: slots at word
// offsets 7, 15, 23 ... below 4096, the positions just before each sector start skipped, the
// scan ending after a zero word at any position or when a slot no longer lies within the data.
#include "ByteOrder.h"
#include "ModuleImage.h"
#include "ModuleIo.h"
#include "ModuleLayout.h"
#include "ModuleVerify.h"
#include "ScriptTable.h"
#include "SectorChecksum.h"
#include "TextEncoding.h"
#include "WordText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using scandeck::CpuFamily;
using scandeck::ModuleHeader;
using scandeck::ScriptTable;
namespace layout = scandeck::layout;

// Aborts, naming the line of the broken invariant, so that libFuzzer keeps the input.
void require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

using Entry = std::array<std::uint16_t, layout::kSlotWords>;

// The entries the scan reaches, terminator included.
std::vector<Entry> referenceScan(const std::uint8_t* data, std::size_t size) {
    const std::size_t wordsPresent = size / 2;
    std::vector<Entry> entries;
    for (std::size_t o = 7; o < layout::kScanWordBound; o += 8) {
        const bool skipped = (o + 1) % 256 == 0;
        if (!skipped) {
            if (o + 8 > wordsPresent) {
                break;
            }
            Entry entry{};
            for (std::size_t k = 0; k < entry.size(); ++k) {
                entry[k] = scandeck::readLe16(data, 2 * (o + k));
            }
            entries.push_back(entry);
        }
        if (o >= wordsPresent || scandeck::readLe16(data, 2 * o) == 0x0000) {
            break;
        }
    }
    return entries;
}

std::string describe(std::string_view idText) {
    return "<" + std::string(idText) + ">";
}

void checkRows(const ScriptTable& table, const std::vector<Entry>& entries) {
    require(table.rowCount() == static_cast<int>(entries.size()));
    for (int i = 0; i < table.rowCount(); ++i) {
        const scandeck::ScriptRow& row = table.row(i);
        const Entry& entry = entries[static_cast<std::size_t>(i)];
        require(row.caption == scandeck::indexToCaption(i));
        require(!row.marked);
        for (std::size_t k = 0; k < entry.size(); ++k) {
            require(row.subTexts[k] == scandeck::wordToText(entry[k]));
        }
        require(row.subTexts[scandeck::ScriptRow::kDescription] ==
                describe(row.subTexts[scandeck::ScriptRow::kId]));
    }
}

void checkLoad(const std::uint8_t* data, std::size_t size, const ScriptTable& table,
               const ModuleHeader& header, const ModuleHeader& before,
               const scandeck::Result<scandeck::LoadOutcome>& outcome) {
    const bool signature =
        size >= 4 && data[0] == 0xAA && data[1] == 0x55 && data[2] == 0x1A && data[3] == 0x00;
    const std::vector<Entry> entries = signature ? referenceScan(data, size) : std::vector<Entry>{};
    // A refused file leaves the table as the load found it: one marked row, selected.
    require(outcome.ok() == (signature && !entries.empty()));
    if (!outcome) {
        require(table.rowCount() == 1 && table.row(0).marked && table.selectedIndex() == 0 &&
                header == before);
        return;
    }
    checkRows(table, entries);
    require(table.selectedIndex() == 0);
    // Header bytes the data lacks read as zero.
    std::array<std::uint8_t, 2 * layout::kHeaderWords> headerBytes{};
    std::copy(data, data + std::min(size, headerBytes.size()), headerBytes.begin());
    for (std::size_t w = 0; w < layout::kHeaderWords; ++w) {
        const std::uint16_t expected = w == layout::kEntryCountWord
                                           ? static_cast<std::uint16_t>(entries.size())
                                           : scandeck::readLe16(headerBytes.data(), 2 * w);
        require(header[w] == expected);
    }
    const bool endedByZero = !entries.empty() && entries.back()[0] == layout::kTerminatorId;
    if (outcome->truncated) {
        require(!endedByZero && size < layout::kScanReachBytes);
    }
    std::string version;
    for (std::size_t b = layout::kVersionByteOffset;
         b < layout::kVersionByteOffset + layout::kVersionBytes && b < size && data[b] != 0; ++b) {
        version.push_back(static_cast<char>(data[b]));
    }
    require(outcome->versionText == scandeck::decodeCp1251(version));
}

// Every loaded row text is the word-to-text of its slot, so the slots must hold `entries`.
void checkImage(const std::vector<std::uint8_t>& image, const std::vector<Entry>& entries,
                const ModuleHeader& header, CpuFamily family) {
    require(image.size() == layout::kModuleBytes);
    for (std::size_t s = 0; s < layout::kSectorCount; ++s) {
        std::array<std::uint16_t, layout::kSectorWords> words{};
        for (std::size_t w = 0; w < words.size(); ++w) {
            words[w] = scandeck::readLe16(image.data(), 2 * (s * layout::kSectorWords + w));
        }
        require(std::equal(header.begin(), header.end(), words.begin()));
        for (std::size_t i = 0; i < layout::kSlotsPerSector; ++i) {
            const std::size_t r = s * layout::kSlotsPerSector + i;
            for (std::size_t k = 0; k < layout::kSlotWords; ++k) {
                const std::uint16_t word = words[layout::kFirstSlotWord + 8 * i + k];
                require(word == (r < entries.size() ? entries[r][k] : std::uint16_t{0}));
            }
        }
        if (family == CpuFamily::None) {
            require(words[layout::kChecksumWord] == 0x0000);
        } else {
            require(scandeck::sectorVerifies(family, words.data()));
        }
    }
}

// Loading a built image gives back the rows the scan of that image reaches: the first rows of
// the table, since every slot holds its row's words, and past them an empty slot read as the
// terminator.
void checkReload(const std::vector<std::uint8_t>& image, const ScriptTable& table) {
    ScriptTable reloaded;
    ModuleHeader header{};
    const auto outcome =
        scandeck::LoadScriptFromModule(image.data(), image.size(), reloaded, header, describe);
    // A built image always has the signature and at least one whole entry.
    require(outcome.ok());
    require(reloaded.rowCount() <= table.rowCount() + 1);
    for (int i = 0; i < reloaded.rowCount(); ++i) {
        for (std::size_t k = 0; k < layout::kSlotWords; ++k) {
            require(reloaded.subText(i, k) ==
                    (i < table.rowCount() ? table.subText(i, k) : std::string("0000")));
        }
    }
}

void checkVerification(const std::uint8_t* data, std::size_t size) {
    const scandeck::ModuleVerification verification =
        scandeck::verifyModule(scandeck::ModuleImage(data, size));
    const std::size_t full = std::min(size / 512, layout::kSectorCount);
    require(verification.sectors.size() == full);
    for (std::size_t s = 0; s < full; ++s) {
        std::array<std::uint16_t, layout::kSectorWords> words{};
        for (std::size_t w = 0; w < words.size(); ++w) {
            words[w] = scandeck::readLe16(data, 2 * (s * layout::kSectorWords + w));
        }
        for (std::size_t f = 0; f < scandeck::kFamilyCount; ++f) {
            require(verification.sectors[s][f] ==
                    scandeck::sectorVerifies(scandeck::kChecksumFamilies[f].family, words.data()));
        }
    }
    require(!scandeck::describeVerification(verification).empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    // An exactly sized copy, so that any read past the data lands outside the allocation.
    const auto data = std::make_unique<std::uint8_t[]>(size);
    std::copy(input, input + size, data.get());

    ScriptTable table;
    scandeck::ScriptRow marked;
    marked.marked = true;
    table.appendRow(marked);
    table.setSelectedIndex(0);
    const ModuleHeader before = {0xBEEF, 1, 2, 3, 4, 5, 6};
    ModuleHeader header = before;
    const auto outcome = scandeck::LoadScriptFromModule(data.get(), size, table, header, describe);
    checkLoad(data.get(), size, table, header, before, outcome);
    if (outcome) {
        const std::vector<Entry> entries = referenceScan(data.get(), size);
        std::vector<CpuFamily> families = {CpuFamily::None};
        for (const scandeck::ChecksumFamily& row : scandeck::kChecksumFamilies) {
            families.push_back(row.family);
        }
        for (const CpuFamily family : families) {
            // A loaded table holds only the texts of words, so its build cannot fail.
            const auto built = scandeck::BuildModuleImage(table, header, family);
            require(built.ok());
            const std::vector<std::uint8_t>& image = *built;
            checkImage(image, entries, header, family);
            // Reloading costs as much as the rest; one family per input is enough for it.
            if (family == families[size % families.size()]) {
                checkReload(image, table);
            }
        }
    }
    checkVerification(data.get(), size);
    return 0;
}
