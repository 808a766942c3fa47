/*
 * Draws a RunReport as an SVG picture, with time running from left to right and lanes for the
 * status, the Error register and each step that ran. The gather functions first turn poll indices
 * into pixel positions in a TimelineContent; the draw functions then write these through one
 * SvgWriter. Spans and Marks merge or drop what lies too close together, so long records don't
 * swell the picture. Gathering must come before the layout, whose height depends on the number of
 * step lanes, and the drawing order matters because later shapes cover earlier ones.
 */
#include "RunTimeline.h"

#include "EscapedText.h"
#include "StatusByte.h"
#include "SvgWriter.h"
#include "WordText.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace scandeck {

namespace {

// All measures are in pixels. The plot from 300 to 1170 is 870 wide, so a record of 87 seconds
// gets 100 ms per pixel; the space to its left holds the labels.
constexpr double kWidth = 1200;
constexpr double kPlotLeft = 300;
constexpr double kPlotRight = 1170;
constexpr double kLanesTop = 110;
constexpr double kLaneHeight = 20;
constexpr double kStepLaneHeight = 18;
constexpr double kStepLaneGap = 4;
constexpr double kGroupGap = 14;
constexpr std::size_t kMostMarkLines = 40;
// Keeps a description, which begins at x 96, from running into the plot at x 300.
constexpr std::size_t kDescriptionCharacters = 30;

constexpr const char* kFont = "DejaVu Sans, Liberation Sans, Arial, sans-serif";
constexpr const char* kInk = "#1f2933";
constexpr const char* kMutedInk = "#52606d";
constexpr const char* kGrid = "#d9e2ec";
constexpr const char* kStepColour = "#3e6fb0";
constexpr const char* kErrorColour = "#d64545";
constexpr const char* kStartColour = "#147d3f";
constexpr const char* kEndColour = "#b42318";
constexpr const char* kGapColour = "#8e7cc3";

enum class StatusKind { Running, Ready, Busy, Other };

struct KindLook {
    StatusKind kind;
    const char* colour;
    const char* legend;
};

// In the order of the legend. The lane draws the running status first, so that a short spell
// of any other status (a poll while busy, a ready between two runs) stays in sight over it.
constexpr std::array<KindLook, 4> kKinds = {{
    {StatusKind::Running, "#2680c2", "Running (10)"},
    {StatusKind::Ready, "#57ae5b", "Ready (50, 51, D0, D1)"},
    {StatusKind::Busy, "#f0b429", "Busy (BSY set)"},
    {StatusKind::Other, "#9aa5b1", "Other status"},
}};
// Indices into kKinds, here Running, Other, Busy, Ready. They must be changed along with the order
// of that table.
constexpr std::array<std::size_t, 4> kDrawingOrder = {0, 3, 2, 1};

StatusKind kindOf(std::uint8_t status) {
    if (status == kStatusRunning) {
        return StatusKind::Running;
    }
    // Tested before the busy bit, because D0 and D1 count as ready although they have BSY (0x80)
    // set.
    if (isReadyStatus(status)) {
        return StatusKind::Ready;
    }
    return (status & kStatusBusy) != 0 ? StatusKind::Busy : StatusKind::Other;
}

// Horizontal spans in pixels; a span that begins less than a pixel after the last one ends
// joins it, so a lane never holds more spans than it is pixels wide.
class Spans {
public:
    struct Span {
        double x0;
        double x1;
        std::size_t parts;
        // Values passed to add must not be negative, or they could not be told from the -1.
        int value; // of the first part; -1 once parts of other values joined
    };

