#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace scandeck {

/// Each time `window` is shown, moves it as little as needed for its frame to lie wholly in the
/// available area of its screen: at a large display scaling the designed place runs off a small
/// screen. A window that fits stays where it was put; one larger than the area keeps its top left
/// corner, title bar included, on the screen.
void keepInsideScreen(QWidget& window);

/// Moves `window` once, as keepInsideScreen does when it is shown.
void fitInsideScreen(QWidget& window);

/// How far `frame` must move to lie in `area`, as little as needed; to `area`'s top left corner
/// on an axis where it is larger.
QPoint shiftInto(const QRect& frame, const QRect& area);

/// How far the shown `window` must move, in its own coordinates, for its frame to lie in its
/// screen's available area. On Windows measured by the system, whose frame can be larger than
/// the one that Qt reckons with at some scalings.
QPoint shiftIntoScreen(QWidget& window);

} // namespace scandeck
