/*
 * Turns a module image into script rows and script rows back into a module image. Loading scans
 * the slots into a separate result and touches the caller's table and header only once that result
 * is known to hold a row. Building fills an image with the header and the entries and computes the
 * checksums last, since they cover both.
 */
#include "ModuleIo.h"

#include "TextEncoding.h"
#include "WordText.h"

#include <algorithm>

namespace scandeck {
namespace {

ScriptRow rowFromSlot(const ModuleImage& image, std::size_t firstWord, const DescribeFn& describe) {
    ScriptRow row;
    for (std::size_t k = 0; k < layout::kSlotWords; ++k) {
        row.subTexts[k] = wordToText(image.word(firstWord + k));
    }
    // The lookup uses the ID text, so it follows the loop that sets the texts; an empty `describe`
    // is skipped.
    if (describe) {
        row.subTexts[ScriptRow::kDescription] = describe(row.subTexts[ScriptRow::kId]);
    }
    return row;
}

} // namespace

Result<ModuleScript> readModuleScript(const ModuleImage& image, const DescribeFn& describe) {
    if (!image.hasSignature()) {
        return failure("not a script module (it does not begin with AA 55 1A 00)");
    }
    ModuleScript script;
    // Offsets 7, 15, ... 247 are the slots of the first sector, 255 is a seam and 263 is the first
    // slot of the next sector. A 4096-byte module with no zero word at these offsets runs on to
    // 2055 and ends as truncated.
    for (std::size_t o = layout::kFirstSlotWord; o < layout::kScanWordBound;
         o += layout::kSlotWords) {
        const bool seam = layout::isSectorSeam(o);
        // A seam needs only its first word, the checksum, as no other word of it is read here. A
        // slot needs all eight: the first spans words 7 to 14, so data under 30 bytes gives no
        // row.
        const std::size_t lastWordRead = seam ? o : o + layout::kSlotWords - 1;
        if (!image.holdsWord(lastWordRead)) {
            script.truncated = true;
            break;
        }
        if (!seam) {
            script.rows.push_back(rowFromSlot(image, o, describe));
            script.rows.back().caption = indexToCaption(static_cast<int>(script.rows.size() - 1));
        }
        // A zero checksum word ends the scan as a terminator ID does.
        if (image.word(o) == layout::kTerminatorId) {
            break;
        }
    }
    script.header = image.header();
    // The bound allows 512 offsets, 16 of them seams, so at most 496 rows come out and the mask
    // cuts nothing off.
    script.header[layout::kEntryCountWord] =
        static_cast<std::uint16_t>(script.rows.size() & 0xFFFF);
    script.versionText = decodeCp1251(image.versionBytes());
    return script;
}

Result<LoadOutcome> LoadScriptFromModule(const std::uint8_t* data, std::size_t size,
                                         ScriptTable& table, ModuleHeader& header,
                                         const DescribeFn& describe) {
    Result<ModuleScript> script = readModuleScript(ModuleImage(data, size), describe);
    if (!script) {
        return script.failure();
    }
    // A file that brings no row would only cost the user the script being edited.
    if (script->rows.empty()) {
        return failure("the module ends before its first entry");
    }
    ModuleScript& read = script.value();
    // Both failure returns lie above this point, which is what keeps the old rows intact when a
    // load is refused.
    table.clear();
    for (ScriptRow& row : read.rows) {
        table.appendRow(std::move(row));
    }
    table.setSelectedIndex(0);
    header = read.header;
    return LoadOutcome{std::move(read.versionText), read.truncated};
}

Result<std::vector<std::uint8_t>> BuildModuleImage(const ScriptTable& table,
                                                   const ModuleHeader& header, CpuFamily family) {
    ModuleImage image;
    image.setHeader(header);
    // Rows past the 248th are left out. Slots after the last row stay zero, and a zero ID ends a
    // later scan.
    const std::size_t rows =
        std::min(static_cast<std::size_t>(table.rowCount()), layout::kMaxEntries);
    for (std::size_t r = 0; r < rows; ++r) {
        const ScriptRow& row = table.row(static_cast<int>(r));
        ModuleEntry entry{};
        for (std::size_t k = 0; k < entry.size(); ++k) {
            const Result<std::uint16_t> word = textToWord(row.subTexts[k]);
            if (!word) {
                // One text that does not convert ends the build, and the partly filled image is
                // dropped.
                return word.failure();
            }
            entry[k] = *word;
        }
        image.setEntry(r, entry);
    }
    image.rechecksum(family);
    return image.bytes();
}

} // namespace scandeck