    void add(double x0, double x1, int value = 0) {
        // Gives even an instant a visible width of one pixel. After add(10, 10.2) the span reaches
        // to 11, so add(11.5, 14) begins only 0.5 later and joins it as 10 to 14 with two parts.
        x1 = std::max(x1, x0 + 1.0);
        // Compares with the last span only, so spans must be added from left to right.
        if (!m_spans.empty() && x0 - m_spans.back().x1 < 1.0) {
            Span& last = m_spans.back();
            // A part that lies inside the last span must not shorten it.
            last.x1 = std::max(last.x1, x1);
            ++last.parts;
            if (last.value != value) {
                last.value = -1;
            }
            return;
        }
        m_spans.push_back({x0, x1, 1, value});
    }
    const std::vector<Span>& spans() const { return m_spans; }

private:
    std::vector<Span> m_spans;
};

// Marks (lines across the lanes) at least a few pixels apart.
class Marks {
public:
    void add(double x) {
        // The distance is taken from the last mark kept, not the last one offered: of 10, 12 and
        // 14, the marks 10 and 14 stay. Marks must come from left to right.
        if (m_xs.empty() || x - m_xs.back() >= 3.0) {
            m_xs.push_back(x);
        }
    }
    const std::vector<double>& xs() const { return m_xs; }

private:
    std::vector<double> m_xs;
};

struct Scale {
    std::int64_t firstMs;
    double msPerPixel;
    // Subtracts as whole numbers before dividing, so the large epoch values lose no precision. At
    // 100 ms per pixel, a time 5000 ms after the first lies at 350. `msPerPixel` must not be 0.
    double x(std::int64_t ms) const {
        return kPlotLeft + static_cast<double>(ms - firstMs) / msPerPixel;
    }
};

// Cuts `text` to `most` characters (not bytes), with an ellipsis when something was cut.
std::string shortened(const std::string& text, std::size_t most) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the continuation bytes of UTF-8 (10xxxxxx). The cut below therefore falls before
        // the first byte of a character and never inside one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) {
            continue;
        }
        if (++characters == most) {
            return text.substr(0, i) + "\u2026";
        }
    }
    return text;
}

// A step lane's label: the step, and with a module its ID and description, in columns.
void laneLabel(SvgWriter& svg, double baseline, std::uint8_t step, const StepNames& names) {
    svg.textElement("text", {{"x", "20"}, {"y", svgNumber(baseline)}},
                    names.fromModule ? byteToText(step) : "Step " + byteToText(step));
    if (!names.fromModule) {
        return;
    }
    const StepInfo* info = names.find(step);
    // The module has no row for this step; the lane keeps its number and says so in muted ink.
    if (info == nullptr) {
        svg.textElement("text", {{"x", "52"}, {"y", svgNumber(baseline)}, {"fill", kMutedInk}},
                        "(not in the module)");
        return;
    }
    // Cut after escaping, so that the limit counts the characters that are drawn.
    svg.textElement("text", {{"x", "52"}, {"y", svgNumber(baseline)}},
                    shortened(escapeControlCharacters(info->id), 6));
    svg.textElement("text", {{"x", "96"}, {"y", svgNumber(baseline)}},
                    shortened(escapeControlCharacters(info->description), kDescriptionCharacters));
}

// How long a bar lasted, short enough to fit in it: "3.5 s", "2:18:40".
std::string barDuration(std::int64_t ms) {
    // Tenths are cut off, not rounded: 3599 ms gives 3 and 599 / 100 = 5, so "3.5 s".
    if (ms < 10000) {
        return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
    }
    const std::string text = durationText(ms);
    // Takes off the point and three digits: 8320000 ms is "2:18:40.000" and becomes "2:18:40".
    return text.substr(0, text.size() - 4); // without the milliseconds
}

// How much of the local time of day a tick shows.
enum class TickLabel { Milliseconds, Seconds, Minutes };

struct TickStep {
    std::int64_t ms;
    TickLabel label;
};

// Must stay in ascending order, because ticksFor takes the first one that fits. Each label is fine
// enough to tell neighbouring ticks apart. The last entry, a whole day, is also the base for
// longer spans.
constexpr std::array<TickStep, 25> kTickSteps = {{
    {1, TickLabel::Milliseconds},   {2, TickLabel::Milliseconds},   {5, TickLabel::Milliseconds},
    {10, TickLabel::Milliseconds},  {20, TickLabel::Milliseconds},  {50, TickLabel::Milliseconds},
    {100, TickLabel::Milliseconds}, {200, TickLabel::Milliseconds}, {500, TickLabel::Milliseconds},
    {1000, TickLabel::Seconds},     {2000, TickLabel::Seconds},     {5000, TickLabel::Seconds},
    {10000, TickLabel::Seconds},    {15000, TickLabel::Seconds},    {30000, TickLabel::Seconds},
    {60000, TickLabel::Minutes},    {120000, TickLabel::Minutes},   {300000, TickLabel::Minutes},
    {600000, TickLabel::Minutes},   {900000, TickLabel::Minutes},   {1800000, TickLabel::Minutes},
    {3600000, TickLabel::Minutes},  {7200000, TickLabel::Minutes},  {21600000, TickLabel::Minutes},
    {86400000, TickLabel::Minutes},
}};

