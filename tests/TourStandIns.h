#pragma once

// Stand-ins that the picture tours hand the real windows: no dialog, no box, no sound.

#include "Services.h"

#include <QString>
#include <utility>
#include <vector>

namespace tour {

/// Answers every open request with one file.
class TourFileChooser : public scandeck::FileChooser {
public:
    explicit TourFileChooser(QString path) : m_path(std::move(path)) {}
    QString chooseOpenFile(QWidget*, const QString&, const QString&) override { return m_path; }
    QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }

private:
    QString m_path;
};

/// Records the boxes instead of showing them: any box means the tour went wrong.
class TourMessageBoxes : public scandeck::MessageBoxes {
public:
    void showMessage(QWidget*, const QString& text) override { shown.push_back(text); }
    void showError(QWidget*, const QString& text) override { shown.push_back(text); }
    std::vector<QString> shown;
};

/// Plays nothing.
class SilentSoundPlayer : public scandeck::SoundPlayer {
public:
    void play(const QString&) override {}
};

} // namespace tour
