/*
 * Checks what IniFile::ReadString answers for files written into a temporary folder. One table of
 * cases drives two tests, first with the bytes as given and then converted to UTF-16 in both byte
 * orders, so a rule added to the table is tried in several encodings. The remaining tests cover
 * UTF-16 without a mark, paths that cannot be read, and one reader object whose file changes
 * between calls.
 */
#include "IniFile.h"

#include "CatalogueFiles.h"
#include "Utf8.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using scandeck::IniFile;
using scandeck::testing::setOldModificationTime;
using scandeck::testing::TempFolder;
using scandeck::testing::utf16File;

// No case stores this text as a value, so getting it back means that nothing was found. An empty
// default could not be told from the empty value of "k=".
constexpr const char* kDefault = "<default>";

// The count is of pieces, not bytes: three times the two-byte letter below gives six bytes.
std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// "Чтение" ("reading") as a Windows machine with the Cyrillic code page saves it, and in UTF-8.
const std::string kReadingCp1251 = "\xD7\xF2\xE5\xED\xE8\xE5";
// The same six letters at two bytes each. The bytes of the constant above are not valid UTF-8
// (0xF2 cannot follow 0xD7), which tells the two encodings apart.
const std::string kReadingUtf8 = "\xD0\xA7\xD1\x82\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5";
// A letter of two bytes shows whether a cut counts bytes or characters: 2047 of them are 4094
// bytes.
const std::string kZheUtf8 = "\xD0\xB6";

// One file body, one lookup in it and the answer. The answer is UTF-8 whatever the encoding of the
// body; the name appears when a check fails.
struct ProfileCase {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    std::string expected;
};

// A row varies one rule at a time. For the quoted long value the order matters: the quotes go
// first and 2047 letters remain, while cutting first would lose the closing quote and leave the
// opening one in the answer.
std::vector<ProfileCase> profileCases() {
    return {
        {"section and key in any case", "[Selfscan Tests]\n00f5=NOP\n", "SELFSCAN TESTS", "00F5",
         "NOP"},
        {"blanks around key and value", "[S]\r\n \t00F5\v = \fNo op\t\x1A \r\n", "S", "00F5",
         "No op"},
        {"blanks inside the brackets", "[ \tS  ]\nk=v", "S", "k", "v"},
        {"header runs to the last bracket", "[a]b] trailing\nk=v", "a]b", "k", "v"},
        {"double quotes removed, blanks inside kept", "[S]\nk= \"  v  \" ", "S", "k", "  v  "},
        {"single quotes removed", "[S]\nk='v'", "S", "k", "v"},
        {"empty quoted value", "[S]\nk=''", "S", "k", ""},
        {"unmatched quotes kept", "[S]\nk='v\"", "S", "k", "'v\""},
        {"lone quote kept", "[S]\nk=\"", "S", "k", "\""},
        {"quote inside kept", "[S]\nk=a\"b\"c", "S", "k", "a\"b\"c"},
        {"only the outer pair removed", "[S]\nk=\"a\"b\"", "S", "k", "a\"b"},
        {"no inline comment", "[S]\nk=v ; c", "S", "k", "v ; c"},
        {"empty value is no default", "[S]\nk=", "S", "k", ""},
        {"equals sign inside value", "[S]\nk=a=b", "S", "k", "a=b"},
        {"comment line", "[S]\n;k=commented\nk=v", "S", "k", "v"},
        {"commented out only", "[S]\n  ;k=commented", "S", "k", kDefault},
        {"line without equals sign", "[S]\nk\n", "S", "k", kDefault},
        {"first of a repeated key", "[S]\nk=first\nK=second", "S", "k", "first"},
        {"first of a repeated section", "[S]\nk=first\n[T]\n[s]\nk=second", "S", "k", "first"},
        {"repeated section not searched", "[S]\nk=v\n[s]\nother=w", "S", "other", kDefault},
        {"lines end at lone CR", "[S]\rk=v\rm=w", "S", "m", "w"},
        {"bracket without close opens no section", "[S]\n[T\nk=v", "S", "k", "v"},
        {"bracket without close names nothing", "[S]\n[T\nk=v", "T", "k", kDefault},
        {"entries before any section", "k=v\n[S]", "S", "k", kDefault},
        {"byte-order mark", "\xEF\xBB\xBF[S]\nk=v", "S", "k", "v"},
        {"Windows-1251 text", "[S]\nk=" + kReadingCp1251, "S", "k", kReadingUtf8},
        {"UTF-8 text", "[S]\nk=" + kReadingUtf8, "S", "k", kReadingUtf8},
        {"long value cut", "[S]\nk=" + repeated("a", 3000), "S", "k", repeated("a", 2047)},
        {"2047 characters kept", "[S]\nk=" + repeated("a", 2047), "S", "k", repeated("a", 2047)},
        {"quotes removed before the cut", "[S]\nk=\"" + repeated("a", 3000) + "\"", "S", "k",
         repeated("a", 2047)},
        {"cut counts characters", "[S]\nk=" + repeated(kZheUtf8, 3000), "S", "k",
         repeated(kZheUtf8, 2047)},
        {"missing section", "[S]\nk=v", "T", "k", kDefault},
        {"missing key", "[S]\nk=v", "S", "m", kDefault},
        {"empty file", "", "S", "k", kDefault},
    };
}

