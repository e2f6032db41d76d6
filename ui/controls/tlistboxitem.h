// One entry of a TListBox: its displayed text, an integer Tag, and its own text settings (font
// colour and style) with the StyledSettings that say which of them its look supplies instead.
// An entry is not a widget: the list owns, lays out and hit-tests its entries and has each paint
// itself into its row, so that a list of a hundred thousand entries costs one small object each.
#pragma once

#include "itemtextcolour.h"
#include "textsettings.h"

#include <QAccessible>
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace netlocus {

class ListBoxItemLook;
class TListBox;

// Control characters (U+0000 to U+001F and U+007F) carry no glyph and nothing to read out: the
// list draws its entries, and names them to assistive technology, without them. A label itself
// keeps them; its text is the device's.
inline bool isControlCharacter(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// A label as it reads: without its control characters. This is the entry's name for assistive
// technology and what copying the entry puts on the clipboard.
inline QString readableLabel(const QString& label) {
    QString readable = label;
    readable.removeIf(isControlCharacter);
    return readable;
}

class TListBoxItem {
public:
    TListBoxItem() = default;
    virtual ~TListBoxItem();
    TListBoxItem(const TListBoxItem&) = delete;
    TListBoxItem& operator=(const TListBoxItem&) = delete;

    const QString& Text() const { return m_text; }
    void SetText(const QString& text);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // The entry's own text settings. Each setter applies the settings at once, unless it runs
    // between BeginUpdate() and EndUpdate(), which apply them once at the end.
    QColor FontColor() const { return m_fontColor; }
    void SetFontColor(QColor color);
    TFontStyles FontStyle() const { return m_fontStyle; }
    void SetFontStyle(TFontStyles style);
    TStyledSettings StyledSettings() const { return m_styledSettings; }
    void SetStyledSettings(TStyledSettings settings);
    void BeginUpdate();
    void EndUpdate();

    // What the entry shows now. Applying the text settings writes the entry's own colour and
    // style where StyledSettings leaves them to it; the look's colour runs (fading in, selection)
    // write the colour too. Whichever wrote last is what shows, and a run under way writes on
    // every frame.
    QColor ShownColor() const;
    void SetShownColor(QColor color);
    TFontStyles ShownStyle() const { return m_shownStyle; }

    // The list that owns the entry, or none; its row in that list.
    TListBox* ListBox() const { return m_listBox; }
    int Index() const { return m_index; }
    bool IsSelected() const;

    // Repaints the entry's row if it is shown.
    void Repaint() const;

    // Paints the entry's text into `row` in its look, with the colour and style it shows; nothing
    // until a list has given it a look.
    void paint(QPainter& painter, const QRect& row) const;

    // What the list that owns the entry tells it. Adopting places it at `index` of `list`, wears
    // `look` and starts its fade-in; the look changes when the list wears another style book;
    // the selection starts its colour run.
    void adopt(TListBox& list, int index, const ListBoxItemLook* look);
    void setLook(const ListBoxItemLook* look) { m_look = look; }
    void setSelected(bool selected);
    // When the entry's last colour run ends (a past time when none is under way).
    RunTime textRunEnd() const { return m_textColour.runEnd(); }

    // The class names the entry's look is found by when it has no look name of its own.
    virtual QString ClassName() const { return QStringLiteral("TListBoxItem"); }
    virtual QString ParentClassName() const { return QStringLiteral("TTextControl"); }

private:
    friend class TListBoxItemAccessible;

    void applyTextSettings();

    QString m_text;
    int m_tag = 0;
    QColor m_fontColor = Qt::black;
    TFontStyles m_fontStyle;
    TStyledSettings m_styledSettings = allStyledSettings;
    ItemTextColour m_textColour;
    const ListBoxItemLook* m_look = nullptr; // set by the list on adding
    TFontStyles m_shownStyle;
    int m_updateDepth = 0;

    TListBox* m_listBox = nullptr;
    int m_index = -1;
    QAccessible::Id m_accessibleId = 0; // 0 until an assistive tool asks for the entry
};

} // namespace netlocus
