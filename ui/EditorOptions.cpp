/*
 * Turns the command line into an EditorOptions or into a failure that carries the message to show.
 * A table pairs each of the editor's own options with the function that checks and stores its
 * value; the parser is filled from this table, and after parsing the same table is walked to take
 * the values. Options meant for the Qt application object are registered too, but only the window
 * geometry among them is looked at. Help and version texts are returned in printOnly, not printed
 * here. The first failure ends the parse, so the caller gets either options or one message.
 */
#include "EditorOptions.h"

#include "ChannelId.h"
#include "EscapedText.h"
#include "FilePathText.h"
#include "SimulatedDrive.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <functional>

namespace scandeck {

namespace {

// One entry per option: how it reads on the command line and how its value is taken.
struct OptionEntry {
    // Kept whole, because the same object is added to the parser and later used to look up whether
    // the option was given.
    QCommandLineOption option;
    // Called at most once in a parse, with the option's single value; a failure it returns ends
    // the parse.
    std::function<Status(const QString& value, EditorOptions& options)> take;
};

// The word "default" sets a flag and leaves the channel empty, so a run that asks for the default
// channel can be told from one that names no channel at all.
Status takeChannel(const QString& value, EditorOptions& options) {
    const std::string id = value.toStdString();
    if (id == "default") {
        options.defaultChannel = true;
        return {};
    }
    if (!isChannelId(id)) {
        return failure("--channel: \"" + escapeControlCharacters(id) +
                       "\" is not a channel ID such as 0000:00:01.1/1 (see "
                       "scandeck-ports --list)");
    }
    options.channel = id;
    return {};
}

Status takeRecord(const QString& value, EditorOptions& options) {
    if (value.isEmpty()) {
        return failure("--record: the file name is empty");
    }
    // Absolute, so that the messages about the record name the file fully.
    const QFileInfo file(value);
    // A trailing slash means a folder even if it does not exist yet; without the slash, the name
    // must be that of an existing folder. So "logs/" is always a folder, but "logs" is a file name
    // until such a folder exists. The last test accepts the platform's own separator where that is
    // not a slash.
    options.recordFolder =
        value.endsWith(QLatin1Char('/')) || file.isDir() ||
        (QDir::separator() != QLatin1Char('/') && value.endsWith(QDir::separator()));
    // absolutePath() drops the trailing slash of the value, so one is added back: "logs/" given in
    // /home/u becomes "/home/u/logs/". Code that uses the folder can append a file name directly.
    options.record = options.recordFolder ? QDir(value).absolutePath() + QLatin1Char('/')
                                          : file.absoluteFilePath();
    return {};
}

// The scenario is read right here, so a file that cannot be used stops the start with a message
// before there is a window.
Status takeSimulate(const QString& value, EditorOptions& options) {
    if (value.isEmpty()) {
        return failure("--simulate: the scenario's file name is empty");
    }
    options.simulate = QFileInfo(value).absoluteFilePath();
    Result<std::vector<RegisterRow>> polls = readScenarioFile(filePathText(value));
    if (!polls) {
        Failure unreadable = polls.failure();
        // The message is escaped before the option's name is put in front, as it may quote text
        // from the file or its name.
        unreadable.message = escapeControlCharacters(unreadable.message);
        return unreadable.withContext("--simulate: ");
    }
    options.simulatedPolls = std::move(polls).value();
    return {};
}

// Only an empty name is refused; whether the folder exists is not checked here.
Status takeFilesFolder(const QString& value, EditorOptions& options) {
    if (value.isEmpty()) {
        return failure("--files: the folder name is empty");
    }
    options.filesFolder = QFileInfo(value).absoluteFilePath();
    return {};
}

// An empty text is accepted, unlike the empty names refused by the options for files and folders.
Status takeNote(const QString& value, EditorOptions& options) {
    // One line of the Log page: a line break would make it look like two.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        return failure("--note: the text is more than one line");
    }
    options.note = value;
    return {};
}

// The options that the application object takes for itself; they pass through unchecked.
constexpr const char* kQtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "title",         "style",
    "stylesheet",      "qmljsdebugger",
};
// These take no value. Listed with the others, they would swallow the next argument: in "-reverse
// a.bin" the module's name would be lost.
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Without these entries the parser would reject Qt's options as unknown. They are hidden so that
// the help text lists only the editor's own.
void addQtOptions(QCommandLineParser& parser) {
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Without an application object the parser does not know the program's name.
QString helpText(const QCommandLineParser& parser) {
    const QString text = parser.helpText();
    // Replaces the first line of Qt's text, its usage line, and keeps the rest from the first line
    // break on.
    return QStringLiteral("Usage: scandeck [options] [FILE]") +
           text.mid(text.indexOf(QLatin1Char('\n')));
}

// The order here is the order in the help text and also the order in which values are taken: with
// both a bad --channel and a bad --record, the message is about the channel.
std::vector<OptionEntry> optionEntries() {
    std::vector<OptionEntry> entries;
    entries.push_back({QCommandLineOption(QStringLiteral("channel"),
                                          QStringLiteral("Watch the channel ID (as scandeck-ports "
                                                         "--list shows it) in this run; "
                                                         "\"default\": the channel at 0x170."),
                                          QStringLiteral("ID")),
                       takeChannel});
    entries.push_back(
        {QCommandLineOption(QStringLiteral("record"),
                            QStringLiteral("While monitoring is on, append a line for every poll "
                                           "to FILE: its local time and the eight register "
                                           "values, as scandeck-tool simulate and scandeck-tool "
                                           "report read them. A folder (DIR/) gets a record "
                                           "named by the date and the channel."),
                            QStringLiteral("FILE")),
         takeRecord});
    entries.push_back(
        {QCommandLineOption(QStringLiteral("simulate"),
                            QStringLiteral("Watch a simulated drive instead of a channel: it plays "
                                           "SCENARIO, one poll a line (as --record writes them "
                                           "or as scandeck-tool simulate --help describes), "
                                           "one line at each poll. No port helper is needed."),
                            QStringLiteral("SCENARIO")),
         takeSimulate});
    entries.push_back({QCommandLineOption(QStringLiteral("files"),
                                          QStringLiteral("Start the dialogs that save a module or "
                                                         "the log in FOLDER instead of the home "
                                                         "folder."),
                                          QStringLiteral("FOLDER")),
                       takeFilesFolder});
    entries.push_back({QCommandLineOption(QStringLiteral("note"),
                                          QStringLiteral("Show TEXT as the first line of the Log "
                                                         "page."),
                                          QStringLiteral("TEXT")),
                       takeNote});
    return entries;
}

} // namespace

