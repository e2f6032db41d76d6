// The window from the keyboard alone: Return and keypad Enter open the selected entry's page and
// press the focused button, and the copy keys put the selected entry's label or web address on
// the clipboard. Every key goes through Qt's own key path (shortcuts, then the focused control),
// as real input does; a held key arrives as X11 delivers it, with auto-repeated release and press
// pairs between the first press and the last release.
#include "tests/support/windowfixture.h"
#include "tests/ui/jumpingclock.h"
#include "tests/ui/urlrecorder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <functional>
#include <vector>

namespace netlocus::test {
namespace {

// Drives the main window by simulated keys alone and checks which web addresses get opened, which
// buttons click and what lands on the clipboard. The fixture builds the window on the jumping
// clock and waits for it to become active before any key is sent. keyDown and keyUp send each
// event through the window handle with the text Qt attaches to that key; tap and hold compose them
// into a single press or an auto-repeated one. Each table-driven test sets focus, selection and
// the recorder or clipboard afresh for every case, so that no case sees another's leftovers.
class KeyboardTest : public WindowFixture {
public:
    // Colour runs end at the first reading, so the pressed glow checked below is its final value,
    // never one part-way through a run.
    KeyboardTest()
        : WindowFixture(jumpingClock()) {}

    void SetUp() override {
        WindowFixture::SetUp();
        // A fatal failure in the base SetUp leaves no usable window, so activating it is skipped.
        if (HasFatalFailure())
            return;
        window->activateWindow();
        ASSERT_TRUE(test::waitForWindowActive(window.get()));
    }

    // Going through the window handle rather than a widget lets Qt route the key as real input,
    // shortcuts first and then the focused control; `repeat` marks an auto-repeated event.
    void keyDown(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool repeat = false) {
        QTest::simulateEvent(window->windowHandle(), true, key, modifiers, textOf(key), repeat);
    }
    void keyUp(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool repeat = false) {
        QTest::simulateEvent(window->windowHandle(), false, key, modifiers, textOf(key), repeat);
    }
    // The first press and the auto-repeat's `repeats` release and press pairs; the key stays down.
    void hold(Qt::Key key, Qt::KeyboardModifiers modifiers, int repeats) {
        keyDown(key, modifiers);
        // With 8 repeats the window sees 9 presses and 8 releases, each release marked as a
        // repeat, so none of them is the final one.
        for (int i = 0; i < repeats; ++i) {
            keyUp(key, modifiers, true);
            keyDown(key, modifiers, true);
        }
    }
    // One unrepeated press and release, the only kind of release that completes a button's click.
    void tap(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        keyDown(key, modifiers);
        keyUp(key, modifiers);
    }

