/*
 * Reads a test's description and row colour from two sections of an ini file. Descriptions are
 * found under the shortened key from descriptionKey, colours under the whole ID text, so 00F5 and
 * 01F5 share a description but can differ in colour.
 */
#include "TestCatalogue.h"

#include "StrToInt.h"

namespace scandeck {
namespace {

constexpr std::string_view kDescriptionSection = "SELFSCAN TESTS";
constexpr std::string_view kColorSection = "TESTS COLOR";
constexpr std::string_view kWhite = "0xFFFFFF";

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

TestCatalogue::TestCatalogue(std::string path) : m_ini(std::move(path)) {}

std::string TestCatalogue::LookUpDescription(std::string_view idText) const {
    return m_ini.ReadString(kDescriptionSection, descriptionKey(idText), "");
}

Result<std::optional<std::uint32_t>> TestCatalogue::LookUpColor(std::string_view idText) const {
    const std::string value = m_ini.ReadString(kColorSection, idText, kWhite);
    if (value.empty()) {
        return std::optional<std::uint32_t>();
    }
    const Result<std::int32_t> colour = StrToInt(value);
    if (!colour) {
        return colour.failure();
    }
    // StrToInt gives a negative number above 0x7FFFFFFF; the cast brings the original bits back.
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(*colour));
}

std::string descriptionKey(std::string_view idText) {
    // Only the low byte of the ID names the test: 00F5, 01F5 and 7FF5 share the key 00F5.
    std::size_t start = idText.size();
    // Steps back over whole UTF-8 characters, not bytes, so the key never begins inside one. A
    // shorter ID is taken whole: "5" gives "005".
    for (int characters = 0; start > 0 && characters < 2;) {
        --start;
        if (!isUtf8Continuation(idText[start])) {
            ++characters;
        }
    }
    return "00" + std::string(idText.substr(start));
}

} // namespace scandeck
