// Where the list's rows lie, without a widget: a row's rectangle, the row at a point and the rows
// in view, for a viewport of 11 rows of 20 pixels inside a 1-pixel frame, scrolled or not.
#include "ui/controls/rowgeometry.h"

#include <gtest/gtest.h>

namespace netlocus {
namespace {

// The rectangle is 232 pixels wide and 221 high at (1, 1), so its last pixel column is x 232 and
// its last row is y 221. That holds 11 whole 20-pixel rows plus one pixel of a twelfth.
constexpr QRect kViewport{1, 1, 232, 221};

RowGeometry rows(int count, int offset) {
    // The designated initializers must follow the members' declared order. Every case here uses
    // 20-pixel rows and this one viewport, so only the row count and the scroll offset vary.
    return {.count = count, .rowHeight = 20, .viewport = kViewport, .offset = offset};
}

TEST(RowGeometry, RowsLieOneUnderAnotherScrolledUpByTheOffset) {
    EXPECT_EQ(rows(30, 0).rowRect(0), QRect(1, 1, 232, 20));
    // Row 11 starts at 1 + 11 × 20 = 221, the viewport's last pixel row, so only its top line is
    // in view.
    EXPECT_EQ(rows(30, 0).rowRect(11), QRect(1, 221, 232, 20)) << "partly below the viewport";
    // At offset 45, row 2's top is 1 + 2 × 20 − 45 = −4, so its first five pixel rows lie above
    // the viewport.
    EXPECT_EQ(rows(30, 45).rowRect(2), QRect(1, -4, 232, 20)) << "partly above it";
}

TEST(RowGeometry, TheRowAtAPointIsNoneOffTheRows) {
    const struct {
        int count, offset;
        QPointF point;
        int row;
    } cases[] = {
        {30, 0, {1, 1}, 0},     {30, 0, {232.9, 20.9}, 0},  {30, 0, {10, 21}, 1},
        {30, 0, {10, 222}, -1}, {30, 0, {0.5, 10}, -1},     {30, 0, {233, 10}, -1},
        {30, 0, {10, 0.9}, -1}, {3, 0, {10, 61}, -1},       {3, 0, {10, 60.9}, 2},
        {30, 45, {10, 1}, 2},   {30, 379, {10, 221.5}, 29}, {0, 0, {10, 10}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " rows at offset " << c.offset << ", ("
                                        << c.point.x() << ", " << c.point.y() << ")");
        // Traced cases: (232.9, 20.9) is still row 0 because x stays under 233 and 20.9 − 1 = 19.9
        // is under 20. (10, 222) is −1 because it lies below the viewport even though row 11
        // exists there. At offset 379, the largest for 30 rows (600 − 221), y 221.5 maps to 599.5,
        // the last pixel of row 29.
        EXPECT_EQ(rows(c.count, c.offset).rowAt(c.point), c.row);
    }
}

TEST(RowGeometry, TheRowsInViewIncludeThosePartlyShown) {
    EXPECT_EQ(rows(30, 0).rowsInView(), std::make_pair(0, 11));
    // Offset 45 puts content rows 45 to 265 in view, which runs from row 2 (40 to 59) to row 13
    // (260 to 279).
    EXPECT_EQ(rows(30, 45).rowsInView(), std::make_pair(2, 13));
    EXPECT_EQ(rows(5, 0).rowsInView(), std::make_pair(0, 4)) << "no further than the last";
    const auto [first, last] = rows(0, 0).rowsInView();
    EXPECT_LT(last, first) << "none without rows";
}

TEST(RowGeometry, APageIsTheRowsThatFitAndOneAtLeast) {
    // 221 / 20 rounds down to 11. In the tiny case, 5 / 20 gives 0, which is raised to 1.
    EXPECT_EQ(rows(30, 0).rowsPerPage(), 11);
    RowGeometry tiny = rows(30, 0);
    tiny.viewport.setHeight(5);
    EXPECT_EQ(tiny.rowsPerPage(), 1);
}

} // namespace
} // namespace netlocus
