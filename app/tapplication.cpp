#include "tapplication.h"

#include "guard.h"
#include "terminationsignals.h"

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
    m_terminationSignals = std::make_unique<TerminationSignals>([this] { closeMainForm(); });
    // The end of the session is always agreed to, and closes the window like any close request.
    connect(this, &QGuiApplication::commitDataRequest, this, [this] { closeMainForm(); });
}

void TApplication::Run() {
    if (m_createMainForm)
        m_mainForm = std::exchange(m_createMainForm, {})();
    if (!m_mainForm)
        return;
    connect(m_mainForm.get(), &TForm::closeAccepted, this, &TApplication::Terminate);
    exec();
}

void TApplication::Terminate() {
    QCoreApplication::exit(0);
}

void TApplication::closeMainForm() {
    guarded([this] {
        if (m_mainForm)
            m_mainForm->Close();
    });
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
