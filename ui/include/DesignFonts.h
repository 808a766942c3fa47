#pragma once

#include <QFont>

class QCheckBox;
class QWidget;

namespace scandeck {

/// The application's font as designed, "MS Sans Serif" 11 px, with stand-ins of the same kind
/// where the designed fonts are missing. Set before any control exists, so that no other font
/// is ever loaded for them.
void useDesignFonts();

/// The designed fonts of the main window's controls that have their own, and the caption
/// fitting of the check boxes in its monitoring group; `window` holds the form's controls.
void applyDesignFonts(QWidget& window);

/// `box`'s caption with its letters set just close enough together to stay inside the box's
/// designed width, by at most 15 % of its width; a caption that fits is left as it is.
void fitCaption(QCheckBox& box);

} // namespace scandeck
