#pragma once

#include "HexKeyFilter.h"

#include <QClipboard>
#include <QLineEdit>

namespace scandeck {

/// A parameter field: typed characters and pasted texts go through the hexadecimal key filter
/// and the field rules, and a click selects the whole text.
class HexLineEdit : public QLineEdit {
    Q_OBJECT

public:
    /// An empty field; dropping text into it and input methods are off.
    explicit HexLineEdit(QWidget* parent = nullptr);

    /// Pastes the text of `mode` (the clipboard or the mouse selection) by the field rules.
    void pasteFiltered(QClipboard::Mode mode = QClipboard::Clipboard);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    HexFieldState fieldState() const;
    void applyFieldState(const HexFieldState& state);
};

} // namespace scandeck
