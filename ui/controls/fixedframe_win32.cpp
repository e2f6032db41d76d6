#include "ui/controls/fixedframe.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <windows.h>

namespace netlocus {

namespace {

// Windows maximises a window to the size in its answer to WM_GETMINMAXINFO, which is the screen's
// unless the window says otherwise; Qt answers only the sizes the frame may be dragged to. So the
// answer's maximised size is the window's own frame, which a fixed size never changes. Qt's own
// handling runs after this filter's and adds the tracking sizes.
class FixedSizeWhenMaximised final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit FixedSizeWhenMaximised(QWidget& window)
        : QObject(&window)
        , m_window(window) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FixedSizeWhenMaximised() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    FixedSizeWhenMaximised(const FixedSizeWhenMaximised&) = delete;
    FixedSizeWhenMaximised& operator=(const FixedSizeWhenMaximised&) = delete;

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const MSG& msg = *static_cast<const MSG*>(message);
        const WId window = m_window.internalWinId();
        RECT frame{};
        if (msg.message == WM_GETMINMAXINFO && window != 0 &&
            msg.hwnd == reinterpret_cast<HWND>(window) && ::GetWindowRect(msg.hwnd, &frame)) {
            auto& info = *reinterpret_cast<MINMAXINFO*>(msg.lParam);
            info.ptMaxSize = {frame.right - frame.left, frame.bottom - frame.top};
        }
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

void keepFixedSizeWhenMaximised(QWidget& window) {
    new FixedSizeWhenMaximised(window); // owned by the window
}

} // namespace netlocus
