// What the lane editor paints, read back as pixels away from text: the bar lines, a switched-off
// lane's dashed line against a switched-on lane's solid one, the tape-stop and drop-gap shading,
// and the playhead where the audio side says the build is.

#include "LaneViewKit.h"

#include "editor/CurveEditor.h"
#include "ui/ColourTables.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using LaneAccess = CurveEditorTestAccess;
using testpixels::distance;
using testpixels::over;
using LaneEditor = laneviews::Standalone<CurveEditor>;
using Point = QuillonAudioProcessor::CurvePoint;

// At 1248 x 320 the plot is (88, 28, 1146, 194): 35.8 px a beat over 32 beats.
constexpr int width = 1248, height = 320;

/** Pixels of one image row between two x that lie within `tolerance` of a colour. */
int countNear (const juce::Image& image, int y, int x0, int x1, juce::Colour colour, int tolerance = 3)
{
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += distance (image.getPixelAt (x, y), colour) <= tolerance ? 1 : 0;
    return n;
}

TEST (CurveEditorPaint, BarLinesInEveryTheme)
{
    for (int t = 0; t < ui::numThemes; ++t)
    {
        LaneEditor lv (width, height, t);
        lv.processor().resetLane (ql::laneBuild); // a ramp: nothing above its low start
        lv.view.buildBeats = 32.0;
        const auto image = lv.snapshot();
        const auto& theme = lv.theme();
        SCOPED_TRACE (theme.name);

        // Bar 2 starts at beat 4: x = 88 + 4 x 35.8125.
        EXPECT_LE (distance (image.getPixelAt (231, 60), juce::Colour (theme.outline).brighter (0.3f)), 1);
        // Beat 5 is a plain beat line; beside it, the panel.
        EXPECT_LE (distance (image.getPixelAt (267, 60), juce::Colour (theme.outline)), 1);
        EXPECT_LE (distance (image.getPixelAt (250, 60), juce::Colour (theme.panel)), 1);
    }
}

TEST (CurveEditorPaint, SwitchedOffLaneIsDashedAndSwitchedOnLaneSolid)
{
    LaneEditor lv (width, height);
    auto& p = lv.processor();
    lv.selectLane (ql::laneHp);
    p.setPoints (ql::laneHp, { { 0, 0.6f, 0 }, { 1, 0.6f, 0 } });

    // 0.6 lies at y = 222 - 116.4: the row at 105 lies wholly inside the line.
    const int row = 105;
    const auto panel = juce::Colour (lv.theme().panel);
    const auto lane = ui::laneColour (ql::laneHp);

    p.setLaneOn (ql::laneHp, false);
    auto image = lv.snapshot();
    EXPECT_GE (countNear (image, row, 300, 600, over (panel, lane.withAlpha ((juce::uint8) 0x73))), 60) << "dashes";
    EXPECT_GE (countNear (image, row, 300, 600, panel), 60) << "gaps between dashes";
    EXPECT_EQ (countNear (image, row, 300, 600, lane), 0);

    // The resting level of a switched-off HP lane is the plot's bottom.
    const auto rest = over (panel, juce::Colour (lv.theme().dimText).withAlpha ((juce::uint8) 0xE6));
    EXPECT_LE (distance (image.getPixelAt (700, 221), rest), 3);

    p.setLaneOn (ql::laneHp, true);
    image = lv.snapshot();
    EXPECT_EQ (countNear (image, row, 300, 600, lane), 300) << "a solid line";
}

