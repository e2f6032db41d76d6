// Checks the application icon as the build renders it: each size is a flat, fully opaque square of
// #00ACEC with a white outline magnifying glass whose handle points to the lower left.

#include <QColor>
#include <QImage>
#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr QRgb background = 0xFF00ACEC;

QString iconPath(int size) {
    return QStringLiteral(NETLOCUS_ICON_DIR "/%1x%1/" NETLOCUS_APP_ID ".png").arg(size);
}

// How far a colour lies from the background towards white: 0 for the background, 1 for white.
// Returns a negative value when the colour is no blend of the two (a stray colour).
double whiteness(QRgb colour) {
    const double t = qRed(colour) / 255.0;
    const double expectedGreen = qGreen(background) + t * (255 - qGreen(background));
    const double expectedBlue = qBlue(background) + t * (255 - qBlue(background));
    constexpr double tolerance = 3.0;
    if (std::abs(qGreen(colour) - expectedGreen) > tolerance ||
        std::abs(qBlue(colour) - expectedBlue) > tolerance)
        return -1.0;
    return t;
}

class IconTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_icon.load(iconPath(GetParam()))) << qPrintable(iconPath(GetParam()));
    }

    // The drawing is laid out on a 48-unit grid; this is the pixel that covers a grid point.
    QRgb at(double x, double y) const {
        const double scale = m_icon.width() / 48.0;
        return m_icon.pixel(int(x * scale), int(y * scale));
    }

    QImage m_icon;
};

TEST_P(IconTest, IsASquareOfTheRenderedSize) {
    EXPECT_EQ(m_icon.size(), QSize(GetParam(), GetParam()));
}

TEST_P(IconTest, EveryPixelIsOpaqueAndABlendOfBlueAndWhite) {
    for (int y = 0; y < m_icon.height(); ++y)
        for (int x = 0; x < m_icon.width(); ++x) {
            const QRgb colour = m_icon.pixel(x, y);
            ASSERT_EQ(qAlpha(colour), 255) << "at " << x << "," << y;
            ASSERT_GE(whiteness(colour), 0.0)
                << "stray colour " << qPrintable(QColor(colour).name()) << " at " << x << "," << y;
        }
}

TEST_P(IconTest, BackgroundIsFlatToTheCorners) {
    const int last = m_icon.width() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
        EXPECT_EQ(m_icon.pixel(corner), background) << corner.x() << "," << corner.y();
    // The quarters that the glass leaves free: above the handle and below the ring.
    EXPECT_EQ(at(6, 6), background);
    EXPECT_EQ(at(40, 40), background);
}

TEST_P(IconTest, ShowsAnOutlineRingWithAHandleToTheLowerLeft) {
    const double lightEnough = GetParam() < 24 ? 0.6 : 0.9;
    EXPECT_GT(whiteness(at(28.5, 9)), lightEnough) << "top of the ring";
    EXPECT_GT(whiteness(at(39, 19.5)), lightEnough) << "right side of the ring";
    EXPECT_EQ(at(28.5, 19.5), background) << "the ring is an outline, open in the middle";
    EXPECT_GT(whiteness(at(14.7, 33.3)), lightEnough) << "handle, lower left";
    EXPECT_EQ(at(33.3, 33.3), background) << "no handle to the lower right";
}

std::string sizeName(const testing::TestParamInfo<int>& size) {
    return std::to_string(size.param) + "px";
}

INSTANTIATE_TEST_SUITE_P(EverySize, IconTest, testing::Values(16, 24, 32, 48, 256), sizeName);

} // namespace
