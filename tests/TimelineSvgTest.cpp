// The timeline as an XML reader sees it: well-formed whatever the texts hold, one lane per step,
// and no more shapes in a lane than it has pixels, however many polls the record has.

#include "AnalysedRecord.h"
#include "RecordedPolls.h"
#include "RunTimeline.h"
#include "SvgWriter.h"

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using scandeck::RunReport;
using scandeck::runTimelineSvg;
using scandeck::StepNames;
using scandeck::SvgWriter;

namespace {

using testing_records::analysed;
using testing_records::Poll;
using testing_records::recordText;

// Width of the plot in pixels, the most shapes a lane may hold.
constexpr int kPlotWidth = 870;

// What the reader found in a timeline.
struct ReadTimeline {
    // Empty when the whole text was well-formed. After an error the other fields hold only what
    // came before it, so the tests look here first.
    QString error;
    QString title;
    // In document order and with repeats, so a lane drawn twice or out of order shows up in a
    // comparison.
    std::vector<QString> laneSteps;
    std::map<QString, int> rectsByGroup; // by class of the enclosing group
    std::vector<QString> texts;
};

// Reads the SVG once from start to end and keeps a stack of the open groups, so that a rect is
// counted under the innermost group around it.
ReadTimeline readTimeline(const std::string& svg) {
    ReadTimeline read;
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    std::vector<QString> groups;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("g")) {
                // A group without a class is pushed too, as an empty string, because each closing
                // g takes one entry off the stack.
                groups.push_back(xml.attributes().value("class").toString());
                if (groups.back() == QLatin1String("lane")) {
                    read.laneSteps.push_back(xml.attributes().value("data-step").toString());
                }
            } else if (name == QLatin1String("rect")) {
                ++read.rectsByGroup[groups.empty() ? QString() : groups.back()];
            } else if (name == QLatin1String("title")) {
                // readElementText also consumes the closing tag, and by default it raises an error
                // on a child element. Markup that slipped into a title or text therefore ends up
                // in the error field.
                read.title = xml.readElementText();
            } else if (name == QLatin1String("text")) {
                read.texts.push_back(xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("g")) {
            // The stack cannot be empty here: the reader reports a closing tag without an opening
            // one as an error and not as an end element.
            groups.pop_back();
        }
    }
    if (xml.hasError()) {
        read.error = xml.errorString();
    }
    return read;
}

TEST(TimelineSvg, TextsThatLookLikeMarkupStayText) {
    const std::vector<std::string> texts = {
        "</text><script>alert(1)</script>",
        "]]> & &amp; &#0;",
        "\"quoted\" 'single'",
        "tab\tline\ncarriage\r",
        "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBA\xD0\xB0",
    };
    SvgWriter svg(10, 10);
    for (const std::string& text : texts) {
        // Each text is written as an attribute and as content, since the two are read by different
        // rules. A reader turns a raw tab or line break in an attribute into a space, and a raw
        // carriage return in content into a newline, so these characters survive only as character
        // references.
        svg.textElement("text", {{"data-value", text}}, text);
    }
    QXmlStreamReader xml(QByteArray::fromStdString(svg.finish()));
    std::size_t index = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("text")) {
            // Guards the index below if a text broke out of its element and produced further text
            // elements.
            ASSERT_LT(index, texts.size());
            const QString expected = QString::fromStdString(texts[index++]);
            EXPECT_EQ(xml.attributes().value("data-value").toString(), expected);
            EXPECT_EQ(xml.readElementText(), expected);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(index, texts.size());
}

TEST(TimelineSvg, HasOneLanePerStepThatRanAndTheNamesOfTheModule) {
    // The polls with 0x10 carry the steps 2, 0, 2, 9 and 0. That makes three lanes, sorted by
    // step, and five bars, because no two neighbours share a step. The 0x90 poll carries step 7
    // and must not add a lane.
    const RunReport report = analysed(recordText({{0x50},
                                                  {0x10, 2},
                                                  {0x10, 0},
                                                  {0x90, 7, 0x04},
                                                  {0x10, 2},
                                                  {0x10, 9},
                                                  {0x50},
                                                  {0x10, 0},
                                                  {0x50}}));
    StepNames names;
    names.fromModule = true;
    // A row's position is its step: step 00 is the servo row, 01 is "No operation" and 02 is "Read
    // scan". Step 09 lies past the end, so its lane says that it is not in the module.
    names.rows = {
        {"0030", "Servo <check> & \x1B[1mbold"}, {"00F5", "No operation"}, {"0010", "Read scan"}};
    const ReadTimeline read = readTimeline(runTimelineSvg(report, "run <1>.txt", names));
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.title, "run <1>.txt");
    EXPECT_EQ(read.laneSteps, (std::vector<QString>{"00", "02", "09"}));
    // XML 1.0 does not allow the escape character, even as a reference, so the name must show it
    // as the visible text \x1b.
    for (const QString& text :
         {QStringLiteral("Servo <check> & \\x1b[1mbold"), QStringLiteral("Read scan"),
          QStringLiteral("(not in the module)"), QStringLiteral("run <1>.txt")}) {
        EXPECT_NE(std::find(read.texts.begin(), read.texts.end(), text), read.texts.end())
            << text.toStdString();
    }
    EXPECT_EQ(std::find(read.texts.begin(), read.texts.end(), QStringLiteral("No operation")),
              read.texts.end())
        << "step 01 never ran";
    EXPECT_EQ(read.rectsByGroup.at("lane"), 5) << "00 and 02 twice each, 09 once";
}

