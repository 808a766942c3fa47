/*
 * Looks controller families up in kChecksumFamilies and joins its command-line names into text, so
 * a row added to that table is found and listed without a change here. A lookup returns a pointer
 * into the constant table, or nullptr when no row matches.
 */
#include "ChecksumFamilies.h"

namespace scandeck {
namespace {

// `nameOf` picks the name to compare. The match is exact, case included: "DSP" finds nothing among
// the command-line names.
template <typename Name> const ChecksumFamily* findFamily(Name nameOf, std::string_view name) {
    for (const ChecksumFamily& row : kChecksumFamilies) {
        if (nameOf(row) == name) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

const ChecksumFamily* checksumFamily(CpuFamily family) {
    for (const ChecksumFamily& row : kChecksumFamilies) {
        if (row.family == family) {
            return &row;
        }
    }
    return nullptr;
}

const ChecksumFamily* familyOnCommandLine(std::string_view name) {
    return findFamily([](const ChecksumFamily& row) { return row.commandLineName; }, name);
}

const ChecksumFamily* familyInWindow(std::string_view name) {
    return findFamily([](const ChecksumFamily& row) { return row.windowName; }, name);
}

std::string commandLineFamilyChoice() {
    std::string text;
    for (const ChecksumFamily& row : kChecksumFamilies) {
        text += (text.empty() ? "" : "|") + std::string(row.commandLineName);
    }
    return text;
}

std::string commandLineFamilyList() {
    std::string text;
    for (std::size_t i = 0; i < kFamilyCount; ++i) {
        // Two rows give "a or b"; a third would give "a, b or c".
        const char* separator = i == 0 ? "" : i + 1 == kFamilyCount ? " or " : ", ";
        text += separator + std::string(kChecksumFamilies[i].commandLineName);
    }
    return text;
}

} // namespace scandeck
