// Records of polls: the time column, the poll lines shared with scenarios, and the writer.

#include "PollLines.h"
#include "PollRecordWriter.h"
#include "RecordTime.h"
#include "TempFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using scandeck::RegisterRow;
using std::chrono::milliseconds;
using std::chrono::system_clock;
using testing_files::readBytes;
using testing_files::TempFolder;

// Takes the bytes as they are, so that line ends count in comparisons.
std::string textOf(const std::string& path) {
    const auto bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Sets the time zone for one test and puts the old one back.
class TimeZone {
public:
    // The old value is copied into a string because setenv() may overwrite or free the memory that
    // getenv() points to. tzset() makes the C library take up the new zone. TZ belongs to the
    // whole process, so objects of this class must be nested, not overlapped or used from several
    // threads.
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (m_old) {
            ::setenv("TZ", m_old->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // No value means that TZ was not set at all, which differs from an empty TZ; the destructor
    // then removes the variable.
    std::optional<std::string> m_old;
};

// The epoch value is the moment in UTC: 13:05:09.123 at +01:00 is 12:05:09.123 UTC, or
// 1741953909123 ms. The sign of an offset covers its minutes too, so -05:30 gives -330. A time
// without an offset is counted as UTC but remembers the lack, so that it is written back without
// one. 'Z' comes back as +00:00, and missing milliseconds as .000.
TEST(RecordTime, ReadsAndWritesTheRecordsTimes) {
    struct Case {
        std::string text;
        std::int64_t epochMs;
        std::int32_t offsetMinutes;
        bool hasOffset;
        std::string written; // recordTimeText of the time read
        std::string clock;   // clockText of it
    };
    const std::vector<Case> cases = {
        {"2025-03-14T13:05:09.123+01:00", 1741953909123, 60, true, "2025-03-14T13:05:09.123+01:00",
         "2025-03-14 13:05:09.123"},
        {"1970-01-01T00:00:00.000Z", 0, 0, true, "1970-01-01T00:00:00.000+00:00",
         "1970-01-01 00:00:00.000"},
        {"2024-02-29T23:59:59.999-05:30", 1709270999999, -330, true,
         "2024-02-29T23:59:59.999-05:30", "2024-02-29 23:59:59.999"},
        {"2025-03-14T12:05:09", 1741953909000, 0, false, "2025-03-14T12:05:09.000",
         "2025-03-14 12:05:09.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto time = scandeck::parseRecordTime(c.text);
        ASSERT_TRUE(time.has_value());
        EXPECT_EQ(time->epochMs, c.epochMs);
        EXPECT_EQ(time->offsetMinutes, c.offsetMinutes);
        EXPECT_EQ(time->hasOffset, c.hasOffset);
        EXPECT_EQ(scandeck::recordTimeText(*time), c.written);
        EXPECT_EQ(scandeck::clockText(*time), c.clock);
    }
}

// The form is fixed digit by digit and the date must exist: 2025 has no 29 February, April has no
// 31st, and hour 24 is refused. '+025' is here because a lenient number parser would accept the
// sign as part of the year.
TEST(RecordTime, RefusesWhatIsNoTime) {
    for (const char* text :
         {"", "13:05:09", "2025-03-14 13:05:09.123", "2025-02-29T00:00:00.000",
          "2025-13-01T00:00:00.000", "2025-04-31T00:00:00.000", "2025-03-14T24:00:00.000",
          "2025-03-14T13:60:00.000", "2025-03-14T13:05:09.12", "2025-03-14T13:05:09.123+1:00",
          "2025-03-14T13:05:09.123+01:00x", "2025-03-14T13:05:09.123 ", "2025-3-14T13:05:09.123",
          "+025-03-14T13:05:09.123"}) {
        EXPECT_FALSE(scandeck::parseRecordTime(text).has_value()) << text;
    }
}

TEST(RecordTime, LocalTimeCarriesTheOffsetOfItsMoment) {
    // Central European time, written out so that no zone database is needed: summer time
    // begins on 2025-03-30 at 01:00 UTC.
    const TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 1743296400000 is 01:00 UTC on that day. One millisecond earlier the clock still shows
    // 01:59:59.999 at +01:00; at the change it jumps to 03:00 at +02:00, so the offset must be
    // worked out for the given moment, not for the present one.
    const system_clock::time_point change{milliseconds(1743296400000)};
    EXPECT_EQ(scandeck::recordTimeText(scandeck::localRecordTime(change - milliseconds(1))),
              "2025-03-30T01:59:59.999+01:00");
    EXPECT_EQ(scandeck::recordTimeText(scandeck::localRecordTime(change)),
              "2025-03-30T03:00:00.000+02:00");
}

TEST(PollLines, ReadRecordsAndScenariosAlike) {
    // The header here names no columns, so the standard order applies. The lines also differ in
    // what a reader must tolerate: a carriage return, a blank line, lower-case digits, a comment
    // after the values, tabs, and no line end at the close.
    const auto lines =
        scandeck::parsePollLines("# ScanDeck record: channel 0x170, interval 1000 ms\n"
                                 "2025-03-14T13:05:09.123+01:00 50 A0 00 00 01 03 00 0000\r\n"
                                 "\n"
                                 "10 a0 12 34 56 7f 04 beef  # a hand-written poll without a time\n"
                                 "\t2025-03-14T13:05:10.124+01:00\t10 A0 00 00 01 04 00 0000");
    ASSERT_TRUE(lines.ok()) << lines.error();
    ASSERT_EQ(lines->size(), 3u);
    // Line numbers count the header and blank lines, so they match what an editor shows.
    EXPECT_EQ((*lines)[0].line, 2u);
    EXPECT_EQ(scandeck::recordTimeText(*(*lines)[0].time), "2025-03-14T13:05:09.123+01:00");
    // The text runs from Status down to Data, but a row is indexed by register offset, Data at 0
    // and Status at 7, so the values appear here in reverse.
    EXPECT_EQ((*lines)[0].registers,
              (RegisterRow{0x0000, 0x00, 0x03, 0x01, 0x00, 0x00, 0xA0, 0x50}));
    EXPECT_EQ((*lines)[1].line, 4u);
    EXPECT_FALSE((*lines)[1].time.has_value());
    EXPECT_EQ(scandeck::registerColumns((*lines)[1].registers), "10 A0 12 34 56 7F 04 BEEF");
    EXPECT_EQ((*lines)[2].line, 5u);
    EXPECT_EQ((*lines)[2].time->epochMs - (*lines)[0].time->epochMs, 1001);
}

// A record's header names its columns: another order reads the same registers, and a column
// that a later version adds is skipped.
TEST(PollLines, TakeTheColumnsFromTheRecordsHeader) {
    // The Temp column holds 'x1', which is no hexadecimal number, so a skipped column must not
    // even be parsed. The second header changes the order from that line on, and both polls must
    // give the same registers.
    const auto lines = scandeck::parsePollLines(
        "# ScanDeck record: channel 0x170, interval 1000 ms; time Data Error SecCount Temp "
        "SecNum CylLow CylHigh Head Status\n"
        "2025-03-14T13:05:09.123+01:00 BEEF 04 7F x1 56 34 12 A0 10\n"
        "# ScanDeck record: channel 0x170, interval 1000 ms; time " +
        scandeck::registerColumnNames() +
        "\n"
        "2025-03-14T13:05:10.123+01:00 10 A0 12 34 56 7F 04 BEEF\n");
    ASSERT_TRUE(lines.ok()) << lines.error();
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ(scandeck::registerColumns((*lines)[0].registers), "10 A0 12 34 56 7F 04 BEEF");
    EXPECT_EQ((*lines)[1].registers, (*lines)[0].registers);
    EXPECT_EQ(scandeck::registerColumnNames(),
              "Status Head CylHigh CylLow SecNum SecCount Error Data");
}

// A leading time changes the wording to 'after the time', while a time at the end of a line is
// counted as a ninth value. A value of five digits does not fit a 16-bit register. In the header
// that names Head twice, CylHigh is absent as well, and the repeated name is what gets reported.
// An unknown column such as Temp still counts towards the expected number of values, hence 9.
TEST(PollLines, NameTheLineThatIsNoPoll) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2025-03-14T13:05:09.123+01:00 50 00 00 00 00 00 00\n",
         "line 1: expected 8 values after the time, found 7"},
        {"\n2025-03-14T25:05:09.123 50 00 00 00 00 00 00 0000\n",
         "line 2: '2025-03-14T25:05:09.123' is not a time (YYYY-MM-DDTHH:MM:SS.mmm+HH:MM)"},
        {"50 00 00 00 00 00 00 0000 2025-03-14T13:05:09.123\n",
         "line 1: expected 8 values, found 9"},
        {"2025-03-14T13:05:09.123 50 00 00 00 00 00 00 12345\n",
         "line 1: '12345' is not a hexadecimal register value"},
        {"# ScanDeck record: x; time Status Head CylHigh CylLow SecNum SecCount Error\n",
         "line 1: the header names no column 'Data'"},
        {"# ScanDeck record: x; time Status Head Head CylLow SecNum SecCount Error Data\n",
         "line 1: the header names the column 'Head' twice"},
        {"# ScanDeck record: x; time Status Head CylHigh CylLow SecNum SecCount Error Data Temp\n"
         "\n2025-03-14T13:05:09.123 50 00 00 00 00 00 00 0000\n",
         "line 3: expected 9 values after the time, found 8"},
    };
    for (const auto& [text, message] : cases) {
        const auto lines = scandeck::parsePollLines(text);
        ASSERT_FALSE(lines.ok()) << text;
        EXPECT_EQ(lines.error(), message) << text;
    }
}

// A clock that moves on by a set step at each reading.
struct SteppingClock {
    // The first reading returns this very time; the step is added afterwards.
    system_clock::time_point next;
    milliseconds step;
    system_clock::time_point operator()() {
        const auto now = next;
        next += step;
        return now;
    }
};

TEST(PollRecordWriter, WritesAHeaderThenOneLinePerPollThatReadsBack) {
    // Record times carry the local offset, so a fixed zone makes the expected +00:00 hold on any
    // machine.
    const TimeZone zone("UTC0");
    TempFolder folder;
    const std::string path = folder.file("run.txt");
    // The clock is const while reading it changes it, so a writer has to work on a copy of its
    // own. That is why the second writer below starts again at 12:05:09.123.
    const SteppingClock clock{system_clock::time_point{milliseconds(1741953909123)},
                              milliseconds(1000)};
    {
        scandeck::PollRecordWriter writer(path, clock);
        // The step number goes into SecCount, and Status and Data change on single polls, so a
        // swapped column or line would show in the expected text.
        for (std::uint16_t step = 0; step < 3; ++step) {
            RegisterRow registers{};
            registers[7] = step == 0 ? 0x50 : 0x10;
            registers[2] = step;
            registers[0] = step == 2 ? 0xBEEF : 0;
            ASSERT_TRUE(writer.append(registers, {"channel 0x170", 1000}).ok());
        }
    }
    const std::string expected =
        "# ScanDeck record: channel 0x170, interval 1000 ms; time Status Head CylHigh CylLow "
        "SecNum SecCount Error Data\n"
        "2025-03-14T12:05:09.123+00:00 50 00 00 00 00 00 00 0000\n"
        "2025-03-14T12:05:10.123+00:00 10 00 00 00 00 01 00 0000\n"
        "2025-03-14T12:05:11.123+00:00 10 00 00 00 00 02 00 BEEF\n";
    EXPECT_EQ(textOf(path), expected);

    // A second run appends to the record with a header of its own.
    scandeck::PollRecordWriter again(path, clock);
    ASSERT_TRUE(again.append(RegisterRow{}, {"channel 0x170", 250}).ok());
    // The writer is still open here, so append() must have put its line into the file by the time
    // it returns.
    const std::string text = textOf(path);
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_EQ(text.substr(expected.size()),
              "# ScanDeck record: channel 0x170, interval 250 ms; time Status Head CylHigh CylLow "
              "SecNum SecCount Error Data\n"
              "2025-03-14T12:05:09.123+00:00 00 00 00 00 00 00 00 0000\n");
    // The header in the middle must not disturb reading: three polls of the first run and one of
    // the second give four, and index 2 is the poll that holds BEEF.
    const auto lines = scandeck::parsePollLines(text);
    ASSERT_TRUE(lines.ok()) << lines.error();
    ASSERT_EQ(lines->size(), 4u);
    EXPECT_EQ((*lines)[2].registers[0], 0xBEEF);
    EXPECT_EQ((*lines)[1].time->epochMs, 1741953910123);
}

TEST(PollRecordWriter, AFileThatCannotBeWrittenFailsOnceThenTheWriterStops) {
    TempFolder folder;
    const std::string fifo = folder.file("fifo");
    // Opening a FIFO for writing normally blocks until someone reads from it, so the writer has to
    // refuse it without waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {folder.file("gone/run.txt"), "No such file or directory"},
        {folder.path().string(), "Is a directory"},
        {fifo, "Not a regular file"},
        // A write to it would rename this test program.
        {"/proc/self/comm", "Is on the kernel's proc file system, not a regular file"},
        {"/sys/kernel/uevent_seqnum", "Is on the kernel's sysfs file system, not a regular file"},
    };
    const auto name = testing_files::readBytes("/proc/self/comm");
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        // The constructor returns no status, so a path that cannot be written is reported by the
        // first append().
        scandeck::PollRecordWriter writer(path);
        const scandeck::Status first = writer.append(RegisterRow{}, {"channel 0x170", 1000});
        ASSERT_FALSE(first.ok());
        EXPECT_EQ(first.error(), reason);
        EXPECT_TRUE(writer.stopped());
        // After the failure append() returns ok although nothing is recorded, so that a caller
        // polling every second does not repeat the message; stopped() is what tells the two apart.
        EXPECT_TRUE(writer.append(RegisterRow{}, {"channel 0x170", 1000}).ok()) << "said only once";
    }
    // The refusal must come before any write, so the name read at the start has to be unchanged.
    EXPECT_EQ(testing_files::readBytes("/proc/self/comm"), name);
}

