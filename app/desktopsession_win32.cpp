#include "app/desktopsession.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <objbase.h>
#include <utility>
#include <windows.h>

namespace netlocus {

namespace {

// The icon group MAINICON of the executable, at the sizes of the title bar and the taskbar. Qt's
// window class looks only for IDI_ICON1, so the windows are given this one at run time. Empty
// where the executable has none (the test programs).
QIcon mainIcon() {
    QIcon icon;
    for (const int size : {16, 32}) {
        const auto handle = static_cast<HICON>(::LoadImageW(
            ::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (!handle)
            continue;
        icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
        ::DestroyIcon(handle);
    }
    return icon;
}

// WM_ENDSESSION with wParam TRUE: the session ends once this notice has been answered, and
// Windows may end the process at any moment after that. Qt's own handling of it only emits
// aboutToQuit and asks the event loop to quit, which never gets the chance; so the program ends
// here, before Qt sees the notice. The close asked at WM_QUERYENDSESSION (commitDataRequest)
// may not have reached the end of the event loop yet.
class SessionEndFilter : public QAbstractNativeEventFilter {
public:
    SessionEndFilter(std::function<void()> teardown, bool comInitialised)
        : m_teardown(std::move(teardown))
        , m_comInitialised(comInitialised) {}

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_ENDSESSION || msg->wParam == FALSE)
            return false;
        // The window goes with its endpoint, whose threads are stopped and waited for.
        m_teardown();
        if (m_comInitialised)
            ::CoUninitialize();
        std::fflush(nullptr);
        // Not exit(): Qt's global objects must not be destroyed under the living application.
        ::ExitProcess(0);
    }

private:
    std::function<void()> m_teardown;
    bool m_comInitialised;
};

} // namespace

struct DesktopSession::State {
    explicit State(std::function<void()> teardown)
        : comInitialised(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        , sessionEnd(std::move(teardown), comInitialised) {
        QCoreApplication::instance()->installNativeEventFilter(&sessionEnd);
    }
    ~State() {
        QCoreApplication::instance()->removeNativeEventFilter(&sessionEnd);
        if (comInitialised)
            ::CoUninitialize();
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    const bool comInitialised;
    SessionEndFilter sessionEnd;
};

// endRequested is not needed here: Qt turns WM_QUERYENDSESSION into commitDataRequest, and no
// signal asks a Windows window to end.
DesktopSession::DesktopSession(Handlers handlers)
    : m_state(std::make_unique<State>(std::move(handlers.teardown))) {
    if (const QIcon icon = mainIcon(); !icon.isNull())
        QApplication::setWindowIcon(icon);
}

DesktopSession::~DesktopSession() = default;

} // namespace netlocus
