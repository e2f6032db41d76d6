// Font style flags, as controls and entries carry them and looks give them, and the one place
// where they are applied to a font.
#pragma once

#include <QFlags>
#include <QFont>

namespace netlocus {

// None set is the plain style.
enum class TFontStyle {
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8,
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// `font` with exactly the styles in `style`: bold or regular, italic or upright, underlined and
// struck out or not. Family and size stay as they are.
inline QFont withFontStyle(QFont font, TFontStyles style) {
    font.setBold(style.testFlag(TFontStyle::fsBold));
    font.setItalic(style.testFlag(TFontStyle::fsItalic));
    font.setUnderline(style.testFlag(TFontStyle::fsUnderline));
    font.setStrikeOut(style.testFlag(TFontStyle::fsStrikeOut));
    return font;
}

} // namespace netlocus
