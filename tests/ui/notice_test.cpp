// The notice in the empty list, with a cable plugged in without an address beside the LAN: once
// the devices have had their time to answer and none has, the list names the cable with the
// advice, draws it in the entries' grey and gives it to screen readers; the first entry or
// Search takes it away, and a Search that fails leaves none behind, not even a wait for one.
#include "discovery/diagnosis/searchnotice.h"
#include "tests/support/dialogdismisser.h"
#include "tests/support/qtwaits.h"
#include "tests/support/windowfixture.h"
#include "tests/ui/probefilter.h"
#include "ui/theme/listboxitemlook.h"

#include <QImage>
#include <QTimer>
#include <chrono>

namespace netlocus::test {
namespace {

using NoticeTest = WindowFixture;

int pixelsOf(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

TEST_F(NoticeTest, TheCableIsNamedAfterTheAnswerWaitUntilAnEntryOrSearch) {
    window->SetLang(QStringLiteral("en"));
    const QImage blank = list->grab().toImage();
    ASSERT_TRUE(serveEventsUntil([&] { return !list->Notice().isEmpty(); }));
    const QString notice = list->Notice();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("No device answered. Plugged in without an IPv4 "
                                                 "address: nlveth1. A factory-new device")))
        << notice.toStdString();
    EXPECT_EQ(list->accessibleDescription(), notice);
    const QRgb grey = ListBoxItemLook::kTextAtRest;
    EXPECT_EQ(pixelsOf(blank, grey), 0);
    EXPECT_GT(pixelsOf(list->grab().toImage(), grey), 20) << "the notice is drawn in grey";

    addEntries(1);
    EXPECT_EQ(list->Notice(), QString());
    EXPECT_EQ(list->accessibleDescription(), QString());

    const auto pressed = std::chrono::steady_clock::now();
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    EXPECT_EQ(list->Count(), 0);
    if (std::chrono::steady_clock::now() - pressed < answerWait) {
        EXPECT_EQ(list->Notice(), QString()) << "the devices have not had their time yet";
    }
    ASSERT_TRUE(serveEventsUntil([&] { return list->Notice() == notice; }));
}

// The window's first search is waiting for its answers. A Search that fails sends no probe, so
// nothing is left to wait for: once the first search's wait is over (a timer started after it
// ends after it), the list still says nothing.
TEST_F(NoticeTest, AFailedSearchEndsTheAnswerWaitOfTheSearchBefore) {
    using namespace std::chrono_literals;
    QTimer pastTheFirstWait;
    pastTheFirstWait.setTimerType(Qt::PreciseTimer);
    pastTheFirstWait.setSingleShot(true);
    pastTheFirstWait.start(answerWait + 500ms);
    DialogDismisser user;
    ProbeFilter filter;
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_EQ(list->Notice(), QString());
    ASSERT_TRUE(serveEventsUntil([&] { return !pastTheFirstWait.isActive(); }));
    EXPECT_EQ(list->Notice(), QString()) << "the failed search has no answers to wait for";
}

} // namespace
} // namespace netlocus::test
