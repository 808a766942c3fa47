// The report of a recorded run: self-scans and steps found by the monitor's rules, the Error
// register's changes, and the escaping of what is printed or drawn.

#include "RunReport.h"

#include "AnalysedRecord.h"
#include "JsonText.h"
#include "RecordedPolls.h"
#include "RunReportText.h"
#include "SvgWriter.h"
#include "WordText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using scandeck::analyseRecord;
using scandeck::durationText;
using scandeck::jsonString;
using scandeck::MonitoringGap;
using scandeck::reportText;
using scandeck::RunReport;
using scandeck::SelfScan;
using scandeck::StepRun;
using scandeck::svgNumber;
using scandeck::SvgWriter;
using scandeck::xmlEscaped;

namespace {

using testing_records::analysed;
using testing_records::Poll;
using testing_records::recordText;

// "scan FIRST-END[ start unseen][ end unseen]: STEP@FIRST-END ..." per self-scan, "|" between.
std::string summary(const RunReport& report) {
    // The END of a scan or step is the poll that ended it, not its last running poll: "1-5" runs
    // in polls 1 to 4 and poll 5 is ready. Where the end is unseen at the end of the record, END
    // is the last poll itself, so a step first seen there reads "2-2".
    std::string out;
    for (const SelfScan& scan : report.selfScans) {
        out += out.empty() ? "" : " | ";
        out += "scan " + std::to_string(scan.firstPoll) + "-" + std::to_string(scan.endPoll) +
               (scan.startSeen ? "" : " start unseen") + (scan.endSeen ? "" : " end unseen") + ":";
        for (const StepRun& run : scan.steps) {
            out += " " + scandeck::byteToText(run.step) + "@" + std::to_string(run.firstPoll) +
                   "-" + std::to_string(run.endPoll);
        }
    }
    return out;
}

TEST(RunReport, FindsSelfScansAndStepsByTheMonitorsRules) {
    struct Case {
        const char* what;
        std::vector<Poll> polls;
        std::string expected;
    };
    // A scan is running where Status is exactly 10. Its start is seen only if the poll just before
    // is ready, and its end only if a ready poll comes straight after a running one. With 50, 10,
    // 80, 50, 10, 50 the 80 hides the first end, so that scan stays open until the new start at
    // poll 4 closes it as "1-4 end unseen".
    const std::vector<Case> cases = {
        {"ready, two steps, ready",
         {{0x50}, {0x10, 0}, {0x10, 0}, {0x10, 1}, {0x10, 1}, {0x50}},
         "scan 1-5: 00@1-3 01@3-5"},
        {"any ready status starts and ends it", {{0xD1}, {0x10, 0}, {0xD0}}, "scan 1-2: 00@1-2"},
        {"running at the first poll",
         {{0x10, 0}, {0x10, 1}, {0x50}},
         "scan 0-2 start unseen: 00@0-1 01@1-2"},
        {"running when the record ends",
         {{0x50}, {0x10, 0}, {0x10, 1}},
         "scan 1-2 end unseen: 00@1-2 01@2-2"},
        {"a busy poll shows no step, the step before goes on",
         {{0x50}, {0x10, 0}, {0x90, 0x77}, {0x10, 0}, {0x10, 1}, {0x51}},
         "scan 1-5: 00@1-4 01@4-5"},
        {"an end seen only through a busy poll, then a new start",
         {{0x50}, {0x10, 0}, {0x80}, {0x50}, {0x10, 1}, {0x50}},
         "scan 1-4 end unseen: 00@1-4 | scan 4-5: 01@4-5"},
        {"running after a status that is not ready",
         {{0x00}, {0x10, 3}, {0x50}},
         "scan 1-2 start unseen: 03@1-2"},
        {"a step that runs again is listed again",
         {{0x50}, {0x10, 0}, {0x10, 1}, {0x10, 0}, {0x50}},
         "scan 1-4: 00@1-2 01@2-3 00@3-4"},
        {"10 with an error bit is no running drive",
         {{0x50}, {0x10, 0}, {0x11, 5}, {0x10, 0}, {0x50}},
         "scan 1-4: 00@1-4"},
        {"no self-scan", {{0x50}, {0x50}, {0x80}}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(summary(analysed(recordText(c.polls))), c.expected) << c.what;
    }
}

// The record's notes begin the analysis as the window's monitor does: a switch-on compares the
// next status with 0, a new run of the editor carries nothing over.
TEST(RunReport, FollowsTheMonitorOverSwitchesAndRunsOfTheEditor) {
    using testing_records::Note;
    // The wording matters: the analysis recognises these notes by their text, and takes a line
    // with other words for a plain comment.
    const std::string off = "Monitoring switched off by Edit";
    const std::string on = "Monitoring switched on by the user";
    struct Case {
        const char* what;
        std::vector<Poll> polls;
        std::vector<Note> notes;
        std::string expected;
    };
    // In the second case the 50 at poll 1 is compared with 0 instead of the 10 before it, so no
    // end is seen; the 10 at poll 2 is likewise no start. One scan therefore runs from 0 to 3. A
    // new run of the editor or another channel cuts harder: the scan ends at the last poll before
    // the cut, and a running poll after it begins a second scan whose start is unseen.
    const std::vector<Case> cases = {
        {"a self-scan goes on over an Edit",
         {{0x50}, {0x10, 0}, {0x10, 1}, {0x10, 1}, {0x10, 2}, {0x50}},
         {{3, off, 2500}, {3, on, 2800}},
         "scan 1-5: 00@1-2 01@2-4 02@4-5"},
        {"after a switch-on nothing is compared with the poll before",
         {{0x10, 0}, {0x50}, {0x10, 1}, {0x50}},
         {{1, off, 500}, {1, on, 600}, {2, off, 1500}, {2, on, 1600}},
         "scan 0-3 start unseen: 00@0-2 01@2-3"},
        {"a new run of the editor ends what was open",
         {{0x50}, {0x10, 0}, {0x10, 1}, {0x10, 1}, {0x50}},
         {{3, ""}},
         "scan 1-2 end unseen: 00@1-2 01@2-2 | scan 3-4 start unseen: 01@3-4"},
        {"a switch of the channel ends what was open: the next polls are another drive's",
         {{0x50}, {0x10, 0}, {0x10, 1}, {0x10, 1}, {0x50}},
         {{3, "Now watching channel 0000:00:01.1/0", 2500}},
         "scan 1-2 end unseen: 00@1-2 01@2-2 | scan 3-4 start unseen: 01@3-4"},
        {"a ready drive on the new channel starts nothing by the old one's status",
         {{0x10, 0}, {0x10, 0}, {0x50}, {0x10, 2}},
         {{2, "Now watching channel 0x170", 1500}},
         "scan 0-1 start unseen end unseen: 00@0-1 | scan 3-3 end unseen: 02@3-3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(summary(analysed(recordText(c.polls, c.notes))), c.expected) << c.what;
    }

    // The note with empty text becomes a second header line, which marks a new run of the editor.
    // Only the scan that it cuts off is marked as closed by the editor; the second is open merely
    // because the record ends.
    const RunReport closed = analysed(recordText({{0x10, 4}, {0x10, 4}}, {{1, ""}}));
    ASSERT_EQ(closed.selfScans.size(), 2u);
    EXPECT_TRUE(closed.selfScans[0].editorClosed);
    EXPECT_FALSE(closed.selfScans[1].editorClosed);
    // Error goes from 04 to 00 across the header line, and that must not count as a change.
    const RunReport error = analysed(recordText({{0x50, 0, 0x04}, {0x50, 0, 0x00}}, {{1, ""}}));
    EXPECT_TRUE(error.errorChanges.empty()) << "a new window knows no Error before";
}

TEST(RunReport, SplitsAtASwitchOfTheChannel) {
    using testing_records::Note;
    // The switch lies between polls 1 and 2, and both sides show the same Status and step, so
    // nothing but the note can separate the two scans.
    const RunReport report =
        analysed(recordText({{0x10, 4}, {0x10, 4}, {0x10, 4}, {0x50}},
                            {{2, "Now watching channel 0000:00:01.1/0", 1500}}));
    ASSERT_EQ(report.channelSwitches.size(), 1u);
    EXPECT_EQ(report.channelSwitches[0].firstPoll, 2u);
    EXPECT_EQ(report.channelSwitches[0].source, "channel 0000:00:01.1/0");
    ASSERT_EQ(report.selfScans.size(), 2u);
    EXPECT_TRUE(report.selfScans[0].channelSwitched);
    EXPECT_FALSE(report.selfScans[0].editorClosed);
    EXPECT_FALSE(report.selfScans[1].channelSwitched);
    // The runs are 10 at polls 0 and 1, 10 at poll 2, and 50 at poll 3; without the cut there
    // would be two. A status run's endPoll is one past its last poll, here 2.
    ASSERT_EQ(report.statusRuns.size(), 3u) << "no status run spans the switch";
    EXPECT_EQ(report.statusRuns[0].endPoll, 2u);

    const std::string text = reportText(report, "run.txt", {});
    // The switch must be told between the two scans it separates, so the positions of the three
    // texts are compared.
    const std::size_t first = text.find("Self-scan 1:");
    const std::size_t change =
        text.find("Channel switched 2025-03-14 09:00:01.500: now watching channel "
                  "0000:00:01.1/0; the analysis begins afresh\n");
    const std::size_t second = text.find("Self-scan 2:");
    ASSERT_NE(change, std::string::npos) << text;
    EXPECT_LT(first, change) << text;
    EXPECT_LT(change, second) << text;
    EXPECT_NE(text.find("still running when the channel was switched"), std::string::npos) << text;
}

TEST(RunReport, ListsTheGapsOfMonitoringWithWhoSwitched) {
    using scandeck::SwitchedBy;
    using testing_records::Note;
    // The first note switches on what was never off and makes no gap. The gaps then begin at 500,
    // 1500 and 2800 ms; the first is closed at 700 ms, the second is cut by the header line, and
    // the third stays open because the last note is not recognised.
    const RunReport report = analysed(
        recordText({{0x50}, {0x10, 0}, {0x10, 1}, {0x50}},
                   {{0, "Monitoring switched on by the user", 0},
                    {1, "Monitoring switched off by Edit", 500},
                    {1, "Monitoring switched on by the user", 700},
                    {2, "Monitoring switched off by the user", 1500},
                    {2, ""},
                    {3, "Monitoring switched off by the user", 2800},
                    {4, "Monitoring switched on again", 3000}})); // no such note: only a comment
    ASSERT_EQ(report.gaps.size(), 3u);
    const MonitoringGap& edit = report.gaps[0];
    EXPECT_EQ(edit.offBy, SwitchedBy::Edit);
    ASSERT_TRUE(edit.on.has_value());
    EXPECT_EQ(edit.on->epochMs - edit.off.epochMs, 200);
    EXPECT_EQ(edit.onBy, SwitchedBy::User);
    EXPECT_EQ(report.gaps[1].offBy, SwitchedBy::User);
    // A gap without a switch-on has two possible reasons, and editorClosed tells them apart: true
    // if a new run of the editor follows, false if the record simply ends.
    EXPECT_FALSE(report.gaps[1].on.has_value());
    EXPECT_TRUE(report.gaps[1].editorClosed);
    EXPECT_FALSE(report.gaps[2].on.has_value());
    EXPECT_FALSE(report.gaps[2].editorClosed) << "the record ends while it is off";

    // After the switch-on before poll 2 its 50 is compared with 0, so the end of the scan is not
    // seen although the drive is ready. The text must then give the last Status instead of saying
    // that the scan is still running. The scan is known from 1000 to 2000 ms, hence at least one
    // second.
    const RunReport endedWhileOff = analysed(
        recordText({{0x50}, {0x10, 0}, {0x50}}, {{2, "Monitoring switched off by Edit", 1500},
                                                 {2, "Monitoring switched on by the user", 1800}}));
    EXPECT_NE(reportText(endedWhileOff, "run.txt", {})
                  .find("end not seen, Status 50 at the last poll, 2025-03-14 09:00:02.000, ran at "
                        "least 0:00:01.000\n"),
              std::string::npos)
        << reportText(endedWhileOff, "run.txt", {});

    // Searching for the block as one string also checks the order of the gaps and that the Error
    // register's part follows directly.
    EXPECT_NE(reportText(report, "run.txt", {})
                  .find("Monitoring switched off:\n"
                        "  2025-03-14 09:00:00.500 to 2025-03-14 09:00:00.700 (0:00:00.200), off "
                        "by Edit, on by the user\n"
                        "  2025-03-14 09:00:01.500, off by the user, the editor closed before it "
                        "was on again\n"
                        "  2025-03-14 09:00:02.800, off by the user, not on again in the record\n"
                        "Error register:"),
              std::string::npos)
        << reportText(report, "run.txt", {});
}

TEST(RunReport, ListsEveryChangeOfTheErrorRegister) {
    // The first poll's 04 is where the list starts from, not a change, and the repeated 04 adds
    // nothing. Each change carries the index of the poll that first shows the new value, so the
    // first is at poll 2.
    const RunReport report = analysed(recordText(
        {{0x50, 0, 0x04}, {0x50, 0, 0x04}, {0x10, 0, 0x00}, {0x10, 0, 0x41}, {0x50, 0, 0x00}}));
    ASSERT_EQ(report.errorChanges.size(), 3u);
    const std::vector<std::vector<std::size_t>> changes = {
        {report.errorChanges[0].poll, report.errorChanges[0].from, report.errorChanges[0].to},
        {report.errorChanges[1].poll, report.errorChanges[1].from, report.errorChanges[1].to},
        {report.errorChanges[2].poll, report.errorChanges[2].from, report.errorChanges[2].to},
    };
    EXPECT_EQ(changes,
              (std::vector<std::vector<std::size_t>>{{2, 4, 0}, {3, 0, 0x41}, {4, 0x41, 0}}));
}

TEST(RunReport, AClockSetBackMakesNoNegativeDuration) {
    // The third poll's clock reads 2000 ms after a poll at 5000 ms. Its time is raised to the
    // latest one so far, so the times become 0, 5000, 5000 and 9000.
    const RunReport report = analysed(
        recordText({{0x50, 0, 0, 0}, {0x10, 0, 0, 5000}, {0x10, 1, 0, 2000}, {0x50, 0, 0, 9000}}));
    EXPECT_EQ(report.times,
              (std::vector<std::int64_t>{report.times[0], report.times[0] + 5000,
                                         report.times[0] + 5000, report.times[0] + 9000}));
    ASSERT_EQ(report.selfScans.size(), 1u);
    const SelfScan& scan = report.selfScans.front();
    // Step 00 would last -3000 ms by the raw times and lasts 0 instead; step 01 is measured from
    // the raised time, 9000 - 5000 = 4000 ms.
    EXPECT_EQ(report.msBetween(scan.steps[0].firstPoll, scan.steps[0].endPoll), 0);
    EXPECT_EQ(report.msBetween(scan.steps[1].firstPoll, scan.steps[1].endPoll), 4000);
}

TEST(RunReport, NeedsATimeForEveryPoll) {
    auto polls =
        scandeck::parsePollLines("2025-03-14T09:00:00.000+01:00 50 00 00 00 00 00 00 0000\n"
                                 "\n"
                                 "10 00 00 00 00 00 00 0000\n");
    ASSERT_TRUE(polls.ok());
    const auto report = analyseRecord(std::move(polls).value());
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.error(), "line 3: the poll has no time");
}

TEST(RunReport, WritesDurationsAsHoursMinutesSeconds) {
    // 309123 ms is 5 minutes (300000), 9 seconds and 123 ms. Hours are neither padded nor turned
    // into days, so 100 hours stay 100.
    EXPECT_EQ(durationText(0), "0:00:00.000");
    EXPECT_EQ(durationText(309123), "0:05:09.123");
    EXPECT_EQ(durationText(100 * 3600000LL + 1), "100:00:00.001");
}

TEST(SvgWriter, EscapesTextsAndAttributes) {
    struct Case {
        std::string text;
        std::string asText;
        std::string asAttribute;
    };
    // In an attribute an XML reader turns raw tabs and line feeds into spaces, so they are written
    // as references there, and quotes are escaped too. A raw carriage return would be read as a
    // line feed even in text, so it is a reference in both. Control characters, broken UTF-8 and
    // U+FFFE each become U+FFFD, while the no-break space (C2 A0) stays.
    const std::vector<Case> cases = {
        {"a<b>&c", "a&lt;b&gt;&amp;c", "a&lt;b&gt;&amp;c"},
        {"\"it's\"", "\"it's\"", "&quot;it&apos;s&quot;"},
        {"a\tb\nc\rd", "a\tb\nc&#13;d", "a&#9;b&#10;c&#13;d"},
        {"\x01\x1B", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xFF\xEF\xBF\xBE", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\x7F\xC2\x9B\xC2\xA0", "\xEF\xBF\xBD\xEF\xBF\xBD\xC2\xA0",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xC2\xA0"},
        {"\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82 ]]>", "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82 ]]&gt;",
         "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82 ]]&gt;"},
        // A right-to-left override, a zero-width space and a tag: invisible, as on a terminal.
        {"a\xE2\x80\xAE"
         "b\xE2\x80\x8B"
         "c\xF3\xA0\x80\x81",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"
         "c\xEF\xBF\xBD",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"
         "c\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xmlEscaped(c.text, false), c.asText) << c.asText;
        EXPECT_EQ(xmlEscaped(c.text, true), c.asAttribute) << c.asAttribute;
    }
}

TEST(JsonText, EscapesWhatATerminalObeysOrHides) {
    // Here hidden characters are kept as escapes, not replaced; only the broken byte FF becomes
    // U+FFFD. U+E0001 lies above FFFF and needs a surrogate pair: less 10000 it is D0001, which
    // gives DB40 and DC01. The literals are split because a hex escape takes in every hex digit
    // that follows, and "\x9B1" would be one escape.
    const std::pair<std::string, std::string> cases[] = {
        {"a\"b\\c\n", "\"a\\\"b\\\\c\\n\""},
        {"\x1B[2J\x7F", "\"\\u001B[2J\\u007F\""},
        {"\xC2\x9B"
         "1m",
         "\"\\u009B1m\""},
        {"a\xE2\x80\xAE"
         "b\xE2\x80\x8B"
         "c",
         "\"a\\u202Eb\\u200Bc\""},
        {"\xF3\xA0\x80\x81", "\"\\uDB40\\uDC01\""},
        {"\xD0\xA2\xC2\xA0\xFF", "\"\xD0\xA2\xC2\xA0\xEF\xBF\xBD\""},
    };
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(jsonString(text), json) << json;
    }
}

TEST(SvgWriter, WritesNestedElementsAndPlainNumbers) {
    SvgWriter svg(120, 40.5);
    svg.start("g", {{"class", "a\"b"}});
    // Numbers are rounded to two decimals and lose trailing zeros. 1.005 is stored slightly below
    // that value and gives 1, and -0.001 must give 0, not -0.
    svg.empty("rect", {{"x", svgNumber(1.005)}, {"width", svgNumber(-0.001)}});
    svg.textElement("text", {}, "<b>");
    // This closes the g element; the svg element itself is closed by finish().
    svg.end();
    EXPECT_EQ(svg.finish(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" "
                            "height=\"40.5\" viewBox=\"0 0 120 40.5\">\n"
                            "<g class=\"a&quot;b\">\n"
                            "<rect x=\"1\" width=\"0\"/>\n"
                            "<text>&lt;b&gt;</text>\n"
                            "</g>\n"
                            "</svg>\n");
    EXPECT_EQ(svgNumber(12.25), "12.25");
    // Large numbers must be written out in full, not in exponent form such as 1e+06.
    EXPECT_EQ(svgNumber(1e6), "1000000");
}

} // namespace
