// The error texts that the error dialog and the "Application Error" box show, when the system's
// message holds letters outside ASCII: a translated Windows message comes through the socket
// layer as UTF-8 (windowsErrorText()), as strerror()'s does in a UTF-8 locale elsewhere, and both
// boxes show the system's letters as they are.
#include "app/applicationerror.h"
#include "tests/support/dialogdismisser.h"
#include "tests/support/qtprinters.h"
#include "ui/guard.h"

#ifdef _WIN32
#include "discovery/sockets/socketerror_win32.h"
#include "discovery/sockets/socketplatform.h"
#endif

#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace netlocus::test {
namespace {

// The exception text that the socket layer makes of the system's message for a refused send.
std::string socketLayerText(const QString& systemMessage) {
#ifdef _WIN32
    // As FormatMessageW() gives it: UTF-16, with its line break and final period.
    const std::wstring formatted = (systemMessage + QStringLiteral(".\r\n")).toStdWString();
    return windowsErrorText(WSAEACCES, formatted);
#else
    return systemMessage.toStdString();
#endif
}

TEST(ErrorTextTest, TheSystemsLettersReachBothBoxesAsTheyAre) {
    const QString messages[] = {
        QStringLiteral("Der Zugriff auf einen Socket war aufgrund der Zugriffsrechte des Sockets "
                       "unzul\u00e4ssig"),
        QStringLiteral("Une tentative d\u2019acc\u00e8s \u00e0 un socket de mani\u00e8re "
                       "interdite"),
        QStringLiteral("\u0421\u0434\u0435\u043b\u0430\u043d\u0430 \u043f\u043e\u043f\u044b"
                       "\u0442\u043a\u0430 \u0434\u043e\u0441\u0442\u0443\u043f\u0430"),
        QStringLiteral("\u4ee5\u4e00\u79cd\u8bbf\u95ee\u6743\u9650\u4e0d\u5141\u8bb8\u7684"
                       "\u65b9\u5f0f"),
        QStringLiteral("unzul\u00e4ssig \u00e0 \u0434\u043e\u0441\u0442\u0443\u043f \u8bbf"
                       "\u95ee \U0001F50C"),
    };
    const std::string action = "cannot send to 255.255.255.255:2198: ";
    for (const QString& message : messages) {
        SCOPED_TRACE(message.toStdString());
        const auto failure =
            std::make_exception_ptr(std::runtime_error(action + socketLayerText(message)));
        const QString expected = QString::fromLatin1(action) + message;
        EXPECT_EQ(errorText(failure), expected);
        EXPECT_EQ(applicationErrorText(failure), QStringLiteral("runtime_error: ") + expected);

        DialogDismisser user;
        showErrorDialog(failure);
        ASSERT_EQ(user.boxes.size(), 1u);
        EXPECT_EQ(user.boxes[0].text, expected);
    }
}

} // namespace
} // namespace netlocus::test
