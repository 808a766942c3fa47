#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>
#include <string>

/// What the editor's command line asks for.
struct EditorOptions {
    /// `--channel ID`: the channel to watch in this run instead of the one kept in the settings;
    /// empty when not given. Always a strict channel ID when set.
    std::string channel;
    /// `--record FILE`: the file that keeps every poll of this run, made absolute; empty when
    /// the run is not recorded.
    QString record;
    /// `--help`: the usage text to print instead of starting; empty when not asked for.
    QString help;
};

/// The options of `arguments` (the program's name first, as QCoreApplication gives them), or
/// why they cannot be used: an unknown option, a missing value, a value that is not valid.
scandeck::Result<EditorOptions> parseEditorOptions(const QStringList& arguments);
