#include "ui/theme/listboxitemlook.h"

#include "ui/theme/fontstyle.h"
#include "ui/theme/painterstate.h"

#include <QFontDatabase>

namespace netlocus {

QFont ListBoxItemLook::font() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(kFontPixelSize);
    return withFontStyle(font, kFontStyle);
}

void ListBoxItemLook::paint(QPainter& painter, const QRectF& row, const QString& text,
                            const QFont& font, QRgb colour) const {
    PainterState state(painter);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(colour));
    // Not clipped to the text box: a long label runs on to the edge of the entry area, which the
    // list clips to.
    painter.drawText(textRect(row),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     text);
}

} // namespace netlocus
