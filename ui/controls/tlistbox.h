// A list of entries (TListBoxItem), one per row of the entry look's height in the order they were
// added, inside a 1-pixel frame, with a vertical scroll bar while the rows do not fit. It owns its
// entries and selects at most one of them; each entry paints itself into the row it is given and
// tells the list when it changed.
//
// Built for long lists: appending is O(1), painting touches only the rows in view, and finding
// the entry under a point is arithmetic on the row height. Labels are always drawn as plain text.
// Changes are painted once a frame of the window's frame clock, however many entries are appended
// in between: the rows that changed, and the scroll bar with the range that follows the count. A
// change while that clock is at rest is painted at once, on the event loop's next pass; only what
// comes within a frame of the clock's last waits for the next frame. The layout itself is
// arithmetic on the count, so it is current at once; the scroll bar catches up whenever it is read,
// scrolled or painted.
//
// Events, named as the window binds them: OnMouseMove for every pointer move over the list (list
// coordinates), OnMouseLeave when the pointer leaves the list or moves onto its scroll bar, and
// OnItemClick when the left button goes down and comes up over the same entry without the list
// scrolling in between (each press of a double click counts; other buttons never click). Return
// or keypad Enter clicks the selected entry, as does an assistive tool's press action on an
// entry; moving the selection with the keyboard never clicks.
#pragma once

#include "ui/controls/frameclock.h"
#include "ui/controls/noticelayout.h"
#include "ui/controls/rowgeometry.h"
#include "ui/controls/tlistboxitem.h"

#include <QAccessible>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class QScrollBar;

namespace netlocus {

class ListBoxItemLook;
class ListScrollBar;
class ListBoxLook;
class ScrollBarStyle;
class TStyleBook;

class TListBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString StyleLookup READ StyleLookup WRITE setStyleLookup)
    Q_PROPERTY(bool DisableFocusEffect READ DisableFocusEffect WRITE setDisableFocusEffect)

public:
    static constexpr int FrameWidth = 1;

    explicit TListBox(QWidget* parent = nullptr);
    ~TListBox() override;

    int Count() const { return static_cast<int>(m_items.size()); }
    TListBoxItem* ItemByIndex(int index) const;
    // Of the entries shown, the one whose row holds the point (list coordinates); none on the
    // frame, on the scroll bar, below the last entry or outside the list.
    TListBoxItem* ItemByPoint(float X, float Y) const;
    // The row of that entry, or -1.
    int IndexByPoint(float X, float Y) const;

    // Appends `item` after the last entry; the list owns it from now on.
    TListBoxItem* AddObject(std::unique_ptr<TListBoxItem> item);
    // Removes and frees every entry.
    void Clear();
    // A short text drawn inside the list while it has no entries (in the entries' grey and font,
    // wrapped and centred, within noticeArea(); see NoticeLayout for what does not fit), which is
    // also the list's accessible description, always whole; empty for none.
    void SetNotice(const QString& notice);
    QString Notice() const { return m_notice; }

    // The selected entry's row, or -1.
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    TListBoxItem* Selected() const { return ItemByIndex(m_itemIndex); }
    // Selects the entry at `index` and clicks it, as a left click on its row does; for assistive
    // technology, which has no pointer. Nothing happens for an index on no entry.
    void ClickItem(int index);

    QString StyleLookup() const { return m_styleLookup; }
    void setStyleLookup(const QString& name);
    bool DisableFocusEffect() const { return m_disableFocusEffect; }
    void setDisableFocusEffect(bool disable) { m_disableFocusEffect = disable; }

    // Paints the list's changes and runs on `clock`, its window's frame clock, and times the
    // entries' runs by it; given before the first entry is added. The clock must outlive the list
    // or tell it so.
    void setFrameClock(FrameClock& clock) { m_pacer.setClock(clock); }

    // Layout, in list coordinates: the area inside the frame that holds the rows and the scroll
    // bar; the part of it that the rows use; one row's rectangle (it may lie outside the view).
    QRect entryArea() const;
    QRect rowArea() const;
    QRect rowRect(int index) const { return rows().rowRect(index); }
    // The part of the row area that a notice is drawn in, clear of the frame, and `notice` laid
    // out there as the list paints it.
    QRect noticeArea() const;
    NoticeLayout noticeLayout(const QString& notice) const;
    int scrollOffset() const;
    QScrollBar* verticalScrollBar();

    // Repaints row `index` if it is shown: at once at rest, else with the next frame.
    void updateRow(int index);

    // The interface an assistive tool was given for the entry at `index`, 0 while none was asked
    // for; the list drops it with the entry.
    QAccessible::Id accessibleIdOf(int index) const;
    void setAccessibleIdOf(int index, QAccessible::Id id);

    // Finds the looks of the list, its scroll bar and its entries in `book` and wears them; the
    // book must outlive the list.
    void ApplyStyle(const TStyleBook& book);

signals:
    void OnMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, float X, float Y);
    void OnMouseLeave(QObject* Sender);
    void OnItemClick(QObject* Sender, netlocus::TListBoxItem* Item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RowGeometry rows() const;
    void itemChanged(int index, TListBoxItem::Change change);

    void paintFrame(QPainter& painter) const;
    void paintEntries(QPainter& painter) const;
    void paintEntry(QPainter& painter, int index, const QRect& row) const;
    void paintNotice(QPainter& painter) const;
    const ListBoxItemLook* itemLookFor(const TListBoxItem& item);
    void startTextRun(const TListBoxItem& item);

    bool clickByKey(const QKeyEvent& event);
    void pressAt(QPointF point);

    bool scrollBarNeeded() const;
    QRect updateScrollRange();
    QRect catchUpScrollRange();
    void scrollToRow(int index);

    void repaintOnNextFrame(const QRect& area);
    void paintPendingFrame();
    QRect rowsRunningSince(RunTime since) const;

    void notifyFocusedEntry();
    void notifyAccessibility(int index, QAccessible::Event type);
    void dropAccessibleEntries();

    std::vector<std::unique_ptr<TListBoxItem>> m_items;
    std::vector<QAccessible::Id> m_accessibleIds; // one for each entry, 0 until asked for
    ListScrollBar* m_scrollBar = nullptr;
    int m_itemIndex = -1;
    int m_pressedIndex = -1; // the row the left button went down on, or -1
    int m_pressedOffset = 0; // the scroll offset at that moment
    QString m_styleLookup;
    QString m_notice;
    bool m_disableFocusEffect = false;
    const TStyleBook* m_book = nullptr;
    const ListBoxLook* m_look = nullptr;
    const ListBoxItemLook* m_itemLook = nullptr; // for entries of class m_itemLookClass
    QString m_itemLookClass;
    bool m_itemLookClassKnown = false;
    std::unique_ptr<ScrollBarStyle> m_scrollBarStyle;
    bool m_scrollRangeBehind = false; // entries were appended since the scroll bar last followed
    QRect m_pendingPaint;             // what changed since the last frame
    bool m_framePaintAsked = false;   // a frame has asked for a paint that has not come yet
    FramePacer m_pacer{[this] {
        paintPendingFrame();
    }};
};

} // namespace netlocus