// The local time `localMs` (milliseconds since the epoch, shifted by the record's offset).
std::string tickText(std::int64_t localMs, TickLabel label, bool withDate) {
    RecordTime time;
    time.epochMs = localMs;
    // The caller has already added the offset, so a 0 here keeps clockText from shifting the time
    // again.
    time.offsetMinutes = 0;
    const std::string clock = clockText(time); // "2025-03-14 13:05:09.123"
    const std::size_t length = label == TickLabel::Minutes   ? 5
                               : label == TickLabel::Seconds ? 8
                                                             : 12;
    // The time of day begins at character 11. The lengths 5, 8 and 12 give "13:05", "13:05:09" and
    // "13:05:09.123"; characters 5 to 9 are the month and day, "03-14".
    const std::string text = clock.substr(11, length);
    return withDate ? clock.substr(5, 5) + " " + text : text;
}

// Draws one entry at `x` and moves `x` on to where the next one begins, so a row is made by
// calling this again with the same variable.
void legendItem(SvgWriter& svg, double& x, double y, const char* colour, const char* text,
                bool line) {
    if (line) {
        svg.empty("line", {{"x1", svgNumber(x + 6)},
                           {"y1", svgNumber(y - 1)},
                           {"x2", svgNumber(x + 6)},
                           {"y2", svgNumber(y + 13)},
                           {"stroke", colour},
                           {"stroke-width", "2"},
                           {"stroke-dasharray", "4 2"}});
    } else {
        svg.empty("rect", {{"x", svgNumber(x)},
                           {"y", svgNumber(y)},
                           {"width", "12"},
                           {"height", "12"},
                           {"fill", colour}});
    }
    svg.textElement("text", {{"x", svgNumber(x + 17)}, {"y", svgNumber(y + 10.5)}}, text);
    // Roughly the width of the caption at 12 px.
    x += 17 + 6.6 * static_cast<double>(std::string_view(text).size()) + 22;
}

// What the lanes show, gathered from the report in pixels of `scale`.
struct TimelineContent {
    // Lanes of the steps that ran, by step number; a span's value is its first run's index.
    std::map<std::uint8_t, Spans> stepLanes;
    // Points into the report's self-scans, which must stay alive and unchanged while the content
    // is in use.
    std::vector<const StepRun*> stepRuns;
    Marks starts;
    Marks ends;
    // One set of spans for each entry of kKinds, at the same index.
    std::array<Spans, kKinds.size()> statusSpans;
    Spans errorSpans;
};

void gatherSteps(const RunReport& report, const Scale& scale, TimelineContent& content) {
    for (const SelfScan& scan : report.selfScans) {
        // A start or end that was not seen gets no mark, since its poll only shows where the
        // record's knowledge begins or stops.
        if (scan.startSeen) {
            content.starts.add(scale.x(report.times[scan.firstPoll]));
        }
        if (scan.endSeen) {
            content.ends.add(scale.x(report.times[scan.endPoll]));
        }
        for (const StepRun& run : scan.steps) {
            // The value is the index this run is about to get in stepRuns, so the push must
            // follow: the third run gets 2. drawStepBars finds the run again through it.
            content.stepLanes[run.step].add(scale.x(report.times[run.firstPoll]),
                                            scale.x(report.times[run.endPoll]),
                                            static_cast<int>(content.stepRuns.size()));
            content.stepRuns.push_back(&run);
        }
    }
}

void gatherStatus(const RunReport& report, const Scale& scale, TimelineContent& content) {
    const std::size_t last = report.polls.size() - 1;
    for (const StatusRun& run : report.statusRuns) {
        // endPoll is the first poll of the next status, and its time ends the span. The last run
        // has no next poll and ends at its own last one: with 5 polls, {3, 5} reaches to poll 4.
        const std::size_t end = std::min(run.endPoll, last);
        // The search finds an entry for each status, because kKinds lists every StatusKind. A new
        // kind without an entry would give an index past the end of statusSpans.
        const auto kind = static_cast<std::size_t>(
            std::find_if(kKinds.begin(), kKinds.end(),
                         [&](const KindLook& look) { return look.kind == kindOf(run.status); }) -
            kKinds.begin());
        content.statusSpans[kind].add(scale.x(report.times[run.firstPoll]),
                                      scale.x(report.times[end]));
    }
}

