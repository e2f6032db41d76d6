/*
 * Times the empty list's notice: searched() stores the outcome and send time, and refresh() asks
 * untilExplaining how long to wait, then shows at once on zero, arms the single-shot timer, or
 * clears. show() reads the host and the reasons only then, keeping them for setLang().
 */
#include "ui/listnotice.h"

#include "discovery/diagnosis/hostsurroundings.h"
#include "ui/controls/tlistbox.h"
#include "ui/guard.h"
#include "ui/language/notices.h"

namespace netlocus {

ListNotice::ListNotice(TListBox& list, SocketApi& sockets)
    : m_list(list)
    , m_sockets(sockets) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { guarded([this] { refresh(); }); });
}

void ListNotice::clear() {
    // Stopped first, so the previous search's wait cannot show a notice later.
    m_timer.stop();
    m_reasons.clear();
    m_list.SetNotice({});
    m_outcome = {};
}

void ListNotice::searched(const SearchOutcome& outcome) {
    m_outcome = outcome;
    m_probesSent = std::chrono::steady_clock::now();
    refresh();
}

void ListNotice::refresh() {
    const auto wait = untilExplaining(m_outcome, m_list.Count() > 0,
                                      std::chrono::steady_clock::now() - m_probesSent);
    m_timer.stop();
    if (wait == std::chrono::steady_clock::duration::zero()) {
        show();
        return;
    }
    m_list.SetNotice({});
    // Rounded up so the timer never fires early: 1.2 ms becomes 2 ms.
    if (wait)
        m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(*wait));
}

void ListNotice::setLang(const QString& lang) {
    m_lang = lang;
    // An empty notice means none is showing, so a language change alone never brings one up.
    if (!m_list.Notice().isEmpty())
        m_list.SetNotice(noticeText(m_lang, m_reasons, m_surroundings));
}

// Reads the host's state only now, when there is something to explain.
void ListNotice::show() {
    m_surroundings = readSearchSurroundings(m_outcome, m_sockets);
    m_reasons = noticeReasons(m_outcome, m_surroundings);
    m_list.SetNotice(noticeText(m_lang, m_reasons, m_surroundings));
}

} // namespace netlocus
