// The notice of an empty list laid out in its area: wrapped at the places where a line may break,
// each line centred, the lines together centred in the area on whole pixels. Nothing is ever cut
// by the area's edge: a word (a link's or a program's name, say) wider than a line ends in an
// ellipsis at the line's end, and when the lines are taller than the area the last one that fits
// ends in an ellipsis and the rest is left out.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;
class QTextLayout;

namespace netlocus {

class NoticeLayout {
public:
    NoticeLayout(const QString& text, const QFont& font, const QRect& area);
    ~NoticeLayout();
    NoticeLayout(NoticeLayout&&) noexcept;
    NoticeLayout& operator=(NoticeLayout&&) noexcept;

    void draw(QPainter& painter) const;

    // What the lines shown take up, each line as wide as its text and as tall as its font's line.
    QRectF boundingRect() const;
    // The text as shown, with its ellipses; a line that ends in one is set apart by a line
    // separator.
    QString shownText() const;
    // Whether all of the text is shown: no word shortened, no line left out.
    bool isWhole() const { return m_whole; }
    // How tall all of the text's lines are at the area's width, however tall the area.
    qreal wholeHeight() const { return m_wholeHeight; }

private:
    std::unique_ptr<QTextLayout> m_layout;
    QPointF m_position; // of the lines' top left corner
    bool m_whole = true;
    qreal m_wholeHeight = 0;
};

} // namespace netlocus