TEST (CurveEditorPaint, TapeStopAndDropGapShading)
{
    LaneEditor lv (width, height);
    auto& p = lv.processor();
    lv.selectLane (ql::laneHp);
    p.setPoints (ql::laneHp, { { 0, 0, 0 }, { 1, 0, 0 } }); // nothing drawn above the plot's bottom
    const auto panel = juce::Colour (lv.theme().panel);
    const auto tape = over (panel, juce::Colour (0x17FF6B6B));
    const auto gap = over (panel, juce::Colours::red.withAlpha ((juce::uint8) 0x1F));

    // Beat x of the plot: 88 + beat x 35.8125. Gap from beat 31 (x 1198), tail before it.
    const struct
    {
        int tapeStopIndex, endFill;
        double gapBeats;
        bool shadedAt1060, shadedAt1130, gapAt1211;
    } cases[] {
        { 3, 0, 1.0, true, true, true },    // 4 beats: from beat 27 (x 1055)
        { 2, 0, 1.0, false, true, true },   // 2 beats: from beat 29 (x 1126.6)
        { 2, 1, 1.0, true, true, true },    // raised to 4 by the tape-stop end fill
        { 0, 0, 1.0, false, false, true },
        { 3, 0, 0.0, false, true, false },  // no gap: the tail ends at the build's end (from beat 28)
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tapeStopIndex) + " " + juce::String (c.endFill) + " " + juce::String (c.gapBeats));
        lv.window.setParameter ("tapeStop", (float) c.tapeStopIndex);
        lv.window.setParameter ("endFill", (float) c.endFill);
        lv.view.gapBeats = c.gapBeats;
        const auto image = lv.snapshot();

        EXPECT_LE (distance (image.getPixelAt (1060, 60), c.shadedAt1060 ? tape : panel), 1);
        EXPECT_LE (distance (image.getPixelAt (1130, 60), c.shadedAt1130 ? tape : panel), 1);
        EXPECT_LE (distance (image.getPixelAt (1211, 60), c.gapAt1211 ? gap : (c.shadedAt1130 ? tape : panel)), 1);
        // The shading runs through the rows below the plot as well: between chop rows 0 and 1,
        // under the chop panel's tint.
        const auto below = c.gapAt1211 ? gap : (c.shadedAt1130 ? tape : panel);
        EXPECT_LE (distance (image.getPixelAt (1211, 237), over (below, juce::Colour (0x12E879F9))), 2);
    }
}

TEST (CurveEditorPaint, LabelsReadOverTheLineClearOfItsEndsAndInsideThePlot)
{
    // Right edge R = 1234, bottom B = 222. Scale labels end 8 px left of R, inside 28 .. 222.
    constexpr int right = 1234, bottom = 222;
    for (int t = 0; t < ui::numThemes; ++t)
    {
        LaneEditor lv (width, height, t);
        auto& p = lv.processor();
        SCOPED_TRACE (lv.theme().name);

        // A pitch line level with "+12 st" (y 35), through it.
        lv.selectLane (ql::lanePitch);
        p.setPoints (ql::lanePitch, { { 0, 0.964f, 0 }, { 1, 0.964f, 0 } });
        auto image = lv.snapshot();
        const auto lane = ui::laneColour (ql::lanePitch);
        const juce::Rectangle<int> glyphs (right - 31, 32, 21, 8);
        EXPECT_EQ (testpixels::countNear (image, glyphs, lane, 8), 0) << "no stroke of the line through the label";
        EXPECT_GE (testpixels::textContrast (image, glyphs), 4.0);
        EXPECT_GE (testpixels::countNear (image, { right - 6, 31, 3, 9 }, lane, 60), 2) << "the end point's ring is not under the label";
        EXPECT_GE (testpixels::countNear (image, { right - 120, 33, 40, 4 }, lane, 24), 40) << "the line itself";

        // The synced Hit Rate scale: "1/64" and "1 bar" inside the plot, not across its top edge
        // or the chop panel's frame under it.
        lv.selectLane (ql::laneHitRate);
        lv.window.setParameter ("hitSync", 1.0f);
        image = lv.snapshot();
        EXPECT_GE (testpixels::textContrast (image, { right - 62, bottom - 14, 54, 14 }), 3.0) << "1 bar";
        EXPECT_LT (testpixels::textContrast (image, { right - 62, bottom + 1, 54, 3 }), 2.2) << "below the plot";
        EXPECT_GE (testpixels::textContrast (image, { right - 62, 28, 54, 14 }), 3.0) << "1/64";
        EXPECT_LT (testpixels::textContrast (image, { right - 62, 22, 54, 5 }), 1.3) << "above the plot";
    }
}

