// The hit grid: where the pointer lands, painting, erasing and stretching hits, the menu request,
// its picture (drop gap, hits, playhead) and that an edit is heard in the next block.

#include "editor/HitGrid.h"
#include "support/EditorKit.h"
#include "support/Pixels.h"
#include "support/TestAudio.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

namespace
{
using editorkit::operator|;

// 696 x 344 px: cells 640 px wide (160 px a beat) and rows 40 px high, from (50, 20).
constexpr int gridWidth = 696, gridHeight = 344;
constexpr float pxPerBeat = 160.0f, rowHeight = 40.0f;

void setChoice (QuillonAudioProcessor& p, const char* id, int index) { editorkit::setPlain (p, id, (float) index); }

int lengthIndex (int bars)
{
    const auto& table = ql::lengthBars;
    return (int) std::distance (table.begin(), std::find (table.begin(), table.end(), bars));
}

std::vector<double> timesOf (const std::vector<ql::Hit>& hits)
{
    std::vector<double> t;
    for (const auto& h : hits)
        t.push_back (h.time);
    return t;
}

struct GridFixture : ::testing::Test
{
    editorkit::LoneView<HitGrid> rig { gridWidth, gridHeight };
    QuillonAudioProcessor& processor = rig.processor;
    HitGrid& grid = rig.view;
    int menus = 0;

    GridFixture()
    {
        grid.onMenu = [this] { ++menus; };
        setBars (4);
        setChoice (processor, "dropGap", 0);
        processor.setHits ({});
    }

    void setBars (int bars) { setChoice (processor, "length", lengthIndex (bars)); }

    void setHitTimes (std::initializer_list<double> times)
    {
        std::vector<ql::Hit> hits;
        for (double t : times)
        {
            ql::Hit h;
            h.time = t;
            hits.push_back (h);
        }
        processor.setHits (hits);
    }

    std::vector<double> times() const { return timesOf (processor.getHits()); }

    /** The middle of a beat's row, at the beat's x, on the grid's page. */
    juce::Point<float> at (double beat, float dy = 0.0f) const
    {
        const int bar = (int) std::floor (beat / 4.0);
        return { 50.0f + (float) (beat - 4.0 * bar) * pxPerBeat, 20.0f + (bar - grid.page * 8 + 0.5f) * rowHeight + dy };
    }
};

TEST_F (GridFixture, PointerToBeatAcrossPagesAndPastTheBuild)
{
    struct Case
    {
        int bars, page;
        juce::Point<float> at;
        double beat;
    };
    const Case cases[] = {
        { 4, 0, { 50.0f + 0.4f * pxPerBeat, 20.0f + 2.5f * rowHeight }, 8.4 },         // bar 3
        { 4, 0, { 50.0f + 0.4f * pxPerBeat, 20.0f + 6.5f * rowHeight }, 12.4 },        // a dimmed row counts as bar 4
        { 4, 0, { 50.0f + 0.4f * pxPerBeat, -30.0f }, 0.4 },                           // above the grid: row 0
        { 4, 0, { 10.0f, 25.0f }, 0.0 },                                               // left of the cells
        { 4, 0, { 900.0f, 25.0f }, 4.0 * 0.9999 },                                     // right of the cells
        { 16, 1, { 50.0f + 1.0f * pxPerBeat, 20.0f + 0.5f * rowHeight }, 33.0 },       // page 2 starts at bar 9
        { 16, 1, { 50.0f + 1.0f * pxPerBeat, 20.0f + 7.5f * rowHeight }, 61.0 },       // bar 16
        { 32, 3, { 50.0f + 3.5f * pxPerBeat, 20.0f + 7.5f * rowHeight }, 127.5 },      // the last bar of the longest build
    };

    for (const auto& c : cases)
    {
        setBars (c.bars);
        grid.page = c.page;
        EXPECT_NEAR (grid.beatAt (c.at), c.beat, 1.0e-9) << c.bars << " bars, page " << c.page << ", " << c.at.toString();
    }
}

TEST_F (GridFixture, ClicksAndDragsPaintAtTheStep)
{
    // A 1/6-beat step: a click 0.4 beat into bar 2 paints the cell's start, 1/3 beat in.
    grid.step = 1.0 / 6.0;
    editorkit::click (grid, at (4.4));
    ASSERT_EQ (times().size(), 1u);
    EXPECT_NEAR (times()[0], 4.0 + 1.0 / 3.0, 1.0e-9);

    // A click on a cell that holds a hit adds nothing.
    editorkit::click (grid, at (4.4));
    EXPECT_EQ (times().size(), 1u);

    // A drag paints every cell from the press to the pointer.
    grid.step = 0.5;
    editorkit::Gesture g (grid, at (8.1), editorkit::left);
    g.dragTo (at (9.7));
    g.release();
    const std::vector<double> expected { 4.0 + 1.0 / 3.0, 8.0, 8.5, 9.0, 9.5 };
    auto got = times();
    ASSERT_EQ (got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR (got[i], expected[i], 1.0e-9);
    EXPECT_EQ (menus, 0);

    // Presses outside the cells (grown by 2 px) do nothing, and neither does their drag.
    editorkit::Gesture outside (grid, { 20.0f, 60.0f }, editorkit::left);
    outside.dragTo (at (14.0));
    outside.release();
    EXPECT_EQ (times().size(), expected.size());
}

TEST_F (GridFixture, ErasingAndTheMenuRequest)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        double from, to; // beats of the press and of the release (a drag when they differ)
        std::vector<double> left;
        int menus;
    };

