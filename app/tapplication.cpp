#include "app/tapplication.h"

#include "app/desktopsession.h"
#include "app/startupshow.h"
#include "ui/guard.h"

#include <QSessionManager>
#include <utility>

namespace netlocus {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

TApplication::~TApplication() {
    m_mainForm.reset();
}

void TApplication::Initialize() {
    setDesktopFileName(QStringLiteral(NETLOCUS_APP_ID));
    // The window is never hidden; the program ends when it is closed, through Terminate.
    setQuitOnLastWindowClosed(false);
    m_desktopSession = std::make_unique<DesktopSession>(DesktopSession::Handlers{
        .endRequested = [this] { endRequested(); },
        .teardown = [this] { m_mainForm.reset(); },
    });
    // The end of the session is always agreed to, and closes the window like any close request.
    connect(this, &QGuiApplication::commitDataRequest, this, [this] { endRequested(); });
}

void TApplication::Run() {
    if (m_createMainForm)
        m_mainForm = std::exchange(m_createMainForm, {})();
    if (!m_mainForm)
        return;
    applyStartupShow(*m_mainForm);
    connect(m_mainForm.get(), &TForm::closeAccepted, this, &TApplication::Terminate);
    exec();
}

void TApplication::Terminate() {
    QCoreApplication::exit(0);
}

void TApplication::endRequested() {
    if (!m_mainForm) {
        // The start failed: no window is left to close, only the error box, whose nested event
        // loop this ends with every other one. The main block then returns the status 1.
        QCoreApplication::exit(1);
        return;
    }
    guarded([this] { m_mainForm->Close(); });
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showErrorDialog(std::current_exception());
        return false;
    }
}

} // namespace netlocus
