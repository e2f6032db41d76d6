// A Search that fails while the program runs: the host loses its network, so the probes cannot
// be sent. The error dialog shows the error, the list stays empty, and the window stays usable.
// (A test program of its own: it takes the test network's link down and up again.)
#include "modaldismisser.h"
#include "windowfixture.h"

#include <cstdlib>

namespace netlocus::test {
namespace {

using SearchFailureTest = WindowFixture;

TEST_F(SearchFailureTest, TheErrorIsShownTheListStaysEmptyAndSearchWorksAgain) {
    addEntries(3);
    moveTo(rowCentre(1));
    ModalDismisser user;
    ASSERT_EQ(std::system("ip link set nlveth0 down"), 0);
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_FALSE(user.boxes[0].text.isEmpty());
    EXPECT_EQ(user.boxes[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(list->Count(), 0);

    ASSERT_EQ(std::system("ip link set nlveth0 up && "
                          "ip route replace default via 192.0.2.2 dev nlveth0"),
              0);
    moveTo(rowCentre(0));
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    EXPECT_EQ(user.boxes.size(), 1u) << "the next Search sends its probes";
    addEntries(1);
    moveTo(rowCentre(0) + QPoint(1, 0));
    EXPECT_EQ(list->ItemByIndex(0)->ShownColor(), QColor::fromRgba(0xFF00008B));
}

} // namespace
} // namespace netlocus::test
