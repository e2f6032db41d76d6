// The device list's notice for the current search: why the list is empty, where this host is
// likely to blame. A search that could not run is explained at once, one that ran once the answer
// wait is over with nothing listed; the first entry ends it. The host is read only when there is
// something to explain.
#pragma once

#include "discovery/diagnosis/searchnotice.h"

#include <QString>
#include <QTimer>
#include <chrono>
#include <vector>

namespace netlocus {

class SocketApi;
class TListBox;

class ListNotice {
public:
    // Shows its notice in `list`; reads the host's links through `sockets`. Both must outlive it.
    ListNotice(TListBox& list, SocketApi& sockets);

    // Before a search sends anything: nothing of the search before is left, neither its notice nor
    // its wait for answers.
    void clear();
    // The search's probes went out now, or the search could not run, as `outcome` says.
    void searched(const SearchOutcome& outcome);
    // Shows, schedules or clears the notice for what the list holds now.
    void refresh();
    // The notice's language; a notice on show is written again in it.
    void setLang(const QString& lang);

private:
    void show();

    TListBox& m_list;
    SocketApi& m_sockets;
    SearchOutcome m_outcome;
    std::chrono::steady_clock::time_point m_probesSent;
    QTimer m_timer; // until the answer wait is over
    QString m_lang;
    std::vector<NoticeReason> m_reasons; // of the notice shown
    SearchSurroundings m_surroundings;
};

} // namespace netlocus