Result<EditorOptions> parseEditorOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's own options are words after one dash (-style fusion).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addPositionalArgument(
        QStringLiteral("FILE"), QStringLiteral("The module to load, as Load > From file loads it."),
        QStringLiteral("[FILE]"));
    parser.setApplicationDescription(
        QStringLiteral("ScanDeck: edits the self-scan script of Maxtor drives and watches a "
                       "drive run it."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const std::vector<OptionEntry> entries = optionEntries();
    for (const OptionEntry& entry : entries) {
        parser.addOption(entry.option);
    }
    addQtOptions(parser);
    // parse() only reports an error, where process() would print it and exit. Unknown options and
    // missing values are caught at this point.
    if (!parser.parse(arguments)) {
        return failure(escapeControlCharacters(parser.errorText().toStdString()));
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        return failure("unexpected argument \"" +
                       escapeControlCharacters(files.at(1).toStdString()) +
                       "\": the editor opens one module");
    }
    EditorOptions options;
    // Either spelling of the geometry option counts as the user having placed the window.
    options.placed =
        parser.isSet(QStringLiteral("geometry")) || parser.isSet(QStringLiteral("qwindowgeometry"));
    if (!files.isEmpty()) {
        // Read only when the window opens, where a file that is no module is said as Load ->
        // From file says it.
        options.moduleFile = QFileInfo(files.front()).absoluteFilePath();
    }
    // Help goes before version, and both return before any option's value is checked: "--help
    // --channel x" still prints the help, while "--help a b" fails on the second file above. The
    // help-all option is asked for by name because addHelpOption() returns only the plain help
    // option.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        options.printOnly = helpText(parser);
        return options;
    }
    if (parser.isSet(version)) {
        options.printOnly = QStringLiteral("scandeck " SCANDECK_VERSION "\n");
        return options;
    }
    for (const OptionEntry& entry : entries) {
        if (!parser.isSet(entry.option)) {
            continue;
        }
        const QStringList values = parser.values(entry.option);
        // A repeated option is refused even if both values are the same, rather than letting one
        // of them win silently.
        if (values.size() > 1) {
            return failure("--" + entry.option.names().front().toStdString() +
                           " is given more than once");
        }
        if (const Status taken = entry.take(values.front(), options); !taken) {
            return taken.failure();
        }
    }
    // Can only be checked after the loop, when both options have been taken. Both ways to name a
    // channel count, so --simulate with "--channel default" is refused as well.
    if (!options.simulate.isEmpty() && (!options.channel.empty() || options.defaultChannel)) {
        return failure("--simulate and --channel exclude each other: the simulated "
                       "drive is on no channel");
    }
    return options;
}

} // namespace scandeck