void gatherErrors(const RunReport& report, const Scale& scale, TimelineContent& content) {
    const std::size_t last = report.polls.size() - 1;
    const auto errorAt = [&](std::size_t poll) {
        return report.polls[poll].registers[taskfile::kError] & 0xFFu;
    };
    // The poll from which the present Error value holds, or nothing while it is 0.
    std::optional<std::size_t> since =
        errorAt(0) != 0 ? std::optional<std::size_t>(0) : std::nullopt;
    for (const ErrorChange& change : report.errorChanges) {
        // With the values 00, 04, 04, 51, 00 the changes come at polls 1, 3 and 4, which adds poll
        // 1 to 3 with 04 and poll 3 to 4 with 51. These two touch, so Spans joins them and the
        // value becomes -1.
        if (since) {
            content.errorSpans.add(scale.x(report.times[*since]),
                                   scale.x(report.times[change.poll]),
                                   static_cast<int>(errorAt(*since)));
        }
        since = change.to != 0 ? std::optional<std::size_t>(change.poll) : std::nullopt;
    }
    // An Error that is still set at the end reaches to the last poll.
    if (since) {
        content.errorSpans.add(scale.x(report.times[*since]), scale.x(report.times[last]),
                               static_cast<int>(errorAt(*since)));
    }
}

// Where the lanes sit, top to bottom.
struct TimelineLayout {
    double statusTop = kLanesTop;
    double errorTop = 0;
    double stepsTop = 0;
    double lanesBottom = 0;
    double height = 0;

    // Each member is worked out from the ones above it, so their order of declaration matters.
    // Three step lanes give errorTop 136, stepsTop 170, lanesBottom 170 + 3 * 22 = 236 and height
    // 280. The last 44 leave room for the tick labels.
    explicit TimelineLayout(std::size_t stepLanes)
        : errorTop(statusTop + kLaneHeight + 6), stepsTop(errorTop + kLaneHeight + kGroupGap),
          lanesBottom(stepsTop + static_cast<double>(stepLanes) * (kStepLaneHeight + kStepLaneGap)),
          height(lanesBottom + 44) {}
};

// Title, span and legend.
void drawLegend(SvgWriter& svg, const RunReport& report, const std::string& title) {
    const std::size_t last = report.polls.size() - 1;
    svg.textElement("text",
                    {{"x", "20"}, {"y", "30"}, {"font-size", "18"}, {"font-weight", "bold"}},
                    escapeControlCharacters(title));
    const RecordTime& first = *report.polls.front().time;
    const RecordTime& lastTime = *report.polls.back().time;
    // The first 19 characters of a clock text are the date and time without milliseconds. The
    // duration comes from the held times and so is never negative.
    std::string span = std::to_string(report.polls.size()) + " polls from " +
                       clockText(first).substr(0, 19) + " to " + clockText(lastTime).substr(0, 19) +
                       " (" + durationText(report.msBetween(0, last)) + "), " +
                       std::to_string(report.selfScans.size()) +
                       (report.selfScans.size() == 1 ? " self-scan" : " self-scans");
    svg.textElement("text", {{"x", "20"}, {"y", "50"}, {"fill", kMutedInk}}, span);
    double legendX = 20;
    for (const KindLook& look : kKinds) {
        legendItem(svg, legendX, 64, look.colour, look.legend, false);
    }
    legendItem(svg, legendX, 64, kErrorColour, "Error not 00", false);
    // Starts the second row of the legend at the left edge.
    legendX = 20;
    legendItem(svg, legendX, 82, kStepColour, "Step running", false);
    legendItem(svg, legendX, 82, kStartColour, "Self-scan start (ready to 10)", true);
    legendItem(svg, legendX, 82, kEndColour, "Self-scan end (10 to ready)", true);
    // Named only when drawGaps has something to shade.
    if (!report.gaps.empty()) {
        legendItem(svg, legendX, 82, kGapColour, "Monitoring off", false);
    }
}

