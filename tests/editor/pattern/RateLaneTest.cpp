// The Hit Rate lane: the corner box, seeding, the three tools with their snapping, the knob value
// texts and the page's buttons that serve the lane.

#include "support/ProcessorTestAccess.h"
#include "editor/PatternPage.h"
#include "editor/RateLane.h"
#include "engine/Lfo.h"
#include "support/EditorKit.h"
#include "support/Pixels.h"
#include "ui/Fonts.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

struct PatternPageTestAccess
{
    static auto& toolButton (PatternPage& p) { return p.toolButton; }
    static auto& useRateButton (PatternPage& p) { return p.useRateButton; }
    static auto& flatButton (PatternPage& p) { return p.flatButton; }
    static auto& barsButtons (PatternPage& p) { return p.barsButtons; }
};

namespace
{
using editorkit::operator|;
constexpr int lane = ql::laneHitRate;

// 1032 x 200 px: the plot is (8, 22, 1016, 172), its bottom at 194.
constexpr float plotW = 1016.0f, plotH = 172.0f, bottom = 194.0f;

juce::Point<float> px (double t, double v) { return { 8.0f + (float) t * plotW, bottom - (float) v * plotH }; }

/** A lane on its own, with its own processor, on an 8-bar build playing the rate pattern. */
struct LaneRig
{
    editorkit::LoneView<RateLane> rig { 1032, 200 };
    QuillonAudioProcessor& processor = rig.processor;
    RateLane& rate = rig.view;
    int expands = 0;

    LaneRig()
    {
        rate.onExpand = [this] { ++expands; };
        set ("length", 3); // 8 bars
        set ("pattern", (float) ql::ratePatternIndex);
        set ("hitSync", 0.0f);
        ProcessorTestAccess::model (processor).laneDrawn[(size_t) lane].store (false); // as a lane nobody drew yet
    }

    void set (const char* id, float plain) { editorkit::setPlain (processor, id, plain); }

    float sample (int i) const { return processor.laneCurve[(size_t) lane][(size_t) i].load(); }
    bool drawn() const { return processor.laneDrawn[(size_t) lane].load(); }

