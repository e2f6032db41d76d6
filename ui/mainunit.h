// MainUnit: the program's one window, TOrvelLumoraNetlocus, with the device list's entry class
// TnlcListBoxItem and TMisc, which hands a web address to the desktop.
//
// The window is built from mainunit.ui (its settings, controls and the binding of their events to
// the handlers below) and owns its components: the language component Lang1 and the discovery
// endpoint xxterSearcher. It searches once it has been created and again on Search; every reply
// that the endpoint hands over becomes an entry at the end of the list; the entry under the
// pointer is highlighted; a click on an entry opens the device's web page, as do Return on the
// selected entry and a screen reader's press action; the copy keys copy the selected entry's label
// or web address; Exit closes the window.
#pragma once

#include "ui/controls/frameclock.h"
#include "ui/controls/runclock.h"
#include "ui/controls/tform.h"
#include "ui/controls/tlistboxitem.h"
#include "ui/handoverpump.h"
#include "ui_mainunit.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace netlocus {

class ListNotice;
class TIdListenerThread;
class TIdUDPServer;
class TLang;
class TStyleBook;
struct DeviceEntry;
struct TIdSocketHandle;

// A device entry of the list: the label is its Text, the device kind its Tag.
class TnlcListBoxItem : public TListBoxItem {
public:
    QString ClassName() const override { return QStringLiteral("TnlcListBoxItem"); }
    QString ParentClassName() const override { return QStringLiteral("TListBoxItem"); }
};

class TMisc {
public:
    // Hands `sCommand` to the desktop shell's open action (desktopshell.h) as it stands; the
    // result is not looked at.
    static void Open(const QString& sCommand);
};

// The controls Button1, ListBox1 and Button2 come from the form's description.
class TOrvelLumoraNetlocus : public TForm, public Ui::TOrvelLumoraNetlocus {
    Q_OBJECT

public:
    // The most the list takes: entries, and bytes of label text (UTF-16, two bytes a code unit),
    // whichever bound comes first; further replies are dropped silently until Search empties it.
    // Far above any real network, and it keeps a flood of large replies from exhausting the
    // desktop's memory: 100,000 short labels, or some 4,000 labels of 8 KB replies.
    static constexpr int MaximumEntries = 100'000;
    static constexpr qsizetype MaximumLabelBytes = 64 * 1024 * 1024;

    // The controls' runs are timed by `clock`, and painted on the window's one frame clock.
    explicit TOrvelLumoraNetlocus(RunClock clock = {}, QWidget* parent = nullptr);
    // Closes the endpoint first, while the list still stands for the replies handed over on the
    // way; then the controls and the other components go.
    ~TOrvelLumoraNetlocus() override;

    // Opens the endpoint if it is not open, then broadcasts both probes on every network
    // (searchEveryNetwork). A port that another program holds, or no network to send on, ends
    // the search with a notice in the empty list that says so; so does silence after the
    // answer wait, where this host is likely to blame. Any other failure propagates, with the
    // notice and the answer wait of the search before already gone.
    void Searchxxters();
    // Sets the captions of Button1 and then Button2 for an interface language code, and the
    // language of the list's notice.
    void SetLang(const QString& lang);

    TLang* Lang1 = nullptr;
    TStyleBook* StyleBook1 = nullptr;
    std::unique_ptr<TIdUDPServer> xxterSearcher;

public slots:
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void ListBox1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, float X, float Y);
    void ListBox1MouseLeave(QObject* Sender);
    void ListBox1ItemClick(QObject* Sender, netlocus::TListBoxItem* Item);

public:
    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void xxterSearcherUDPRead(TIdListenerThread* AThread, std::span<const std::uint8_t> AData,
                              TIdSocketHandle& ABinding);
    void xxterSearcherUDPException(TIdListenerThread* AThread, TIdSocketHandle& ABinding,
                                   const std::string& AMessage, const std::string& AExceptionClass);

protected:
    void Loaded() override;
    void DoCreate() override;
    void DoClose(TCloseAction& action) override;

private:
    void appendEntry(const DeviceEntry& entry);
    void removeHighlight();
    FrameClock m_frameClock;       // the frames every control paints its changes and runs on
    HandOverPump m_handOverPump;   // runs what the receiving threads hand over
    TListBoxItem* hover = nullptr; // the highlighted entry, owned by the list
    qsizetype m_labelBytes = 0;    // label text the list holds, in bytes
    bool m_listFull = false;       // a bound was reached; nothing is added until Search
    std::unique_ptr<ListNotice> m_notice;
};

} // namespace netlocus