// The tick that puts at most ten ticks on a span of `spanMs`.
TickStep ticksFor(std::int64_t spanMs) {
    for (const TickStep& candidate : kTickSteps) {
        // For a span of 95000 ms, steps of 5000 give 19 and steps of 10000 give 9, so the ticks
        // are 10 seconds apart.
        if (spanMs / candidate.ms <= 10) {
            return candidate;
        }
    }
    // Longer than ten days (or a clock that jumped years): whole days, still ten ticks at most,
    // so the axis never grows with the span.
    constexpr std::int64_t kDayMs = 86400000;
    TickStep days = kTickSteps.back();
    // Rounds up to the next whole day: 25 days give 25 / 10 = 2, plus 1, so a tick every 3 days.
    // The label stays that of the table's last entry.
    days.ms = (spanMs / 10 / kDayMs + 1) * kDayMs;
    return days;
}

// Time grid and axis, in the local time of the record.
void drawAxis(SvgWriter& svg, const RunReport& report, const Scale& scale,
              const TimelineLayout& layout, std::int64_t spanMs) {
    const TickStep tick = ticksFor(spanMs);
    // The offset of the first poll serves the whole axis, so the ticks stay evenly spaced even if
    // later polls carry another one.
    const std::int64_t offsetMs = report.polls.front().time->offsetMinutes * std::int64_t{60000};
    const std::int64_t firstLocal = report.times.front() + offsetMs;
    const std::int64_t lastLocal = report.times.back() + offsetMs;
    const bool crossesDate = firstLocal / 86400000 != lastLocal / 86400000;
    svg.start("g", {{"class", "axis"}, {"font-size", "11"}, {"fill", kMutedInk}});
    std::int64_t previousDay = -1;
    // Rounds the first time up to a multiple of the tick, so that ticks fall on round local times:
    // 12345 with a tick of 10000 gives 22344 / 10000 = 2, so 20000.
    for (std::int64_t local = (firstLocal + tick.ms - 1) / tick.ms * tick.ms; local <= lastLocal;
         local += tick.ms) {
        // The scale works on epoch times, so the offset is taken off again.
        const double x = scale.x(local - offsetMs);
        svg.empty("line", {{"x1", svgNumber(x)},
                           {"y1", svgNumber(layout.statusTop - 4)},
                           {"x2", svgNumber(x)},
                           {"y2", svgNumber(layout.lanesBottom + 4)},
                           {"stroke", kGrid}});
        // In a record that crosses midnight, the first tick and the first one of each later day
        // carry the date. The -1 at the start equals no day from 1970 on.
        const bool withDate = crossesDate && local / 86400000 != previousDay;
        previousDay = local / 86400000;
        svg.textElement("text",
                        {{"x", svgNumber(x)},
                         {"y", svgNumber(layout.lanesBottom + 18)},
                         {"text-anchor", "middle"}},
                        tickText(local, tick.label, withDate));
    }
    svg.end();
}

// Right-aligned, ending 10 px before the plot. The 4 lowers the baseline so that the text looks
// centred: top 110 and height 20 give y 124.
void laneTitle(SvgWriter& svg, double top, double laneHeight, const std::string& text) {
    svg.textElement("text",
                    {{"x", svgNumber(kPlotLeft - 10)},
                     {"y", svgNumber(top + laneHeight / 2 + 4)},
                     {"text-anchor", "end"}},
                    text);
}

void drawStatusLane(SvgWriter& svg, const TimelineContent& content, const TimelineLayout& layout) {
    svg.start("g", {{"class", "status"}});
    laneTitle(svg, layout.statusTop, kLaneHeight, "Status");
    // The spans of two kinds can overlap, because each kind joins its own close spans over
    // whatever lies between them and widens short ones to a pixel.
    for (const std::size_t k : kDrawingOrder) {
        for (const Spans::Span& s : content.statusSpans[k].spans()) {
            svg.empty("rect", {{"x", svgNumber(s.x0)},
                               {"y", svgNumber(layout.statusTop)},
                               {"width", svgNumber(s.x1 - s.x0)},
                               {"height", svgNumber(kLaneHeight)},
                               {"fill", kKinds[k].colour}});
        }
    }
    svg.end();
}

