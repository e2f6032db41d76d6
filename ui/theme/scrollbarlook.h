// scrollbarstyle and its parts, the device list's vertical scroll bar: a 16 px bar at the right
// edge of the entry area with an arrow button at each end, a track that shows the bar's gradient
// and a thumb in it. Nothing in it changes with hover or press.
#pragma once

#include "ui/theme/look.h"

#include <QMarginsF>
#include <QPainter>
#include <QRectF>
#include <QRgb>

namespace netlocus {

// What the scroll bar stands for, in pixels: the entries' total height, the height of the area
// that shows them, and how far they are scrolled.
struct ScrollRange {
    qreal content = 0;
    qreal viewport = 0;
    qreal offset = 0;
};

enum class ArrowDirection { Up, Down };

// scrollbartopbutton and scrollbarbottombutton: a small white box with a stepped cyan arrowhead.
class ScrollBarButtonLook : public Look {
public:
    static constexpr qreal kHeight = 18;
    static constexpr QRgb kBoxFill = 0xFFFFFFFF;
    static constexpr QRgb kBoxOutline = 0xFFC0C0C0;
    static constexpr qreal kBoxCornerRadius = 2;
    static constexpr qreal kBoxSideInset = 2;
    static constexpr qreal kBoxEndInset = 1;   // at the bar's end
    static constexpr qreal kBoxTrackInset = 7; // towards the track
    static constexpr QRgb kArrowFill = 0xFF3DC9ED;
    static constexpr qreal kArrowWidth = 6;
    static constexpr qreal kArrowHeight = 4;
    // Three stacked bands, each a third of the arrowhead's height, from the base to the point.
    static constexpr qreal kArrowBandWidths[] = {6, 3, 1.4};

    ScrollBarButtonLook(QString name, ArrowDirection direction)
        : Look(std::move(name))
        , m_direction(direction) {}

    ArrowDirection direction() const { return m_direction; }
    // The box's insets from the button's edges: the short one at the bar's end.
    QMarginsF boxInsets() const;
    void paint(QPainter& painter, const QRectF& button) const;

private:
    ArrowDirection m_direction;
};

// vthumbstyle: a rounded box with a white-to-grey gradient.
class ThumbLook : public Look {
public:
    static constexpr QRgb kGradientLeft = 0xFFFFFFFF;
    static constexpr QRgb kGradientRight = 0xFFE2E0E1;
    static constexpr QRgb kOutline = ScrollBarButtonLook::kBoxOutline;
    static constexpr qreal kCornerRadius = 2;

    explicit ThumbLook(QString name)
        : Look(std::move(name)) {}

    void paint(QPainter& painter, const QRectF& thumb) const;
};

// scrollbarvtrackstyle: no fill of its own, so the bar's gradient shows through; it places the
// thumb.
class ScrollTrackLook : public Look {
public:
    static constexpr qreal kThumbSideInset = 2;
    static constexpr qreal kMinThumbLength = 8;

    ScrollTrackLook(QString name, const ThumbLook& thumb)
        : Look(std::move(name))
        , m_thumb(thumb) {}

    // In proportion to the part of the content in view, at least kMinThumbLength long, on whole
    // pixels.
    static QRectF thumbRect(const QRectF& track, const ScrollRange& range);
    void paint(QPainter& painter, const QRectF& track, const ScrollRange& range) const;

private:
    const ThumbLook& m_thumb;
};

// scrollbarstyle: the bar itself, holding the parts 1 px inside its edges.
class ScrollBarLook : public Look {
public:
    static constexpr qreal kWidth = 16;
    static constexpr QRgb kFill = 0xFFFFFFFF;
    static constexpr QRgb kOutline = 0xFFD9D9D9;
    static constexpr QMarginsF kGradientInsets{2, 2, 2, 2};
    static constexpr QRgb kGradientLeft = 0xFFDADADA;
    static constexpr QRgb kGradientRight = 0xFFE8E8E8;
    static constexpr QMarginsF kPartInsets{1, 1, 1, 1};

    ScrollBarLook(QString name, const ScrollBarButtonLook& topButton,
                  const ScrollBarButtonLook& bottomButton, const ScrollTrackLook& track)
        : Look(std::move(name))
        , m_topButton(topButton)
        , m_bottomButton(bottomButton)
        , m_track(track) {}

    // The bar is shown only while the entries are taller than the area that shows them.
    static bool isNeeded(const ScrollRange& range) { return range.content > range.viewport; }
    // The bar's place at the right edge of `entryArea`, as tall as it.
    static QRectF barRect(const QRectF& entryArea);
    static QRectF topButtonRect(const QRectF& bar);
    static QRectF bottomButtonRect(const QRectF& bar);
    static QRectF trackRect(const QRectF& bar);

    // Everything on whole device pixels, laid out from the bar's painted edges.
    void paint(QPainter& painter, const QRectF& bar, const ScrollRange& range) const;
    // The bar alone, without its buttons and track.
    void paintBar(QPainter& painter, const QRectF& bar) const;

private:
    const ScrollBarButtonLook& m_topButton;
    const ScrollBarButtonLook& m_bottomButton;
    const ScrollTrackLook& m_track;
};

} // namespace netlocus
