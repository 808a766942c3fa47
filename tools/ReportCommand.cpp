#include "ModuleFile.h"
#include "ModuleInput.h"
#include "ModuleIo.h"
#include "ModuleLayout.h"
#include "PollLines.h"
#include "RunReport.h"
#include "RunReportText.h"
#include "RunTimeline.h"
#include "TestCatalogue.h"
#include "ToolCommands.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace {

// A day of polls at 10 ms is some 500 MB; a file larger than this is surely no record.
constexpr std::size_t kMostRecordBytes = std::size_t{1} << 30;

std::optional<RunReport> readRecord(const std::string& path) {
    const scandeck::Result<scandeck::FileHead> read =
        scandeck::readFileHead(path, kMostRecordBytes + 1);
    if (!read) {
        printError(path + ": " + read.error());
        return std::nullopt;
    }
    if (read->bytes.size() > kMostRecordBytes) {
        printError(path + ": larger than 1 GiB, too large for a record");
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(read->bytes.data()),
                                read->bytes.size());
    scandeck::Result<std::vector<scandeck::PolledLine>> polls = scandeck::parsePollLines(text);
    if (!polls) {
        printError(path + ": " + polls.error());
        return std::nullopt;
    }
    scandeck::Result<RunReport> report = analyseRecord(std::move(polls).value());
    if (!report) {
        printError(path + ": " + report.error());
        return std::nullopt;
    }
    return std::move(report).value();
}

// The IDs and descriptions of the module's rows, as the editor's table shows them.
std::optional<StepNames> readStepNames(const ToolArguments& args) {
    StepNames names;
    if (!args.module) {
        return names;
    }
    const scandeck::Result<ModuleFileHead> module =
        readModuleFile(*args.module, scandeck::layout::kScanReachBytes);
    if (!module) {
        printError(module.error());
        return std::nullopt;
    }
    scandeck::DescribeFn describe;
    std::unique_ptr<scandeck::TestCatalogue> catalogue;
    if (args.catalogue) {
        // The catalogue reader takes a missing file as empty; one named here must be there.
        const scandeck::Result<scandeck::FileHead> probe =
            scandeck::readFileHead(*args.catalogue, 1);
        if (!probe) {
            printError(*args.catalogue + ": " + probe.error());
            return std::nullopt;
        }
        catalogue = std::make_unique<scandeck::TestCatalogue>(*args.catalogue);
        describe = [&catalogue](std::string_view id) { return catalogue->LookUpDescription(id); };
    }
    const scandeck::Result<scandeck::ModuleScript> script =
        scandeck::readModuleScript(module->image, describe);
    if (!script) {
        printError(*args.module + ": " + script.error());
        return std::nullopt;
    }
    names.fromModule = true;
    for (const scandeck::ScriptRow& row : script->rows) {
        names.rows.push_back({row.subTexts[scandeck::ScriptRow::kId],
                              row.subTexts[scandeck::ScriptRow::kDescription]});
    }
    return names;
}

} // namespace

int runReportCommand(const std::vector<std::string>& args) {
    std::string error;
    const auto parsed =
        parseToolArguments(args, {"--json", "--catalogue", "--module", "--svg"}, error);
    if (!parsed) {
        printError("report: " + error);
        return kExitFailure;
    }
    if (parsed->files.size() != 1) {
        printError("report needs exactly one FILE");
        return kExitFailure;
    }
    if (parsed->catalogue && !parsed->module) {
        printError("report: --catalogue names the steps of a --module, and none is given");
        return kExitFailure;
    }
    const std::string& path = parsed->files.front();
    const std::optional<RunReport> report = readRecord(path);
    if (!report) {
        return kExitFailure;
    }
    const std::optional<StepNames> names = readStepNames(*parsed);
    if (!names) {
        return kExitFailure;
    }
    if (parsed->svg) {
        const std::string title = std::filesystem::path(path).filename().string();
        const std::string svg = runTimelineSvg(*report, title, *names);
        const scandeck::Status written =
            scandeck::writeFileSafely(*parsed->svg, {svg.begin(), svg.end()});
        if (!written) {
            printError(*parsed->svg + ": " + written.error());
            return kExitFailure;
        }
    }
    std::cout << (parsed->json ? reportJson(*report, path, *names)
                               : reportText(*report, path, *names));
    return kExitOk;
}