    const Case cases[] = {
        { "right click within 0.02 beat", editorkit::right, 4.015, 4.015, { 8.0, 8.5, 9.0, 12.0 }, 0 },
        { "right click past the box, empty cell", editorkit::right, 4.3, 4.3, { 4.0, 8.0, 8.5, 9.0, 12.0 }, 1 },
        { "Alt-click on an empty cell", editorkit::left | editorkit::alt, 5.0, 5.0, { 4.0, 8.0, 8.5, 9.0, 12.0 }, 0 },
        { "Alt-click on a hit", editorkit::left | editorkit::alt, 12.0, 12.0, { 4.0, 8.0, 8.5, 9.0 }, 0 },
        { "Alt-drag across a row", editorkit::left | editorkit::alt, 7.6, 9.1, { 4.0, 12.0 }, 0 },
        { "right drag from an empty cell", editorkit::right, 7.6, 8.6, { 4.0, 9.0, 12.0 }, 0 },
        { "right press moved under 5 px: a click", editorkit::right, 7.6, 7.6 + 4.0 / pxPerBeat, { 4.0, 8.0, 8.5, 9.0, 12.0 }, 1 },
        { "right drag on a hit", editorkit::right, 8.0, 8.0 + 3.0 / pxPerBeat, { 4.0, 8.5, 9.0, 12.0 }, 0 },
    };

    for (const auto& c : cases)
    {
        setHitTimes ({ 4.0, 8.0, 8.5, 9.0, 12.0 });
        menus = 0;
        grid.step = 0.5;
        editorkit::Gesture g (grid, at (c.from), c.mods);
        if (c.to != c.from)
            g.dragTo (at (c.to));
        g.release();

        EXPECT_EQ (times(), c.left) << c.what;
        EXPECT_EQ (menus, c.menus) << c.what;
    }

    // Without a menu handler the right click on an empty cell does nothing at all.
    grid.onMenu = nullptr;
    setHitTimes ({ 4.0 });
    editorkit::click (grid, at (6.0), editorkit::right);
    EXPECT_EQ (times(), std::vector<double> { 4.0 });
}

