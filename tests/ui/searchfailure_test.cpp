// A Search that fails while the program runs: the packet filter refuses the probes. The error
// dialog shows the error, the list stays empty and without the notice of the search before, and
// the window stays usable. Losing the network is no such failure: the list says so instead. (A test
// program of its own: it changes the test network's packet filter and takes its link down and up
// again.)
#include "tests/support/devicelink.h"
#include "tests/support/dialogdismisser.h"
#include "tests/support/windowfixture.h"
#include "tests/ui/jumpingclock.h"
#include "tests/ui/probefilter.h"

namespace netlocus::test {
namespace {

class SearchFailureTest : public WindowFixture {
protected:
    SearchFailureTest()
        : WindowFixture(jumpingClock()) {}
};

TEST_F(SearchFailureTest, TheErrorIsShownTheListStaysEmptyAndSearchWorksAgain) {
    addEntries(3);
    moveTo(rowCentre(1));
    DialogDismisser user;
    ProbeFilter filter;
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_TRUE(user.boxes[0].text.contains(QStringLiteral("Operation not permitted")))
        << user.boxes[0].text.toStdString();
    EXPECT_EQ(user.boxes[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Notice(), QString());

    filter.lift();
    moveTo(rowCentre(0));
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    EXPECT_EQ(user.boxes.size(), 1u) << "the next Search sends its probes";
    addEntries(1);
    moveTo(rowCentre(0) + QPoint(1, 0));
    EXPECT_EQ(list->ItemByIndex(0)->ShownColor(), QColor::fromRgba(0xFF00008B));
}

TEST_F(SearchFailureTest, ANetworkLostIsNoErrorTheListSaysSoUntilSearchFindsItAgain) {
    addEntries(2);
    window->SetLang(QStringLiteral("en"));
    DialogDismisser user;
    HostLinkDown linkDown;
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    EXPECT_EQ(user.boxes.size(), 0u);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Notice(),
              QStringLiteral("No network to search: no connection has an IPv4 address."));
    EXPECT_EQ(list->accessibleDescription(), list->Notice());
    window->SetLang(QStringLiteral("de"));
    EXPECT_EQ(list->Notice(), QStringLiteral("Kein Netzwerk zum Durchsuchen: Keine Verbindung hat "
                                             "eine IPv4-Adresse."));

    linkDown.restore();
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    EXPECT_EQ(user.boxes.size(), 0u);
    EXPECT_EQ(list->Notice(), QString()) << "the probes went out; the devices have time to answer";
    addEntries(1);
    EXPECT_EQ(list->Count(), 1);
}

TEST_F(SearchFailureTest, TheNoticeOfTheSearchBeforeIsGoneBehindTheErrorDialog) {
    window->SetLang(QStringLiteral("en"));
    {
        HostLinkDown linkDown;
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        ASSERT_EQ(list->Notice(),
                  QStringLiteral("No network to search: no connection has an IPv4 address."));
    }
    QStringList behindTheBox;
    DialogDismisser user([&] { behindTheBox << list->Notice() << list->accessibleDescription(); });
    ProbeFilter filter;
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_EQ(behindTheBox, QStringList({QString(), QString()}));
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Notice(), QString());
}

} // namespace
} // namespace netlocus::test
