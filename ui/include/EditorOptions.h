#pragma once

#include "Result.h"
#include "TaskFile.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace scandeck {

/// What the editor's command line asks for.
struct EditorOptions {
    /// `--channel ID`: the channel to watch in this run instead of the one kept in the settings;
    /// empty when not given. Always a strict channel ID when set.
    std::string channel;
    /// `--channel default`: the default channel in this run, whatever the settings keep.
    bool defaultChannel = false;
    /// `--record FILE`: the file that keeps every poll of this run, made absolute; empty when
    /// the run is not recorded. With `--record DIR/` (a name that ends in a separator, or an
    /// existing folder) the folder, with a trailing separator, in which the record gets a name
    /// of its own.
    QString record;
    /// Whether `record` is a folder.
    bool recordFolder = false;
    /// `--simulate SCENARIO`: the scenario file that the simulated drive plays, made absolute;
    /// empty when a channel is watched.
    QString simulate;
    /// The polls of the scenario, read when the command line is taken.
    std::vector<RegisterRow> simulatedPolls;
    /// `FILE`: the module to load when the window opens, as Load -> From file loads it, made
    /// absolute; empty when none is given.
    QString moduleFile;
    /// `--files FOLDER`: where the save dialogs start until a module or log goes elsewhere, made
    /// absolute; empty: the home folder.
    QString filesFolder;
    /// `--note TEXT`: a line that the Log page shows first; empty when not given.
    QString note;
    /// Whether Qt's `-geometry` (or `-qwindowgeometry`) places the window: the designed place is
    /// then not taken.
    bool placed = false;
    /// `--help` or `--version`: the text to print instead of starting; empty otherwise.
    QString printOnly;
};

/// The options of `arguments` (the program's name first), or why they cannot be used: an
/// unknown option, a missing value, a value that is not valid, a scenario that cannot be read.
/// Needs no application object, so that it runs before a display is opened. Qt's own options
/// (-style, -platform ...) are let through for the application object.
Result<EditorOptions> parseEditorOptions(const QStringList& arguments);

/// The arguments of `main` as parseEditorOptions takes them: on Windows the wide command line
/// that the system keeps, in which every name survives.
QStringList commandLineArguments(int argc, const char* const* argv);

} // namespace scandeck