// The Error register lane: where it is not 00, with its value where there is room.
void drawErrorLane(SvgWriter& svg, const TimelineContent& content, const TimelineLayout& layout) {
    svg.start("g", {{"class", "error"}});
    laneTitle(svg, layout.errorTop, kLaneHeight, "Error");
    // A pale strip over the whole plot, so that the time in which Error is 00 still shows as a
    // lane.
    svg.empty("rect", {{"x", svgNumber(kPlotLeft)},
                       {"y", svgNumber(layout.errorTop)},
                       {"width", svgNumber(kPlotRight - kPlotLeft)},
                       {"height", svgNumber(kLaneHeight)},
                       {"fill", "#f5f7fa"}});
    for (const Spans::Span& s : content.errorSpans.spans()) {
        svg.empty("rect", {{"x", svgNumber(s.x0)},
                           {"y", svgNumber(layout.errorTop)},
                           {"width", svgNumber(s.x1 - s.x0)},
                           {"height", svgNumber(kLaneHeight)},
                           {"fill", kErrorColour}});
        // A span joined from different values has -1 and gets no text, as no single value would be
        // true of it.
        if (s.value >= 0 && s.x1 - s.x0 >= 28) {
            svg.textElement("text",
                            {{"x", svgNumber(s.x0 + 4)},
                             {"y", svgNumber(layout.errorTop + 14)},
                             {"fill", "#ffffff"},
                             {"font-size", "11"}},
                            byteToText(static_cast<std::uint8_t>(s.value)));
        }
    }
    svg.end();
}

// One step's bars, with how long a bar of one run ran where it has room for it.
void drawStepBars(SvgWriter& svg, const RunReport& report, const TimelineContent& content,
                  const Spans& lane, double top) {
    for (const Spans::Span& s : lane.spans()) {
        svg.empty("rect", {{"x", svgNumber(s.x0)},
                           {"y", svgNumber(top)},
                           {"width", svgNumber(s.x1 - s.x0)},
                           {"height", svgNumber(kStepLaneHeight)},
                           {"rx", "2"},
                           {"fill", kStepColour}});
        // In a joined bar the duration of the first run would pass for that of the whole bar.
        if (s.parts != 1) {
            continue;
        }
        const StepRun& run = *content.stepRuns[static_cast<std::size_t>(s.value)];
        const std::string ran = barDuration(report.msBetween(run.firstPoll, run.endPoll));
        // Allows 6.5 px for each character and 10 for the margins: "3.5 s" needs a bar of at least
        // 42.5 px.
        if (s.x1 - s.x0 >= 10 + 6.5 * static_cast<double>(ran.size())) {
            svg.textElement("text",
                            {{"x", svgNumber(s.x0 + 5)},
                             {"y", svgNumber(top + kStepLaneHeight / 2 + 4)},
                             {"fill", "#ffffff"},
                             {"font-size", "11"}},
                            ran);
        }
    }
}

// One lane per step, every other one shaded.
void drawStepLanes(SvgWriter& svg, const RunReport& report, const TimelineContent& content,
                   const TimelineLayout& layout, const StepNames& names) {
    double top = layout.stepsTop;
    bool shaded = false;
    // The map goes by step number, so the lanes stand in that order and not in the order the steps
    // ran.
    for (const auto& [step, lane] : content.stepLanes) {
        if (shaded) {
            // Spans the whole picture, labels included, and takes in half the gap above and below
            // the bars.
            svg.empty("rect", {{"x", "0"},
                               {"y", svgNumber(top - kStepLaneGap / 2)},
                               {"width", svgNumber(kWidth)},
                               {"height", svgNumber(kStepLaneHeight + kStepLaneGap)},
                               {"fill", "#f5f7fa"}});
        }
        shaded = !shaded;
        svg.start("g", {{"class", "lane"}, {"data-step", byteToText(step)}});
        laneLabel(svg, top + kStepLaneHeight / 2 + 4, step, names);
        drawStepBars(svg, report, content, lane, top);
        svg.end();
        top += kStepLaneHeight + kStepLaneGap;
    }
}

