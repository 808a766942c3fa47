#pragma once

class QWidget;

namespace scandeck {

/// Each time `window` is shown, moves it as little as needed for its frame to lie wholly in the
/// available area of its screen: at a large display scaling the designed place runs off a small
/// screen. A window that fits stays where it was put; one larger than the area keeps its top left
/// corner, title bar included, on the screen.
void keepInsideScreen(QWidget& window);

/// Moves `window` once, as keepInsideScreen does when it is shown.
void fitInsideScreen(QWidget& window);

} // namespace scandeck
