#include "scrollbarlook.h"

#include "painterstate.h"
#include "shapes.h"

#include <algorithm>
#include <cmath>

namespace netlocus {

QRectF ScrollBarButtonLook::boxRect(const QRectF& button) const {
    const bool up = m_direction == ArrowDirection::Up;
    return button - QMarginsF(kBoxSideInset, up ? kBoxEndInset : kBoxTrackInset, kBoxSideInset,
                              up ? kBoxTrackInset : kBoxEndInset);
}

QRectF ScrollBarButtonLook::arrowRect(const QRectF& button) const {
    QRectF arrow(0, 0, kArrowWidth, kArrowHeight);
    arrow.moveCenter(boxRect(button).center());
    return arrow;
}

void ScrollBarButtonLook::paint(QPainter& painter, const QRectF& button) const {
    paintShape(painter, boxRect(button),
               Shape().filled(kBoxFill).outlined(kBoxOutline).rounded(kBoxCornerRadius));

    const QRectF arrow = arrowRect(button);
    const qreal bandHeight = kArrowHeight / std::size(kArrowBandWidths);
    PainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t band = 0; band < std::size(kArrowBandWidths); ++band) {
        // Band 0 is the base: at the bottom of an up arrow, at the top of a down arrow.
        const qreal fromBase = bandHeight * static_cast<qreal>(band);
        const qreal top = m_direction == ArrowDirection::Up ? arrow.bottom() - fromBase - bandHeight
                                                            : arrow.top() + fromBase;
        const qreal width = kArrowBandWidths[band];
        painter.fillRect(QRectF(arrow.center().x() - width / 2, top, width, bandHeight),
                         QColor::fromRgba(kArrowFill));
    }
}

void ThumbLook::paint(QPainter& painter, const QRectF& thumb) const {
    paintShape(painter, thumb,
               Shape()
                   .filled(horizontalGradient(thumb, kGradientLeft, kGradientRight))
                   .outlined(kOutline)
                   .rounded(kCornerRadius));
}

QRectF ScrollTrackLook::thumbRect(const QRectF& track, const ScrollRange& range) {
    const qreal scrollable = range.content - range.viewport;
    // Whole pixels, so the thumb's outline stays crisp wherever it is.
    const qreal length =
        range.content > 0 ? std::clamp(std::round(track.height() * range.viewport / range.content),
                                       kMinThumbLength, track.height())
                          : track.height();
    const qreal travel = track.height() - length;
    const qreal position =
        scrollable > 0 ? std::round(std::clamp(range.offset / scrollable, 0.0, 1.0) * travel) : 0;
    return QRectF(track.left() + kThumbSideInset, track.top() + position,
                  track.width() - 2 * kThumbSideInset, length);
}

void ScrollTrackLook::paint(QPainter& painter, const QRectF& track,
                            const ScrollRange& range) const {
    m_thumb.paint(painter, thumbRect(track, range));
}

QRectF ScrollBarLook::barRect(const QRectF& entryArea) {
    return QRectF(entryArea.right() - kWidth, entryArea.top(), kWidth, entryArea.height());
}

QRectF ScrollBarLook::topButtonRect(const QRectF& bar) {
    const QRectF parts = bar - kPartInsets;
    return QRectF(parts.left(), parts.top(), parts.width(), ScrollBarButtonLook::kHeight);
}

QRectF ScrollBarLook::bottomButtonRect(const QRectF& bar) {
    const QRectF parts = bar - kPartInsets;
    return QRectF(parts.left(), parts.bottom() - ScrollBarButtonLook::kHeight, parts.width(),
                  ScrollBarButtonLook::kHeight);
}

QRectF ScrollBarLook::trackRect(const QRectF& bar) {
    const QRectF parts = bar - kPartInsets;
    return parts.adjusted(0, ScrollBarButtonLook::kHeight, 0, -ScrollBarButtonLook::kHeight);
}

void ScrollBarLook::paint(QPainter& painter, const QRectF& bar, const ScrollRange& range) const {
    paintShape(painter, bar, Shape().filled(kFill).outlined(kOutline));
    const QRectF gradient = bar - kGradientInsets;
    paintShape(painter, gradient,
               Shape().filled(horizontalGradient(gradient, kGradientLeft, kGradientRight)));
    m_topButton.paint(painter, topButtonRect(bar));
    m_track.paint(painter, trackRect(bar), range);
    m_bottomButton.paint(painter, bottomButtonRect(bar));
}

} // namespace netlocus
