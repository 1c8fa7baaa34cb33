// The sidechain curve editor: its four tools, the shape grid's hit test, the shape and transform
// menu's answers, the point editor and the playhead.

#include "editor/ShaperEditor.h"
#include "engine/LaneShapes.h"
#include "support/EditorKit.h"
#include "support/ProcessorTestAccess.h"
#include "support/Pixels.h"
#include "ui/ColourTables.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using editorkit::operator|;
// The step ranges below, such as 240..256, assume a curve of 256 samples.
constexpr int samples = ql::shaperResolution;

// 524 x 276 px: the plot is (12, 10, 500, 256), its bottom at 266.
constexpr float plotW = 500.0f, plotH = 256.0f, bottom = 266.0f;

juce::Point<float> px (double t, double v) { return { 12.0f + (float) t * plotW, bottom - (float) v * plotH }; }
/** The middle of sample k's column. */
float sampleX (int k) { return 12.0f + ((float) k + 0.5f) * plotW / (float) samples; }

// An editor on a new processor with multiband off, every band at 0.5, and shaper index 3, so tests
// can see edits reset the index to -1. changes counts onChange calls.
struct ShaperRig
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    ui::Look look { 0 };
    ShaperEditor editor { processor };
    int changes = 0;

    ShaperRig()
    {
        editor.setLookAndFeel (&look);
        editor.setSize (524, 276);
        editor.onChange = [this] { ++changes; };
        set ("scMulti", 0.0f);
        for (int b = 0; b < ql::numBands; ++b)
            fill (b, 0.5f);
        processor.setShaperIndex (3);
    }

    ~ShaperRig() { editor.setLookAndFeel (nullptr); }

    // Takes a plain value and converts it to 0..1 through the parameter's range before notifying
    // the host.
    void set (const char* id, float plain)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Writes straight into the model's curve of one band, bypassing the editor.
    void fill (int band, float v)
    {
        for (auto& s : ProcessorTestAccess::model (processor).shaperCurve[(size_t) band])
            s.store (v);
    }

    float at (int band, int i) const { return processor.shaperCurve[(size_t) band][(size_t) i].load(); }

    std::vector<float> curve (int band) const
    {
        std::vector<float> v;
        for (int i = 0; i < samples; ++i)
            v.push_back (at (band, i));
        return v;
    }

    /** Samples of a band that differ from `v`. */
    std::vector<int> changedFrom (int band, float v) const
    {
        std::vector<int> out;
        for (int i = 0; i < samples; ++i)
            if (at (band, i) != v)
                out.push_back (i);
        return out;
    }
};

struct ShaperFixture : ::testing::Test, ShaperRig
{
};

// Half-open: from is included, to is not.
std::vector<int> range (int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back (i);
    return v;
}

