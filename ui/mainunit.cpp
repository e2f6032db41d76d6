#include "ui/mainunit.h"

#include "discovery/endpoint/udpserver.h"
#include "discovery/protocol/probes.h"
#include "discovery/protocol/reply.h"
#include "discovery/protocol/webaddress.h"
#include "discovery/search/search.h"
#include "discovery/sockets/socketapi.h"
#include "ui/controls/fixedframe.h"
#include "ui/controls/listboxaccessible.h"
#include "ui/copykeys.h"
#include "ui/desktopshell.h"
#include "ui/guard.h"
#include "ui/language/captions.h"
#include "ui/language/tlang.h"
#include "ui/listnotice.h"
#include "ui/theme/stylebook.h"

#include <stdexcept>

namespace netlocus {

// A rejected reply as the read handler throws it, so that it reaches the endpoint's error event.
class ReplyRejected : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace {

constexpr QRgb highlightedFontColor = 0xFF00008B;   // dark blue
constexpr QRgb unhighlightedFontColor = 0xFF000000; // black

// The event that wakes the UI thread for pending hand-overs. A plain posted event rather than a
// queued functor: the hand-over's own mutex then carries the data, which thread checkers see.

} // namespace

void TMisc::Open(const QString& sCommand) {
    openAction()(sCommand);
}

TOrvelLumoraNetlocus::TOrvelLumoraNetlocus(RunClock clock, QWidget* parent)
    : TForm(parent)
    , m_frameClock(clock) {
    installListBoxAccessibility();
    setupUi(this);
    Button1->setFrameClock(m_frameClock);
    ListBox1->setFrameClock(m_frameClock);
    Button2->setFrameClock(m_frameClock);
    // BorderStyle Single and BorderIcons none: a title bar, a fixed frame and no buttons in it.
    // On Windows the fixed-size hint makes the frame a thin dialog frame (WS_DLGFRAME) instead of
    // a sizing one, which would show resize cursors on its edges; other platforms ignore it and
    // fix the frame by the window's equal minimum and maximum sizes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    keepFixedSizeWhenMaximised(*this);

    Lang1 = new TLang(this);
    Lang1->SetLang(QStringLiteral("nl"));
    StyleBook1 = new TStyleBook(this);
    SetStyleBook(StyleBook1);
    installCopyKeys(*this, *ListBox1);

    xxterSearcher = std::make_unique<TIdUDPServer>(m_handOverPump.handOver(), systemSocketApi());
    xxterSearcher->DefaultPort = discoveryPort;
    xxterSearcher->BroadcastEnabled = true;
    xxterSearcher->OnUDPRead = [this](TIdListenerThread* AThread,
                                      std::span<const std::uint8_t> AData,
                                      TIdSocketHandle& ABinding) {
        xxterSearcherUDPRead(AThread, AData, ABinding);
    };
    xxterSearcher->OnUDPException = [this](TIdListenerThread* AThread, TIdSocketHandle& ABinding,
                                           const std::string& AMessage,
                                           const std::string& AExceptionClass) {
        xxterSearcherUDPException(AThread, ABinding, AMessage, AExceptionClass);
    };
    m_notice = std::make_unique<ListNotice>(*ListBox1, xxterSearcher->Sockets());
}

TOrvelLumoraNetlocus::~TOrvelLumoraNetlocus() {
    xxterSearcher.reset();
}

void TOrvelLumoraNetlocus::Loaded() {
    Lang1->Loaded();
}

void TOrvelLumoraNetlocus::DoCreate() {
    FormCreate(this);
}

void TOrvelLumoraNetlocus::DoClose(TCloseAction& action) {
    FormClose(this, action);
}

void TOrvelLumoraNetlocus::Searchxxters() {
    // Before anything is sent: a search that fails leaves nothing of the one before.
    m_notice->clear();
    SearchOutcome outcome;
    try {
        searchEveryNetwork(*xxterSearcher);
    } catch (const EIdCouldNotBindSocket& failure) {
        // Any other failure to bind ends the search silently.
        outcome.portHeld = socketerror::isPortTaken(failure.LastError());
    } catch (const EIdSocketError& failure) {
        // A laptop cabled to a device that has no address yet: an ordinary state, not an error.
        if (!socketerror::isNoNetwork(failure.LastError()))
            throw;
        outcome.noNetwork = true;
    }
    m_notice->searched(outcome);
}

void TOrvelLumoraNetlocus::SetLang(const QString& lang) {
    const Captions captions = captionsFor(lang);
    Button1->setText(captions.search);
    Button2->setText(captions.exit);
    m_notice->setLang(lang);
}

// Runs at the end of the window's creation. Not guarded: a failed first search fails the start.
void TOrvelLumoraNetlocus::FormCreate(QObject*) {
    hover = nullptr;
    SetLang(Lang1->Lang());
    Searchxxters();
}

void TOrvelLumoraNetlocus::FormClose(QObject*, TCloseAction&) {}

void TOrvelLumoraNetlocus::Button1Click(QObject*) {
    guarded([this] {
        ListBox1->Clear();
        m_labelBytes = 0;
        m_listFull = false;
        hover = nullptr;
        Searchxxters();
    });
}

void TOrvelLumoraNetlocus::Button2Click(QObject*) {
    guarded([this] { Close(); });
}

void TOrvelLumoraNetlocus::ListBox1MouseMove(QObject*, Qt::KeyboardModifiers, float X, float Y) {
    guarded([&] {
        TListBoxItem* item = ListBox1->ItemByPoint(X, Y);
        if (item == hover)
            return;
        removeHighlight();
        if (item) {
            // For good: from now on the entry shows its own colour and style, not the look's.
            item->BeginUpdate();
            item->SetFontColor(QColor::fromRgba(highlightedFontColor));
            item->SetFontStyle(TFontStyle::fsUnderline);
            item->SetStyledSettings(item->StyledSettings() &
                                    ~(TStyledSetting::Style | TStyledSetting::FontColor));
            item->EndUpdate();
            item->Repaint();
        }
        hover = item;
    });
}

void TOrvelLumoraNetlocus::ListBox1MouseLeave(QObject*) {
    guarded([this] {
        removeHighlight();
        hover = nullptr;
    });
}

void TOrvelLumoraNetlocus::ListBox1ItemClick(QObject*, netlocus::TListBoxItem* Item) {
    guarded([Item] {
        TMisc::Open(QString::fromStdU16String(webAddressOf(Item->Text().toStdU16String())));
    });
}

// Runs on the UI thread for each datagram. A rejected reply is thrown, so that the endpoint hands
// it to xxterSearcherUDPException.
void TOrvelLumoraNetlocus::xxterSearcherUDPRead(TIdListenerThread*,
                                                std::span<const std::uint8_t> AData,
                                                TIdSocketHandle& ABinding) {
    const ReplyResult result = handleReply(AData, ABinding.PeerIP);
    if (const auto* rejection = std::get_if<ReplyRejection>(&result))
        throw ReplyRejected(rejection->reason);
    if (const auto* entry = std::get_if<DeviceEntry>(&result))
        appendEntry(*entry);
}

// The error is dropped.
void TOrvelLumoraNetlocus::xxterSearcherUDPException(TIdListenerThread*, TIdSocketHandle&,
                                                     const std::string&, const std::string&) {}

void TOrvelLumoraNetlocus::appendEntry(const DeviceEntry& entry) {
    const auto labelBytes = static_cast<qsizetype>(entry.label.size() * sizeof(char16_t));
    m_listFull = m_listFull || ListBox1->Count() >= MaximumEntries ||
                 m_labelBytes + labelBytes > MaximumLabelBytes;
    if (m_listFull)
        return;
    m_labelBytes += labelBytes;
    // Filled in before it is added, so that the list repaints the new row once.
    auto item = std::make_unique<TnlcListBoxItem>();
    item->SetText(QString::fromStdU16String(entry.label));
    item->SetTag(static_cast<int>(entry.kind));
    ListBox1->AddObject(std::move(item));
    if (ListBox1->Count() == 1)
        m_notice->refresh(); // the first entry ends the notice
}

// Black text, then the plain style, each applied on its own.
void TOrvelLumoraNetlocus::removeHighlight() {
    if (!hover)
        return;
    hover->SetFontColor(QColor::fromRgba(unhighlightedFontColor));
    hover->SetFontStyle({});
}

} // namespace netlocus
