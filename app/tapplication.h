// The application object, driven by the main block in the order Initialize, CreateForm, Run. It
// owns the main window: Run creates it, runs the event loop until the window is closed, and the
// application's destruction tears the window down with everything it owns.
#pragma once

#include "ui/controls/tform.h"

#include <QApplication>
#include <functional>
#include <memory>

namespace netlocus {

class DesktopSession;

class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    // Teardown: destroys the main window, whose endpoint closes first.
    ~TApplication() override;

    // Prepares what a window relies on: the desktop's name for the program and the session with
    // the desktop (DesktopSession), which closes the main window on the session manager's end of
    // session and, on POSIX systems, on SIGTERM and SIGINT. Without a main window (a failed
    // start, while its "Application Error" box is up) those end the program at once instead,
    // with the failed start's exit status 1.
    void Initialize();

    // Registers the main window's class; Run creates it and stores it in `reference`.
    template <typename Form> void CreateForm(Form*& reference) {
        m_createMainForm = [&reference]() -> std::unique_ptr<TForm> {
            std::unique_ptr<Form> form = createForm<Form>();
            reference = form.get();
            return form;
        };
    }

    // Creates the registered window, applies the start-up show state to it (startupshow.h), then
    // runs the event loop until Terminate. If creating the window fails, the half-built window is
    // gone before the failure propagates.
    void Run();
    // Ends the event loop once the event being handled is done.
    void Terminate();

    TForm* MainForm() const { return m_mainForm.get(); }

protected:
    // A backstop only: every handler of the program is already entered through guarded().
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void endRequested();

    std::function<std::unique_ptr<TForm>()> m_createMainForm;
    std::unique_ptr<TForm> m_mainForm;
    std::unique_ptr<DesktopSession> m_desktopSession;
};

} // namespace netlocus
