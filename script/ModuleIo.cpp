#include "ModuleIo.h"

#include "ByteOrder.h"
#include "TextEncoding.h"
#include "WordText.h"

#include <algorithm>

namespace scandeck {
namespace {

constexpr std::size_t kHeaderBytes = layout::kHeaderWords * 2;

// The version text: bytes 6 - 13 up to the first zero byte, only those the data holds.
std::string versionText(const std::uint8_t* data, std::size_t size) {
    std::string bytes;
    const std::size_t end = std::min(size, layout::kVersionByteOffset + layout::kVersionBytes);
    for (std::size_t i = layout::kVersionByteOffset; i < end && data[i] != 0; ++i) {
        bytes.push_back(static_cast<char>(data[i]));
    }
    return decodeCp1251(bytes);
}

bool wordPresent(std::size_t word, std::size_t size) {
    return (word + 1) * 2 <= size;
}

ScriptRow rowFromSlot(const std::uint8_t* data, std::size_t firstWord, const DescribeFn& describe) {
    ScriptRow row;
    for (std::size_t k = 0; k < layout::kSlotWords; ++k) {
        row.subTexts[k] = wordToText(readLe16(data, (firstWord + k) * 2));
    }
    if (describe) {
        row.subTexts[ScriptRow::kDescription] = describe(row.subTexts[ScriptRow::kId]);
    }
    return row;
}

// Skipped positions are the checksum word of one sector followed by the next sector's header.
bool isSkippedPosition(std::size_t offset) {
    return (offset + 1) % layout::kSectorWords == 0;
}

} // namespace

ModuleHeader readModuleHeader(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, kHeaderBytes> bytes{};
    std::copy(data, data + std::min(size, kHeaderBytes), bytes.begin());
    ModuleHeader header{};
    for (std::size_t w = 0; w < layout::kHeaderWords; ++w) {
        header[w] = readLe16(bytes.data(), w * 2);
    }
    return header;
}

Result<ModuleScript> readModuleScript(const std::uint8_t* data, std::size_t size,
                                      const DescribeFn& describe) {
    if (!hasModuleSignature(data, size)) {
        return failure("not a script module (it does not begin with AA 55 1A 00)");
    }
    ModuleScript script;
    for (std::size_t o = layout::kFirstSlotWord; o < layout::kScanWordBound;
         o += layout::kSlotWords) {
        const bool skipped = isSkippedPosition(o);
        const std::size_t lastWordRead = skipped ? o : o + layout::kSlotWords - 1;
        if (!wordPresent(lastWordRead, size)) {
            script.truncated = true;
            break;
        }
        if (!skipped) {
            script.rows.push_back(rowFromSlot(data, o, describe));
            script.rows.back().caption = indexToCaption(static_cast<int>(script.rows.size() - 1));
        }
        if (readLe16(data, o * 2) == layout::kTerminatorId) {
            break;
        }
    }
    script.header = readModuleHeader(data, size);
    script.header[layout::kEntryCountWord] =
        static_cast<std::uint16_t>(script.rows.size() & 0xFFFF);
    script.versionText = versionText(data, size);
    return script;
}

LoadOutcome LoadScriptFromModule(const std::uint8_t* data, std::size_t size, ScriptTable& table,
                                 ModuleHeader& header, const DescribeFn& describe) {
    Result<ModuleScript> script = readModuleScript(data, size, describe);
    LoadOutcome outcome;
    // A file that brings no row would only cost the user the script being edited.
    if (!script || script->rows.empty()) {
        return outcome;
    }
    ModuleScript& read = script.value();
    table.clear();
    for (ScriptRow& row : read.rows) {
        table.appendRow(std::move(row));
    }
    table.setSelectedIndex(0);
    header = read.header;
    outcome.accepted = true;
    outcome.versionText = std::move(read.versionText);
    outcome.truncated = read.truncated;
    return outcome;
}

std::vector<std::uint8_t> BuildModuleImage(const ScriptTable& table, const ModuleHeader& header,
                                           CpuFamily family) {
    std::vector<std::uint16_t> words(layout::kModuleWords, 0);
    const std::size_t rows = static_cast<std::size_t>(table.rowCount());
    for (std::size_t s = 0; s < layout::kSectorCount; ++s) {
        std::uint16_t* sector = words.data() + s * layout::kSectorWords;
        std::copy(header.begin(), header.end(), sector);
        for (std::size_t i = 0; i < layout::kSlotsPerSector; ++i) {
            const std::size_t r = s * layout::kSlotsPerSector + i;
            if (r >= rows) {
                break;
            }
            std::uint16_t* slot = sector + layout::kFirstSlotWord + i * layout::kSlotWords;
            for (std::size_t k = 0; k < layout::kSlotWords; ++k) {
                slot[k] = textToWord(table.subText(static_cast<int>(r), k));
            }
        }
        sector[layout::kChecksumWord] = SectorChecksum(family, sector, layout::kChecksumWord);
    }
    std::vector<std::uint8_t> image(layout::kModuleBytes, 0);
    for (std::size_t w = 0; w < layout::kModuleWords; ++w) {
        writeLe16(image.data(), w * 2, words[w]);
    }
    return image;
}

} // namespace scandeck
