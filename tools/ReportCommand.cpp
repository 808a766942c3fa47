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
#include <memory>
#include <ostream>

namespace {

// A day of polls at 10 ms is some 500 MB; a file larger than this is surely no record.
constexpr std::size_t kMostRecordBytes = std::size_t{1} << 30;

scandeck::Result<RunReport> readRecord(const std::string& path) {
    const scandeck::Result<scandeck::FileHead> read =
        scandeck::readFileHead(path, kMostRecordBytes + 1);
    if (!read) {
        return scandeck::failure(path + ": " + read.error());
    }
    if (read->bytes.size() > kMostRecordBytes) {
        return scandeck::failure(path + ": larger than 1 GiB, too large for a record");
    }
    const std::string_view text(reinterpret_cast<const char*>(read->bytes.data()),
                                read->bytes.size());
    scandeck::Result<std::vector<scandeck::PolledLine>> polls = scandeck::parsePollLines(text);
    if (!polls) {
        return scandeck::failure(path + ": " + polls.error());
    }
    scandeck::Result<RunReport> report = analyseRecord(std::move(polls).value());
    if (!report) {
        return scandeck::failure(path + ": " + report.error());
    }
    return report;
}

// The IDs and descriptions of the module's rows, as the editor's table shows them.
scandeck::Result<StepNames> readStepNames(const ToolArguments& args) {
    StepNames names;
    if (!args.module) {
        return names;
    }
    const scandeck::Result<ModuleFileHead> module =
        readModuleFile(*args.module, scandeck::layout::kScanReachBytes);
    if (!module) {
        return module.failure();
    }
    scandeck::DescribeFn describe;
    std::unique_ptr<scandeck::TestCatalogue> catalogue;
    if (args.catalogue) {
        // The catalogue reader takes a missing file as empty; one named here must be there.
        const scandeck::Result<scandeck::FileHead> probe =
            scandeck::readFileHead(*args.catalogue, 1);
        if (!probe) {
            return scandeck::failure(*args.catalogue + ": " + probe.error());
        }
        catalogue = std::make_unique<scandeck::TestCatalogue>(*args.catalogue);
        describe = [&catalogue](std::string_view id) { return catalogue->LookUpDescription(id); };
    }
    const scandeck::Result<scandeck::ModuleScript> script =
        scandeck::readModuleScript(module->image, describe);
    if (!script) {
        return scandeck::failure(*args.module + ": " + script.error());
    }
    names.fromModule = true;
    for (const scandeck::ScriptRow& row : script->rows) {
        names.rows.push_back({row.subTexts[scandeck::ScriptRow::kId],
                              row.subTexts[scandeck::ScriptRow::kDescription]});
    }
    return names;
}

} // namespace

int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const scandeck::Result<ToolArguments> parsed =
        parseToolArguments(args, {"--json", "--catalogue", "--module", "--svg"});
    if (!parsed) {
        printError(err, "report: " + parsed.error());
        return kExitFailure;
    }
    if (parsed->files.size() != 1) {
        printError(err, "report needs exactly one FILE");
        return kExitFailure;
    }
    if (parsed->catalogue && !parsed->module) {
        printError(err, "report: --catalogue names the steps of a --module, and none is given");
        return kExitFailure;
    }
    const std::string& path = parsed->files.front();
    const scandeck::Result<RunReport> report = readRecord(path);
    if (!report) {
        printError(err, report.error());
        return kExitFailure;
    }
    const scandeck::Result<StepNames> names = readStepNames(*parsed);
    if (!names) {
        printError(err, names.error());
        return kExitFailure;
    }
    if (parsed->svg) {
        const std::string title = std::filesystem::path(path).filename().string();
        const std::string svg = runTimelineSvg(*report, title, *names);
        const scandeck::Status written =
            scandeck::writeFileSafely(*parsed->svg, {svg.begin(), svg.end()});
        if (!written) {
            printError(err, *parsed->svg + ": " + written.error());
            return kExitFailure;
        }
    }
    out << (parsed->json ? reportJson(*report, path, *names) : reportText(*report, path, *names));
    return kExitOk;
}
