// A program window built the way a form is: its constructor reads the form's description
// (controls, settings, bindings); AfterConstruction() then completes the loading of its
// components, shows the window and runs the OnCreate handler, so that the handler sees a window
// that is completely built. Closing asks the close handler, and with the default action the form
// reports closeAccepted(): the owner of a main window ends the program on it. The window stays
// shown until it is destroyed.
#pragma once

#include <QWidget>
#include <memory>
#include <utility>

namespace netlocus {

class BackgroundLook;
class TStyleBook;

// What a close request does: caHide, the default, ends the program for the main window.
enum class TCloseAction { caNone, caHide };

class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

    // Loaded(), then show, then DoCreate(). A failure propagates to the caller, which destroys the
    // half-built form.
    void AfterConstruction();

    // Asks to close the form, as the desktop's close request does.
    void Close() { close(); }

    // The theme the form and its controls wear; not owned. Setting it applies its looks to the
    // form's buttons and lists at once.
    TStyleBook* StyleBook() const { return m_styleBook; }
    void SetStyleBook(TStyleBook* book);

signals:
    void closeAccepted();

protected:
    // Once the description has been read: the components complete their loading.
    virtual void Loaded() {}
    // The OnCreate handler.
    virtual void DoCreate() {}
    // The OnClose handler; it may change `action`.
    virtual void DoClose(TCloseAction& action) { Q_UNUSED(action); }

    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TStyleBook* m_styleBook = nullptr;
    const BackgroundLook* m_background = nullptr;
};

// Builds a form as the application does: construct (from `arguments`), then AfterConstruction().
template <typename Form, typename... Arguments>
std::unique_ptr<Form> createForm(Arguments&&... arguments) {
    auto form = std::make_unique<Form>(std::forward<Arguments>(arguments)...);
    form->AfterConstruction();
    return form;
}

} // namespace netlocus
