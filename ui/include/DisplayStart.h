#pragma once

#include <memory>

class QApplication;

namespace scandeck {

/// The application object, which opens the display. Where no display can be opened, one line on
/// standard error says so and the process ends with status 1, where Qt would abort with a
/// message of several lines and a core dump. The messages of the platform while it starts are
/// held back until it has started, so that a failure prints the one line alone.
std::unique_ptr<QApplication> openDisplay(int& argc, char** argv);

} // namespace scandeck