TEST (CurveEditorPaint, AnySizeAndHostileLengthsPaint)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    LaneAccess::shapesOpen (e) = true;
    for (int lane = 0; lane < ql::numLanes; ++lane)
    {
        lv.selectLane (lane);
        for (auto [w, h] : { std::pair { 0, 0 }, { 60, 40 }, { 102, 126 }, { 103, 127 }, { 1920, 900 } })
            for (double beats : { 32.0, 0.0, -4.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.25 })
            {
                e.setSize (w, h);
                e.buildBeats = beats;
                e.gapBeats = beats;
                const auto image = lv.snapshot();
                EXPECT_EQ (image.getWidth(), w);
            }
    }
}

TEST (CurveEditorPaint, PlayheadFollowsTheAudioSide)
{
    editorkit::EditorFixture f;
    auto& p = f.processor();
    auto& e = f.editor();
    auto& lane = EditorTestAccess::curveEditor (e);

    f.play (13.0, 128.0, true, 8);
    ASSERT_TRUE (p.isPlaying.load());
    f.tick();

    const double beats = lane.buildBeats;
    const double pos = std::fmod (p.playPosition.load(), beats);
    const float plotWidth = (float) lane.getWidth() - 102.0f;
    const auto at = editorkit::boundsInWindow (lane);
    const int expected = at.getX() + (int) std::floor (88.0f + (float) (pos / beats) * plotWidth);

    // Down in the rows, away from the lane's line and dots: the brightest column.
    const auto image = f.snapshot();
    const int y = at.getBottom() - 12;
    int brightest = -1;
    float level = -1.0f;
    for (int x = at.getX() + 88; x < at.getRight() - 14; ++x)
        if (const float b = image.getPixelAt (x, y).getPerceivedBrightness(); b > level)
        {
            level = b;
            brightest = x;
        }
    EXPECT_EQ (brightest, expected);
    const auto panel = juce::Colour (ui::themes[0].panel);
    EXPECT_LE (distance (image.getPixelAt (expected, y), over (panel, juce::Colours::white.withAlpha ((juce::uint8) 0xCC))), 3);

    // Stopped: gone at the next tick.
    f.play (13.0, 128.0, false, 2);
    f.tick();
    const auto stopped = f.snapshot();
    EXPECT_LT (stopped.getPixelAt (expected, y).getPerceivedBrightness(), 0.5f);
}
TEST (CurveEditorPaint, AxisCaptionsNameEachEnd)
{
    const auto captions = [] (int lane, float range)
    {
        std::vector<std::pair<juce::String, float>> out;
        for (const auto& c : CurveEditor::axisCaptions (lane, range))
            out.push_back ({ c.text, c.level });
        return out;
    };
    using Captions = std::vector<std::pair<juce::String, float>>;

    EXPECT_EQ (captions (ql::lanePan, 12.0f), (Captions { { "R", 1.0f }, { "L", 0.0f } }));
    EXPECT_EQ (captions (ql::laneWidth, 12.0f), (Captions { { "WIDE", 1.0f }, { "STEREO", 0.5f }, { "MONO", 0.0f } }));
    EXPECT_EQ (captions (ql::lanePitch, 7.0f),
               (Captions { { "+7 st", 1.0f }, { "+3 st", 0.75f }, { "0 st", 0.5f }, { "-3 st", 0.25f }, { "-7 st", 0.0f } }));
    EXPECT_EQ (captions (ql::lanePitch, std::nanf ("")).front().first, "0 st");
    EXPECT_TRUE (captions (ql::laneLp, 12.0f).empty());
}
} // namespace
