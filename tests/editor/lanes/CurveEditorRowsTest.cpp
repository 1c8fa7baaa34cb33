// The rows under the lane editor's plot: chop cells bright where they fire and faint where not,
// hit ticks by velocity, the effect edition's gate row, the PATTERN EDITED mark, and the texts of
// the row labels, the hit caption and the tape-stop wedge. Pixels are read against the same
// picture without the thing drawn, away from text.

#include "LaneViewKit.h"

#include "editor/CurveEditor.h"
#include "ui/ColourTables.h"

#include <gtest/gtest.h>

namespace
{
using testpixels::distance;
using testpixels::over;
using LaneEditor = laneviews::Standalone<CurveEditor>;

// At 1248 x 320 the plot is (88, 28, 1146, 194) over 32 beats; the chop rows start at 226, the
// hit row at 289.
constexpr int width = 1248, height = 320;
constexpr float plotBottom = 222.0f;

float xOfBeat (double beat) { return 88.0f + (float) (beat / 32.0) * 1146.0f; }
int rowY (int row) { return (int) plotBottom + 4 + 12 * row; }

/** Chops of one bar with action `kind` on row `row` over steps first..last, at a threshold. */
std::shared_ptr<const ql::ChopPattern> chopsWith (int row, int kind, int first, int last, float threshold)
{
    auto chops = std::make_shared<ql::ChopPattern>();
    chops->bars = 8;
    chops->steps.resize (128);
    for (int i = first; i <= last; ++i)
    {
        chops->steps[(size_t) i].rows[(size_t) row] = (std::uint8_t) kind;
        chops->steps[(size_t) i].threshold = threshold;
    }
    return chops;
}

int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += distance (image.getPixelAt (x, y), colour) <= tolerance ? 1 : 0;
    return n;
}

TEST (CurveEditorRows, ChopCellsShowWhetherTheyFire)
{
    LaneEditor lv (width, height);
    auto& p = lv.processor();
    // The Chop lane drawn at full amount, so the Chop knob alone sets the amount.
    p.setPoints (ql::laneGlitch, { { 0, 1, 0 }, { 1, 1, 0 } });
    p.clearChops();
    lv.window.setParameter ("glitch", 0.0f);
    const auto plain = lv.snapshot();

    // Steps 8..15 of row 0 (x 159.6 .. 231.2): probe 2 px inside the left edge, off the label.
    const int x = 162, y = rowY (0) + 5;
    const auto colour = ui::chopColour (2);
    const struct
    {
        float glitch, threshold;
        bool rowOn, active;
    } cases[] {
        { 0.0f, 0.0f, true, true },   // a step at 0 fires whenever its row is on
        { 0.0f, 0.5f, true, false },  // no amount: a step above 0 is faint
        { 0.6f, 0.5f, true, true },
        { 0.4f, 0.5f, true, false },
        { 0.6f, 0.5f, false, false }, // a switched-off row is faint throughout
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.glitch) + " " + juce::String (c.threshold) + " " + juce::String ((int) c.rowOn));
        lv.window.setParameter ("glitch", c.glitch);
        lv.window.setParameter ("chopRow0", c.rowOn ? 1.0f : 0.0f);
        p.setChopPattern (chopsWith (0, 2, 8, 15, c.threshold));
        const auto image = lv.snapshot();
        // The row's own background and label follow the switch too, so compare with a plain
        // picture of the same switch state: only with the row on is that the first picture.
        if (c.rowOn)
            EXPECT_LE (distance (image.getPixelAt (x, y), over (plain.getPixelAt (x, y), colour.withAlpha ((juce::uint8) (c.active ? 0xE6 : 0x38)))), 3);
        else
            EXPECT_GT (distance (image.getPixelAt (x, y), colour), 100);
    }

    // Three neighbouring Short Decay steps are three cells: black end marks between them.
    lv.window.setParameter ("chopRow3", 1.0f);
    p.setChopPattern (chopsWith (3, 8, 40, 42, 0.0f));
    const auto decays = lv.snapshot();
    const int cellEnd = (int) (88.0f + 41.0f * 1146.0f / 128.0f) - 2; // inside step 40's end mark
    const auto dec = ui::chopColour (8);
    EXPECT_GT (distance (decays.getPixelAt (cellEnd, rowY (3) + 5), over (plain.getPixelAt (cellEnd, rowY (3) + 5), dec.withAlpha ((juce::uint8) 0xE6))), 20);
    EXPECT_LE (distance (decays.getPixelAt (cellEnd - 4, rowY (3) + 5), over (plain.getPixelAt (cellEnd - 4, rowY (3) + 5), dec.withAlpha ((juce::uint8) 0xE6))), 3);
}