// As a save does, the record follows the user's own links but not another user's link in a
// sticky folder that everyone may write. Giving a link away takes root.
TEST(PollRecordWriter, FollowsNoLinkOfAnotherUserInASharedFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another user";
    }
    TempFolder folder;
    const std::string own = folder.file("own.txt");
    testing_files::writeText(own, "kept\n");
    const std::string shared = folder.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
    // The umask may take permission bits away from mkdir(), so chmod() sets them again: write
    // access for everyone plus the sticky bit, which together make the folder a shared one.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string planted = shared + "/run.txt";
    const std::string mine = shared + "/mine.txt";
    ASSERT_EQ(::symlink(own.c_str(), planted.c_str()), 0);
    // lchown() changes the owner of the link itself; chown() would follow it and give away the
    // target file.
    ASSERT_EQ(::lchown(planted.c_str(), 2000, 2000), 0);
    ASSERT_EQ(::symlink(own.c_str(), mine.c_str()), 0);

    scandeck::PollRecordWriter refused(planted);
    const scandeck::Status first = refused.append(RegisterRow{}, {"0x170", 1000});
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error(), std::string(std::strerror(EACCES)) + ": " + planted +
                                 " is a link that another user put in a shared folder");
    // The link leads to the user's own file, so unchanged content proves that nothing was written
    // through it before the refusal.
    const std::vector<std::uint8_t> kept = {'k', 'e', 'p', 't', '\n'};
    EXPECT_EQ(testing_files::readBytes(own), kept);

    scandeck::PollRecordWriter followed(mine);
    EXPECT_TRUE(followed.append(RegisterRow{}, {"0x170", 1000}).ok());
    EXPECT_GT(testing_files::readBytes(own).size(), kept.size()) << "the own link is followed";
}

