/*
 * Carries out the report command: it parses the arguments, reads and analyses one record, reads
 * the step names from a module when one is given, writes the timeline picture if asked, and prints
 * the report as text or JSON. Each stage hands back a Result or Status, and the first failure is
 * printed to `err` and ends the command with kExitFailure. The report goes to `out` last, so a run
 * that fails prints nothing there.
 */
#include "ModuleFile.h"
#include "ModuleInput.h"
#include "ModuleIo.h"
#include "ModuleLayout.h"
#include "PollFile.h"
#include "RunReport.h"
#include "RunReportText.h"
#include "RunTimeline.h"
#include "TestCatalogue.h"
#include "ToolCommands.h"

#include <filesystem>
#include <memory>
#include <ostream>

namespace scandeck {

namespace {

Result<RunReport> readRecord(const std::string& path) {
    Result<RecordFile> record = readRecordFile(path);
    if (!record) {
        return record.failure();
    }
    RecordFile& read = record.value();
    // The polls are moved into the analysis and end up in the report, so `read.polls` must not be
    // used after this call. The notes are only read.
    Result<RunReport> report = analyseRecord(std::move(read.polls), read.notes);
    if (!report) {
        // analyseRecord knows no file name, so the path is put in front here. A failure of
        // readRecordFile above is passed on as it came.
        return failure(path + ": " + report.error(), report.systemError());
    }
    return report;
}

// The IDs and descriptions of the module's rows, as the editor's table shows them.
Result<StepNames> readStepNames(const ToolArguments& args) {
    StepNames names;
    if (!args.module) {
        return names;
    }
    const Result<ModuleFileHead> module = readModuleFile(*args.module, layout::kScanReachBytes);
    if (!module) {
        return module.failure();
    }
    DescribeFn describe;
    // Declared outside the `if` because `describe` refers to this pointer and is still called by
    // readModuleScript further down. Without --catalogue, `describe` stays empty.
    std::unique_ptr<TestCatalogue> catalogue;
    if (args.catalogue) {
        // The catalogue reader takes a missing file as empty; one named here must be there.
        const Result<FileHead> probe = readFileHead(*args.catalogue, 1);
        if (!probe) {
            return failure(*args.catalogue + ": " + probe.error(), probe.systemError());
        }
        catalogue = std::make_unique<TestCatalogue>(*args.catalogue);
        describe = [&catalogue](std::string_view id) { return catalogue->LookUpDescription(id); };
    }
    const Result<ModuleScript> script = readModuleScript(module->image, describe);
    if (!script) {
        return failure(*args.module + ": " + script.error(), script.systemError());
    }
    names.fromModule = true;
    // The rows keep the script's order, because StepNames::find takes the step number as the
    // index.
    for (const ScriptRow& row : script->rows) {
        names.rows.push_back({row.subTexts[ScriptRow::kId], row.subTexts[ScriptRow::kDescription]});
    }
    return names;
}

} // namespace

int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Result<ToolArguments> parsed =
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
    const Result<RunReport> report = readRecord(path);
    if (!report) {
        printError(err, report.error());
        return kExitFailure;
    }
    const Result<StepNames> names = readStepNames(*parsed);
    if (!names) {
        printError(err, names.error());
        return kExitFailure;
    }
    // The picture comes in addition to the report: with --svg the text or JSON is still printed
    // below.
    if (parsed->svg) {
        const std::string title = std::filesystem::path(path).filename().string();
        const std::string svg = runTimelineSvg(*report, title, *names);
        const Status written = writeFileSafely(*parsed->svg, {svg.begin(), svg.end()});
        if (!written) {
            printError(err, *parsed->svg + ": " + written.error());
            return kExitFailure;
        }
    }
    out << (parsed->json ? reportJson(*report, path, *names) : reportText(*report, path, *names));
    return kExitOk;
}

} // namespace scandeck
