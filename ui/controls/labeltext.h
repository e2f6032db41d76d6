// A device entry's label as the list draws it and names it: the device's text without the ASCII
// control characters (U+0000 to U+001F and U+007F), which carry no glyph and nothing to read out.
// The label itself keeps them; its text is the device's. (The wire's decoder removes a wider set,
// C1 included, under another name: isControlCharacter in utf8text.h.)
#pragma once

#include <QChar>
#include <QString>

namespace netlocus {

inline bool isAsciiControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// The entry's name for assistive technology and what copying the entry puts on the clipboard.
inline QString withoutAsciiControls(const QString& label) {
    QString readable = label;
    readable.removeIf(isAsciiControl);
    return readable;
}

} // namespace netlocus
