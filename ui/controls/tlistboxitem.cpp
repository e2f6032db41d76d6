#include "tlistboxitem.h"

#include "listboxitemlook.h"
#include "tlistbox.h"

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
    if (text.size() <= shown && std::none_of(text.begin(), text.end(), isControlCharacter))
        return text;
    QString drawable;
    drawable.reserve(std::min(text.size(), shown));
    for (auto c = text.begin(); c != text.end() && drawable.size() < shown; ++c) {
        if (!isControlCharacter(*c))
            drawable.append(*c);
    }
    return drawable;
}

} // namespace

TListBoxItem::~TListBoxItem() {
    if (m_accessibleId != 0)
        QAccessible::deleteAccessibleInterface(m_accessibleId);
}

void TListBoxItem::SetText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    Repaint();
    if (m_accessibleId != 0 && QAccessible::isActive()) {
        QAccessibleEvent event(QAccessible::accessibleInterface(m_accessibleId),
                               QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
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
    return QColor::fromRgba(m_textColour.colourAt(RunClock::now()));
}

void TListBoxItem::SetShownColor(QColor color) {
    m_textColour.set(color.rgba(), RunClock::now());
    Repaint();
}

bool TListBoxItem::IsSelected() const {
    return m_listBox && m_listBox->ItemIndex() == m_index;
}

void TListBoxItem::Repaint() const {
    if (m_listBox)
        m_listBox->updateItem(*this);
}

void TListBoxItem::paint(QPainter& painter, const QRect& row) const {
    if (!m_look)
        return;
    m_look->paint(painter, row, drawableText(m_text, row.width()),
                  withFontStyle(ListBoxItemLook::font(), m_shownStyle), ShownColor().rgba());
}

void TListBoxItem::adopt(TListBox& list, int index, const ListBoxItemLook* look) {
    m_listBox = &list;
    m_index = index;
    m_look = look;
    applyTextSettings();
    // Applying the look starts the entry's fade-in.
    m_textColour.lookApplied(RunClock::now());
}

void TListBoxItem::setSelected(bool selected) {
    m_textColour.setSelected(selected, RunClock::now());
}

// Writes what shows, group by group: the entry's own colour and style where StyledSettings leaves
// them to it, the look's otherwise. The look's colour is the one its runs leave, so a colour taken
// from the look is not written. A free entry has no look yet; the list applies it on adding.
void TListBoxItem::applyTextSettings() {
    if (m_updateDepth > 0 || !m_listBox)
        return;
    if (!m_styledSettings.testFlag(TStyledSetting::FontColor))
        m_textColour.set(m_fontColor.rgba(), RunClock::now());
    m_shownStyle = m_styledSettings.testFlag(TStyledSetting::Style) ? ListBoxItemLook::kFontStyle
                                                                    : m_fontStyle;
    Repaint();
}

} // namespace netlocus
