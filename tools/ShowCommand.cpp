#include "JsonText.h"
#include "ModuleFile.h"
#include "ModuleInput.h"
#include "ModuleIo.h"
#include "ModuleLayout.h"
#include "ModuleVerify.h"
#include "TestCatalogue.h"
#include "ToolCommands.h"
#include "WordText.h"

#include <iostream>
#include <memory>

namespace {

struct ShownModule {
    std::string file;
    scandeck::ModuleHeader fileHeader{};
    scandeck::LoadOutcome outcome;
    scandeck::ScriptTable table;
    scandeck::ModuleVerification verification;
};

std::vector<std::string> headerTexts(const scandeck::ModuleHeader& header) {
    std::vector<std::string> texts;
    for (const std::uint16_t word : header) {
        texts.push_back(scandeck::wordToText(word));
    }
    return texts;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        out += (out.empty() ? "" : " ") + text;
    }
    return out;
}

void printText(const ShownModule& shown) {
    std::cout << "File: " << shown.file << '\n'
              << "Version: " << shown.outcome.versionText << '\n'
              << "Header: " << joined(headerTexts(shown.fileHeader)) << '\n'
              << "Rows: " << shown.table.rowCount() << '\n';
    if (shown.outcome.truncated) {
        std::cout << "Note: the file ends before the script's terminator\n";
    }
    std::cout << "PN#  ID   P1   P2   P3   P4   P5   P6   P7   Description\n";
    for (int r = 0; r < shown.table.rowCount(); ++r) {
        const scandeck::ScriptRow& row = shown.table.row(r);
        std::string line = row.caption;
        line.resize(std::max<std::size_t>(line.size() + 1, 5), ' ');
        for (std::size_t k = 0; k < scandeck::layout::kSlotWords; ++k) {
            line += row.subTexts[k] + ' ';
        }
        line += row.subTexts[scandeck::ScriptRow::kDescription];
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        std::cout << line << '\n';
    }
    std::cout << scandeck::describeVerification(shown.verification) << '\n';
}

void printJson(const ShownModule& shown) {
    std::string out = "{\"file\":" + jsonString(shown.file) +
                      ",\"version\":" + jsonString(shown.outcome.versionText) +
                      ",\"header\":" + jsonStringArray(headerTexts(shown.fileHeader)) +
                      ",\"truncated\":" + (shown.outcome.truncated ? "true" : "false") +
                      ",\"rows\":[";
    for (int r = 0; r < shown.table.rowCount(); ++r) {
        const scandeck::ScriptRow& row = shown.table.row(r);
        const std::vector<std::string> params(row.subTexts.begin() + 1,
                                              row.subTexts.begin() + scandeck::layout::kSlotWords);
        out += (r > 0 ? "," : "");
        out += "{\"pn\":" + jsonString(row.caption) +
               ",\"id\":" + jsonString(row.subTexts[scandeck::ScriptRow::kId]) +
               ",\"params\":" + jsonStringArray(params) +
               ",\"description\":" + jsonString(row.subTexts[scandeck::ScriptRow::kDescription]) +
               "}";
    }
    out += "],\"checksums\":" + verificationJson(shown.verification) + "}";
    std::cout << out << '\n';
}

} // namespace

int runShowCommand(const std::vector<std::string>& args) {
    std::string error;
    const auto parsed = parseToolArguments(args, {"--json", "--catalogue"}, error);
    if (!parsed) {
        printError("show: " + error);
        return kExitFailure;
    }
    if (parsed->files.size() != 1) {
        printError("show needs exactly one FILE");
        return kExitFailure;
    }
    ShownModule shown;
    shown.file = parsed->files.front();
    const auto bytes = readModuleBytes(shown.file, scandeck::layout::kScanReachBytes, error);
    if (!bytes) {
        printError(error);
        return kExitFailure;
    }
    scandeck::DescribeFn describe;
    std::unique_ptr<scandeck::TestCatalogue> catalogue;
    if (parsed->catalogue) {
        // The catalogue reader treats a missing file as empty; a technician who names one wants
        // to hear that it cannot be read.
        const scandeck::FileReadResult probe = scandeck::readFileHead(*parsed->catalogue, 1);
        if (!probe.ok) {
            printError(*parsed->catalogue + ": " + probe.error);
            return kExitFailure;
        }
        catalogue = std::make_unique<scandeck::TestCatalogue>(*parsed->catalogue);
        describe = [&catalogue](std::string_view id) { return catalogue->LookUpDescription(id); };
    }
    shown.fileHeader = scandeck::readModuleHeader(bytes->data(), bytes->size());
    scandeck::ModuleHeader captured{};
    shown.outcome = scandeck::LoadScriptFromModule(bytes->data(), bytes->size(), shown.table,
                                                   captured, describe);
    shown.verification = scandeck::verifyModule(bytes->data(), bytes->size());
    if (parsed->json) {
        printJson(shown);
    } else {
        printText(shown);
    }
    return kExitOk;
}