TEST(TimelineSvg, ShadesTheTimesInWhichMonitoringWasOff) {
    using testing_records::Note;
    const std::vector<Poll> polls = {{0x50}, {0x10, 0}, {0x10, 1}, {0x10, 1}, {0x50}};
    // The same polls are drawn without notes first, so the shading in the second picture can only
    // come from the notes. A group enters the map with its first rect, hence a count of 0 when
    // nothing is shaded.
    const ReadTimeline without = readTimeline(runTimelineSvg(analysed(recordText(polls)), "r", {}));
    EXPECT_EQ(without.rectsByGroup.count("gaps"), 0u);
    EXPECT_EQ(std::count(without.texts.begin(), without.texts.end(), "Monitoring off"), 0);

    // The first two notes enclose one gap. The third has no note after it that switches monitoring
    // on, and must still be shaded.
    const ReadTimeline with = readTimeline(runTimelineSvg(
        analysed(recordText(polls, {{2, "Monitoring switched off by Edit", 1200},
                                    {2, "Monitoring switched on by the user", 1900},
                                    {5, "Monitoring switched off by the user", 4500}})),
        "r", {}));
    ASSERT_TRUE(with.error.isEmpty()) << with.error.toStdString();
    EXPECT_EQ(with.rectsByGroup.at("gaps"), 2) << "one switched on again, one not";
    // Two shaded times, but the words appear once for both.
    EXPECT_EQ(std::count(with.texts.begin(), with.texts.end(), "Monitoring off"), 1);
}

TEST(TimelineSvg, AHundredThousandPollsStayWithinALanesPixels) {
    // The worst a record can do: the step changes at every poll and the status and the Error
    // register at most of them.
    std::vector<Poll> polls;
    polls.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        // Of every 21 polls, 7 carry 0x50, 2 carry 0x90 and 12 carry 0x10. As 21 and 16 have no
        // common factor, each of the 16 steps meets 0x10 at some poll, which is why all 16 lanes
        // must appear below.
        polls.push_back({static_cast<std::uint8_t>(i % 3 == 0   ? 0x50
                                                   : i % 7 == 0 ? 0x90
                                                                : 0x10),
                         static_cast<std::uint8_t>(i % 16), static_cast<std::uint8_t>(i % 5),
                         i * 250LL});
    }
    const RunReport report = analysed(recordText(polls));
    const std::string svg = runTimelineSvg(report, "long.txt", StepNames{});
    const ReadTimeline read = readTimeline(svg);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.laneSteps.size(), 16u);
    // About 57,000 polls carry 0x10, each with another step than the poll before it. One bar for
    // each would far exceed the 16 * 870 = 13,920 allowed here, so bars that fall on the same
    // pixel have to be merged.
    EXPECT_LE(read.rectsByGroup.at("lane"), 16 * kPlotWidth);
    EXPECT_LE(read.rectsByGroup.at("status"), 4 * kPlotWidth);
    EXPECT_LE(read.rectsByGroup.at("error"), kPlotWidth + 1);
    // The size also catches growth in elements that the counts above leave out, such as paths or
    // texts.
    EXPECT_LT(svg.size(), 4'000'000u);
}

} // namespace

TEST(TimelineSvg, AClockThatJumpsYearsKeepsTheAxisToTenTicks) {
    // A record whose clock was set wrong in the middle of a run, as a damaged file may show it.
    const RunReport report = analysed("2025-03-14T09:00:00.000+00:00 50 A0 00 00 01 00 00 0000\n"
                                      "2025-03-14T09:00:01.000+00:00 10 A0 00 00 01 00 00 0000\n"
                                      "4050-03-14T09:00:02.000+00:00 10 A0 00 00 01 01 00 0000\n"
                                      "4050-03-14T09:00:03.000+00:00 50 A0 00 00 01 01 00 0000\n");
    // The clock jumps 2025 years between the second and the third line. Even one tick a day would
    // make some 740,000 ticks, so the size limit below fails if their number follows the span.
    const std::string svg = runTimelineSvg(report, "jump.txt", {});
    const ReadTimeline read = readTimeline(svg);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_LT(svg.size(), std::size_t{100000}) << "the picture does not grow with the span";
}
