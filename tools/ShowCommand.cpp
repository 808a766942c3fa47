/*
 * Reads one module file and shows its version text, header words, script rows and checksum
 * verdict, as plain text or as one JSON object. Everything is first gathered in a ShownModule, and
 * only then does one of the two printers run, so a failure on the way leaves standard output empty
 * and puts a message on the error stream. The command reads the image, optionally opens a
 * catalogue for descriptions, decodes the script and last verifies the checksums.
 */
#include "EscapedText.h"
#include "JsonText.h"
#include "ModuleFile.h"
#include "ModuleInput.h"
#include "ModuleIo.h"
#include "ModuleLayout.h"
#include "ModuleVerify.h"
#include "ShownText.h"
#include "TestCatalogue.h"
#include "ToolCommands.h"
#include "WordText.h"

#include <memory>
#include <ostream>

namespace scandeck {

namespace {

// What both printers work from; they read no file themselves, so text and JSON show the same data.
struct ShownModule {
    std::string file;
    std::uint64_t fileSize = 0;
    ModuleHeader fileHeader{};
    ModuleScript script;
    ModuleVerification verification;
};

// Keeps the order of the header words; both printers use it, one joining the texts and the other
// making an array of them.
std::vector<std::string> headerTexts(const ModuleHeader& header) {
    std::vector<std::string> texts;
    for (const std::uint16_t word : header) {
        texts.push_back(wordToText(word));
    }
    return texts;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        // The blank goes before a text once something has been written: "A", "B" gives "A B".
        out += (out.empty() ? "" : " ") + text;
    }
    return out;
}

// Texts from the file (its name, version text and the descriptions) are escaped: a crafted
// module must not reach the terminal's control sequences.
void printText(const ShownModule& shown, std::ostream& out) {
    out << "File: " << shownText(shown.file) << '\n';
    // An unexpected size is no error here: it adds a line, and the rest is still shown.
    if (!hasModuleSize(shown.fileSize)) {
        out << "Size: " << describeModuleSize(shown.fileSize) << '\n';
    }
    out << "Version: " << escapeControlCharacters(shown.script.versionText) << '\n'
        << "Header: " << joined(headerTexts(shown.fileHeader)) << '\n'
        << "Rows: " << shown.script.rows.size() << '\n';
    if (shown.script.truncated) {
        out << "Note: the file ends before the script's terminator\n";
    }
    out << "PN#  ID   P1   P2   P3   P4   P5   P6   P7   Description\n";
    for (const ScriptRow& row : shown.script.rows) {
        std::string line = row.caption;
        // Pads the caption to the five columns of "PN#  " in the heading, or by one blank if it is
        // longer: "12" grows to 5 characters, a caption of 5 to 6, so it never touches the ID.
        line.resize(std::max<std::size_t>(line.size() + 1, 5), ' ');
        for (std::size_t k = 0; k < layout::kSlotWords; ++k) {
            line += row.subTexts[k] + ' ';
        }
        line += escapeControlCharacters(row.subTexts[ScriptRow::kDescription]);
        // A row without a description would otherwise end in the blanks put after its words.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out << line << '\n';
    }
    out << describeVerification(shown.verification) << '\n';
}

// The module as one JSON object.
std::string moduleJson(const ShownModule& shown) {
    std::string json =
        "{\"file\":" + jsonString(shown.file) + ",\"bytes\":" + std::to_string(shown.fileSize);
    // The "size" key appears only for a file of unexpected size, so a reader of the JSON has to
    // treat it as optional.
    if (!hasModuleSize(shown.fileSize)) {
        json += ",\"size\":" + jsonString(describeModuleSize(shown.fileSize));
    }
    json += ",\"version\":" + jsonString(shown.script.versionText) +
            ",\"header\":" + jsonStringArray(headerTexts(shown.fileHeader)) +
            ",\"truncated\":" + (shown.script.truncated ? "true" : "false") + ",\"rows\":[";
    bool first = true;
    for (const ScriptRow& row : shown.script.rows) {
        // Leaves out the first sub-text, which is not a parameter, and stops before kSlotWords, so
        // the description stays out as well; both have keys of their own.
        const std::vector<std::string> params(row.subTexts.begin() + 1,
                                              row.subTexts.begin() + layout::kSlotWords);
        json += (first ? "" : ",");
        first = false;
        json += "{\"pn\":" + jsonString(row.caption) +
                ",\"id\":" + jsonString(row.subTexts[ScriptRow::kId]) +
                ",\"params\":" + jsonStringArray(params) +
                ",\"description\":" + jsonString(row.subTexts[ScriptRow::kDescription]) + "}";
    }
    // verificationJson's text goes in unquoted, so it has to be a complete JSON value.
    json += "],\"checksums\":" + verificationJson(shown.verification) + "}";
    return json;
}

} // namespace

int runShowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Result<ToolArguments> parsed = parseToolArguments(args, {"--json", "--catalogue"});
    if (!parsed) {
        printError(err, "show: " + parsed.error());
        return kExitFailure;
    }
    if (parsed->files.size() != 1) {
        printError(err, "show needs exactly one FILE");
        return kExitFailure;
    }
    ShownModule shown;
    shown.file = parsed->files.front();
    // Reads no further than the scan needs; the size shown comes from head->fileSize and not from
    // the number of bytes read.
    Result<ModuleFileHead> head = readModuleFile(shown.file, layout::kScanReachBytes);
    if (!head) {
        printError(err, head.error());
        return kExitFailure;
    }
    // Refers into head, which therefore has to live until verifyModule is done.
    const ModuleImage& image = head->image;
    shown.fileSize = head->fileSize;
    // Stays default-constructed without --catalogue, and readModuleScript receives it like that.
    DescribeFn describe;
    std::unique_ptr<TestCatalogue> catalogue;
    if (parsed->catalogue) {
        // The catalogue reader treats a missing file as empty; a technician who names one wants
        // to hear that it cannot be read.
        const Result<FileHead> probe = readFileHead(*parsed->catalogue, 1);
        if (!probe) {
            printError(err, *parsed->catalogue + ": " + probe.error());
            return kExitFailure;
        }
        catalogue = std::make_unique<TestCatalogue>(*parsed->catalogue);
        // Captures the pointer by reference, so describe may be called only while catalogue is in
        // scope; its one use is the readModuleScript call below.
        describe = [&catalogue](std::string_view id) { return catalogue->LookUpDescription(id); };
    }
    shown.fileHeader = image.header();
    Result<ModuleScript> script = readModuleScript(image, describe);
    if (!script) {
        printError(err, shown.file + ": " + script.error());
        return kExitFailure;
    }
    // Moves the rows out instead of copying them; script must not be read after this.
    shown.script = std::move(script.value());
    // The verdict is only reported: a module with wrong checksums still ends in kExitOk, unlike
    // with the verify command.
    shown.verification = verifyModule(image);
    if (parsed->json) {
        out << moduleJson(shown) << '\n';
    } else {
        printText(shown, out);
    }
    return kExitOk;
}

} // namespace scandeck