// The self-scans' starts and ends: ticks above the status lane, and lines across every lane
// while they are few enough to tell apart.
void drawMarks(SvgWriter& svg, const TimelineContent& content, const TimelineLayout& layout) {
    // Counts the marks left after Marks has thinned them out. Above the limit each one shrinks to
    // a solid tick of 9 px that ends at the top of the status lane.
    const bool fewMarks = content.starts.xs().size() + content.ends.xs().size() <= kMostMarkLines;
    svg.start("g", {{"class", "marks"}, {"stroke-width", "2"}});
    for (const auto& [marks, colour] :
         {std::pair<const Marks&, const char*>{content.starts, kStartColour},
          {content.ends, kEndColour}}) {
        for (const double x : marks.xs()) {
            svg.empty("line",
                      {{"x1", svgNumber(x)},
                       {"y1", svgNumber(layout.statusTop - 9)},
                       {"x2", svgNumber(x)},
                       {"y2", svgNumber(fewMarks ? layout.lanesBottom + 2 : layout.statusTop)},
                       {"stroke", colour},
                       {"stroke-dasharray", fewMarks ? "4 2" : "none"}});
        }
    }
    svg.end();
}

// The times in which monitoring was off, shaded across every lane; one that was not switched on
// again reaches the record's last poll.
void drawGaps(SvgWriter& svg, const RunReport& report, const Scale& scale,
              const TimelineLayout& layout) {
    if (report.gaps.empty()) {
        return;
    }
    const std::int64_t first = report.times.front();
    const std::int64_t last = report.times.back();
    // Joins gaps that touch or overlap, since the half-transparent shading would turn darker where
    // it is laid twice.
    Spans spans;
    for (const MonitoringGap& gap : report.gaps) {
        // The times of notes can lie outside the polls' span, and the shading must not leave the
        // plot. `on` is held at `off` or later, so a clock set back gives a one-pixel span instead
        // of a reversed one.
        const std::int64_t off = std::clamp(gap.off.epochMs, first, last);
        const std::int64_t on = gap.on ? std::clamp(gap.on->epochMs, off, last) : last;
        spans.add(scale.x(off), scale.x(on));
    }
    svg.start("g", {{"class", "gaps"}, {"fill", kGapColour}, {"fill-opacity", "0.3"}});
    for (const Spans::Span& span : spans.spans()) {
        svg.empty("rect", {{"x", svgNumber(span.x0)},
                           {"y", svgNumber(layout.statusTop)},
                           {"width", svgNumber(span.x1 - span.x0)},
                           {"height", svgNumber(layout.lanesBottom - layout.statusTop)}});
    }
    svg.end();
}

// The status lane's frame, over its spans and the marks.
void drawStatusFrame(SvgWriter& svg, const TimelineLayout& layout) {
    svg.empty("rect", {{"x", svgNumber(kPlotLeft)},
                       {"y", svgNumber(layout.statusTop)},
                       {"width", svgNumber(kPlotRight - kPlotLeft)},
                       {"height", svgNumber(kLaneHeight)},
                       {"fill", "none"},
                       {"stroke", kMutedInk},
                       {"stroke-width", "0.5"}});
}

} // namespace

std::string runTimelineSvg(const RunReport& report, const std::string& title,
                           const StepNames& names) {
    // At least 1 ms, because a record with a single poll, or with all polls at one time, has a
    // span of 0 and the scale would divide by zero.
    const std::int64_t spanMs =
        std::max<std::int64_t>(report.msBetween(0, report.polls.size() - 1), 1);
    const Scale scale{report.times.front(), static_cast<double>(spanMs) / (kPlotRight - kPlotLeft)};
    TimelineContent content;
    gatherSteps(report, scale, content);
    gatherStatus(report, scale, content);
    gatherErrors(report, scale, content);
    const TimelineLayout layout(content.stepLanes.size());

    SvgWriter svg(kWidth, layout.height);
    svg.textElement("title", {}, title);
    // Without this the picture would have a transparent background.
    svg.empty("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
    // Sets the font, size and ink that the elements inside inherit unless they name their own.
    svg.start("g", {{"font-family", kFont}, {"font-size", "12"}, {"fill", kInk}});
    drawLegend(svg, report, title);
    // The grid comes first, so that the bars cover it. The marks and the gaps' shading follow the
    // lanes in order to lie over them.
    drawAxis(svg, report, scale, layout, spanMs);
    drawStatusLane(svg, content, layout);
    drawErrorLane(svg, content, layout);
    drawStepLanes(svg, report, content, layout, names);
    drawMarks(svg, content, layout);
    drawGaps(svg, report, scale, layout);
    drawStatusFrame(svg, layout);
    // Closes the group with the font. Each draw function must have ended its own groups by now, or
    // this would close the wrong one.
    svg.end();
    return svg.finish();
}

} // namespace scandeck