TEST (CurveEditorRows, HitTicksStandByVelocity)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    p.setHits ({});
    e.hits.clear();
    const auto plain = lv.snapshot();
    const auto accent = juce::Colour (lv.theme().accent).withAlpha ((juce::uint8) 0xE6);

    ql::Hit loud, soft, late;
    loud.time = 4.0;
    soft.time = 8.0;
    soft.velocity = 0.0f;
    late.time = 31.8; // in the drop gap
    e.hits = { loud, soft, late };
    e.gapBeats = 0.5;
    const auto image = lv.snapshot();

    // Velocity 1: 18 px from y 291; velocity 0: 8.1 px from y 300.9.
    const struct
    {
        double beat;
        int y;
        bool tick;
    } probes[] {
        { 4.0, 292, true }, { 4.0, 308, true }, { 8.0, 296, false }, { 8.0, 305, true }, { 31.8, 305, false },
    };
    for (const auto& c : probes)
    {
        SCOPED_TRACE (juce::String (c.beat) + " " + juce::String (c.y));
        const int x = (int) xOfBeat (c.beat) + 1;
        const auto below = plain.getPixelAt (x, c.y);
        EXPECT_LE (distance (image.getPixelAt (x, c.y), c.tick ? over (below, accent) : below), 2);
    }
}

TEST (CurveEditorRows, EffectEditionShowsTheGateOnlyForTheRatePattern)
{
    LaneEditor lv (width, height, 0, editorkit::Edition::effect);
    auto& e = lv.view;
    ql::Hit h;
    h.time = 4.0;
    e.hits.clear();
    const auto plain = lv.snapshot();
    e.hits = { h };
    const int x = (int) xOfBeat (4.0) + 1, y = 305;
    const auto accent = juce::Colour (lv.theme().accent).withAlpha ((juce::uint8) 0xE6);

    for (const int pattern : { 3, 24 })
    {
        e.pattern = pattern;
        lv.window.setParameter ("midiOnly", 1.0f); // no part in the effect edition
        const auto image = lv.snapshot();
        EXPECT_LE (distance (image.getPixelAt (x, y), pattern == 24 ? over (plain.getPixelAt (x, y), accent) : plain.getPixelAt (x, y)), 2)
            << pattern;
        EXPECT_EQ (e.hitCaption(), pattern == 24 ? "TRACK GATE" : "NO GATE");
    }
}

TEST (CurveEditorRows, PatternEditedMarkFollowsTheEditedHits)
{
    for (const auto edition : { editorkit::Edition::instrument, editorkit::Edition::effect })
    {
        LaneEditor lv (width, height, 0, edition);
        auto& p = lv.processor();
        const juce::Rectangle<int> mark (1114, 206, 116, 14);
        const auto accent = juce::Colour (lv.theme().accent);

        p.setCustomPattern (nullptr);
        EXPECT_EQ (pixelsNear (lv.snapshot(), mark, accent, 40), 0);

        p.setHits ({}); // edited for the pattern and length in use
        EXPECT_GT (pixelsNear (lv.snapshot(), mark, accent, 40), 20);

        // MIDI Only hides it in the instrument only.
        lv.window.setParameter ("midiOnly", 1.0f);
        const int shown = pixelsNear (lv.snapshot(), mark, accent, 40);
        if (edition == editorkit::Edition::instrument)
            EXPECT_EQ (shown, 0);
        else
            EXPECT_GT (shown, 20);

        // Edited for another pattern: not the hits in use.
        lv.window.setParameter ("midiOnly", 0.0f);
        lv.window.setParameter ("pattern", 5.0f);
        EXPECT_EQ (pixelsNear (lv.snapshot(), mark, accent, 40), 0);
    }
}

TEST (CurveEditorRows, Texts)
{
    const auto more = juce::String::fromUTF8 (" \xe2\x96\xb8");
    const struct
    {
        int row, kind;
        juce::String text;
    } labels[] {
        { 0, 2, "REPEAT 1/16" + more }, { 0, 4, "REPEAT 1/64" + more }, { 0, 99, "REPEAT " + more },
        { 1, 6, "PITCH +12" + more },   { 2, 7, "REVERSE" },            { 3, 8, "DECAY" + more },
        { 3, 9, "MUTE" + more },        { 3, 11, "RELEASE" + more },    { 3, 12, "SWELL" + more },
        { 4, 10, "TAPE" },
    };
    for (const auto& c : labels)
        EXPECT_EQ (CurveEditor::rowLabel (c.row, c.kind), c.text) << c.row << " " << c.kind;

    // The number is the drawn tail in bars; hundredths when the chosen stop is under a bar.
    const struct
    {
        double chosen, tail;
        const char* text;
    } wedges[] {
        { 3.0, 3.0, "TAPE STOP 0.75 BAR" },
        { 8.0, 8.0, "TAPE STOP 2 BAR" },
        { 4.0, 4.0, "TAPE STOP 1 BAR" },
        { 2.0, 4.0, "TAPE STOP 1.00 BAR" }, // 2 beats drawn over the last bar by the end fill
        { 1.0, 1.0, "TAPE STOP 0.25 BAR" },
    };
    for (const auto& c : wedges)
        EXPECT_EQ (CurveEditor::tapeStopText (c.chosen, c.tail), c.text);

    LaneEditor lv (width, height);
    auto& e = lv.view;
    EXPECT_EQ (e.hitCaption(), "HITS 1/16");
    e.gridBox.setSelectedId (1, juce::dontSendNotification);
    EXPECT_EQ (e.hitCaption(), "HITS 1 bar");
    lv.window.setParameter ("midiOnly", 1.0f);
    EXPECT_EQ (e.hitCaption(), "MIDI NOTES");
}
} // namespace