TEST(PollRecordWriter, AFullDiskEndsTheRecordAtTheLastWholeLine) {
    // A file size limit stands in for a full disk: write() takes part of a line, then fails.
    TempFolder folder;
    const std::string path = folder.file("run.txt");
    const std::string header = scandeck::recordHeaderLine({"channel 0x170", 1000});
    // Times and register values have fixed widths, so one sample gives the length of each poll
    // line.
    const std::size_t lineLength =
        scandeck::recordPollLine(system_clock::now(), RegisterRow{}).size();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets write() fail with the error 'File too
    // large' instead.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Leaves room for the header, two whole lines and 10 bytes of the third. Lowering just the
    // soft limit lets the test raise it again afterwards.
    limited.rlim_cur = static_cast<rlim_t>(header.size() + 2 * lineLength + 10);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    scandeck::PollRecordWriter writer(path);
    // The results are collected and checked after the limit is lifted, because a failed ASSERT
    // would return early and leave the limit in place for the tests that follow.
    std::vector<scandeck::Status> results;
    results.reserve(4);
    for (int poll = 0; poll < 4; ++poll) {
        results.push_back(writer.append(RegisterRow{}, {"channel 0x170", 1000}));
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_TRUE(results[0].ok());
    EXPECT_TRUE(results[1].ok());
    ASSERT_FALSE(results[2].ok());
    EXPECT_EQ(results[2].error(), "File too large");
    EXPECT_TRUE(results[3].ok()) << "said only once";
    // The 10 bytes of the third line that did fit must have been cut off again, so that the record
    // still ends with a line that can be read back.
    EXPECT_EQ(readBytes(path).size(), header.size() + 2 * lineLength);
}

} // namespace
