/*
 * Tests the way from module bytes to a script table and back. Loading walks the entries sector by
 * sector, turns their words into row texts, and stops at an entry whose first word is zero, at a
 * zero checksum word, at the word bound or where the data ends. Building writes the rows under a
 * header and closes the sectors for a family. The header links the two directions: a load puts its
 * row count into word 2, and a build copies that word as it stands. Expected values come from
 * entries made by number, which the helpers turn into texts or rows.
 */
#include "ModuleIo.h"

#include "ModuleBuilder.h"
#include "WordText.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using scandeck::CpuFamily;
using scandeck::LoadOutcome;
using scandeck::ModuleHeader;
using scandeck::ScriptRow;
using scandeck::ScriptTable;
using testing_modules::Entry;
using testing_modules::entryFor;
using testing_modules::ModuleBuilder;

namespace {

// Keeps together what a load writes through its arguments (table and header) and what it returns,
// so a test can look at both after a success or a refusal.
struct Loaded {
    ScriptTable table;
    ModuleHeader header{};
    bool accepted = false;
    LoadOutcome outcome;
    std::string refusal;

    // Only one side is filled: a refusal leaves the outcome at its defaults, and a success leaves
    // the refusal text empty.
    void take(const scandeck::Result<LoadOutcome>& result) {
        accepted = result.ok();
        if (result) {
            outcome = *result;
        } else {
            refusal = result.error();
        }
    }
};

// Loads from a heap copy of exactly `bytes.size()` bytes, so ASan reports any read past the end.
std::unique_ptr<Loaded> load(const std::vector<std::uint8_t>& bytes,
                             const ModuleHeader& before = {}) {
    auto loaded = std::make_unique<Loaded>();
    loaded->header = before;
    // For empty input this is a zero-length array, which new still gives a non-null pointer for.
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    // The lookup puts "test " before the id, so a description such as "test 0000" shows both that
    // it was asked and which id it was given.
    loaded->take(scandeck::LoadScriptFromModule(
        exact.get(), bytes.size(), loaded->table, loaded->header,
        [](std::string_view id) { return "test " + std::string(id); }));
    return loaded;
}

// Takes the eight cells that mirror an entry's words and leaves out whatever follows them, so rows
// can be compared with entryTexts directly.
std::vector<std::string> rowWords(const ScriptTable& table, int r) {
    const auto& texts = table.row(r).subTexts;
    return {texts.begin(), texts.begin() + 8};
}

std::vector<std::string> entryTexts(const Entry& e) {
    std::vector<std::string> texts;
    for (const std::uint16_t w : e) {
        texts.push_back(scandeck::wordToText(w));
    }
    return texts;
}

// Fills just the eight word cells; the other fields of the row keep their defaults.
ScriptRow rowOf(const Entry& e) {
    ScriptRow row;
    const auto texts = entryTexts(e);
    std::copy(texts.begin(), texts.end(), row.subTexts.begin());
    return row;
}

// The bytes that BuildModuleImage gives; its failure fails the test and gives no bytes.
std::vector<std::uint8_t> built(const ScriptTable& table, const ModuleHeader& header,
                                CpuFamily family) {
    const auto image = scandeck::BuildModuleImage(table, header, family);
    if (!image) {
        ADD_FAILURE() << image.error();
        // The empty result lets the caller go on, so tests that read the image by offset first
        // assert its size of 4096.
        return {};
    }
    return *image;
}

// Row n holds entryFor(n), so a later check can work out the expected contents from the row number
// alone.
ScriptTable tableOfEntries(std::size_t count) {
    ScriptTable table;
    for (std::size_t n = 0; n < count; ++n) {
        table.appendRow(rowOf(entryFor(n)));
    }
    return table;
}

// Word 2 is 0x0020 on purpose unrelated to the tables built below, which have other row counts.
const ModuleHeader kHeader{0x55AA, 0x001A, 0x0020, 0x3130, 0x3332, 0x3534, 0x3736};

} // namespace

