// The lane chips: where each chip, dot and the reset box lie, what a release on each does, and
// how the chips paint the selection and a switched-off lane.

#include "LaneViewKit.h"

#include "editor/LaneBar.h"
#include "ui/ColourTables.h"

#include <gtest/gtest.h>

namespace
{
using testpixels::distance;
using Chips = laneviews::Standalone<LaneBar>;

TEST (LaneChips, Geometry)
{
    Chips c (1144, 40);
    auto& bar = c.view;

    // Thirteen chips of 80 px in the display order, then 6 px of nothing, then the reset box.
    const auto& order = ui::laneOrder();
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ (bar.chip (order[i]), juce::Rectangle<float> (80.0f * (float) i, 0, 80, 40)) << order[i];
    EXPECT_EQ (bar.chip (ql::laneGate), juce::Rectangle<float> (1040, 0, 80, 40)) << "no chip: the slot after the last";
    EXPECT_EQ (bar.resetArea(), juce::Rectangle<float> (1046, 0, 98, 40));
    EXPECT_EQ (bar.dotArea (ql::laneHp), juce::Rectangle<float> (241, 0, 19, 19));
    EXPECT_FALSE (LaneBar::hasDot (ql::laneLfoRate));
    EXPECT_TRUE (LaneBar::hasDot (ql::laneHitRate));

    // Narrower than 104 px: zero-width chips, the reset box takes what there is.
    bar.setSize (60, 30);
    EXPECT_EQ (bar.chip (ql::lanePitch).getWidth(), 0.0f);
    EXPECT_EQ (bar.resetArea(), juce::Rectangle<float> (0, 0, 60, 30));
}

TEST (LaneChips, ReleasesSelectSwitchAndReset)
{
    Chips c (1144, 40);
    auto& bar = c.view;
    auto& p = c.processor();
    int changes = 0;
    bar.onChange = [&] { ++changes; };
    c.window.setParameter ("pattern", 5.0f);
    p.setLaneOn (ql::laneHp, true);

    const auto release = [&] (float x, float y) { editorkit::click (bar, { x, y }); };
    const auto pattern = [&] { return ql::patternFromValue (p.apvts.getRawParameterValue ("pattern")->load()); };

    const struct
    {
        const char* what;
        juce::Point<float> at;
        int selected;
        std::function<bool()> check;
    } steps[] {
        { "LP chip body selects LP", { 360, 30 }, ql::laneLp, [&] { return p.isLaneOn (ql::laneHp); } },
        { "HP dot switches HP off, keeps LP", { 246, 5 }, ql::laneLp, [&] { return ! p.isLaneOn (ql::laneHp); } },
        { "the dot's bottom edge is outside it", { 246, 19 }, ql::laneHp, [&] { return ! p.isLaneOn (ql::laneHp); } },
        { "HP dot again switches it on", { 241, 0 }, ql::laneHp, [&] { return p.isLaneOn (ql::laneHp); } },
        { "the dot's right edge is outside it", { 260, 5 }, ql::laneHp, [&] { return p.isLaneOn (ql::laneHp); } },
        { "the row's bottom edge is outside every chip", { 500, 40 }, ql::laneHp, [&] { return true; } },
        { "Hit Rate dot plays the rate pattern", { 965, 5 }, ql::laneHp, [&] { return pattern() == ql::ratePatternIndex; } },
        { "and back to the pattern before", { 965, 5 }, ql::laneHp, [&] { return pattern() == 5; } },
        { "LFO Rate has no dot: selects", { 885, 5 }, ql::laneLfoRate, [&] { return true; } },
        { "the gap before the reset box", { 1043, 20 }, ql::laneLfoRate, [&] { return true; } },
        { "a chip's right edge belongs to the next", { 80, 30 }, ql::laneBomber, [&] { return true; } },
    };

    int expectedChanges = 0;
    for (const auto& s : steps)
    {
        release (s.at.x, s.at.y);
        EXPECT_EQ (p.selectedLane, s.selected) << s.what;
        EXPECT_TRUE (s.check()) << s.what;
        EXPECT_EQ (changes, ++expectedChanges) << s.what << ": every release tells the owner";
    }

    // The reset box resets the selected lane's line: Dry/Wet back to its ramp.
    c.selectLane (ql::laneBuild);
    p.setPoints (ql::laneBuild, { { 0, 0.3f, 0 }, { 1, 0.3f, 0 } });
    release (1100, 20);
    EXPECT_EQ (p.laneCurve[0][1023].load(), 1.0f);
    EXPECT_EQ (p.laneCurve[0][0].load(), 0.0f);
    EXPECT_EQ (p.selectedLane, ql::laneBuild);

    // With LP selected it resets LP's line only; Dry/Wet keeps its edit.
    c.selectLane (ql::laneLp);
    p.setPoints (ql::laneBuild, { { 0, 0.3f, 0 }, { 1, 0.3f, 0 } });
    p.setPoints (ql::laneLp, { { 0, 0.3f, 0 }, { 1, 0.3f, 0 } });
    QuillonAudioProcessor fresh (editorkit::Edition::instrument);
    fresh.resetLane (ql::laneLp);
    release (1100, 20);
    EXPECT_EQ (p.laneCurve[0][0].load(), 0.3f);
    EXPECT_EQ (p.laneCurve[0][1023].load(), 0.3f);
    for (int i : { 0, 512, 1023 })
        EXPECT_EQ (p.laneCurve[ql::laneLp][(size_t) i].load(), fresh.laneCurve[ql::laneLp][(size_t) i].load()) << i;

    // Pressed on one chip, released on another: the release counts.
    editorkit::Gesture g (bar, { 440, 30 }, editorkit::left);
    g.dragTo ({ 600, 30 });
    g.release();
    EXPECT_EQ (p.selectedLane, ql::laneVol);
}

TEST (LaneChips, SelectionAndSwitchedOffLanesPaint)
{
    for (int t = 0; t < ui::numThemes; ++t)
    {
        Chips c (1144, 40, t);
        auto& p = c.processor();
        const auto& theme = c.theme();
        SCOPED_TRACE (theme.name);
        c.selectLane (ql::lanePitch); // the third chip, at x 160
        p.setLaneOn (ql::laneHp, false);
        p.resetLane (ql::laneLp);
        p.setLaneOn (ql::laneLp, true); // a flat line at 1: the top of the sparkline
        const auto image = c.snapshot();

        // Chip bodies, clear of name, sparkline and dot: the selected one in its lane's colour.
        EXPECT_LE (distance (image.getPixelAt (160 + 76, 30), ui::laneColour (ql::lanePitch)), 1);
        EXPECT_LE (distance (image.getPixelAt (240 + 76, 30), juce::Colour (theme.panel)), 1);

        // Sparklines in the column at chip x + 70: HP (off, x 240) flat at its resting 0 down at
        // the bottom (y 36), LP (on, x 320) flat at 1 at the top (y 22.3).
        const auto rowOfLine = [&] (int chipX)
        {
            int found = -1, most = 0;
            for (int y = 16; y < 39; ++y)
                if (const int d = distance (image.getPixelAt (chipX + 70, y), juce::Colour (theme.panel)); d > most)
                {
                    most = d;
                    found = y;
                }
            return found;
        };
        EXPECT_GE (rowOfLine (240), 35);
        EXPECT_LE (rowOfLine (320), 23);
        EXPECT_GE (rowOfLine (320), 21);

        // The faint off line stands out less than the on line.
        EXPECT_LT (distance (image.getPixelAt (240 + 70, rowOfLine (240)), juce::Colour (theme.panel)),
                   distance (image.getPixelAt (320 + 70, rowOfLine (320)), juce::Colour (theme.panel)));
    }
}
} // namespace