    std::vector<float> samples() const
    {
        std::vector<float> v;
        for (int i = 0; i < ql::laneResolution; ++i)
            v.push_back (sample (i));
        return v;
    }
};

struct LaneFixture : ::testing::Test, LaneRig
{
};

TEST_F (LaneFixture, CornerBoxOpensTheBigEditorAndNeverWrites)
{
    ASSERT_FALSE (drawn());
    const auto before = samples();
    const juce::Point<float> corner (1032.0f - 14.0f, 10.0f);

    rate.tool = RateLane::toolDraw;
    editorkit::Gesture inside (rate, corner, editorkit::left);
    inside.dragTo (corner.translated (3.0f, 2.0f));
    inside.release();
    EXPECT_EQ (expands, 1);

    // Pressed there, released over the plot: nothing at all.
    editorkit::Gesture away (rate, corner, editorkit::left);
    away.dragTo (px (0.5, 0.5));
    away.release();
    EXPECT_EQ (expands, 1);

    EXPECT_FALSE (drawn());
    EXPECT_EQ (samples(), before);

    // A double-click there opens nothing beyond its clicks; elsewhere under DRAW it opens the editor.
    rate.mouseDoubleClick (editorkit::mouseEvent (rate, corner, editorkit::none, 2));
    EXPECT_EQ (expands, 1);
    rate.mouseDoubleClick (editorkit::mouseEvent (rate, px (0.5, 0.5), editorkit::none, 2));
    EXPECT_EQ (expands, 2);
}

TEST_F (LaneFixture, TheFirstPressSeedsAnUndrawnLaneFromTheRateKnobs)
{
    for (bool masterOn : { false, true })
    {
        LaneRig f;
        f.set ("hitFrom", 0.2f);
        f.set ("hitTo", 0.8f);
        f.set ("masterOn", masterOn ? 1.0f : 0.0f);
        for (int i = 0; i < ql::laneResolution; ++i)
            ProcessorTestAccess::model (f.processor).laneCurve[0][(size_t) i].store (std::pow ((float) i / 1023.0f, 2.0f));

        // A POINTS press away from every point: the seed is there before the release adds one.
        f.rate.mouseDown (editorkit::mouseEvent (f.rate, px (0.3, 0.95), editorkit::left));
        EXPECT_TRUE (f.drawn());
        for (int i : { 0, 300, 511, 1023 })
        {
            const float s = masterOn ? std::pow ((float) i / 1023.0f, 2.0f) : (float) i / 1023.0f;
            EXPECT_NEAR (f.sample (i), 0.2f + 0.6f * s, 1.0e-5f) << "master line " << masterOn << ", sample " << i;
        }
        f.rate.mouseUp (editorkit::mouseEvent (f.rate, px (0.3, 0.95), editorkit::none));
    }
}

TEST_F (LaneFixture, StepWritesOneValuePerBeatCell)
{
    rate.tool = RateLane::toolStep;
    processor.resetLane (lane); // drawn, flat 1/3

    // 8 bars: 32 cells. The first cell holds samples 0..31; a press left of the plot is cell 0 too.
    for (float x : { 8.0f + 5.0f, 2.0f })
    {
        processor.resetLane (lane);
        editorkit::click (rate, { x, bottom - 0.75f * plotH });
        for (int i = 0; i <= 31; ++i)
            ASSERT_NEAR (sample (i), 0.75f, 1.0e-5f) << x << ", sample " << i;
        EXPECT_NEAR (sample (32), 1.0f / 3.0f, 1.0e-6f);
    }

    // The last cell ends on the last sample; neighbouring cells share their boundary sample.
    processor.resetLane (lane);
    editorkit::click (rate, px (0.999, 0.5));
    EXPECT_NEAR (sample (1023), 0.5f, 1.0e-5f);
    EXPECT_NEAR (sample (991), 0.5f, 1.0e-5f); // floor (31 * 1023 / 32)
    EXPECT_NEAR (sample (990), 1.0f / 3.0f, 1.0e-6f);

    // Synced: one of the ten levels.
    set ("hitSync", 1.0f);
    editorkit::click (rate, px (0.5, 0.40));
    EXPECT_NEAR (sample (520), 4.0f / 9.0f, 1.0e-6f);
}

TEST_F (LaneFixture, DrawFillsBetweenPointerPositionsAndSnapsWhenSynced)
{
    for (bool synced : { false, true })
    {
        set ("hitSync", synced ? 1.0f : 0.0f);
        processor.resetLane (lane);
        rate.tool = RateLane::toolDraw;

        editorkit::Gesture g (rate, px (0.1, 0.1), editorkit::left);
        g.dragTo (px (0.4, 0.9)); // one jump: every sample between gets a value
        g.release();

        const int from = (int) std::lround (0.1 * 1023), to = (int) std::lround (0.4 * 1023);
        bool offLevel = false;
        for (int i = from; i <= to; ++i)
        {
            const float v = sample (i);
            const float level = std::round (v * 9.0f) / 9.0f;
            offLevel = offLevel || std::abs (v - level) > 1.0e-6f;
            EXPECT_NEAR (v, 0.1f + 0.8f * (float) (i - from) / (float) (to - from), synced ? 1.0f / 18.0f + 1.0e-4f : 2.0e-3f) << i;
        }
        EXPECT_EQ (offLevel, ! synced);
        EXPECT_NEAR (sample (from - 1), 1.0f / 3.0f, 1.0e-6f);
        EXPECT_NEAR (sample (to + 1), 1.0f / 3.0f, 1.0e-6f);
    }

    // Far outside the plot: clamped into the lane and into 0..1.
    editorkit::Gesture wild (rate, { -500.0f, 5000.0f }, editorkit::left);
    wild.dragTo ({ 5000.0f, -5000.0f });
    wild.release();
    EXPECT_NEAR (sample (0), 0.0f, 1.0e-6f);
    EXPECT_NEAR (sample (1023), 1.0f, 1.0e-6f);

    // The lane no longer has a shape or a valid point list.
    const auto held = processor.lockState();
    EXPECT_FALSE (processor.pointsValid[(size_t) lane]);
    EXPECT_EQ (processor.laneShape[(size_t) lane], -1);
}

TEST_F (LaneFixture, PointsSnapToBeatsAndTenLevelsAndADoubleClickOnEmptySpaceChangesNothing)
{
    processor.resetLane (lane);
    set ("hitSync", 1.0f);
    const auto before = processor.getPoints (lane);

    // 8 bars: one grid step per beat (1/32). A click between steps lands on the nearest one.
    editorkit::click (rate, px (0.30, 0.42), editorkit::left, 1, 4000);
    EXPECT_EQ (rate.getPoints().gridSteps, 32);
    auto points = processor.getPoints (lane);
    ASSERT_EQ (points.size(), before.size() + 1);
    EXPECT_FLOAT_EQ (points[1].x, 10.0f / 32.0f);
    EXPECT_NEAR (points[1].y, 4.0f / 9.0f, 1.0e-6f);

    // A double-click on empty space: its first click's point goes again, the editor stays shut.
    const auto at = px (0.62, 0.9);
    editorkit::click (rate, at, editorkit::left, 1, 9000);
    ASSERT_EQ (processor.getPoints (lane).size(), points.size() + 1);
    editorkit::click (rate, at, editorkit::left, 2, 9100);
    EXPECT_EQ (processor.getPoints (lane).size(), points.size());
    EXPECT_EQ (expands, 0);
}

TEST_F (LaneFixture, AnotherPatternStillLetsTheLaneBeDrawn)
{
    set ("pattern", 0.0f);
    rate.tool = RateLane::toolDraw;
    editorkit::click (rate, px (0.5, 0.8));
    EXPECT_NEAR (sample (512), 0.8f, 2.0e-3f);
    EXPECT_EQ (processor.makeSettings().pattern, 0);
}

TEST_F (LaneFixture, HitsAndLabelsKeepClearOfTheTitleTheCornerBoxAndTheFrame)
{
    const auto image = rate.createComponentSnapshot (rate.getLocalBounds(), true, 1.0f);
    const auto& theme = rig.look.theme();
    const auto tick = juce::Colour (theme.window).withAlpha ((juce::uint8) 0x99).overlaidWith (juce::Colour (theme.accent).withAlpha ((juce::uint8) 0xCC));
    ASSERT_FALSE (processor.getHits().empty());

    // The hits tick in the strip under the title, never through its letters.
    EXPECT_EQ (testpixels::countNear (image, { 8, 3, 990, 12 }, tick, 12), 0);
    EXPECT_GT (testpixels::countNear (image, { 8, 16, 990, 6 }, tick, 12), 20);

    // The scale's ends sit inside the plot (22 .. 194), clear of the corner box above and the
    // component's edge below; they end 8 px before the plot's right edge (1024).
    EXPECT_GE (testpixels::textContrast (image, { 968, 22, 48, 12 }), 3.0) << "top label";
    EXPECT_GE (testpixels::textContrast (image, { 968, 182, 48, 12 }), 3.0) << "bottom label";
    EXPECT_LT (testpixels::textContrast (image, { 968, 195, 48, 4 }), 1.3) << "below the plot";
    EXPECT_LT (testpixels::textContrast (image, { 1017, 183, 7, 10 }), 1.6) << "the column of the line's last point";
}

TEST_F (LaneFixture, TheNotInUseNoteKeepsClearOfTheScale)
{
    set ("pattern", 0.0f);
    rate.setSize (200, 240); // the plot is (8, 22, 184, 212): the note takes two lines
    const auto image = rate.createComponentSnapshot (rate.getLocalBounds(), true, 1.0f);
    const auto note = juce::Colour (rig.look.theme().window).withAlpha ((juce::uint8) 0x99).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));

    EXPECT_GT (testpixels::countNear (image, { 14, 22, 120, 212 }, note, 40), 30) << "the note is there";
    EXPECT_EQ (testpixels::countNear (image, { 134, 22, 58, 212 }, note, 40), 0) << "not over the scale";
}