TEST_F (GridFixture, ARightClickAnywhereOnAHitsBoxErasesIt)
{
    // A plain hit at beat 4 before one at 8 is drawn a sixteenth long: x 50 .. 90 in bar 2's row.
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        std::vector<double> left;
        int menus;
    };

    const auto row1 = [this] (float x) { return juce::Point<float> (x, at (4.0).y); };
    const Case cases[] = {
        { "its start", row1 (50.0f), { 8.0 }, 0 },
        { "its middle", row1 (70.0f), { 8.0 }, 0 },
        { "its end", row1 (89.5f), { 8.0 }, 0 },
        { "high in its row, over a low box", row1 (70.0f).translated (0.0f, -rowHeight * 0.5f + 2.0f), { 8.0 }, 0 },
        { "just past its end", row1 (93.0f), { 4.0, 8.0 }, 1 },
        { "the same x two bars later", juce::Point<float> (70.0f, at (12.2).y), { 4.0, 8.0 }, 1 },
    };

    for (const auto& c : cases)
    {
        setHitTimes ({ 4.0, 8.0 });
        menus = 0;
        editorkit::click (grid, c.at, editorkit::right);
        EXPECT_EQ (times(), c.left) << c.what;
        EXPECT_EQ (menus, c.menus) << c.what;
    }

    // A held hit over a bar line erases from either of its rows; Alt-click erases the same way.
    ql::Hit held;
    held.time = 3.0;
    held.duration = 2.0;
    processor.setHits ({ held });
    menus = 0;
    editorkit::click (grid, at (4.75), editorkit::left | editorkit::alt);
    EXPECT_TRUE (processor.getHits().empty());
    processor.setHits ({ held });
    editorkit::click (grid, at (3.5), editorkit::right);
    EXPECT_TRUE (processor.getHits().empty());
    EXPECT_EQ (menus, 0);

    // A hit in the drop gap is not drawn, so its cell is empty space there.
    setChoice (processor, "dropGap", 3); // one beat
    setHitTimes ({ 15.5 });
    EXPECT_EQ (grid.hitBoxAt (at (15.6)), -1);
}

TEST_F (GridFixture, DraggingTheEndGripHoldsAHitAndSwallowsThenRestoresHits)
{
    setHitTimes ({ 4.0, 4.5, 5.0, 5.5, 6.5 });
    grid.step = 0.25;

    // The grip of the hit at beat 4 sits at its drawn end, 4.25.
    const auto grip = at (4.25).translated (-2.0f, 0.0f);
    ASSERT_EQ (grid.edgeAt (grip), 0);

    editorkit::Gesture g (grid, grip, editorkit::left);
    g.dragTo (at (6.1));
    auto hits = processor.getHits();
    EXPECT_EQ (timesOf (hits), (std::vector<double> { 4.0, 6.5 }));
    EXPECT_DOUBLE_EQ (hits[0].duration, 2.0);

    g.dragTo (at (5.0));
    hits = processor.getHits();
    EXPECT_EQ (timesOf (hits), (std::vector<double> { 4.0, 5.0, 5.5, 6.5 }));
    EXPECT_DOUBLE_EQ (hits[0].duration, 1.0);

    // Shorter than a step is one step.
    g.dragTo (at (3.9));
    g.release();
    hits = processor.getHits();
    EXPECT_DOUBLE_EQ (hits[0].duration, 0.25);
    EXPECT_EQ (hits.size(), 5u);
}

TEST_F (GridFixture, AGripOnABarLineBelongsToTheEarlierRow)
{
    ql::Hit held;
    held.time = 2.0;
    held.duration = 2.0; // ends on the line between bars 1 and 2
    processor.setHits ({ held });

    const juce::Point<float> endOfRow0 (50.0f + 640.0f - 2.0f, 20.0f + 0.5f * rowHeight);
    const juce::Point<float> startOfRow1 (52.0f, 20.0f + 1.5f * rowHeight);
    EXPECT_EQ (grid.edgeAt (endOfRow0), 0);
    EXPECT_EQ (grid.edgeAt (startOfRow1), -1);
    EXPECT_EQ (grid.edgeAt (endOfRow0.translated (-7.0f, 0.0f)), -1);
}

