// The widget-side pieces of the theme on real widgets, offscreen: the halo that paints a button's
// focus glow beyond the button, and the scroll bar whose parts the look lays out.
#include "tests/support/pixels.h"
#include "tests/support/qtwaits.h"
#include "ui/theme/buttonlook.h"
#include "ui/theme/focushalo.h"
#include "ui/theme/scrollbarstyle.h"
#include "ui/theme/stylebook.h"

#include <QAccessible>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>
#include <gtest/gtest.h>

namespace netlocus {
namespace {

using test::pixelAt;

class ThemeWidgets : public testing::Test {
protected:
    TStyleBook m_book;
};

// A white panel painted after the button, as the device list is, so only a halo stacked above
// it can show on it.
class WhitePanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

TEST_F(ThemeWidgets, HaloShowsOnTheNeighbourBelowOnlyWhileGlowing) {
    QWidget window;
    window.resize(250, 100);
    QPushButton button(&window);
    button.setGeometry(0, 0, 250, 33);
    WhitePanel panel(&window);
    panel.setGeometry(0, 33, 250, 67);
    bool glowing = false;
    FocusHalo halo(&button, *m_book.resolveAs<ButtonLook>({"Button1Style1", "", ""}),
                   [&] { return glowing; });
    window.show();
    ASSERT_TRUE(test::waitForWindowExposed(&window));

    EXPECT_EQ(halo.geometry(), QRect(-8, -8, 266, 49));
    QImage image = window.grab().toImage();
    EXPECT_EQ(pixelAt(image, 125, 34), "FFFFFFFF");

    glowing = true;
    halo.update();
    image = window.grab().toImage();
    EXPECT_LT(qRed(image.pixel(125, 33)), 235) << pixelAt(image, 125, 33);
    EXPECT_EQ(pixelAt(image, 125, 42), "FFFFFFFF") << "8 px below the button the halo is gone";
    EXPECT_TRUE(halo.testAttribute(Qt::WA_TransparentForMouseEvents));

    // The halo follows the button and stays out of the accessibility tree.
    button.move(0, 10);
    EXPECT_EQ(halo.geometry(), QRect(-8, 2, 266, 49));
    QAccessibleInterface* windowInterface = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(windowInterface, nullptr);
    EXPECT_EQ(windowInterface->childCount(), 2);
}

class ScrollBarWidget : public ThemeWidgets {
protected:
    void SetUp() override {
        m_style = std::make_unique<ScrollBarStyle>(
            *m_book.resolveAs<ScrollBarLook>({"", "TScrollBar", "TCustomScrollBar"}));
        m_bar.setStyle(m_style.get());
        m_bar.setGeometry(0, 0, 16, 221);
        // Twelve rows of 19 px in a 221 px area, scrolled one pixel at a time.
        m_bar.setRange(0, 12 * 19 - 221);
        m_bar.setPageStep(221);
        m_bar.setSingleStep(1);
        m_bar.show();
        ASSERT_TRUE(test::waitForWindowExposed(&m_bar));
    }

    std::unique_ptr<ScrollBarStyle> m_style;
    QScrollBar m_bar{Qt::Vertical};
};

TEST_F(ScrollBarWidget, PaintsTheLookAndClicksWhereItPaints) {
    const QImage image = m_bar.grab().toImage();
    EXPECT_EQ(pixelAt(image, 0, 100), "FFD9D9D9");
    EXPECT_EQ(pixelAt(image, 7, 2), "FFC0C0C0") << "top arrow box";
    EXPECT_TRUE(test::closeTo(image.pixel(6, 8), 0xFF3DC9ED, 1)) << "arrowhead base";
    EXPECT_EQ(pixelAt(image, 7, 19), "FFC0C0C0") << "thumb outline at the top of the track";
    EXPECT_EQ(m_style->pixelMetric(QStyle::PM_ScrollBarExtent), 16);

    // The bottom arrow is the lowest 18 px inside the bar; the top one the highest.
    QTest::mouseClick(&m_bar, Qt::LeftButton, {}, QPoint(8, 212));
    EXPECT_EQ(m_bar.value(), 1);
    QTest::mouseClick(&m_bar, Qt::LeftButton, {}, QPoint(8, 5));
    EXPECT_EQ(m_bar.value(), 0);

    // Dragging the thumb to the bottom of its track scrolls to the end.
    QTest::mousePress(&m_bar, Qt::LeftButton, {}, QPoint(8, 100));
    QTest::mouseMove(&m_bar, QPoint(8, 130));
    QTest::mouseRelease(&m_bar, Qt::LeftButton, {}, QPoint(8, 130));
    EXPECT_EQ(m_bar.value(), m_bar.maximum());
    const QImage scrolled = m_bar.grab().toImage();
    EXPECT_EQ(pixelAt(scrolled, 7, 201), "FFC0C0C0") << "thumb's bottom edge at the track's end";
    EXPECT_NE(pixelAt(scrolled, 7, 19), "FFC0C0C0");
}

} // namespace
} // namespace netlocus
