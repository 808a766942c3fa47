#include "EditorOptions.h"

#include "ChannelId.h"
#include "EscapedText.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <functional>

namespace {

// One entry per option: how it reads on the command line and how its value is taken.
struct OptionEntry {
    QCommandLineOption option;
    std::function<scandeck::Status(const QString& value, EditorOptions& options)> take;
};

scandeck::Status takeChannel(const QString& value, EditorOptions& options) {
    const std::string id = value.toStdString();
    if (!scandeck::isChannelId(id)) {
        return scandeck::failure("--channel: \"" + scandeck::escapeControlCharacters(id) +
                                 "\" is not a channel ID such as 0000:00:01.1/1 (see "
                                 "scandeck-ports --list)");
    }
    options.channel = id;
    return {};
}

scandeck::Status takeRecord(const QString& value, EditorOptions& options) {
    if (value.isEmpty()) {
        return scandeck::failure("--record: the file name is empty");
    }
    // Absolute, so that the messages about the record name the file fully.
    options.record = QFileInfo(value).absoluteFilePath();
    return {};
}

std::vector<OptionEntry> optionEntries() {
    std::vector<OptionEntry> entries;
    entries.push_back({QCommandLineOption(QStringLiteral("channel"),
                                          QStringLiteral("Watch the channel ID (as scandeck-ports "
                                                         "--list shows it) in this run."),
                                          QStringLiteral("ID")),
                       takeChannel});
    entries.push_back(
        {QCommandLineOption(QStringLiteral("record"),
                            QStringLiteral("While monitoring is on, append a line for every poll "
                                           "to FILE: its local time and the eight register "
                                           "values, as scandeck-tool simulate and scandeck-tool "
                                           "report read them."),
                            QStringLiteral("FILE")),
         takeRecord});
    return entries;
}

} // namespace

scandeck::Result<EditorOptions> parseEditorOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("ScanDeck: edits the self-scan script of Maxtor drives and watches a "
                       "drive run it."));
    const QCommandLineOption help = parser.addHelpOption();
    const std::vector<OptionEntry> entries = optionEntries();
    for (const OptionEntry& entry : entries) {
        parser.addOption(entry.option);
    }
    if (!parser.parse(arguments)) {
        return scandeck::failure(
            scandeck::escapeControlCharacters(parser.errorText().toStdString()));
    }
    if (!parser.positionalArguments().isEmpty()) {
        return scandeck::failure(
            "unexpected argument \"" +
            scandeck::escapeControlCharacters(parser.positionalArguments().front().toStdString()) +
            "\"");
    }
    EditorOptions options;
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        options.help = parser.helpText();
        return options;
    }
    for (const OptionEntry& entry : entries) {
        if (!parser.isSet(entry.option)) {
            continue;
        }
        const QStringList values = parser.values(entry.option);
        if (values.size() > 1) {
            return scandeck::failure("--" + entry.option.names().front().toStdString() +
                                     " is given more than once");
        }
        if (const scandeck::Status taken = entry.take(values.front(), options); !taken) {
            return scandeck::failure(taken.error());
        }
    }
    return options;
}
