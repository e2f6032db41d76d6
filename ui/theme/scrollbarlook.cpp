#include "ui/theme/scrollbarlook.h"

#include "ui/theme/devicegrid.h"
#include "ui/theme/painterstate.h"
#include "ui/theme/shapes.h"

#include <algorithm>
#include <cmath>

namespace netlocus {

QMarginsF ScrollBarButtonLook::boxInsets() const {
    const bool up = m_direction == ArrowDirection::Up;
    return {kBoxSideInset, up ? kBoxEndInset : kBoxTrackInset, kBoxSideInset,
            up ? kBoxTrackInset : kBoxEndInset};
}

// On whole device pixels: the box inset from the button's painted edges, and the arrowhead's
// bands centred on the box's device centre, which lies on a pixel boundary or a pixel centre, so
// that each band is mirror-symmetric; its base lies on a device row, and the down arrow is the up
// arrow turned over.
void ScrollBarButtonLook::paint(QPainter& painter, const QRectF& button) const {
    const DeviceGrid grid(painter);
    const bool up = m_direction == ArrowDirection::Up;
    const QRect box = grid.toDevice(button) - grid.toDevice(boxInsets());
    paintShape(painter, grid.toLogical(box),
               Shape().filled(kBoxFill).outlined(kBoxOutline).rounded(kBoxCornerRadius));

    // The arrowhead's place in whole device pixels, as wide as the box so that it is centred on
    // it; the bands are laid out in logical pixels from there.
    const QSize arrowPixels = grid.toDevice(QSizeF(kArrowWidth, kArrowHeight));
    const int margin = (box.height() - arrowPixels.height()) / 2; // on the point's side
    const QRectF arrow = grid.toLogical(QRect(
        box.left(), up ? box.top() + margin : box.bottom() + 1 - margin - arrowPixels.height(),
        box.width(), arrowPixels.height()));
    const qreal widthScale =
        grid.toLogical(QRectF(0, 0, arrowPixels.width(), 0)).width() / kArrowWidth;
    const qreal bandHeight = arrow.height() / std::size(kArrowBandWidths);
    PainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t band = 0; band < std::size(kArrowBandWidths); ++band) {
        // Band 0 is the base: at the bottom of an up arrow, at the top of a down arrow.
        const qreal fromBase = bandHeight * static_cast<qreal>(band);
        const qreal top = up ? arrow.bottom() - fromBase - bandHeight : arrow.top() + fromBase;
        const qreal width = kArrowBandWidths[band] * widthScale;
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

void ScrollBarLook::paintBar(QPainter& painter, const QRectF& bar) const {
    const DeviceGrid grid(painter);
    const QRectF painted = grid.snapped(bar);
    paintShape(painter, painted, Shape().filled(kFill).outlined(kOutline));
    const QRectF gradient = grid.inset(painted, kGradientInsets);
    paintShape(painter, gradient,
               Shape().filled(horizontalGradient(gradient, kGradientLeft, kGradientRight)));
}

// In device pixels from the bar's painted edges, so that the white band inside the outline and the
// buttons are as thick at the bar's two ends and on both sides.
void ScrollBarLook::paint(QPainter& painter, const QRectF& bar, const ScrollRange& range) const {
    paintBar(painter, bar);
    const DeviceGrid grid(painter);
    const QRectF painted = grid.snapped(bar);
    const QRect parts = grid.toDevice(painted) - grid.toDevice(kPartInsets);
    const int buttonHeight = grid.toDevice(QSizeF(0, ScrollBarButtonLook::kHeight)).height();
    const QRect topButton(parts.left(), parts.top(), parts.width(), buttonHeight);
    const QRect bottomButton(parts.left(), parts.bottom() + 1 - buttonHeight, parts.width(),
                             buttonHeight);
    const QRect track = parts.adjusted(0, buttonHeight, 0, -buttonHeight);
    m_topButton.paint(painter, grid.toLogical(topButton));
    m_track.paint(painter, grid.toLogical(track), range);
    m_bottomButton.paint(painter, grid.toLogical(bottomButton));
}

} // namespace netlocus
