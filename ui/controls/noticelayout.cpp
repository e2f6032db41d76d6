#include "ui/controls/noticelayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <cmath>

namespace netlocus {

namespace {

// Lays all of `layout`'s text out in lines `width` wide, each centred on a whole pixel, so that
// it stays within the width, and starting on a whole pixel below the last; the height they take.
qreal layOutLines(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        height = std::ceil(height);
        line.setPosition({std::floor((width - line.naturalTextWidth()) / 2), height});
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// `text` with every piece that no line break may split and that is wider than `width` shortened
// to end in an ellipsis within it; the blanks after a piece take no room at a line's end.
QString withWideWordsElided(const QString& text, const QFontMetricsF& metrics, qreal width) {
    QString fitted;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = breaks.toNextBoundary();
        if (end < 0)
            end = text.size();
        qsizetype inked = end;
        while (inked > start && text.at(inked - 1).isSpace())
            --inked;
        const QString word = text.sliced(start, inked - start);
        fitted += metrics.horizontalAdvance(word) > width
                      ? metrics.elidedText(word, Qt::ElideRight, width)
                      : word;
        fitted += text.sliced(inked, end - inked);
        start = end;
    }
    return fitted;
}

} // namespace

NoticeLayout::NoticeLayout(const QString& text, const QFont& font, const QRect& area)
    : m_layout(std::make_unique<QTextLayout>(QString(), font)) {
    const QFontMetricsF metrics(font);
    const qreal width = area.width();
    QString fitted = withWideWordsElided(text, metrics, width);
    m_whole = fitted == text;
    m_layout->setText(fitted);
    m_wholeHeight = layOutLines(*m_layout, width);
    qreal height = m_wholeHeight;
    if (height > area.height()) {
        m_whole = false;
        int shown = 0;
        while (shown < m_layout->lineCount() &&
               m_layout->lineAt(shown).rect().bottom() <= area.height())
            ++shown;
        // The last line that fits takes the rest of the text, shortened to its width.
        if (shown > 0) {
            const qsizetype lastStart = m_layout->lineAt(shown - 1).textStart();
            const QString rest =
                metrics.elidedText(fitted.sliced(lastStart), Qt::ElideRight, width);
            fitted = lastStart > 0 ? fitted.first(lastStart) + QChar::LineSeparator + rest : rest;
        } else {
            fitted.clear();
        }
        m_layout->setText(fitted);
        height = layOutLines(*m_layout, width);
    }
    m_position = QPointF(area.left(), area.top() + std::floor((area.height() - height) / 2));
}

NoticeLayout::~NoticeLayout() = default;
NoticeLayout::NoticeLayout(NoticeLayout&&) noexcept = default;
NoticeLayout& NoticeLayout::operator=(NoticeLayout&&) noexcept = default;

void NoticeLayout::draw(QPainter& painter) const {
    m_layout->draw(&painter, m_position);
}

QString NoticeLayout::shownText() const {
    return m_layout->text();
}

QRectF NoticeLayout::boundingRect() const {
    QRectF covered;
    for (int index = 0; index < m_layout->lineCount(); ++index)
        covered |= m_layout->lineAt(index).naturalTextRect();
    return covered.translated(m_position);
}

} // namespace netlocus
