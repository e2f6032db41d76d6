// The runs' maths and the state machines that start them, stepped through time by hand.
#include "tests/support/colourtext.h"
#include "ui/controls/itemtextcolour.h"
#include "ui/theme/animatedvalue.h"
#include "ui/theme/buttonanimations.h"
#include "ui/theme/runs.h"

#include <gtest/gtest.h>
#include <string>

namespace netlocus {
namespace {

using namespace std::chrono_literals;

using test::hex;

// Each run below is timed from this fixed instant, 10 s past the default RunTime, so a real run
// end can never equal RunTime{}, which the focus tests read as "no run".
const RunTime t0 = RunTime{} + 10s;

// One case: the start and end colours, the progress t, and the ARGB colour expected at that
// progress.
struct ColourCase {
    QRgb from;
    QRgb to;
    double t;
    QRgb expected;
};

class InterpolateColour : public testing::TestWithParam<ColourCase> {};

// The colours are compared as hex strings, so a failure prints readable ARGB values instead of
// bare integers.
TEST_P(InterpolateColour, MovesEachChannelAndTruncatesTowardsZero) {
    const ColourCase& c = GetParam();
    EXPECT_EQ(hex(interpolateColour(c.from, c.to, c.t)), hex(c.expected));
}

// The alpha case traced: alpha 0x00 to 0xFF at 0.25 gives 63.75, truncated to 63 (0x3F); red 0xFF
// to 0x00 gives 255 - 63 = 0xC0; green gives 0x3F; blue 0x10 to 0x20 gives 0x10 + 4 = 0x14.
INSTANTIATE_TEST_SUITE_P(
    Runs, InterpolateColour,
    testing::Values(
        // The caption and entry runs at their ends and half-way: 0x7D * 0.5 = 62.5.
        ColourCase{0xFF828282, 0xFFFFFFFF, 0.0, 0xFF828282},
        ColourCase{0xFF828282, 0xFFFFFFFF, 1.0, 0xFFFFFFFF},
        ColourCase{0xFF828282, 0xFFFFFFFF, 0.5, 0xFFC0C0C0},
        // Falling, the truncated product is -62, not the floor's -63.
        ColourCase{0xFFFFFFFF, 0xFF828282, 0.5, 0xFFC1C1C1},
        // Channels move on their own, alpha included.
        ColourCase{0x00FF0010, 0xFF00FF20, 0.25, 0x3FC03F14},
        // Progress outside 0..1 is held at the ends.
        ColourCase{0xFF828282, 0xFFFFFFFF, 1.5, 0xFFFFFFFF},
        ColourCase{0xFF828282, 0xFFFFFFFF, -0.5, 0xFF828282}));

// Progress is the elapsed time over 200 ms, held to 0..1: 50 ms gives 0.25, 5 s stays at 1, and a
// negative elapsed time gives 0.
TEST(RunProgress, IsLinearOverTwoTenthsOfASecond) {
    EXPECT_DOUBLE_EQ(runProgress(0ms), 0.0);
    EXPECT_DOUBLE_EQ(runProgress(50ms), 0.25);
    EXPECT_DOUBLE_EQ(runProgress(100ms), 0.5);
    EXPECT_DOUBLE_EQ(runProgress(200ms), 1.0);
    EXPECT_DOUBLE_EQ(runProgress(5s), 1.0);
    EXPECT_DOUBLE_EQ(runProgress(-1ms), 0.0);
}

// The value starts dark blue, but a forward run shows the span's first value at once and ignores
// the value held before it. At 100 ms the progress is 0.5, so 0x82 + 62 gives 0xC0. The run counts
// as running up to 199 ms and not at 200 ms, and its end value is kept afterwards.
TEST(AnimatedValue, RunsFromItsOwnFirstValueAndKeepsItsLastValue) {
    constexpr RunSpan<QRgb> span{0xFF828282, 0xFFFFFFFF};
    AnimatedValue<QRgb> colour(0xFF00008B);

    colour.run(span, RunDirection::Forward, t0);
    EXPECT_EQ(hex(colour.valueAt(t0)), "FF828282") << "a run starts at its own first value";
    EXPECT_EQ(hex(colour.valueAt(t0 + 100ms)), "FFC0C0C0");
    EXPECT_TRUE(colour.isRunning(t0 + 199ms));
    EXPECT_FALSE(colour.isRunning(t0 + 200ms));
    EXPECT_EQ(hex(colour.valueAt(t0 + 1h)), "FFFFFFFF");

    // Restarted backward half-way through a forward run: it jumps to its own first value.
    colour.run(span, RunDirection::Forward, t0 + 1s);
    // A backward run starts from the span's end (white), whatever the forward run showed. At 100
    // ms in, white falls by the truncated 62 to 0xC1, and at 200 ms in it reaches 0x82.
    colour.run(span, RunDirection::Backward, t0 + 1s + 100ms);
    EXPECT_EQ(hex(colour.valueAt(t0 + 1s + 100ms)), "FFFFFFFF");
    EXPECT_EQ(hex(colour.valueAt(t0 + 1s + 200ms)), "FFC1C1C1");
    EXPECT_EQ(hex(colour.valueAt(t0 + 1s + 300ms)), "FF828282");
}

// While a run is going, set() does not show: the times after it still follow the backward run
// (0xC1 at half-way, 0x82 at the end). A write after the run's end stays, and the value then has
// no run end.
TEST(AnimatedValue, AWriteDuringARunIsOverwrittenAndAfterItStays) {
    AnimatedValue<QRgb> colour(0xFF828282);
    colour.run({0xFF828282, 0xFFFFFFFF}, RunDirection::Backward, t0);

    colour.set(0xFF00008B, t0 + 50ms);
    EXPECT_EQ(hex(colour.valueAt(t0 + 100ms)), "FFC1C1C1");
    EXPECT_EQ(hex(colour.valueAt(t0 + 300ms)), "FF828282");

    colour.set(0xFF000000, t0 + 300ms);
    EXPECT_EQ(hex(colour.valueAt(t0 + 1h)), "FF000000");
    EXPECT_FALSE(colour.runEnd().has_value());
}

// Before any focus, the caption is white and the focus layer sits at 0.001, not 0. Focus turns the
// caption grey at once and lights the glow with no run. The layer runs linearly from 0.001 to 1:
// half-way that is 0.001 + 0.999 * 0.5 = 0.5005.
TEST(ButtonAnimations, FirstFocusTurnsTheCaptionGreyAndRunsItToWhite) {
    ButtonAnimations button;
    EXPECT_EQ(hex(button.stateAt(t0, false).captionColour), "FFFFFFFF");
    EXPECT_DOUBLE_EQ(button.stateAt(t0, false).focusLayerOpacity, 0.001);
    EXPECT_FALSE(button.stateAt(t0, false).focusGlow);

    ASSERT_TRUE(button.setFocused(true, t0));
    ButtonLookState state = button.stateAt(t0, false);
    EXPECT_EQ(hex(state.captionColour), "FF828282");
    EXPECT_DOUBLE_EQ(state.focusLayerOpacity, 0.001);
    EXPECT_TRUE(state.focusGlow) << "the halo has no run";
    EXPECT_NEAR(button.stateAt(t0 + 100ms, false).focusLayerOpacity, 0.5005, 1e-9);

    state = button.stateAt(t0 + 200ms, false);
    EXPECT_EQ(hex(state.captionColour), "FFFFFFFF");
    EXPECT_DOUBLE_EQ(state.focusLayerOpacity, 1.0);
    // The run's end is its start plus the 200 ms length.
    EXPECT_EQ(button.runsEnd(), t0 + 200ms);
}

// Losing focus starts backward runs from their ends (white caption, opacity 1) and puts the glow
// out at once. Once the runs are over, the caption is grey and the layer is back at 0.001.
TEST(ButtonAnimations, LosingFocusRunsBackAndTheCaptionStaysGrey) {
    ButtonAnimations button;
    button.setFocused(true, t0);
    ASSERT_TRUE(button.setFocused(false, t0 + 1s));

    ButtonLookState state = button.stateAt(t0 + 1s, false);
    EXPECT_EQ(hex(state.captionColour), "FFFFFFFF");
    EXPECT_DOUBLE_EQ(state.focusLayerOpacity, 1.0);
    EXPECT_FALSE(state.focusGlow);

    state = button.stateAt(t0 + 1h, false);
    EXPECT_EQ(hex(state.captionColour), "FF828282");
    EXPECT_DOUBLE_EQ(state.focusLayerOpacity, 0.001);
}

// setFocused reports whether it started a run. A state equal to the current one returns false and
// keeps the earlier run end.
TEST(ButtonAnimations, RepeatedFocusStartsNoRun) {
    ButtonAnimations button;
    EXPECT_FALSE(button.setFocused(false, t0));
    EXPECT_EQ(button.runsEnd(), RunTime{}) << "losing a focus it never had starts no run";
    button.setFocused(true, t0);
    EXPECT_FALSE(button.setFocused(true, t0 + 100ms)) << "a second focus must not restart the run";
    EXPECT_EQ(button.runsEnd(), t0 + 200ms);
    EXPECT_EQ(hex(button.stateAt(t0 + 200ms, false).captionColour), "FFFFFFFF");
}

// lookApplied runs a new entry's text from white to grey. Plain writes show at once when no run is
// going. A selection runs forward from grey, and a write 10 ms into that run is overwritten, so it
// ends white. A deselection runs back from white to grey.
TEST(ItemTextColour, FollowsTheEntryEventsInTheOrderTheyHappen) {
    ItemTextColour text;
    text.lookApplied(t0);
    EXPECT_EQ(hex(text.colourAt(t0)), "FFFFFFFF") << "a new entry fades in from white";
    EXPECT_EQ(hex(text.colourAt(t0 + 200ms)), "FF828282");

    // Highlighted and left: dark blue, then black, which stays.
    text.set(0xFF00008B, t0 + 1s);
    EXPECT_EQ(hex(text.colourAt(t0 + 1s)), "FF00008B");
    text.set(0xFF000000, t0 + 2s);
    EXPECT_EQ(hex(text.colourAt(t0 + 1h)), "FF000000");

    // Selected: a forward run from grey, whatever showed; a click while highlighted ends white.
    ASSERT_TRUE(text.setSelected(true, t0 + 3s));
    EXPECT_EQ(hex(text.colourAt(t0 + 3s)), "FF828282");
    text.set(0xFF00008B, t0 + 3s + 10ms);
    EXPECT_EQ(hex(text.colourAt(t0 + 3s + 200ms)), "FFFFFFFF");
    EXPECT_FALSE(text.setSelected(true, t0 + 4s));

    // Deselected: back from white to grey, even though it showed black before.
    ASSERT_TRUE(text.setSelected(false, t0 + 5s));
    EXPECT_EQ(hex(text.colourAt(t0 + 5s)), "FFFFFFFF");
    EXPECT_EQ(hex(text.colourAt(t0 + 5s + 200ms)), "FF828282");
    EXPECT_EQ(text.runEnd(), t0 + 5s + 200ms);
}

} // namespace
} // namespace netlocus
