#include "ui/controls/tlistboxitem.h"

#include "ui/controls/labeltext.h"
#include "ui/theme/listboxitemlook.h"

#include <QPainter>
#include <algorithm>

namespace netlocus {

namespace {

// What of a label a row of `width` pixels draws: the label without its control characters (left
// in, some fonts draw them as boxes). Every other character a label can hold (printable ASCII and
// U+FFFD) moves the pen on by a pixel at least, so no more characters than the row has pixels can
// show: laying out the rest of an 8 KB label on every paint would make hovering and scrolling
// crawl.
QString drawableText(const QString& text, int width) {
    const auto shown = static_cast<qsizetype>(std::max(width, 0));
    if (text.size() <= shown && std::none_of(text.begin(), text.end(), isAsciiControl))
        return text;
    QString drawable;
    drawable.reserve(std::min(text.size(), shown));
    for (auto c = text.begin(); c != text.end() && drawable.size() < shown; ++c) {
        if (!isAsciiControl(*c))
            drawable.append(*c);
    }
    return drawable;
}

} // namespace

TListBoxItem::~TListBoxItem() = default;

void TListBoxItem::SetText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    tell(Change::Text);
}

void TListBoxItem::SetFontColor(QColor color) {
    m_fontColor = color;
    applyTextSettings();
}

void TListBoxItem::SetFontStyle(TFontStyles style) {
    m_fontStyle = style;
    applyTextSettings();
}

void TListBoxItem::SetStyledSettings(TStyledSettings settings) {
    m_styledSettings = settings;
    applyTextSettings();
}

void TListBoxItem::BeginUpdate() {
    ++m_updateDepth;
}

void TListBoxItem::EndUpdate() {
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        applyTextSettings();
}

QColor TListBoxItem::ShownColor() const {
    return QColor::fromRgba(m_textColour.colourAt(m_clock.now()));
}

void TListBoxItem::SetShownColor(QColor color) {
    m_textColour.set(color.rgba(), m_clock.now());
    Repaint();
}

void TListBoxItem::Repaint() const {
    tell(Change::Shown);
}

void TListBoxItem::tell(Change change) const {
    if (m_changed)
        m_changed(change);
}

void TListBoxItem::paint(QPainter& painter, const QRect& row) const {
    if (!m_look)
        return;
    m_look->paint(painter, row, drawableText(m_text, row.width()),
                  withFontStyle(ListBoxItemLook::font(), m_shownStyle), ShownColor().rgba());
}

// The entry's settings are applied before it tells its owner anything: adopting is one change,
// which the owner paints as it adds the entry.
void TListBoxItem::adopt(const ListBoxItemLook* look, RunClock clock, ChangeHandler changed) {
    m_look = look;
    m_clock = clock;
    if (m_updateDepth == 0)
        writeTextSettings();
    // Applying the look starts the entry's fade-in.
    m_textColour.lookApplied(m_clock.now());
    m_changed = std::move(changed);
}

void TListBoxItem::setSelected(bool selected) {
    m_textColour.setSelected(selected, m_clock.now());
}

// A free entry has no look yet: adopting writes its settings.
void TListBoxItem::applyTextSettings() {
    if (m_updateDepth > 0 || !m_changed)
        return;
    writeTextSettings();
    Repaint();
}

// Writes what shows, group by group: the entry's own colour and style where StyledSettings leaves
// them to it, the look's otherwise. The look's colour is the one its runs leave, so a colour taken
// from the look is not written.
void TListBoxItem::writeTextSettings() {
    if (!m_styledSettings.testFlag(TStyledSetting::FontColor))
        m_textColour.set(m_fontColor.rgba(), m_clock.now());
    m_shownStyle = m_styledSettings.testFlag(TStyledSetting::Style) ? ListBoxItemLook::kFontStyle
                                                                    : m_fontStyle;
}

} // namespace netlocus
