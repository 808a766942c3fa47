/*
 * Checks how the texts of a catalogue file become test descriptions and row colours. Most tests
 * write a catalogue into a temporary folder, build a TestCatalogue on its path and look ids up in
 * it. A description is found by a key made from the end of the id, a colour by the id as given, so
 * one id can hit in one section and miss in the other. colourOf and colourFailure split a colour
 * lookup into its value and its error text.
 */
#include "TestCatalogue.h"

#include "CatalogueFiles.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using scandeck::TestCatalogue;
using scandeck::testing::setOldModificationTime;
using scandeck::testing::TempFolder;

// Red is the low byte, so the catalogue's decimal 255 and this constant are the same number.
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The colour of `idText`, whose value must be a colour number or empty.
std::optional<std::uint32_t> colourOf(const TestCatalogue& catalogue, std::string_view idText) {
    const auto colour = catalogue.LookUpColor(idText);
    EXPECT_TRUE(colour.ok()) << idText << ": " << colour.error();
    // The result has two layers: it fails for a text that is no number, and it succeeds with an
    // empty optional for an empty value. A failure also returns an empty optional, but the check
    // above has then already failed the test.
    return colour ? *colour : std::nullopt;
}

// Why the value of `idText` is no colour; empty when it is one.
std::string colourFailure(const TestCatalogue& catalogue, std::string_view idText) {
    const auto colour = catalogue.LookUpColor(idText);
    return colour ? std::string() : colour.error();
}

// The keys keep the two lookups apart: 00f5 stands only among the descriptions, 01F5 and F5 only
// among the colours. Its lower case also shows that keys match in any case.
const char* const kCatalogue = "[SELFSCAN TESTS]\n"
                               "00f5=No operation\n"
                               "005=Short ID\n"
                               "00=Empty ID\n"
                               "0012=\n"
                               "[TESTS COLOR]\n"
                               "01F5=255\n"
                               "F5=$FF\n"
                               "A1=xFF\n"
                               "A2=0x0000ff\n"
                               "A3=0xFFFFFFFF\n"
                               "E1=\n"
                               "B1=FFFFFF\n"
                               "B2=-0x10\n"
                               "B3=0x100000000\n";

TEST(TestCatalogue, KeysDescriptionsByTheLowByteOfTheId) {
    struct Case {
        const char* idText;
        const char* key;
        const char* description;
    };
    // The key is "00" and the last two characters of the id, or fewer if the id is shorter: 7FF5
    // gives 00F5, 5 gives 005 and an empty id gives 00. The entry 0012 has an empty value and 0077
    // has no entry; both give an empty description.
    const std::vector<Case> cases = {
        {"01F5", "00F5", "No operation"},
        {"00F5", "00F5", "No operation"},
        {"7FF5", "00F5", "No operation"},
        {"F5", "00F5", "No operation"},
        {"5", "005", "Short ID"},
        {"", "00", "Empty ID"},
        {"0012", "0012", ""},
        {"0077", "0077", ""},
    };
    const TempFolder folder;
    const TestCatalogue catalogue(folder.write("DEDIrazud.ini", kCatalogue));
    for (const auto& c : cases) {
        EXPECT_EQ(scandeck::descriptionKey(c.idText), c.key) << c.idText;
        EXPECT_EQ(catalogue.LookUpDescription(c.idText), c.description) << c.idText;
    }
}

TEST(TestCatalogue, ReadsColoursUnderTheIdAsItStands) {
    struct Case {
        const char* idText;
        std::optional<std::uint32_t> color;
    };
    // No entry and an empty entry differ: C0 falls back to white, while E1 gives no colour at all.
    const std::vector<Case> cases = {
        {"01F5", kRed},       // 255
        {"F5", kRed},         // $FF
        {"A1", kRed},         // xFF
        {"a2", kRed},         // 0x0000ff, key in another case
        {"00F5", kWhite},     // no entry: the colour key is not the description key
        {"A3", 0xFFFFFFFFu},  // the 32-bit pattern of -1
        {"E1", std::nullopt}, // empty value
        {"C0", kWhite},       // no entry
    };
    const TempFolder folder;
    const TestCatalogue catalogue(folder.write("DEDIrazud.ini", kCatalogue));
    for (const auto& c : cases) {
        EXPECT_EQ(colourOf(catalogue, c.idText), c.color) << c.idText;
    }
}

TEST(TestCatalogue, NamesABadColourValueInTheError) {
    // B1 has hexadecimal digits but no prefix, B2 puts a sign before the prefix, and B3 is 2 to
    // the power of 32, one more than 32 bits can hold.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"B1", "'FFFFFF' is not a valid integer value"},
        {"B2", "'-0x10' is not a valid integer value"},
        {"B3", "'0x100000000' is not a valid integer value"},
    };
    const TempFolder folder;
    const TestCatalogue catalogue(folder.write("DEDIrazud.ini", kCatalogue));
    for (const auto& [idText, message] : cases) {
        EXPECT_EQ(colourFailure(catalogue, idText), message) << idText;
    }
}

