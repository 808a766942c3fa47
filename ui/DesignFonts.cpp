#include "DesignFonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace scandeck {

namespace {

struct DesignFont {
    const char* control;
    const char* family;
    int pixelSize;
    bool bold;
    bool underline;
};

// The window's own font is "MS Sans Serif" 11 px; these controls have fonts of their own.
constexpr DesignFont kControlFonts[] = {
    {"ListView1", "Tahoma", 11, false, false},
    {"ListLog", "Times New Roman", 13, false, false},
    {"VersionSelf", "MS Sans Serif", 13, true, false},
    {"WinData", "Tahoma", 9, false, false},
    {"ExitBut", "Times New Roman", 11, false, true},
};

// Where the designed fonts are missing, fonts of the same kind stand in at the same size.
void addFontSubstitutes() {
    static const bool added = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Microsoft Sans Serif"),
                                    QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                    QStringLiteral("DejaVu Sans Condensed"),
                                    QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                    QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                                   {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                    QStringLiteral("DejaVu Serif")});
        return true;
    }();
    (void)added;
}

// The first of `family` and its stand-ins that the system has. Asked for by that name, the font
// is found at once; asked for by a missing name, Qt first searches every font for fallbacks to
// that name, for each family and style, before it tries the stand-ins (over a millisecond in all).
QString installedFamily(const QString& family) {
    const QStringList installed = QFontDatabase::families();
    QStringList candidates = QFont::substitutes(family);
    candidates.prepend(family);
    for (const QString& candidate : std::as_const(candidates)) {
        if (installed.contains(candidate, Qt::CaseInsensitive)) {
            return candidate;
        }
    }
    return family; // none of them: the system chooses, as for any missing font
}

QFont designFont(const char* family, int pixelSize, bool bold = false, bool underline = false) {
    QFont font(installedFamily(QString::fromLatin1(family)));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

} // namespace

void useDesignFonts() {
    addFontSubstitutes();
    QApplication::setFont(designFont("MS Sans Serif", 11));
}

void applyDesignFonts(QWidget& window) {
    // A widget with a style sheet (the group box, for its frame) and its children inherit no font.
    auto& group = *window.findChild<QGroupBox*>(QStringLiteral("GroupBox7"));
    group.setFont(window.font());
    for (QWidget* inGroup : group.findChildren<QWidget*>()) {
        inGroup->setFont(window.font());
    }
    for (QCheckBox* box : group.findChildren<QCheckBox*>()) {
        fitCaption(*box);
    }
    for (const DesignFont& design : kControlFonts) {
        window.findChild<QWidget*>(QString::fromLatin1(design.control))
            ->setFont(designFont(design.family, design.pixelSize, design.bold, design.underline));
    }
}

// A stand-in font may be wider than the designed one. Closer letters keep the font's own
// glyphs, where a stretched font would be a font of its own, loaded at start-up for this one
// caption.
void fitCaption(QCheckBox& box) {
    const QStyle& style = *box.style();
    const int room = box.width() - style.pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &box) -
                     style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &box);
    const QString text = box.text();
    QFont font = box.font();
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    if (width <= room || text.isEmpty()) {
        return;
    }
    // The spacing follows every letter, the last one too, and is kept in 1/64 px: rounded
    // down to that, the letters together lose at least the excess.
    const auto letters = static_cast<qreal>(text.size());
    const qreal needed = std::floor((room - width) / letters * 64) / 64;
    font.setLetterSpacing(QFont::AbsoluteSpacing, std::max(needed, -0.15 * width / letters));
    box.setFont(font);
}

} // namespace scandeck
