// The gate roll: adding, stretching, moving and erasing notes, the hit zones of drawn (cut)
// notes, and its picture.

#include "editor/GateRoll.h"
#include "processor/PluginProcessor.h"
#include "support/EditorKit.h"
#include "support/Pixels.h"
#include "support/TempHome.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

namespace
{
using editorkit::operator|;

// 640 x 100 px over a one-bar build: 160 px a beat; notes from y 28.
constexpr int rollWidth = 640, rollHeight = 100;
// A y inside the note area, which starts at y 28.
constexpr float mid = 60.0f;

// 640 px over four beats gives 160 px a beat; e.g. at (1.26) is x 201.6.
juce::Point<float> at (double beat) { return { (float) beat * 160.0f, mid }; }

// Duration 0 by default, so a hit without a drawn length can be built.
ql::Hit hit (double time, double duration = 0.0)
{
    ql::Hit h;
    h.time = time;
    h.duration = duration;
    return h;
}

struct GateFixture : ::testing::Test
{
    editorkit::LoneView<GateRoll> rig { rollWidth, rollHeight };
    QuillonAudioProcessor& processor = rig.processor;
    GateRoll& roll = rig.view;
    int changes = 0;

    GateFixture()
    {
        roll.onChange = [this] { ++changes; };
        setChoice ("dropGap", 0);
        // The "length" choice is set to the index where ql::lengthBars holds 1, giving the
        // one-bar, four-beat build.
        setChoice ("length", (int) std::distance (ql::lengthBars.begin(),
                                                  std::find (ql::lengthBars.begin(), ql::lengthBars.end(), 1)));
        processor.setHits ({});
    }

    void setChoice (const char* id, int index) { editorkit::setPlain (processor, id, (float) index); }

