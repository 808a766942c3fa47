// Any text as a record: the lines either fail with a reason or read back as they are written,
// and what the report prints or draws from them holds no character that could steer a terminal
// or break the XML of the timeline.
#include "PollLines.h"
#include "RecordNotes.h"
#include "RecordTime.h"
#include "RunReport.h"
#include "RunReportText.h"
#include "RunTimeline.h"
#include "Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using scandeck::analyseRecord;
using scandeck::reportText;
using scandeck::runTimelineSvg;
using scandeck::StepNames;

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_record: %s\n", what);
        std::abort();
    }
}

// Only line feeds (and tabs in the SVG's text) among the control characters.
bool onlyLineControls(std::string_view text, bool tabsAllowed) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && !(tabsAllowed && c == '\t')) || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto polls = scandeck::parsePollLines(text);
    if (!polls) {
        require(!polls.error().empty(), "a failure without a reason");
        return 0;
    }
    for (const scandeck::PolledLine& poll : *polls) {
        const std::string columns = scandeck::registerColumns(poll.registers);
        const auto again = scandeck::parsePollLines(columns);
        require(again.ok() && again->front().registers == poll.registers,
                "register columns do not read back");
        if (poll.time) {
            const auto time = scandeck::parseRecordTime(scandeck::recordTimeText(*poll.time));
            require(time && *time == *poll.time, "a time does not read back");
        }
    }
    auto report = analyseRecord(std::move(polls).value(), scandeck::parseRecordNotes(text));
    if (!report) {
        return 0;
    }
    StepNames names;
    names.fromModule = size % 2 == 0;
    names.rows = {{"0010", std::string(text.substr(0, 40))}};
    const std::string printed = reportText(*report, std::string(text.substr(0, 20)), names);
    require(scandeck::isValidUtf8(printed) && onlyLineControls(printed, false),
            "the text report is not terminal-safe");
    const std::string svg = runTimelineSvg(*report, std::string(text.substr(0, 20)), names);
    require(scandeck::isValidUtf8(svg) && onlyLineControls(svg, true),
            "the timeline holds characters XML cannot");
    return 0;
}
