// One entry of a TListBox: its displayed text, an integer Tag, and its own text settings (font
// colour and style) with the StyledSettings that say which of them its look supplies instead.
// An entry is not a widget and knows no list: it paints itself into the rectangle it is given and
// tells its owner when what it shows has changed. The list owns, lays out and hit-tests its
// entries, so that a list of a hundred thousand entries costs one small object each. An entry is
// never copied: the window keeps a pointer to the one under the pointer.
#pragma once

#include "ui/controls/itemtextcolour.h"
#include "ui/controls/runclock.h"
#include "ui/controls/textsettings.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

namespace netlocus {

class ListBoxItemLook;

class TListBoxItem {
public:
    // What an entry tells its owner has changed: how it shows, or its text (and so its name).
    enum class Change { Shown, Text };
    using ChangeHandler = std::function<void(Change)>;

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

    // Asks the entry's owner to repaint it.
    void Repaint() const;

    // Paints the entry's text into `row` in its look, with the colour and style it shows; nothing
    // until an owner has given it a look.
    void paint(QPainter& painter, const QRect& row) const;

    // What the owner tells the entry. Adopting has it wear `look`, read the time from `clock`
    // and tell `changed` of its changes from now on, and starts its fade-in; the look changes when
    // the owner wears another style book; a change of selection starts its colour run.
    void adopt(const ListBoxItemLook* look, RunClock clock, ChangeHandler changed);
    void setLook(const ListBoxItemLook* look) { m_look = look; }
    void setSelected(bool selected);
    // When the entry's last colour run ends (a past time when none is under way).
    RunTime textRunEnd() const { return m_textColour.runEnd(); }

    // The class names the entry's look is found by when it has no look name of its own.
    virtual QString ClassName() const { return QStringLiteral("TListBoxItem"); }
    virtual QString ParentClassName() const { return QStringLiteral("TTextControl"); }

private:
    void applyTextSettings();
    void writeTextSettings();
    void tell(Change change) const;

    QString m_text;
    int m_tag = 0;
    QColor m_fontColor = Qt::black;
    TFontStyles m_fontStyle;
    TStyledSettings m_styledSettings = allStyledSettings;
    ItemTextColour m_textColour;
    const ListBoxItemLook* m_look = nullptr; // given by the owner on adopting
    TFontStyles m_shownStyle;
    int m_updateDepth = 0;
    RunClock m_clock;
    ChangeHandler m_changed; // none until adopted
};

} // namespace netlocus
