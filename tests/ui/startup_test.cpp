// Start-up on a host whose packet filter refuses the probes: the first search cannot send them,
// so creating the window fails. Also the two boxes that show errors, the start-up show state, and
// the desktop session's termination signals.
#include "app/applicationerror.h"
#include "app/desktopsession.h"
#include "app/startupshow.h"
#include "app/tapplication.h"
#include "discovery/endpoint/udpserver.h"
#include "tests/support/dialogdismisser.h"
#include "tests/support/networkguard.h"
#include "tests/support/qtprinters.h"
#include "tests/support/qtwaits.h"
#include "tests/support/testnetwork.h"
#include "tests/support/udpstate.h"
#include "tests/support/waits.h"
#include "ui/guard.h"
#include "ui/mainunit.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>

namespace netlocus::test {
namespace {

// Every test here runs inside the TApplication that main() builds, so the core application
// instance can be cast to it.
TApplication& application() {
    return *static_cast<TApplication*>(QCoreApplication::instance());
}

using StartupTest = InsideTestNetwork;

TEST_F(StartupTest, AFailedFirstSearchDestroysTheHalfBuiltWindowBeforeTheErrorLeavesRun) {
    TOrvelLumoraNetlocus* form = nullptr;
    application().Initialize();
    // CreateForm only records the form to build. The window and its first search come about in
    // Run(), so any failure of the search surfaces there.
    application().CreateForm(form);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "CreateForm only registers";

    std::exception_ptr failure;
    // The exception is kept as an exception_ptr so that errorKind() and applicationErrorText() can
    // read it after the handler ends.
    try {
        application().Run();
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure) << "sending the probes that the packet filter refuses must fail";
    EXPECT_EQ(errorKind(failure), QStringLiteral("EIdSocketError"));
    EXPECT_TRUE(applicationErrorText(failure).startsWith(QStringLiteral("EIdSocketError: ")))
        << applicationErrorText(failure).toStdString();
    // After the failure, the application has no main form, and no top-level widget of the window's
    // class is left. Also, the discovery endpoint's IPv4 port can be bound again.
    EXPECT_EQ(application().MainForm(), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TOrvelLumoraNetlocus*>(window)) << "no window stays behind";
    EXPECT_TRUE(portIsFree(AF_INET)) << "the endpoint closed with the window";
}

TEST_F(StartupTest, TheApplicationErrorBoxNamesTheErrorsKindAndMessage) {
    DialogDismisser user;
    // ENETUNREACH is passed straight to the exception. The box text is the kind's name, a colon
    // and the system's message for that code.
    showApplicationError(std::make_exception_ptr(EIdSocketError(ENETUNREACH)));
    ASSERT_EQ(user.boxes.size(), 1u);
    const DialogDismisser::Box& box = user.boxes[0];
    EXPECT_EQ(box.title, QStringLiteral("Application Error"));
    EXPECT_EQ(box.text, QStringLiteral("EIdSocketError: Network is unreachable"));
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(box.modality, Qt::ApplicationModal);
}

TEST_F(StartupTest, AnErrorEscapingAHandlerIsShownWithItsTextAndTheProgramGoesOn) {
    DialogDismisser user;
    bool after = false;
    // The three calls show how guarded() deals with each case. A std::exception's what() is shown
    // exactly as written, with its markup left in the text. A thrown value of any other type, here
    // an int, becomes "Unknown error". A callable that does not throw simply runs, so each
    // guarded() call returns and later code still runs.
    guarded([] { throw std::runtime_error("cannot <b>send</b>"); });
    guarded([] { throw 42; });
    guarded([&] { after = true; });
    ASSERT_EQ(user.boxes.size(), 2u);
    EXPECT_EQ(user.boxes[0].text, QStringLiteral("cannot <b>send</b>"));
    EXPECT_EQ(user.boxes[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(user.boxes[1].text, QStringLiteral("Unknown error"));
    EXPECT_TRUE(after);
}

// name only labels the case in test output through PrintTo. command is the raw show command passed
// to startupShowFor().
struct ShowCase {
    const char* name;
    int command;
    StartupShow show;
};

// GoogleTest calls this to print a ShowCase parameter, so failures name the case rather than
// dumping its bytes.
void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupShowTest : public testing::TestWithParam<ShowCase> {};

TEST_P(StartupShowTest, OnlyMaximisedAndMinimisedWithoutActivationChangeTheWindow) {
    // Of the listed commands, only 3 and 7 map to anything but AsShown. Every other value,
    // including 65535, leaves the window as shown.
    EXPECT_EQ(startupShowFor(GetParam().command), GetParam().show);
}

// The SW_ commands that a shortcut's run setting or a starting program can hand over.
INSTANTIATE_TEST_SUITE_P(ShowCommands, StartupShowTest,
                         testing::Values(ShowCase{"Hide", 0, StartupShow::AsShown},
                                         ShowCase{"ShowNormal", 1, StartupShow::AsShown},
                                         ShowCase{"ShowMinimized", 2, StartupShow::AsShown},
                                         ShowCase{"ShowMaximized", 3, StartupShow::Maximized},
                                         ShowCase{"ShowNoActivate", 4, StartupShow::AsShown},
                                         ShowCase{"Minimize", 6, StartupShow::AsShown},
                                         ShowCase{"ShowMinNoActive", 7,
                                                  StartupShow::MinimizedWithoutActivation},
                                         ShowCase{"ShowNa", 8, StartupShow::AsShown},
                                         ShowCase{"ShowDefault", showDefault, StartupShow::AsShown},
                                         ShowCase{"ForceMinimize", 11, StartupShow::AsShown},
                                         ShowCase{"OutOfRange", 65535, StartupShow::AsShown}));

TEST(ShutdownTest, SigtermAndSigintEachCloseFromTheEventLoop) {
    int calls = 0;
    int teardowns = 0;
    // endRequested counts the close requests that reach the event loop. teardown counts teardowns,
    // which a signal alone must not start.
    DesktopSession session({.endRequested = [&] { ++calls; },
                            .teardown =
                                [&] {
                                    ++teardowns;
                                }});
    for (const int signal : {SIGTERM, SIGINT}) {
        const int before = calls;
        // raise() runs the handler at once on this thread. The count stays unchanged until
        // serveEventsUntil() lets the event loop deliver the wake-up.
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_EQ(calls, before) << "the handler itself only wakes the event loop";
        EXPECT_TRUE(serveEventsUntil([&] { return calls == before + 1; })) << signal;
    }
    EXPECT_EQ(teardowns, 0) << "a signal asks for the close, which tears down in its own time";
}

} // namespace
} // namespace netlocus::test

// The application object is the test's QApplication, as it is the program's; Qt is handed no
// arguments, as in the program.
int main(int argc, char* argv[]) {
    // Qt sees only the program's name, while GoogleTest still gets the full command line.
    // QApplication keeps references to argc and argv, so these locals must outlive it, and they do
    // for the whole of main().
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    netlocus::TApplication application(qtArgc, qtArgv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