TEST_F (GridFixture, PictureShowsHitsTheDropGapAndNoHitsInIt)
{
    setChoice (processor, "dropGap", 3); // one beat
    ASSERT_DOUBLE_EQ (processor.makeSettings().dropGap, 1.0);
    setHitTimes ({ 13.0, 15.25 });
    const auto image = grid.createComponentSnapshot (grid.getLocalBounds(), true, 1.0f);
    const auto& theme = ui::themes[0];

    // Cells 13 and 5 of the last bar: the first lies in the gap. Sampled low in the box, under no hit.
    const auto cellPixel = [&] (int k) { return image.getPixelAt (50 + k * 40 + 20, (int) (20 + 3 * rowHeight + 4)); };
    EXPECT_GT (cellPixel (13).getRed(), cellPixel (13).getBlue() + 8);
    EXPECT_LE (std::abs (cellPixel (5).getRed() - cellPixel (5).getBlue()), 8);

    // The hit at beat 13 (bar 4, cell 4) is drawn in the accent; the one at 15.25 is not drawn.
    const auto accent = theme.accentColour();
    const auto hitPixel = [&] (double beat) { return image.getPixelAt ((int) at (beat).x + 5, (int) (20 + 3 * rowHeight + rowHeight - 8)); };
    EXPECT_LT (testpixels::distance (hitPixel (13.0), accent.withAlpha (1.0f)), 40);
    EXPECT_GT (testpixels::distance (hitPixel (15.25), accent.withAlpha (1.0f)), 80);
}

TEST (HitGridPlayhead, FollowsThePositionThatProcessBlockPublishes)
{
    editorkit::EditorFixture f;
    f.editor().showPage (QuillonAudioProcessorEditor::pagePattern);
    auto& grid = EditorTestAccess::patternPage (f.editor()).getHitGrid();
    const auto gw = grid.cellArea().getWidth(), rh = grid.cellArea().getHeight() / 8.0f;

    const auto brightestColumn = [&] (int row)
    {
        const auto image = f.snapshot(); // opaque, as the window shows it
        const auto origin = f.editor().getLocalPoint (&grid, juce::Point<int>());
        int best = -1, bestLevel = 0;
        const int y = (int) (20 + (row + 0.5f) * rh);
        for (int x = 50; x < 50 + (int) gw; ++x)
        {
            const auto c = image.getPixelAt (origin.x + x, origin.y + y);
            const int level = std::min ({ c.getRed(), c.getGreen(), c.getBlue() });
            if (level > bestLevel)
                best = x, bestLevel = level;
        }
        return std::pair { best, bestLevel };
    };

    f.play (5.5, 128.0, true);
    ASSERT_TRUE (f.processor().isPlaying.load());
    const auto [x, level] = brightestColumn (1);
    const double expected = 50.0 + (f.processor().playPosition.load() - 4.0) / 4.0 * gw;
    EXPECT_GT (level, 200);
    EXPECT_NEAR (x, expected, 2.0);
    EXPECT_NEAR (f.processor().playPosition.load(), 5.5, 0.05);

    f.play (5.5, 128.0, false);
    EXPECT_LT (brightestColumn (1).second, 200);

}

TEST (HitGridAudible, AnEditedHitSoundsInTheNextBlockOnItsSample)
{
    editorkit::PlayingInstrument host;
    auto& p = host.processor;
    const auto& buffer = host.buffer;
    constexpr int block = editorkit::PlayingInstrument::block;
    p.setHits ({});

    HitGrid grid (p);
    grid.setSize (gridWidth, gridHeight);
    grid.step = 0.25;

    // Silence up to the block that holds beat 1 of the song.
    constexpr juce::int64 beatOne = 24000;
    float loudest = 0.0f;
    while (host.sample + block <= beatOne)
    {
        host.next();
        loudest = std::max (loudest, testaudio::peak (buffer));
    }
    ASSERT_LT (loudest, 1.0e-4f);

    // Beat 1: bar 1, the fifth sixteenth.
    editorkit::click (grid, { 50.0f + 1.0f * pxPerBeat + 3.0f, 40.0f });
    ASSERT_EQ (timesOf (p.getHits()), std::vector<double> { 1.0 });

    // The next block takes the hit; it reaches the output the plug-in's latency later.
    const auto blockStart = host.sample;
    juce::AudioBuffer<float> out (2, 2 * block);
    for (int k = 0; k < 2; ++k)
    {
        host.next();
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, k * block, buffer, ch, 0, block);
    }
    ASSERT_TRUE (testaudio::allFinite (out));
    const int onset = testaudio::firstSampleAbove (out, 1.0e-4f);
    ASSERT_GE (onset, 0) << "the edited hit is not heard";
    EXPECT_NEAR ((double) (blockStart + onset), (double) (beatOne + p.getLatencySamples()), 2.0);
}
} // namespace
