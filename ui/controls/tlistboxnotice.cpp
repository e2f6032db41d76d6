// The notice the list shows while it has no entries.
#include "ui/controls/tlistbox.h"
#include "ui/theme/listboxitemlook.h"
#include "ui/theme/painterstate.h"

#include <QPainter>

namespace netlocus {

namespace {

// Room between the notice and the frame, as a row's text keeps from its edges.
constexpr QMargins noticeMargins{6, 6, 6, 6};

} // namespace

void TListBox::SetNotice(const QString& notice) {
    if (notice == m_notice)
        return;
    m_notice = notice;
    setAccessibleDescription(notice);
    update();
}

void TListBox::paintNotice(QPainter& painter) const {
    if (m_notice.isEmpty() || !m_items.empty())
        return;
    const PainterState state(painter);
    painter.setPen(QColor::fromRgba(ListBoxItemLook::kTextAtRest));
    noticeLayout(m_notice).draw(painter);
}

QRect TListBox::noticeArea() const {
    return rowArea() - noticeMargins;
}

NoticeLayout TListBox::noticeLayout(const QString& notice) const {
    return {notice, ListBoxItemLook::font(), noticeArea()};
}

} // namespace netlocus
