// The global LFO's scope: stepping through bars, following the play position that processBlock
// publishes, the clamp to a shortened build, the status line and the curve it draws.

#include "editor/LfoPage.h"
#include "editor/LfoScope.h"
#include "engine/Lfo.h"
#include "support/EditorKit.h"
#include "support/Pixels.h"
#include "ui/LfoAmount.h"

#include <gtest/gtest.h>

namespace
{
constexpr int lengthIndex8Bars = 3, lengthIndex4Bars = 2;

struct ScopeFixture : ::testing::Test
{
    editorkit::EditorFixture f { editorkit::Edition::instrument, 1280, 800 };
    QuillonAudioProcessor& processor = f.processor();
    LfoScope& scope = EditorTestAccess::lfoPage (f.editor()).getScope();

    ScopeFixture()
    {
        f.editor().showPage (QuillonAudioProcessorEditor::pageLfo);
        f.setParameter ("length", (float) lengthIndex8Bars);
    }

    juce::Image paint() { return scope.createComponentSnapshot (scope.getLocalBounds(), true, 1.0f); }
    void clickAt (float x) { editorkit::click (scope, { x, 8.0f }); }
};

TEST_F (ScopeFixture, ArrowsStepThroughTheBarsAndWrap)
{
    ASSERT_GT (scope.getWidth(), 100);
    scope.bar = 0;
    clickAt (5.0f);
    EXPECT_EQ (scope.bar, 7);
    EXPECT_FALSE (scope.followPlay);

    clickAt ((float) scope.getWidth() - 5.0f);
    EXPECT_EQ (scope.bar, 0);
    clickAt ((float) scope.getWidth() - 20.0f);
    EXPECT_EQ (scope.bar, 1);
}

TEST_F (ScopeFixture, FollowingTracksThePlayPositionAndHoldsWhenStopped)
{
    f.play (21.0 * 4.0 + 1.0, 128.0, true, 2); // bar 22 of the song: bar 6 of an 8-bar build
    ASSERT_TRUE (processor.isPlaying.load());
    const int playing = (int) (std::fmod (processor.playPosition.load(), 32.0) / 4.0);
    ASSERT_EQ (playing, 5);

    scope.bar = 0;
    clickAt ((float) scope.getWidth() / 2.0f); // following off: the bar stays
    EXPECT_FALSE (scope.followPlay);
    paint();
    EXPECT_EQ (scope.bar, 0);

    clickAt ((float) scope.getWidth() / 2.0f); // on again: the next paint jumps to the play position
    EXPECT_TRUE (scope.followPlay);
    EXPECT_EQ (scope.bar, 0);
    paint();
    EXPECT_EQ (scope.bar, 5);

    f.play (2.0, 128.0, false);
    ASSERT_FALSE (processor.isPlaying.load());
    paint();
    EXPECT_EQ (scope.bar, 5);
}

TEST_F (ScopeFixture, AShortenedBuildShowsItsLastBar)
{
    scope.followPlay = false;
    scope.bar = 7;
    f.setParameter ("length", (float) lengthIndex4Bars);
    paint();
    EXPECT_EQ (scope.bar, 3);
}

TEST_F (ScopeFixture, StatusLineNamesRateDepthShapeAndTarget)
{
    ql::Settings s;
    ql::Lanes lanes;
    s.lfoSync = true;
    s.lfoFrom = s.lfoTo = 3.0f / 9.0f;
    s.lfoDepth = 0.5f;
    s.lfoShape = ql::lfoPump;
    s.lfoTarget = ql::lfoTargetPan;
    EXPECT_EQ (LfoScope::statusText (s, lanes, 0, 120.0), "rate 1/8  -  depth 50%  -  Pump > Pan");

    // The rate rides the build amount from From to To; the Depth lane scales the depth.
    s.lfoSync = false;
    s.lfoFrom = 0.0f;
    s.lfoTo = 1.0f;
    for (size_t i = 0; i < lanes.curves[0].size(); ++i)
        lanes.curves[0][i] = (float) i / 1023.0f;
    lanes.on[ql::laneLfoDepth] = true;
    lanes.curves[ql::laneLfoDepth].fill (0.25f);
    s.lfoShape = 42; // outside the table: no name
    s.lfoTarget = -1;
    const int bar = 4; // half way through an 8-bar build: rate 0.5, 0.02 x 100000^0.5 Hz
    EXPECT_EQ (LfoScope::statusText (s, lanes, bar, 120.0), "rate " + ql::hzText (ql::lfoFreeHz (0.5f)) + "  -  depth 12%  -   > "); // 12.5 to even
}

TEST_F (ScopeFixture, CurveShowsTheLfoOverTheBar)
{
    // One saw cycle per bar at full depth: the curve climbs from the bottom to the top.
    f.setParameter ("lfoSync", 1.0f);
    f.setParameter ("lfoFrom", 0.0f);
    f.setParameter ("lfoTo", 0.0f);
    f.setParameter ("lfoDepth", 1.0f);
    f.setParameter ("lfoShape", (float) ql::lfoSawUp);
    scope.followPlay = false;
    scope.bar = 2;
    auto image = paint();

    const int w = scope.getWidth(), h = scope.getHeight();
    const float W = (float) (w - 16), H = (float) (h - 38), bottom = 20.0f + H;
    const juce::Colour green (0xff34d399);
    const auto greenNear = [&] (float x, float y) { return testpixels::distanceNear (image, (int) x, (int) y, green); };
    for (const float fraction : { 0.3f, 0.55f, 0.8f })
    {
        SCOPED_TRACE (fraction);
        EXPECT_LT (greenNear (8.0f + fraction * W, bottom - fraction * H), 40);
        EXPECT_GT (greenNear (8.0f + fraction * W, bottom - (1.0f - fraction) * H), 100);
    }

    // The last bar climbs like the others, right to its end.
    scope.bar = 7;
    image = paint();
    EXPECT_LT (greenNear (8.0f + 0.995f * W, bottom - 0.995f * H), 40);
}
} // namespace