TEST(LoadScriptFromModule, TerminatorAtEntryZeroGivesOneRow) {
    const auto loaded = load(ModuleBuilder().setScript(0).checksum(CpuFamily::Dsp).bytes());
    ASSERT_TRUE(loaded->accepted);
    // The terminator is itself loaded as a row, so a script of no entries gives one row and a
    // count of 1.
    ASSERT_EQ(loaded->table.rowCount(), 1);
    EXPECT_EQ(loaded->table.row(0).caption, "00");
    EXPECT_EQ(loaded->table.subText(0, ScriptRow::kId), "0000");
    EXPECT_EQ(loaded->table.subText(0, ScriptRow::kDescription), "test 0000");
    EXPECT_EQ(loaded->table.selectedIndex(), 0);
    EXPECT_EQ(loaded->header[2], 1);
    EXPECT_FALSE(loaded->outcome.truncated);
}

TEST(LoadScriptFromModule, TerminatorAfterThirtyOneEntriesIsReadFromSectorOneSlotZero) {
    // The zero first word alone marks the terminator. The other seven are non-zero to show that
    // they are kept in its row.
    const Entry terminatorParams{0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    ModuleBuilder module;
    module.setScript(31, terminatorParams).checksum(CpuFamily::PokerArdent);
    // Guards the setup: a zero checksum word in sector 0 would end the scan there, and the
    // terminator in sector 1 would never be reached.
    ASSERT_NE(module.word(255), 0x0000);
    const auto loaded = load(module.bytes());
    ASSERT_EQ(loaded->table.rowCount(), 32);
    for (int r = 0; r < 31; ++r) {
        EXPECT_EQ(rowWords(loaded->table, r), entryTexts(entryFor(static_cast<std::size_t>(r))))
            << "row " << r;
    }
    // Captions are the row number in hex with at least two digits: 31 gives "1F", and 256 gives
    // "100" in the long file below.
    EXPECT_EQ(loaded->table.row(31).caption, "1F");
    EXPECT_EQ(rowWords(loaded->table, 31), entryTexts(terminatorParams));
    EXPECT_EQ(loaded->header[2], 0x0020);
}

TEST(LoadScriptFromModule, ZeroChecksumWordEndsTheScanAfterThatSector) {
    ModuleBuilder module;
    // The word is zeroed after checksum(), which would otherwise write it again. The 100 entries
    // and the terminator would give 101 rows, but the scan ends with the 31 of sector 0.
    module.setScript(100).checksum(CpuFamily::Dsp).setWord(255, 0x0000);
    const auto loaded = load(module.bytes());
    EXPECT_EQ(loaded->table.rowCount(), 31);
    EXPECT_EQ(loaded->header[2], 31);
}

TEST(LoadScriptFromModule, ScanStopsAtTheWordBoundOfALongFile) {
    ModuleBuilder module(16);
    for (std::size_t n = 0; n < 496; ++n) {
        module.setEntry(n, entryFor(n));
    }
    module.checksum(CpuFamily::PokerArdent);
    std::vector<std::uint8_t> bytes = module.bytes();
    // The extra 100 bytes have room for a header and five whole entries with non-zero ids, so a
    // scan that ran past the bound would give more than 16 * 31 = 496 rows.
    bytes.resize(bytes.size() + 100, 0x11);
    const auto loaded = load(bytes);
    ASSERT_EQ(loaded->table.rowCount(), 496);
    EXPECT_EQ(loaded->table.row(256).caption, "100");
    EXPECT_EQ(rowWords(loaded->table, 495), entryTexts(entryFor(495)));
    EXPECT_EQ(loaded->header[2], 496);
    // Stopping at the bound counts as a complete load, even without a terminator and with data
    // left over.
    EXPECT_FALSE(loaded->outcome.truncated);
}

TEST(LoadScriptFromModule, ModuleWithoutTerminatorEndsWithItsData) {
    ModuleBuilder module;
    for (std::size_t n = 0; n < 248; ++n) {
        module.setEntry(n, entryFor(n));
    }
    const auto loaded = load(module.checksum(CpuFamily::Dsp).bytes());
    EXPECT_EQ(loaded->table.rowCount(), 248);
    // Here all 248 slots are used and the data runs out before a terminator or the bound, which is
    // what sets the flag.
    EXPECT_TRUE(loaded->outcome.truncated);
}

TEST(LoadScriptFromModule, HeaderIsCopiedWithTheRowCountInWordTwo) {
    ModuleBuilder module;
    // The 0x1234 in word 2 must give way to 5, for four entries and the terminator. The version
    // words are little-endian, so 0x4241 reads as "AB".
    module.setHeader({0x55AA, 0x001A, 0x1234, 0x4241, 0x4443, 0x4645, 0x4847}).setScript(4);
    const auto loaded = load(module.bytes());
    const ModuleHeader expected{0x55AA, 0x001A, 5, 0x4241, 0x4443, 0x4645, 0x4847};
    EXPECT_EQ(loaded->header, expected);
    EXPECT_EQ(loaded->outcome.versionText, "ABCDEFGH");
}

TEST(LoadScriptFromModule, VersionTextEndsAtTheFirstZeroByteAndReadsAsCp1251) {
    struct Case {
        std::array<std::uint8_t, 8> bytes;
        std::string text;
    };
    // The last case turns three CP1251 bytes into six bytes of UTF-8. Its expected text is split
    // into two literals because a hex escape takes in every hex digit that follows, and the "1"
    // would otherwise become part of \x80.
    const std::vector<Case> cases = {
        {{'1', '2', '3', '4', '5', '6', '7', '8'}, "12345678"},
        {{'A', 'B', 'C', 0, 'E', 'F', 'G', 'H'}, "ABC"},
        {{0, 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, ""},
        {{0xC2, 0xE5, 0xF0, '1', 0, 0, 0, 0},
         "\xD0\x92\xD0\xB5\xD1\x80"
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto loaded = load(ModuleBuilder().setVersion(c.bytes).setScript(0).bytes());
        EXPECT_EQ(loaded->outcome.versionText, c.text);
    }
}

// Counts what the table tells its view.
class CountingListener : public scandeck::ScriptTableListener {
public:
    void rowsAboutToBeInserted(int, int) override { ++calls; }
    void rowsInserted() override { ++calls; }
    void rowsAboutToBeRemoved(int, int) override { ++calls; }
    void rowsRemoved() override { ++calls; }
    void aboutToClear() override { ++calls; }
    void cleared() override { ++calls; }
    void rowsChanged(int, int) override { ++calls; }
    void selectionChanged(int) override { ++calls; }
    // One total is enough, because the test using it expects no call of any kind.
    int calls = 0;
};

// Without the signature, or with it but without one whole entry, nothing changes: not the
// rows, their marks, the selection or the header, and the view hears of nothing.
TEST(LoadScriptFromModule, RefusedDataChangesNothing) {
    const std::vector<std::uint8_t> module = ModuleBuilder().setScript(3).bytes();
    const std::string noSignature = "not a script module (it does not begin with AA 55 1A 00)";
    const std::string noEntry = "the module ends before its first entry";
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string reason;
    };
    // The last three cases carry a good signature but no whole entry: 4 bytes are the signature
    // alone, 14 the header alone, and 29 one byte short of the 14 + 16 = 30 that a first entry
    // needs.
    const std::vector<Case> refused = {
        {{0x55, 0xAA, 0x00, 0x1A, 0, 0, 0, 0}, noSignature}, // halves byte-swapped
        {{0xAA, 0x55, 0x1A, 0x01, 0, 0, 0, 0}, noSignature},
        {{}, noSignature},
        {{0xAA}, noSignature},
        {{0xAA, 0x55, 0x1A}, noSignature},
        {{module.begin(), module.begin() + 4}, noEntry},
        {{module.begin(), module.begin() + 14}, noEntry},
        {{module.begin(), module.begin() + 29}, noEntry},
    };
    for (const auto& [bytes, reason] : refused) {
        SCOPED_TRACE(bytes.size());
        Loaded loaded;
        loaded.table = tableOfEntries(3);
        loaded.table.setMarked(2, true);
        loaded.table.setSelectedIndex(1);
        loaded.header = kHeader;
        CountingListener listener;
        // Attached only after the rows, mark and selection are set up, so that the setup itself is
        // not counted.
        loaded.table.setListener(&listener);
        // For the empty case data() may be a null pointer, with a size of zero.
        loaded.take(scandeck::LoadScriptFromModule(bytes.data(), bytes.size(), loaded.table,
                                                   loaded.header, {}));
        EXPECT_FALSE(loaded.accepted);
        EXPECT_EQ(loaded.refusal, reason);
        ASSERT_EQ(loaded.table.rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(rowWords(loaded.table, r), entryTexts(entryFor(static_cast<std::size_t>(r))));
        }
        EXPECT_TRUE(loaded.table.row(2).marked);
        EXPECT_EQ(loaded.table.selectedIndex(), 1);
        EXPECT_EQ(loaded.header, kHeader);
        EXPECT_EQ(listener.calls, 0);
    }
}

TEST(LoadScriptFromModule, AcceptedDataReplacesRowsMarksAndSelection) {
    Loaded loaded;
    loaded.table = tableOfEntries(5);
    loaded.table.setMarked(0, true);
    loaded.table.setSelectedIndex(4);
    const std::vector<std::uint8_t> bytes = ModuleBuilder().setScript(1).bytes();
    loaded.take(scandeck::LoadScriptFromModule(bytes.data(), bytes.size(), loaded.table,
                                               loaded.header, {}));
    ASSERT_TRUE(loaded.accepted);
    ASSERT_EQ(loaded.table.rowCount(), 2);
    // The mark was on the old row 0, so a clear mark here shows that the load does not carry marks
    // over by position.
    EXPECT_FALSE(loaded.table.row(0).marked);
    // The old selection, row 4, does not exist among the two new rows; a load selects the first
    // row.
    EXPECT_EQ(loaded.table.selectedIndex(), 0);
    EXPECT_EQ(loaded.header[2], 2);
}

// The reader behind the load (and behind the tool's show) gives what a file too short for an
// entry holds: no rows, header bytes it lacks read as zero, the version bytes present.
TEST(ReadModuleScript, FileWithoutWholeEntryGivesItsHeaderAndVersion) {
    // The file says 9 in word 2, yet the cases expect 0: the reader replaces the stored count with
    // the number of rows it found, even when that is none.
    const std::vector<std::uint8_t> full = ModuleBuilder().setHeaderWord(2, 9).setScript(2).bytes();
    struct Case {
        std::size_t size;
        ModuleHeader header;
        std::string version;
    };
    // An odd size cuts a word in half. With 7 bytes word 3 has only its low byte, giving 0x0030
    // and the version "0"; with 13 bytes word 6 becomes 0x0036 and the version loses its last
    // character.
    const std::vector<Case> cases = {
        {4, {0x55AA, 0x001A, 0, 0, 0, 0, 0}, ""},
        {5, {0x55AA, 0x001A, 0, 0, 0, 0, 0}, ""},
        {7, {0x55AA, 0x001A, 0, 0x0030, 0, 0, 0}, "0"},
        {13, {0x55AA, 0x001A, 0, 0x3130, 0x3332, 0x3534, 0x0036}, "0123456"},
        {14, {0x55AA, 0x001A, 0, 0x3130, 0x3332, 0x3534, 0x3736}, "01234567"},
        {29, {0x55AA, 0x001A, 0, 0x3130, 0x3332, 0x3534, 0x3736}, "01234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<std::uint8_t> bytes(full.begin(),
                                              full.begin() + static_cast<long>(c.size));
        const auto script = scandeck::readModuleScript(scandeck::ModuleImage(bytes), {});
        ASSERT_TRUE(script.ok()) << script.error();
        EXPECT_TRUE(script->rows.empty());
        EXPECT_TRUE(script->truncated);
        EXPECT_EQ(script->header, c.header);
        EXPECT_EQ(script->versionText, c.version);
    }
    const std::uint8_t text[] = {'h', 'e', 'l', 'l', 'o'};
    const auto refused = scandeck::readModuleScript(scandeck::ModuleImage(text, sizeof text), {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "not a script module (it does not begin with AA 55 1A 00)");
}

// A file that ends early keeps the rows whose slot it holds in full.
TEST(LoadScriptFromModule, ShortFileKeepsWhatItHoldsInFull) {
    const std::vector<std::uint8_t> full =
        ModuleBuilder().setHeaderWord(2, 0x0777).setScript(40).checksum(CpuFamily::Dsp).bytes();
    struct Case {
        std::size_t size;
        int rows;
        ModuleHeader header;
        std::string version;
    };
    // Entry n of sector 0 ends at byte 14 + 16 * (n + 1). So 45 bytes still hold one entry, 509
    // are one short of the 31st, and 510 hold all 31 without the checksum word. At 512 the
    // non-zero checksum lets the scan go on, but no data follows, so this too counts as truncated.
    const std::vector<Case> cases = {
        {30, 1, {0x55AA, 0x001A, 1, 0x3130, 0x3332, 0x3534, 0x3736}, "01234567"},
        {45, 1, {0x55AA, 0x001A, 1, 0x3130, 0x3332, 0x3534, 0x3736}, "01234567"},
        {509, 30, {0x55AA, 0x001A, 30, 0x3130, 0x3332, 0x3534, 0x3736}, "01234567"},
        {510, 31, {0x55AA, 0x001A, 31, 0x3130, 0x3332, 0x3534, 0x3736}, "01234567"},
        {512, 31, {0x55AA, 0x001A, 31, 0x3130, 0x3332, 0x3534, 0x3736}, "01234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const auto loaded = load({full.begin(), full.begin() + static_cast<long>(c.size)});
        ASSERT_TRUE(loaded->accepted);
        EXPECT_TRUE(loaded->outcome.truncated);
        EXPECT_EQ(loaded->table.rowCount(), c.rows);
        EXPECT_EQ(loaded->table.selectedIndex(), 0);
        EXPECT_EQ(loaded->header, c.header);
        EXPECT_EQ(loaded->outcome.versionText, c.version);
        // The last row is the one next to the cut, where a partly read entry would show.
        EXPECT_EQ(rowWords(loaded->table, c.rows - 1),
                  entryTexts(entryFor(static_cast<std::size_t>(c.rows - 1))));
    }
}

TEST(BuildModuleImage, LoadThenSaveGivesTheSameBytesForBothFamilies) {
    for (const CpuFamily family : {CpuFamily::PokerArdent, CpuFamily::Dsp}) {
        SCOPED_TRACE(static_cast<int>(family));
        // Word 2 must already be 41, for 40 entries and the terminator. The load writes its row
        // count there and the build copies it into the sector headers, so another value would make
        // the bytes differ.
        const std::vector<std::uint8_t> original =
            ModuleBuilder().setHeaderWord(2, 41).setScript(40).checksum(family).bytes();
        const auto loaded = load(original);
        EXPECT_EQ(built(loaded->table, loaded->header, family), original);
    }
}

TEST(BuildModuleImage, EverySectorHoldsTheHeaderAndAValidChecksum) {
    const ScriptTable table = tableOfEntries(3);
    for (const CpuFamily family : {CpuFamily::PokerArdent, CpuFamily::Dsp}) {
        const std::vector<std::uint8_t> image = built(table, kHeader, family);
        ASSERT_EQ(image.size(), 4096u);
        for (std::size_t s = 0; s < 8; ++s) {
            SCOPED_TRACE(s);
            std::array<std::uint16_t, 256> words{};
            for (std::size_t w = 0; w < 256; ++w) {
                // Decodes the words from the raw bytes, without ModuleImage, so the check does not
                // lean on the class that holds the layout.
                words[w] = scandeck::readLe16(image.data(), (s * 256 + w) * 2);
            }
            // Compares the seven header words only. Word 2 stays 0x0020 although the table has
            // three rows, because the build does not count them.
            EXPECT_TRUE(std::equal(kHeader.begin(), kHeader.end(), words.begin()));
            EXPECT_TRUE(scandeck::sectorVerifies(family, words.data()));
        }
    }
}

TEST(BuildModuleImage, WritesRowsInEntryOrderAndDropsRowsFrom248On) {
    // Two rows more than the 248 slots: they are left out without an error, and the image must
    // equal one that never had them.
    const ScriptTable table = tableOfEntries(250);
    const std::vector<std::uint8_t> image = built(table, kHeader, CpuFamily::Dsp);
    ModuleBuilder expected;
    expected.setHeader(kHeader);
    for (std::size_t n = 0; n < 248; ++n) {
        expected.setEntry(n, entryFor(n));
    }
    EXPECT_EQ(image, expected.checksum(CpuFamily::Dsp).bytes());
}

TEST(BuildModuleImage, NoFamilyWritesZeroChecksums) {
    const std::vector<std::uint8_t> image = built(tableOfEntries(5), kHeader, CpuFamily::None);
    ASSERT_EQ(image.size(), 4096u);
    for (std::size_t s = 0; s < 8; ++s) {
        EXPECT_EQ(scandeck::readLe16(image.data(), (s * 256 + 255) * 2), 0x0000) << s;
    }
}

TEST(BuildModuleImage, FirstInvalidTextInRowOrderStopsTheBuild) {
    // The edits are made out of row order, with row 4 first, so the reported text shows that the
    // build goes by row and then by cell. Cell 5 of row 2 comes before "zz" in cell 6 and "12G4"
    // in row 4. Its text is empty, which leaves just the "0x" prefix in the message.
    ScriptTable table = tableOfEntries(6);
    table.setSubText(4, 1, "12G4");
    table.setSubText(2, 5, "");
    table.setSubText(2, 6, "zz");
    const auto image = scandeck::BuildModuleImage(table, kHeader, CpuFamily::Dsp);
    ASSERT_FALSE(image.ok()) << "built";
    EXPECT_EQ(image.error(), "'0x' is not a valid integer value");
}

TEST(BuildModuleImage, TextsWriteTheirLow16Bits) {
    ScriptTable table = tableOfEntries(1);
    // The texts are hex in either case and of any length shown here: "12345" loses its top digit
    // and gives 0x2345, while the long run of leading zeros does no harm to 0x0ABC.
    table.setSubText(0, 0, "f5");
    table.setSubText(0, 1, "12345");
    table.setSubText(0, 2, "000000000ABC");
    const std::vector<std::uint8_t> image = built(table, kHeader, CpuFamily::Dsp);
    ASSERT_EQ(image.size(), 4096u);
    // Byte 14 is where entry 0 begins, after seven header words of two bytes; its next words
    // follow at 16 and 18.
    EXPECT_EQ(scandeck::readLe16(image.data(), 14), 0x00F5);
    EXPECT_EQ(scandeck::readLe16(image.data(), 16), 0x2345);
    EXPECT_EQ(scandeck::readLe16(image.data(), 18), 0x0ABC);
}