TEST(IniFile, ReadsStringsAsTheWindowsProfileReaderDoes) {
    const TempFolder folder;
    for (const auto& c : profileCases()) {
        // The file name is reused but the reader is new for each case, so no answer can come from
        // the case before.
        const IniFile ini(folder.write("case.ini", c.content));
        EXPECT_EQ(ini.ReadString(c.section, c.key, kDefault), c.expected) << c.name;
    }
}

// A file that begins with a UTF-16 byte-order mark, as Notepad's "Unicode" and "Unicode big
// endian" save it, is read by the same rules: every case above that is UTF-8 text gives the
// same answer saved in either byte order.
TEST(IniFile, ReadsUtf16FilesOfEitherByteOrderByTheSameRules) {
    const TempFolder folder;
    for (const bool bigEndian : {false, true}) {
        for (const auto& c : profileCases()) {
            // Code page 1251 is no UTF-16 content, and a UTF-8 mark inside UTF-16 is text.
            if (!scandeck::isValidUtf8(c.content) || c.content.rfind("\xEF\xBB\xBF", 0) == 0) {
                continue;
            }
            // The helper's last argument is left at its default here; the test below passes false
            // to leave the mark out.
            const IniFile ini(folder.write("case.ini", utf16File(c.content, bigEndian)));
            EXPECT_EQ(ini.ReadString(c.section, c.key, kDefault), c.expected)
                << c.name << (bigEndian ? " (big-endian)" : " (little-endian)");
        }
    }
}

// These ASCII characters have a zero byte beside them in UTF-16, so without the mark the bytes
// hold no plain "[S]" and the lookup ends in the default.
TEST(IniFile, Utf16WithoutAByteOrderMarkStaysUnreadable) {
    const TempFolder folder;
    for (const bool bigEndian : {false, true}) {
        const IniFile ini(folder.write("case.ini", utf16File("[S]\r\nk=v\r\n", bigEndian, false)));
        EXPECT_EQ(ini.ReadString("S", "k", kDefault), kDefault) << bigEndian;
    }
}

TEST(IniFile, GivesTheDefaultWhenTheFileCannotBeRead) {
    const TempFolder folder;
    EXPECT_EQ(IniFile(folder.file("absent.ini")).ReadString("S", "k", kDefault), kDefault);
    // A folder is no INI file.
    EXPECT_EQ(IniFile(folder.file("")).ReadString("S", "k", kDefault), kDefault);
}

// A single reader lives through all the rewrites, so an answer kept from an earlier read would
// show up as a stale value.
TEST(IniFile, EachReadSeesTheFileAsItIsNow) {
    const TempFolder folder;
    const std::string path = folder.write("edit.ini", "[S]\nk=one\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), "one");

    // Same size, same second: nothing but the recent modification tells the versions apart.
    folder.write("edit.ini", "[S]\nk=two\n");
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), "two");

    // Ageing the file changes its time but not its text; two reads follow, so that a repeated one
    // must agree too.
    setOldModificationTime(path);
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), "two");
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), "two");

    // Rewritten behind an unchanged old modification time.
    folder.write("edit.ini", "[S]\nk=six\n");
    // "two" and "six" have equal length and the time is set old again, so neither size nor time
    // gives the change away.
    setOldModificationTime(path);
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), "six");

    folder.write("edit.ini", "[S]\nk=seven\n");
    // Now the size differs while the time is again the old one.
    setOldModificationTime(path);
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), "seven");

    // A removed file gives the default, not the last value seen, and the same reader finds the
    // file once it is back.
    std::filesystem::remove(path);
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), kDefault);

    folder.write("edit.ini", "[S]\nk=back\n");
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), "back");
}

} // namespace
