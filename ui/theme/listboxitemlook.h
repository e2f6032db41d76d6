// listboxitemstyle, the look of one device entry: a 19 px row with no background of its own and
// its text on one line, left-aligned and vertically centred in a box inset 3 px left and right and
// 1 px top and bottom, never wrapped or ellipsised. The text is grey at rest and runs to white
// while the entry is selected (ItemTextColour).
#pragma once

#include "ui/theme/fontstyle.h"
#include "ui/theme/look.h"
#include "ui/theme/runs.h"

#include <QFont>
#include <QMarginsF>
#include <QPainter>
#include <QRectF>
#include <QRgb>
#include <QString>

namespace netlocus {

class ListBoxItemLook : public Look {
public:
    // Every entry's row, in the list's whole pixels.
    static constexpr int kRowHeight = 19;
    static constexpr QMarginsF kTextInsets{3, 1, 3, 1};
    static constexpr int kFontPixelSize = 12;
    static constexpr QRgb kTextAtRest = 0xFF828282;
    static constexpr TFontStyles kFontStyle{}; // plain
    // Forward when the entry is selected, backward when it is deselected or first shown.
    static constexpr RunSpan<QRgb> kSelectionRun{kTextAtRest, 0xFFFFFFFF};

    explicit ListBoxItemLook(QString name)
        : Look(std::move(name)) {}

    // The look's font: the platform's default interface font at 12 px, in the look's style.
    static QFont font();

    static QRectF textRect(const QRectF& row) { return row - kTextInsets; }

    // `font` and `colour` are the entry's resolved text settings (the look's or its own).
    void paint(QPainter& painter, const QRectF& row, const QString& text, const QFont& font,
               QRgb colour) const;
};

} // namespace netlocus
