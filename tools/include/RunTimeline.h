#pragma once

#include "RunReport.h"
#include "RunReportText.h"

#include <string>

namespace scandeck {

/// The record as an SVG timeline titled `title`: time along, a lane for the status, one for
/// the Error register and one per step that ran, the self-scans' starts and ends marked, and a
/// legend. Polls closer together than a pixel are drawn as one run, so the picture stays light
/// and readable for a record of any length.
std::string runTimelineSvg(const RunReport& report, const std::string& title,
                           const StepNames& names);

} // namespace scandeck