// "Нет операции" ("no operation") and "Чтение поверхности" ("surface read").
const std::string kNoOperationRu =
    "\xD0\x9D\xD0\xB5\xD1\x82 \xD0\xBE\xD0\xBF\xD0\xB5\xD1\x80\xD0\xB0\xD1\x86\xD0\xB8\xD0\xB8";
const std::string kSurfaceReadRu =
    "\xD0\xA7\xD1\x82\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 "
    "\xD0\xBF\xD0\xBE\xD0\xB2\xD0\xB5\xD1\x80\xD1\x85\xD0\xBD\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8";

// A catalogue that Notepad saved as "Unicode" (either byte order) gives its Cyrillic
// descriptions and its colours like any other.
TEST(TestCatalogue, ReadsAUnicodeCatalogueOfEitherByteOrder) {
    // Besides the encoding, this text tries a comment line, CRLF line ends, a section name in
    // another case, spaces around a key and its value, and quotes, which the description must come
    // back without.
    const std::string text = "; saved as Unicode\r\n"
                             "[Selfscan Tests]\r\n"
                             "00F5=" +
                             kNoOperationRu +
                             "\r\n"
                             "  0010 = \"" +
                             kSurfaceReadRu +
                             "\"  \r\n"
                             "[TESTS COLOR]\r\n"
                             "01F5=255\r\n"
                             "a1=xFF\r\n"
                             "E1=\r\n"
                             "B1=FFFFFF\r\n";
    const TempFolder folder;
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // Both passes write the same path, so the catalogue is built anew after the write and
        // reads the byte order of its own pass.
        const TestCatalogue catalogue(
            folder.write("DEDIrazud.ini", scandeck::testing::utf16File(text, bigEndian)));
        EXPECT_EQ(catalogue.LookUpDescription("01F5"), kNoOperationRu);
        EXPECT_EQ(catalogue.LookUpDescription("0010"), kSurfaceReadRu);
        EXPECT_EQ(catalogue.LookUpDescription("0011"), "");
        EXPECT_EQ(colourOf(catalogue, "01F5"), kRed);
        EXPECT_EQ(colourOf(catalogue, "A1"), kRed);
        EXPECT_EQ(colourOf(catalogue, "E1"), std::nullopt);
        EXPECT_EQ(colourOf(catalogue, "C0"), kWhite);
        EXPECT_EQ(colourFailure(catalogue, "B1"), "'FFFFFF' is not a valid integer value");
    }
}

TEST(TestCatalogue, WithoutAFileDescriptionsAreEmptyAndRowsWhite) {
    const TempFolder folder;
    // Nothing is written to this path. The missing file must not count as an error either, since
    // colourOf demands that the lookup succeeds.
    const TestCatalogue catalogue(folder.file("DEDIrazud.ini"));
    EXPECT_EQ(catalogue.LookUpDescription("00F5"), "");
    EXPECT_EQ(colourOf(catalogue, "00F5"), kWhite);
}

TEST(TestCatalogue, AnEditShowsAtTheNextLookup) {
    const TempFolder folder;
    const std::string path = folder.write("DEDIrazud.ini", "[TESTS COLOR]\n0010=255\n");
    // Dating the first version back makes sure that the rewrite below has a different modification
    // time. Two writes in quick succession could otherwise share one on a file system with coarse
    // times.
    setOldModificationTime(path);
    const TestCatalogue catalogue(path);
    EXPECT_EQ(colourOf(catalogue, "0010"), kRed);
    // The repeat on an unchanged file must agree with the first lookup, whether or not the file is
    // read again.
    EXPECT_EQ(colourOf(catalogue, "0010"), kRed);

    folder.write("DEDIrazud.ini", "[TESTS COLOR]\n0010=\n[SELFSCAN TESTS]\n0010=Example\n");
    // The same object must see the new content without any call to reload: the colour goes from
    // red to none, and a description section appears.
    EXPECT_EQ(colourOf(catalogue, "0010"), std::nullopt);
    EXPECT_EQ(catalogue.LookUpDescription("0010"), "Example");
}

TEST(TestCatalogue, ExampleCatalogueNamesTheNoOperationTest) {
    const TestCatalogue catalogue(SCANDECK_RESOURCES_DIR "/DEDIrazud.ini");
    // The description is asked for as 01F5 and found under 00F5; the colour below needs the exact
    // id 00F5.
    EXPECT_EQ(catalogue.LookUpDescription("01F5"), "Example: no operation");
    EXPECT_EQ(colourOf(catalogue, "00F5"), 0xE0E0E0u);
    EXPECT_EQ(colourOf(catalogue, "0030"), kWhite);
}

} // namespace