TEST_F (LaneFixture, ANarrowTitleDropsWholePhrasesAndKeepsTheRestInItsTooltip)
{
    const auto font = ui::text (10.0f, true);
    const juce::String whole = "HIT RATE  -  click: point, drag: move, right click: delete, handle: bend";
    EXPECT_EQ (RateLane::titleFor (true, RateLane::toolPoints, font, 1000.0f), whole);
    EXPECT_EQ (RateLane::titleFor (true, RateLane::toolDraw, font, 20.0f), "HIT RATE LANE (drawn)");

    float previous = 1000.0f;
    for (float width : { 300.0f, 200.0f, 165.0f, 120.0f, 60.0f, 0.0f })
    {
        const auto title = RateLane::titleFor (true, RateLane::toolPoints, font, width);
        SCOPED_TRACE (title);
        EXPECT_TRUE (whole.startsWith (title)) << "a beginning of the whole hint";
        EXPECT_TRUE (title == whole || whole.substring (title.length()).startsWith (",")) << "ends with a whole phrase";
        EXPECT_TRUE (title.startsWith ("HIT RATE  -  click: point"));
        EXPECT_LE (font.getStringWidthFloat (title) * 0.85f, std::max (width, font.getStringWidthFloat ("HIT RATE  -  click: point")));
        EXPECT_LE (font.getStringWidthFloat (title), font.getStringWidthFloat (RateLane::titleFor (true, RateLane::toolPoints, font, previous)));
        previous = width;
    }
    EXPECT_TRUE (RateLane::titleFor (false, RateLane::toolPoints, font, 120.0f).startsWith ("HIT RATE: From -> To with the master line"));

    // Painted narrow, the lane says the rest under the pointer; wide, it needs no tooltip.
    ProcessorTestAccess::model (processor).laneDrawn[(size_t) lane].store (true);
    rate.setSize (200, 200);
    rate.createComponentSnapshot (rate.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (rate.getTooltip(), whole);
    rate.setSize (1032, 200);
    rate.createComponentSnapshot (rate.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (rate.getTooltip().isEmpty());
}

/** The lane painted into a clear image, only where `clip` reaches. */
juce::Image paintedWithin (RateLane& rate, const juce::RectangleList<int>& clip)
{
    juce::Image image (juce::Image::ARGB, rate.getWidth(), rate.getHeight(), true);
    juce::Graphics g (image);
    g.reduceClipRegion (clip);
    rate.paint (g);
    return image;
}

TEST_F (LaneFixture, APlayheadStripPaintsAsTheWholeLaneDoes)
{
    // A drawn line of steep steps, so the stroke crosses a strip at every slope; the playhead
    // goes from the start to the end of the build, under the title and the scale.
    auto& model = ProcessorTestAccess::model (processor);
    for (int i = 0; i < ql::laneResolution; ++i)
        model.laneCurve[(size_t) lane][(size_t) i].store ((i / 7) % 2 == 0 ? 0.1f + 0.8f * (float) (i % 7) / 6.0f : 0.95f);
    model.laneDrawn[(size_t) lane].store (true);
    processor.isPlaying = true;

    for (const double position : { 0.0, 0.1, 5.03, 16.0, 30.6, 31.2, 31.7, 31.97 })
    {
        processor.playPosition = position;
        const int x = (int) (8.0f + (float) (position / 32.0) * plotW);
        const juce::Rectangle<int> strip (x - 1, 0, 3, rate.getHeight());

        // As the kept picture paints a strip: with a pixel of the lane's right edge.
        juce::RectangleList<int> clip (strip);
        clip.add ({ rate.getWidth() - 1, strip.getY(), 1, 1 });
        const auto whole = paintedWithin (rate, rate.getLocalBounds());
        const auto part = paintedWithin (rate, clip);
        // The renderer may differ by a level or two where a clip cuts through a letter; a stroke
        // cut short or a label left out differs by far more.
        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            for (int x = strip.getX(); x < strip.getRight(); ++x)
            {
                const auto a = part.getPixelAt (x, y), b = whole.getPixelAt (x, y);
                const int most = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                             std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
                ASSERT_LE (most, 8) << position << " at " << x << ", " << y;
            }
    }
}

TEST_F (LaneFixture, AnUndrawnLineFollowsTheDryWetLineItReads)
{
    // Undrawn, with the Dry/Wet line on, the lane runs from Rate From to Rate To along that
    // line: the line painted follows the Dry/Wet lane's curve, not a copy of it from before.
    set ("masterOn", 1.0f);
    set ("macroMode", 0.0f);
    set ("hitFrom", 0.1f);
    set ("hitTo", 0.9f);
    auto& model = ProcessorTestAccess::model (processor);
    const auto paintedWith = [&] (float build)
    {
        for (auto& v : model.laneCurve[(size_t) ql::laneBuild])
            v.store (build);
        return paintedWithin (rate, rate.getLocalBounds());
    };
    const auto low = paintedWith (0.0f), high = paintedWith (1.0f), lowAgain = paintedWith (0.0f);

    // Midway along the plot, the stroke lies near Rate From on the low line, near Rate To on the high one.
    const int x = 8 + (int) (plotW / 2.0f);
    const auto strokeRow = [x] (const juce::Image& image)
    {
        int best = 0, row = -1;
        for (int y = 22; y < (int) bottom; ++y)
        {
            const auto c = image.getPixelAt (x, y);
            if (const int level = c.getRed() + c.getGreen() + c.getBlue(); level > best)
            {
                best = level;
                row = y;
            }
        }
        return row;
    };
    EXPECT_GT (strokeRow (low), strokeRow (high) + (int) (plotH / 2.0f));
    EXPECT_EQ (strokeRow (lowAgain), strokeRow (low));
}

TEST (RateLaneText, KnobValueTexts)
{
    struct Case
    {
        double value;
        bool synced;
        const char* text;
    };
    const Case cases[] = {
        { 1.0 / 3.0, true, "1/8" }, { 1.0 / 3.0, false, "2.0/s" }, { 0.5, true, "1/8T" },  { 0.5, false, "3.9/s" },
        { 0.0, true, "1 bar" },     { 0.0, false, "0.5/s" },       { 1.0, true, "1/64" },  { 1.0, false, "30.0/s" },
        { 1.2, true, "" },          { -0.06, true, "" },           { std::nan (""), true, "" }, { 7.0, false, "30.0/s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (RateLane::valueText (c.value, c.synced), juce::String (c.text)) << c.value << (c.synced ? " synced" : " free");
}

TEST (RateLanePage, ButtonsServeTheLane)
{
    editorkit::EditorFixture f;
    auto& page = EditorTestAccess::patternPage (f.editor());
    f.editor().showPage (QuillonAudioProcessorEditor::pagePattern);
    auto& rate = page.getRateLane();
    auto& p = f.processor();

    // The tool button walks POINTS -> DRAW -> STEP -> POINTS.
    auto& tool = PatternPageTestAccess::toolButton (page);
    for (const char* caption : { "DRAW", "STEP", "POINTS" })
    {
        tool.triggerClick();
        testaudio::pumpUntil ([&] { return tool.getButtonText() == caption; });
        EXPECT_EQ (tool.getButtonText(), juce::String (caption));
        EXPECT_EQ (RateLane::toolName (rate.tool), juce::String (caption));
    }

    // USE RATE PATTERN selects pattern 24 and gives the old one back.
    const int before = p.makeSettings().pattern;
    ASSERT_NE (before, ql::ratePatternIndex);
    auto& use = PatternPageTestAccess::useRateButton (page);
    use.triggerClick();
    testaudio::pumpUntil ([&] { return p.makeSettings().pattern == ql::ratePatternIndex; });
    EXPECT_EQ (p.makeSettings().pattern, ql::ratePatternIndex);
    use.triggerClick();
    testaudio::pumpUntil ([&] { return p.makeSettings().pattern == before; });
    EXPECT_EQ (p.makeSettings().pattern, before);
    EXPECT_FALSE (use.getToggleState());

    // FLAT 1/8: the whole lane at the 1/8 division, drawn.
    ProcessorTestAccess::model (p).laneCurve[(size_t) lane][700].store (0.9f);
    ProcessorTestAccess::model (p).laneDrawn[(size_t) lane].store (false);
    PatternPageTestAccess::flatButton (page).triggerClick();
    testaudio::pumpUntil ([&] { return p.laneDrawn[(size_t) lane].load(); });
    EXPECT_TRUE (p.laneDrawn[(size_t) lane].load());
    EXPECT_EQ (juce::String (ql::divisionNames[(size_t) ql::divisionIndex (p.laneCurve[(size_t) lane][700].load())]), "1/8");
}

TEST (RateLanePage, BarsButtonsFollowTheBuildLength)
{
    editorkit::EditorFixture f;
    auto& page = EditorTestAccess::patternPage (f.editor());
    auto& bars = PatternPageTestAccess::barsButtons (page);
    const auto visibleCount = [&]
    {
        int n = 0;
        for (auto& b : bars)
            n += b.isVisible() ? 1 : 0;
        return n;
    };

    struct Case
    {
        int lengthIndex, visible;
    };
    for (const auto& c : { Case { 2, 0 }, Case { 3, 0 }, Case { 4, 2 }, Case { 5, 4 } })
    {
        f.setParameter ("length", (float) c.lengthIndex);
        page.refresh();
        EXPECT_EQ (visibleCount(), c.visible) << c.lengthIndex;
    }

    const char* captions[] { "BARS 1-8", "BARS 9-16", "BARS 17-24", "BARS 25-32" };
    ASSERT_EQ (bars.size(), std::size (captions));
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ (bars[i].getButtonText(), captions[i]);

    // BARS 25-32 on a 32-bar build, then 16 bars: back to the first page.
    bars[3].triggerClick();
    testaudio::pumpUntil ([&] { return page.getHitGrid().page == 3; });
    EXPECT_EQ (page.getHitGrid().page, 3);
    f.setParameter ("length", 4.0f);
    page.refresh();
    EXPECT_EQ (page.getHitGrid().page, 0);
    EXPECT_TRUE (bars[0].getToggleState());
}

TEST (RateLanePlayhead, FollowsThePositionThatProcessBlockPublishes)
{
    editorkit::EditorFixture f;
    f.editor().showPage (QuillonAudioProcessorEditor::pagePattern);
    auto& rate = EditorTestAccess::patternPage (f.editor()).getRateLane();
    const auto plot = rate.plotArea();

    f.play (12.0, 128.0, true); // 8 bars: beat 12 is 3/8 of the build
    ASSERT_TRUE (f.processor().isPlaying.load());
    const auto image = f.snapshot();
    const auto origin = f.editor().getLocalPoint (&rate, juce::Point<int>());
    const int expected = (int) (plot.getX() + f.processor().playPosition.load() / 32.0 * plot.getWidth());
    EXPECT_NEAR (f.processor().playPosition.load(), 12.0, 0.05);

    const auto c = image.getPixelAt (origin.x + expected, origin.y + 19); // in the strip under the title
    EXPECT_GT (std::min ({ c.getRed(), c.getGreen(), c.getBlue() }), 180) << c.toDisplayString (true);
}
} // namespace
