#include "tlistboxitem.h"

#include "tlistbox.h"

namespace netlocus {

TListBoxItem::~TListBoxItem() {
    if (m_accessibleId != 0)
        QAccessible::deleteAccessibleInterface(m_accessibleId);
}

void TListBoxItem::SetText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    if (m_listBox)
        m_listBox->itemChanged(*this);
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
        m_listBox->itemChanged(*this);
}

// Writes what shows, group by group: the entry's own colour and style where StyledSettings leaves
// them to it, the look's otherwise. The look's colour is the one its runs leave, so a colour taken
// from the look is not written. A free entry has no look yet; the list applies it on adding.
void TListBoxItem::applyTextSettings() {
    if (m_updateDepth > 0 || !m_listBox)
        return;
    if (!m_styledSettings.testFlag(TStyledSetting::FontColor))
        m_textColour.set(m_fontColor.rgba(), RunClock::now());
    m_shownStyle = m_styledSettings.testFlag(TStyledSetting::Style) ? m_listBox->itemLookFontStyle()
                                                                    : m_fontStyle;
    Repaint();
}

} // namespace netlocus