    std::vector<ql::Hit> hits() const { return processor.getHits(); }
};

TEST_F (GateFixture, AClickAddsASnappedNoteThatTheDragStretches)
{
    struct Case
    {
        const char* what;
        double press;
        juce::ModifierKeys mods;
        double dragTo, time, duration;
    };
    // "snapped": the press at 1.26 lands on 1.25, and the drag to 2.1 ends on 2.0, so 2.0 − 1.25 =
    // 0.75; "near the end": 3.95 goes to 3.75, the last step start; "past the end": 4.0 − 2.0 =
    // 2.0.
    const Case cases[] = {
        { "snapped", 1.26, editorkit::left, 2.1, 1.25, 0.75 },
        { "Ctrl: off the grid, free stretch", 1.26, editorkit::left | editorkit::ctrl, 1.5, 1.26, 0.24 },
        { "Ctrl: at least a 64th", 1.26, editorkit::left | editorkit::ctrl, 1.0, 1.26, 1.0 / 64.0 },
        { "near the end: the last step", 3.95, editorkit::left, 3.95, 3.75, 0.25 },
        { "stretched past the end", 2.0, editorkit::left, 9.0, 2.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        processor.setHits ({});
        editorkit::Gesture g (roll, at (c.press), c.mods);
        // Pressing on empty space adds a note one step (0.25) long and goes straight to
        // stretching, mode 2.
        EXPECT_EQ (roll.getDragMode(), 2) << c.what;
        ASSERT_EQ (hits().size(), 1u) << c.what;
        EXPECT_NEAR (hits()[0].duration, 0.25, 1.0e-9) << c.what;
        g.dragTo (at (c.dragTo));
        g.release();
        ASSERT_EQ (hits().size(), 1u) << c.what;
        EXPECT_NEAR (hits()[0].time, c.time, 1.0e-6) << c.what;
        EXPECT_NEAR (hits()[0].duration, c.duration, 1.0e-6) << c.what;
    }
    // Each of the five cases reports at least twice, once for the add and once for the stretch.
    EXPECT_GE (changes, 10);
}

TEST_F (GateFixture, AGeneratedHitBecomesANoteOfItsDrawnLength)
{
    struct Case
    {
        std::vector<double> times;
        double duration;
    };
    for (const auto& c : { Case { { 0.0, 1.0 }, 0.55 }, Case { { 0.0, 0.02, 1.0 }, 0.02 } })
    {
        std::vector<ql::Hit> list;
        for (double t : c.times)
            list.push_back (hit (t));
        processor.setHits (list);
        // One pixel right of beat 0 lands on the first hit; its duration then takes the length the
        // roll draws for it, e.g. 0.02, the gap to the next hit at 0.02.
        editorkit::click (roll, at (0.0) + juce::Point<float> (1.0f, 0.0f));
        EXPECT_NEAR (hits()[0].duration, c.duration, 1.0e-9);
        EXPECT_EQ (hits().size(), c.times.size());
    }
}

TEST_F (GateFixture, MovesKeepTheGrabAndStayInTheBuild)
{
    processor.setHits ({ hit (1.0, 0.5) });
    {
        // Grabbed 0.2 into the note: the drag to 2.3 places its start near 2.1, which snaps to
        // 2.0, and the length stays 0.5.
        editorkit::Gesture g (roll, at (1.2), editorkit::left);
        EXPECT_EQ (roll.getDragMode(), 1);
        g.dragTo (at (2.3));
        EXPECT_DOUBLE_EQ (hits()[0].time, 2.0);
        EXPECT_DOUBLE_EQ (hits()[0].duration, 0.5);
        g.release();
    }
    {
        // Grabbed at its start and thrown past the end, off the grid: held a 64th before it.
        editorkit::Gesture g (roll, at (2.0), editorkit::left | editorkit::ctrl);
        g.dragTo (at (6.0));
        EXPECT_DOUBLE_EQ (hits()[0].time, 4.0 - 1.0 / 64.0);
        EXPECT_DOUBLE_EQ (hits()[0].duration, 1.0 / 64.0);
        g.release();
    }

    // Stretching to the left of the start leaves a 64th.
    processor.setHits ({ hit (1.0, 0.5) });
    // 1.5 is the note's end (1.0 + 0.5), so the press stretches instead of moving.
    editorkit::Gesture g (roll, at (1.5), editorkit::left);
    EXPECT_EQ (roll.getDragMode(), 2);
    g.dragTo (at (0.5));
    EXPECT_DOUBLE_EQ (hits()[0].duration, 1.0 / 64.0);
    g.release();
    EXPECT_EQ (roll.getDragMode(), 0);
}

TEST_F (GateFixture, HitZonesFollowWhatIsDrawn)
{
    // A 4-beat note cut at 1.0 by the next one: past the cut there is nothing to grab.
    processor.setHits ({ hit (0.0, 3.0), hit (1.0, 0.5), hit (3.5, 0.001) });
    bool onEdge = false;
    struct Case
    {
        float x;
        int index;
        bool edge;
    };
    const Case cases[] = {
        { 100.0f, 0, false }, { 154.0f, 0, true },  { 159.0f, 0, true },    // the cut end of the first note
        { 170.0f, 1, false }, { 234.0f, 1, true },  { 244.0f, 1, true },    // 6 px left to 4 px right of 1.5
        { 245.0f, -1, false }, { 477.0f, -1, false },                        // nothing at the first's hidden end
        { 560.0f, 2, true },  { 564.0f, 2, true },   { 568.0f, 2, true },    // a narrow note still gets 4 px
        { 569.0f, -1, false },
    };
    for (const auto& c : cases)
    {
        // y 5 lies above the note rows starting at 28, yet hits are still found, so only x decides
        // here.
        EXPECT_EQ (roll.hitAt ({ c.x, 5.0f }, onEdge), c.index) << c.x;
        EXPECT_EQ (onEdge, c.edge) << c.x;
    }
}

TEST_F (GateFixture, ErasingAlongADragAndDoubleClicks)
{
    processor.setHits ({ hit (0.5, 0.25), hit (1.5, 0.25), hit (2.5, 0.25), hit (3.5, 0.25) });
    // The right button, or the left one with Alt, both start erasing.
    for (auto mods : { editorkit::right, editorkit::left | editorkit::alt })
    {
        processor.setHits ({ hit (0.5, 0.25), hit (1.5, 0.25), hit (2.5, 0.25), hit (3.5, 0.25) });
        editorkit::Gesture g (roll, at (0.1), mods);
        EXPECT_EQ (roll.getDragMode(), 3);
        // The sweep from 0.1 to just under 3.0 passes the notes at 0.5, 1.5 and 2.5, leaving only
        // the one at 3.5.
        for (double b = 0.2; b < 3.0; b += 0.05)
            g.dragTo (at (b));
        g.release();
        ASSERT_EQ (hits().size(), 1u);
        EXPECT_DOUBLE_EQ (hits()[0].time, 3.5);
    }

    // A double click on the last note removes it.
    editorkit::click (roll, at (3.55), editorkit::left, 2);
    EXPECT_TRUE (hits().empty());
}

TEST_F (GateFixture, PaintsNotesGridAndPlayhead)
{
    processor.setHits ({ hit (1.0, 1.0) });
    // 6.5 beats wrap to 2.5 in a four-beat build, which is x 400, the pixel checked for the
    // playhead.
    processor.playPosition = 6.5; // 2.5 in a one-bar build
    juce::Image image (juce::Image::ARGB, rollWidth, rollHeight, true);
    {
        juce::Graphics g (image);
        roll.paint (g);
    }
    // x 240 is beat 1.5, inside the note from 1 to 2; x 530 is about beat 3.3, where there is no
    // note.
    const auto note = image.getPixelAt (240, 60);
    EXPECT_GT (note.getBlue(), 200);
    EXPECT_GT (note.getBlue(), note.getRed() + 60);
    const auto playhead = image.getPixelAt (400, 60);
    EXPECT_GT (playhead.getBrightness(), 0.75f);
    const auto empty = image.getPixelAt (530, 60);
    EXPECT_LT (empty.getBrightness(), 0.5f);

    // No size, no build: nothing breaks.
    roll.setSize (0, 0);
    juce::Image tiny (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (tiny);
    roll.paint (g);
    editorkit::click (roll, { 0.0f, 0.0f });
}
} // namespace