TEST_F (ShaperFixture, ToolsWriteTheSamplesUnderTheGesture)
{
    struct Case
    {
        const char* name;
        int tool;
        int grid;
        std::vector<juce::Point<float>> path; // press, drags..., release at the last
        std::vector<int> written;             // samples that changed from 0.5
        float first, last;                    // the values of the first and last written sample
    };
    // top is the y of value 1 (y = 10) and low the y of value 0.25 (y = 202). Cell sizes are 256
    // divided by the grid: 16 samples on a grid of 16, so t = 0.51 lands in cell 8, samples
    // 128..143. On a grid of 4, t = 0.3 lands in cell 1, samples 64..127. The line case's middle
    // drag has no effect on the result.
    const float top = px (0, 1).y, low = px (0, 0.25).y;
    const Case cases[] {
        { "draw click sets one sample", ShaperEditor::toolDraw, 16, { { sampleX (40), low } }, { 40 }, 0.25f, 0.25f },
        { "draw stroke fills between events", ShaperEditor::toolDraw, 16, { { sampleX (10), top }, { sampleX (20), top } }, range (10, 21), 1.0f, 1.0f },
        { "draw above the plot writes full", ShaperEditor::toolDraw, 16, { { sampleX (3), -50.0f } }, { 3 }, 1.0f, 1.0f },
        { "draw below the plot writes silence", ShaperEditor::toolDraw, 16, { { sampleX (3), 900.0f } }, { 3 }, 0.0f, 0.0f },
        { "draw left of the plot pins to 0", ShaperEditor::toolDraw, 16, { { -40.0f, top } }, { 0 }, 1.0f, 1.0f },
        { "step fills the cell", ShaperEditor::toolStep, 16, { { px (0.51, 0).x, top } }, range (128, 144), 1.0f, 1.0f },
        { "step left of the plot is cell 0", ShaperEditor::toolStep, 16, { { 2.0f, top } }, range (0, 16), 1.0f, 1.0f },
        { "step right of the plot is the last cell", ShaperEditor::toolStep, 16, { { 600.0f, top } }, range (240, 256), 1.0f, 1.0f },
        { "step on a 32 grid: 8 samples", ShaperEditor::toolStep, 32, { { px (0.01, 0).x, top } }, range (0, 8), 1.0f, 1.0f },
        { "step on a 4 grid: 64 samples", ShaperEditor::toolStep, 4, { { px (0.3, 0).x, low } }, range (64, 128), 0.25f, 0.25f },
        { "line writes from press to release", ShaperEditor::toolLine, 16, { px (0, 0), { 300.0f, 120.0f }, px (1, 1) }, range (0, 256), 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case resets band 0 and shaper index 3, so the -1 check at the end is caused by this
        // gesture.
        fill (0, 0.5f);
        processor.setShaperIndex (3);
        editor.tool = c.tool;
        editor.grid = c.grid;

        editorkit::Gesture g (editor, c.path.front(), editorkit::left);
        for (size_t i = 1; i < c.path.size(); ++i)
            g.dragTo (c.path[i]);
        g.release();

        const auto changed = changedFrom (0, 0.5f);
        EXPECT_EQ (changed, c.written);
        if (! changed.empty())
        {
            EXPECT_NEAR (at (0, changed.front()), c.first, 0.005f);
            EXPECT_NEAR (at (0, changed.back()), c.last, 0.005f);
        }
        EXPECT_EQ (processor.shaperIndex, -1);
    }
}

TEST_F (ShaperFixture, DrawStrokesMatchInEitherDirection)
{
    editor.tool = ShaperEditor::toolDraw;
    // Resets the band, draws one stroke, and returns the whole curve. The stroke must give the
    // same samples whichever end it starts from.
    const auto stroke = [this] (juce::Point<float> a, juce::Point<float> b)
    {
        fill (0, 0.5f);
        editorkit::Gesture g (editor, a, editorkit::left);
        g.dragTo (b);
        g.release();
        return curve (0);
    };
    const auto forward = stroke (px (0.1, 0.2), px (0.7, 0.9));
    const auto backward = stroke (px (0.7, 0.9), px (0.1, 0.2));
    EXPECT_EQ (forward, backward);
    EXPECT_NE (forward, std::vector<float> ((size_t) samples, 0.5f));
}

TEST_F (ShaperFixture, LineWritesOnlyOnReleaseAndShowsAPreview)
{
    editor.tool = ShaperEditor::toolLine;
    fill (0, 1.0f);
    editorkit::Gesture g (editor, px (0.1, 0.0), editorkit::left);
    // While the line is only being dragged, the curve must stay untouched.
    g.dragTo (px (0.9, 0.0));
    EXPECT_TRUE (changedFrom (0, 1.0f).empty());

    // The white preview runs along the bottom while the curve stays at the top.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    const auto preview = image.getPixelAt ((int) px (0.5, 0).x, (int) bottom);
    EXPECT_GT (preview.getBrightness(), 0.6f);

    g.release();
    EXPECT_EQ (changedFrom (0, 1.0f).size(), 206u); // samples 25..230
    EXPECT_EQ (at (0, 128), 0.0f);

    // The right button draws no line.
    fill (0, 1.0f);
    // A right-button gesture in line mode must leave every sample unchanged.
    editorkit::Gesture r (editor, px (0.1, 0.0), editorkit::right);
    r.dragTo (px (0.9, 0.0));
    r.release();
    EXPECT_TRUE (changedFrom (0, 1.0f).empty());
}

TEST_F (ShaperFixture, TheEditBandIsBandZeroUnlessMultibandIsOn)
{
    // With multiband off, the step tool writes band 0 even though band 2 is chosen. px (0.02, ...)
    // lands in cell 0, 16 samples.
    editor.tool = ShaperEditor::toolStep;
    editor.band = 2;
    editorkit::click (editor, px (0.02, 1.0));
    EXPECT_EQ (changedFrom (0, 0.5f).size(), 16u);
    EXPECT_TRUE (changedFrom (2, 0.5f).empty());

    set ("scMulti", 1.0f);
    editorkit::click (editor, px (0.02, 0.0));
    EXPECT_EQ (changedFrom (2, 0.5f).size(), 16u);
    EXPECT_EQ (changedFrom (1, 0.5f).size(), 0u);

    // The curve's colour follows the band while multiband is on, else it is the high band's.
    const auto colourAt = [this]
    {
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        return image.getPixelAt ((int) px (0.5, 0).x, (int) px (0, 0.5).y);
    };
    editor.band = 0;
    EXPECT_LT (testpixels::distance (colourAt(), ui::bandColour (0)), 40);
    set ("scMulti", 0.0f);
    EXPECT_LT (testpixels::distance (colourAt(), juce::Colour (0xFF3FD1FFu)), 40);
}

TEST_F (ShaperFixture, ShapeGridHitTest)
{
    // The panel is (22, 20, 480, 236); cells 472 / 7 wide and 228 / 4 high from (26, 24).
    const float cw = 472.0f / 7.0f, ch = 57.0f;
    const auto& shapes = ql::visibleShapes();
    struct Case
    {
        juce::Point<float> at;
        int shape;
    };
    const Case cases[] {
        { { 26.0f + cw / 2, 24.0f + ch / 2 }, shapes[0] },
        { { 22.5f, 20.5f }, shapes[0] },                                  // the left and top margins
        { { 26.0f + 3.5f * cw, 24.0f + 3.5f * ch }, shapes[24] },
        { { 26.0f + 4.5f * cw, 24.0f + 3.5f * ch }, shapes[25] },        // shape 26: 25 is not offered
        { { 26.0f + 6.5f * cw, 24.0f + 3.5f * ch }, shapes[27] },
        { { 26.0f + 7.0f * cw + 1.0f, 24.0f + ch / 2 }, -1 },             // the right margin
        { { 21.0f, 100.0f }, -1 },
        { { 100.0f, 20.0f + 236.0f }, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (editor.shapeAt (c.at), c.shape) << c.at.toString();
    EXPECT_EQ (shapes[25], 26);

    // A press on a cell fills the band and closes the grid; a press beside it only closes it.
    editor.shapesOpen = true;
    editorkit::click (editor, cases[0].at);
    EXPECT_FALSE (editor.shapesOpen);
    EXPECT_EQ (changes, 2); // the press that closed the grid, then the release
    for (int i : { 0, 100, 255 })
        EXPECT_FLOAT_EQ (at (0, i), juce::jlimit (0.0f, 1.0f, ql::shapeValue (shapes[0], (float) i / 255.0f, 1)));
    EXPECT_EQ (processor.shaperIndex, -1);

    fill (0, 0.5f);
    editor.shapesOpen = true;
    editor.tool = ShaperEditor::toolDraw;
    // cases[5] is in the right margin: this press closes the grid without choosing a shape.
    editorkit::Gesture g (editor, cases[5].at, editorkit::left);
    g.dragTo (px (0.9, 1.0)); // the drag of the press that closed the grid draws nothing
    g.release();
    EXPECT_FALSE (editor.shapesOpen);
    EXPECT_TRUE (changedFrom (0, 0.5f).empty());
}

TEST_F (ShaperFixture, MenuOffersShapesThenTransforms)
{
    // Expects one "Shape" submenu of 28 entries, followed by plain items with ids 300 to 307.
    const auto menu = editor.buildShapeMenu().menu;
    std::vector<int> ids;
    int shapeItems = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            EXPECT_EQ (item.text, "Shape");
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                ++shapeItems;
        }
        else
        {
            ids.push_back (item.itemID);
        }
    }
    EXPECT_EQ (shapeItems, 28);
    EXPECT_EQ (ids, range (300, 308));
}

TEST_F (ShaperFixture, MenuAnswersTransformOnlyTheEditBand)
{
    set ("scMulti", 1.0f);
    editor.band = 1;
    // Only sample 0 of band 1 is full, which makes a shift easy to trace.
    for (int i = 0; i < samples; ++i)
        ProcessorTestAccess::model (processor).shaperCurve[1][(size_t) i].store (i == 0 ? 1.0f : 0.25f);
    const auto low = curve (0), high = curve (2);
    // lanesCounter must rise by exactly one for each answer that changes a curve, and not at all
    // for a dismissed menu.
    const int counter = processor.lanesCounter.load();

    editor.shapeMenuChosen (ShaperEditor::transformIdBase + 6); // Shift Right: 16 samples on
    EXPECT_EQ (processor.lanesCounter.load(), counter + 1);
    EXPECT_EQ (at (1, 16), 1.0f);
    EXPECT_EQ (at (1, 0), 0.25f);
    EXPECT_EQ (curve (0), low);
    EXPECT_EQ (curve (2), high);
    EXPECT_EQ (processor.shaperIndex, -1);
    EXPECT_EQ (changes, 1);

    // Flip Vertical of values above full clamps into 0..1.
    ProcessorTestAccess::model (processor).shaperCurve[1][5].store (1.5f);
    // Flip gives 1 - v, clamped to 0..1: 1.5 becomes 0, 1.0 becomes 0, and 0.25 becomes 0.75.
    editor.shapeMenuChosen (ShaperEditor::transformIdBase + 0);
    EXPECT_EQ (at (1, 5), 0.0f);
    EXPECT_EQ (at (1, 16), 0.0f);
    EXPECT_EQ (at (1, 0), 0.75f);

    // A shape by id, then a dismissed menu: nothing changes but onChange still runs.
    editor.shapeMenuChosen (16 + 1); // "Flat Full"
    EXPECT_EQ (curve (1), std::vector<float> ((size_t) samples, 1.0f));
    const int before = processor.lanesCounter.load();
    processor.setShaperIndex (4);
    editor.shapeMenuChosen (0);
    EXPECT_EQ (curve (1), std::vector<float> ((size_t) samples, 1.0f));
    EXPECT_EQ (processor.lanesCounter.load(), before);
    EXPECT_EQ (processor.shaperIndex, 4);
    // Four answers so far (shift, flip, shape, dismissal), and each one ran onChange.
    EXPECT_EQ (changes, 4);
}

TEST_F (ShaperFixture, PointsAddAPointAndADoubleClickTakesItBack)
{
    editor.tool = ShaperEditor::toolPoints;
    // A single click at time 1000, then a double click at 1200 on the same spot, which must return
    // every checked sample to the flat 0.5.
    editorkit::click (editor, px (0.5, 0.9), editorkit::left, 1, 1000);
    EXPECT_GT (at (0, 127), 0.85f);
    EXPECT_EQ (processor.shaperIndex, -1);
    EXPECT_GE (changes, 1);

    editorkit::click (editor, px (0.5, 0.9), editorkit::left, 2, 1200);
    for (int i : { 0, 64, 127, 128, 200, 255 })
        EXPECT_NEAR (at (0, i), 0.5f, 0.001f) << i;

    // A right click away from every point asks for the menu; a right click on a point deletes it
    // (tested with the point editor), and the left-right clicks here never wrote out of range.
    for (int i = 0; i < samples; ++i)
        EXPECT_TRUE (at (0, i) >= 0.0f && at (0, i) <= 1.0f);
}

TEST (ShaperPlayhead, FollowsTheSongPositionOfTheLastBlock)
{
    editorkit::EditorFixture f (editorkit::Edition::instrument, 1280, 800);
    auto& p = f.processor();
    f.setParameter ("scLen", 2.0f); // a quarter: one beat per cycle
    for (auto& s : ProcessorTestAccess::model (p).shaperCurve[0])
        s.store (1.0f);

    ui::Look look { 0 };
    ShaperEditor editor (p);
    editor.setLookAndFeel (&look);
    editor.setSize (524, 276);

    const auto brightAt = [&] (int x)
    {
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        return image.getPixelAt (x, 150).getBrightness();
    };
    // With one beat per cycle, position 10.25 leaves a quarter cycle, so the playhead should sit
    // at x = 12 + 0.25 * 500 = 137. The pixel 6 px to its right must stay dark.
    const int x = (int) (12.0f + plotW * 0.25f);

    f.play (10.25, 128.0, true);
    EXPECT_TRUE (p.isPlaying.load());
    EXPECT_GT (brightAt (x), 0.7f);
    EXPECT_LT (brightAt (x + 6), 0.5f);

    // Once playback stops, no playhead is drawn at that position.
    f.play (10.25, 128.0, false);
    EXPECT_LT (brightAt (x), 0.5f);
    editor.setLookAndFeel (nullptr);
}
} // namespace