    // Return and keypad Enter both carry a carriage return; keys such as the arrows or C held with
    // Ctrl carry no text at all.
    static QString textOf(Qt::Key key) {
        switch (key) {
        case Qt::Key_Return:
            return QStringLiteral("\r");
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Space:
            return QStringLiteral(" ");
        default:
            return {};
        }
    }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }
};

TEST_F(KeyboardTest, ReturnAndKeypadEnterOpenTheSelectedEntryOncePerPress) {
    UrlRecorder browser;
    addEntries(3);
    // addEntries(3) fills indices 0 to 2, and this reply becomes index 3, the entry the IPv6 case
    // selects.
    reply(QStringLiteral("FE80:0:0:0:0:0:0:1"), "Here I am\nSL 1.4");
    const QString second = QStringLiteral("http://192.0.2.11/");
    struct Case {
        const char* name;
        int selected; // the entry selected beforehand, or -1
        std::function<void(KeyboardTest&)> keys;
        // The addresses the recorder must see, in order; an empty list means nothing may be
        // opened.
        std::vector<QString> opened;
    };
    const Case cases[] = {
        {"Return", 1, [](KeyboardTest& t) { t.tap(Qt::Key_Return); }, {second}},
        {"keypad Enter",
         1,
         [](KeyboardTest& t) { t.tap(Qt::Key_Enter, Qt::KeypadModifier); },
         {second}},
        {"an IPv6 entry",
         3,
         [](KeyboardTest& t) { t.tap(Qt::Key_Return); },
         {QStringLiteral("http://[FE80:0:0:0:0:0:0:1]/")}},
        {"Space", 1, [](KeyboardTest& t) { t.tap(Qt::Key_Space); }, {}},
        {"Return held through eight repeats",
         1,
         [](KeyboardTest& t) {
             // However many repeats arrive, only one opening is expected for the whole hold.
             t.hold(Qt::Key_Return, {}, 8);
             t.keyUp(Qt::Key_Return);
         },
         {second}},
        {"keypad Enter held",
         1,
         [](KeyboardTest& t) {
             t.hold(Qt::Key_Enter, Qt::KeypadModifier, 8);
             t.keyUp(Qt::Key_Enter, Qt::KeypadModifier);
         },
         {second}},
        {"Return pressed twice",
         1,
         [](KeyboardTest& t) {
             // Every real press opens the page again; only repeats are dropped.
             t.tap(Qt::Key_Return);
             t.tap(Qt::Key_Return);
         },
         {second, second}},
        {"no entry selected", -1, [](KeyboardTest& t) { t.tap(Qt::Key_Return); }, {}},
        {"Return right after Down selected an entry",
         0,
         [](KeyboardTest& t) {
             // Down moves the selection from 0 to 1 before Return arrives, so Return opens the
             // second entry's page.
             t.tap(Qt::Key_Down);
             t.tap(Qt::Key_Return);
         },
         {second}},
        {"selecting with the arrows alone",
         -1,
         [](KeyboardTest& t) {
             // Arrow, End and Home keys only move the selection, and none of them opens a page.
             t.tap(Qt::Key_Down);
             t.tap(Qt::Key_Down);
             t.tap(Qt::Key_End);
             t.tap(Qt::Key_Home);
         },
         {}},
        {"Ctrl+Return", 1, [](KeyboardTest& t) { t.tap(Qt::Key_Return, Qt::ControlModifier); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->setFocus();
        ASSERT_TRUE(list->hasFocus());
        // -1 leaves no entry selected.
        list->SetItemIndex(c.selected);
        // Cleared for each case, so only this case's openings are compared.
        browser.opened.clear();
        c.keys(*this);
        EXPECT_EQ(browser.opened, c.opened);
    }
}

TEST_F(KeyboardTest, ReturnAndEnterPressTheFocusedButtonAsSpaceDoes) {
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {{"Return", Qt::Key_Return, {}},
                        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                        {"Space", Qt::Key_Space, {}}};
    for (TButton* button : {window->Button1, window->Button2}) {
        for (const Key& k : keys) {
            SCOPED_TRACE(button->objectName().toStdString() + ", " + k.name);
            button->setFocus();
            ASSERT_TRUE(button->hasFocus());
            QSignalSpy clicks(button, &TButton::OnClick);

            tap(k.key, k.modifiers);
            EXPECT_EQ(clicks.count(), 1) << "tapped";
            EXPECT_FALSE(button->IsPressed());

            // The glow and the pressed state must last through every repeat's release, because
            // none of them is the final one.
            hold(k.key, k.modifiers, 8);
            EXPECT_TRUE(button->IsPressed()) << "down while the key is held";
            EXPECT_TRUE(button->LookState().pressedGlow);
            EXPECT_EQ(clicks.count(), 1) << "no click before the release, none from repeats";
            keyUp(k.key, k.modifiers);
            EXPECT_FALSE(button->IsPressed());
            EXPECT_FALSE(button->LookState().pressedGlow);
            // The tap gave the first click; the final release of the hold gives only the second.
            EXPECT_EQ(clicks.count(), 2) << "one click on the release";
        }
    }
}

TEST_F(KeyboardTest, HoldingReturnOnSearchSearchesOnce) {
    addEntries(2);
    window->Button1->setFocus();
    // Button1 is Search; the list keeps its 2 entries until the key goes up.
    hold(Qt::Key_Return, {}, 8);
    EXPECT_EQ(list->Count(), 2) << "nothing happens while the key is down";
    keyUp(Qt::Key_Return);
    EXPECT_EQ(list->Count(), 0) << "the release pressed Search";
    // A fresh entry shows whether the second hold's repeats press Search again, which would empty
    // the list.
    addEntries(1);
    hold(Qt::Key_Return, {}, 8);
    EXPECT_EQ(list->Count(), 1) << "the repeats of a new hold press nothing";
    keyUp(Qt::Key_Return);
}

TEST_F(KeyboardTest, CopyKeysPutTheSelectedEntrysWholeReadableLabelOrItsWebAddressOnTheClipboard) {
    // The readable label drops each control byte of this detail (\x01, tab, escape, \x7f) and
    // keeps the printable rest, so the "[1m" after the escape stays as text.
    reply(QStringLiteral("192.0.2.3"), "Here I am\nKNX \x01"
                                       "A\tB\x1b[1m\x7f"
                                       "C");
    const QString readable = QStringLiteral("192.0.2.3 [KNX Hubline Server AB[1mC]");
    const QByteArray longDetail(8192 - 14, 'W'); // the whole datagram: 8192 bytes
    reply(QStringLiteral("FE80:0:0:0:0:0:0:1"), "Here I am\nKNX " + longDetail);
    const QString longLabel =
        "FE80:0:0:0:0:0:0:1 [KNX Hubline Server " + QString::fromLatin1(longDetail) + "]";
    ASSERT_EQ(list->Count(), 2);
    // The whole 8 KB label shows in the list, not a cut-down one, so the copy below must carry all
    // of it.
    ASSERT_EQ(entry(1).Text(), longLabel);

    struct Case {
        const char* name;
        int selected;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString copied;
    };
    // Put on the clipboard before each case, so that a key which copies nothing is told apart from
    // one which copies an empty text.
    const QString untouched = QStringLiteral("what was there before");
    // Ctrl+C, Ctrl+Insert and the Copy key copy the readable label from any focused control;
    // adding Shift copies the web address instead.
    const Case cases[] = {
        {"Ctrl+C in the list", 0, list, Qt::Key_C, Qt::ControlModifier, readable},
        {"Ctrl+C on Search", 0, window->Button1, Qt::Key_C, Qt::ControlModifier, readable},
        {"the Copy key on Exit", 0, window->Button2, Qt::Key_Copy, {}, readable},
        {"Ctrl+Insert", 0, list, Qt::Key_Insert, Qt::ControlModifier, readable},
        {"Ctrl+C, an 8 KB label", 1, list, Qt::Key_C, Qt::ControlModifier, longLabel},
        {"Shift+Ctrl+C", 0, list, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier,
         "http://192.0.2.3/"},
        {"Shift+Ctrl+C on Search, an IPv6 entry", 1, window->Button1, Qt::Key_C,
         Qt::ShiftModifier | Qt::ControlModifier, "http://[FE80:0:0:0:0:0:0:1]/"},
        {"Ctrl+C, nothing selected", -1, list, Qt::Key_C, Qt::ControlModifier, untouched},
        {"Shift+Ctrl+C, nothing selected", -1, list, Qt::Key_C,
         Qt::ShiftModifier | Qt::ControlModifier, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->SetItemIndex(c.selected);
        c.focus->setFocus();
        QGuiApplication::clipboard()->setText(untouched);
        // A Click sends a press and then a release, with no text, through the window's normal key
        // path.
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), c.key, QString(), c.modifiers);
        EXPECT_EQ(clipboardText(), c.copied);
        // Copying must leave the list, the selection and the focus exactly as they were.
        EXPECT_EQ(list->Count(), 2) << "nothing else changes";
        EXPECT_EQ(list->ItemIndex(), c.selected);
        EXPECT_TRUE(c.focus->hasFocus());
    }
}

} // namespace
} // namespace netlocus::test
