// The list of classic and saved sidechain shapes: rows and their clicks, saved files of every
// kind under a temporary HOME, the highlight and the wheel.

#include "editor/ShaperList.h"
#include "engine/ShaperCurves.h"
#include "engine/ShaperPresets.h"
#include "processor/PluginProcessor.h"
#include "support/EditorKit.h"
#include "support/ProcessorTestAccess.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

namespace
{
constexpr int samples = ql::shaperResolution;
constexpr int classics = 22;

juce::String numbers (int count, float v)
{
    juce::StringArray items;
    for (int i = 0; i < count; ++i)
        items.add (juce::String (v, 3));
    return items.joinIntoString (",");
}

struct ListRig
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::effect };
    ui::Look look { 0 };
    std::unique_ptr<ShaperList> list;
    int changes = 0;

    ListRig() { open(); }
    ~ListRig() { list->setLookAndFeel (nullptr); }

    void open (int height = 400)
    {
        if (list != nullptr)
            list->setLookAndFeel (nullptr);
        list = std::make_unique<ShaperList> (processor);
        list->setLookAndFeel (&look);
        list->setSize (280, height);
        list->onChange = [this] { ++changes; };
    }

    float value (const char* id) const
    {
        auto* parameter = processor.apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    void set (const char* id, float plain)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    void fill (float v)
    {
        for (auto& band : ProcessorTestAccess::model (processor).shaperCurve)
            for (auto& s : band)
                s.store (v);
    }

    void write (const juce::String& name, const juce::String& text)
    {
        processor.userFolder ("Sidechain").getChildFile (name + ".xml").replaceWithText (text);
    }

    juce::Point<float> middleOf (int row) const { return list->rowBounds (row).getCentre().toFloat(); }
};

struct ListFixture : ::testing::Test, ListRig
{
};

TEST_F (ListFixture, ClassicRowsComeFirstAndApplyTheirPreset)
{
    EXPECT_EQ (list->numRows(), classics);
    EXPECT_EQ ((int) ql::shaperPresets().size(), classics);

    // Row 5 at its rectangle: (6, 30 + 34 * 5, width - 12, 32), less the scrollbar (8 px and a
    // 2 px gap) that a list taller than its view shows.
    EXPECT_EQ (list->rowBounds (5), juce::Rectangle<int> (6, 200, 258, 32));
    EXPECT_EQ (list->rowAt ({ 100.0f, 201.0f }), 5);
    EXPECT_EQ (list->rowAt ({ 100.0f, 233.0f }), -1); // the 2 px between rows

    fill (0.5f);
    set ("scOn", 0.0f);
    editorkit::click (*list, middleOf (5), editorkit::right); // any button
    EXPECT_EQ (processor.shaperIndex, 5);
    EXPECT_EQ (value ("scOn"), 1.0f);
    EXPECT_EQ (changes, 1);
    float curves[ql::numBands][samples];
    ql::shaperCurves (5, curves);
    EXPECT_EQ (processor.shaperCurve[0][100].load(), curves[0][100]);

    EXPECT_TRUE (list->isHighlighted (5));
    EXPECT_FALSE (list->isHighlighted (4));
    processor.setShaperIndex (-1); // what every curve edit does
    EXPECT_FALSE (list->isHighlighted (5));
}

TEST_F (ListFixture, HeaderAndMarginsSelectNothing)
{
    // Scrolled so that row 0 lies under the header band.
    editorkit::wheel (*list, { 100.0f, 100.0f }, -0.1f); // 12 px
    const std::pair<float, float> misses[] { { 100.0f, 26.0f }, { 100.0f, 10.0f }, { 5.9f, 60.0f }, { 274.0f, 60.0f } };
    for (const auto& [x, y] : misses)
    {
        editorkit::click (*list, { x, y });
        EXPECT_EQ (list->rowAt ({ x, y }), -1) << x << "," << y;
    }
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (list->rowAt ({ 6.0f, 27.0f }), 0);
}

TEST_F (ListFixture, SavedShapesLoadWhatTheyHoldAndFallBackForTheRest)
{
    fill (0.5f);
    set ("scMulti", 1.0f);
    set ("scDepth1", 0.5f);
    ASSERT_TRUE (processor.saveShaper ("b saved"));
    write ("a short", "<VellicorShape sc0=\"" + numbers (256, 0.25f) + "\" sc1=\"" + numbers (255, 0.75f) + "\" sc2=\""
                          + numbers (256, 1.0f) + "\" depth1=\"0.3\" multi=\"1\" len=\"5\" low=\"300\" high=\"4000\"/>");
    write ("c bare", "<Anything sc0=\"" + numbers (256, 0.1f) + "\"/>");
    write ("d broken", "this is not xml <<<");
    list->rescan();
    ASSERT_EQ (list->numRows(), classics + 4);
    EXPECT_EQ (list->getFiles()[0].getFileNameWithoutExtension(), "a short");
    EXPECT_EQ (list->getFiles()[3].getFileNameWithoutExtension(), "d broken");

    struct Case
    {
        int file;
        bool loads;
        float band0, band1, band2; // the first sample of each band after the click
        float depth1, len, low, high, multi;
    };
    const Case cases[] {
        { 0, true, 0.25f, 0.5f, 1.0f, 0.3f, 5.0f, 300.0f, 4000.0f, 1.0f }, // sc1 of 255 numbers keeps band 1
        { 2, true, 0.1f, 0.5f, 0.5f, 1.0f, 2.0f, 150.0f, 2500.0f, 0.0f },  // defaults, whatever the root tag
        { 1, true, 0.5f, 0.5f, 0.5f, 0.5f, 2.0f, 150.0f, 2500.0f, 1.0f },  // as saved
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        fill (0.5f);
        set ("scOn", 0.0f);
        processor.setShaperIndex (7);
        const int before = processor.lanesCounter.load();
        list->applyRow (classics + c.file);

        EXPECT_EQ (list->getPicked(), list->getFiles()[c.file]);
        EXPECT_FLOAT_EQ (processor.shaperCurve[0][9].load(), c.band0);
        EXPECT_FLOAT_EQ (processor.shaperCurve[1][9].load(), c.band1);
        EXPECT_FLOAT_EQ (processor.shaperCurve[2][9].load(), c.band2);
        EXPECT_NEAR (value ("scDepth1"), c.depth1, 1.0e-4f);
        EXPECT_EQ (value ("scLen"), c.len);
        EXPECT_NEAR (value ("bandLow"), c.low, 0.5f);
        EXPECT_NEAR (value ("bandHigh"), c.high, 0.5f);
        EXPECT_EQ (value ("scMulti"), c.multi);
        EXPECT_EQ (value ("scOn"), 1.0f);
        EXPECT_EQ (processor.shaperIndex, -1);
        EXPECT_EQ (processor.lanesCounter.load(), before + 1);
        EXPECT_TRUE (list->isHighlighted (classics + c.file));
        EXPECT_FALSE (list->isHighlighted (classics + 3));
    }

    // An unreadable file still becomes the picked one and reports a change, but sets nothing.
    fill (0.5f);
    set ("scOn", 0.0f);
    const int calls = changes;
    editorkit::click (*list, middleOf (classics + 3));
    EXPECT_EQ (list->getPicked(), list->getFiles()[3]);
    EXPECT_EQ (changes, calls + 1);
    EXPECT_EQ (value ("scOn"), 0.0f);
    EXPECT_EQ (processor.shaperCurve[0][0].load(), 0.5f);
    EXPECT_FALSE (list->isHighlighted (classics + 3));
}

TEST_F (ListFixture, ASavedRowStaysLitUntilTheCurvesAreEdited)
{
    ASSERT_TRUE (processor.saveShaper ("mine"));
    list->rescan();
    const int row = classics;
    list->applyRow (row);
    EXPECT_TRUE (list->isHighlighted (row));

    list->curvesEdited();
    EXPECT_FALSE (list->isHighlighted (row));

    // A classic preset after it takes the highlight; the saved row does not come back.
    list->applyRow (row);
    list->applyRow (2);
    EXPECT_TRUE (list->isHighlighted (2));
    EXPECT_FALSE (list->isHighlighted (row));
}

TEST_F (ListFixture, AScrollbarShowsWhileTheRowsDoNotFitAndMovesThem)
{
    auto& bar = list->getScrollBar();
    ASSERT_TRUE (bar.isVisible()) << "22 rows in 400 px";
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (271, 26, 8, 374));
    EXPECT_LE (list->rowBounds (0).getRight(), bar.getX() - 2) << "the rows end before it";
    EXPECT_EQ (bar.getMaximumRangeLimit(), 30.0 + 34.0 * classics);

    // The wheel moves its thumb; the thumb moves the rows.
    editorkit::wheel (*list, { 50.0f, 50.0f }, -1.0f);
    EXPECT_EQ (bar.getCurrentRangeStart(), 120.0);
    bar.setCurrentRangeStart (300.0, juce::sendNotificationSync);
    EXPECT_EQ (list->getScroll(), 300.0f);
    EXPECT_EQ (list->rowAt ({ 100.0f, 30.0f + 34.0f * 10.0f - 300.0f + 5.0f }), 10);
    bar.setCurrentRangeStart (5000.0, juce::sendNotificationSync);
    EXPECT_EQ (list->getScroll(), 378.0f) << "no further than the last row";

    // With every row in sight there is nothing to scroll and no bar.
    open (900);
    EXPECT_FALSE (list->getScrollBar().isVisible());
    EXPECT_EQ (list->rowBounds (0).getWidth(), 268);
}

TEST_F (ListFixture, WheelScrollsBetweenTheFirstAndTheLastRow)
{
    // 22 rows: content 30 + 34 * 22 = 778 px in a 400 px list, so at most 378 px.
    editorkit::wheel (*list, { 50.0f, 50.0f }, 1.0f);
    EXPECT_EQ (list->getScroll(), 0.0f);
    editorkit::wheel (*list, { 50.0f, 50.0f }, -1.0f);
    EXPECT_EQ (list->getScroll(), 120.0f);
    EXPECT_EQ (list->rowAt ({ 50.0f, 30.0f + 34.0f * 4.0f - 120.0f + 1.0f }), 4);
    editorkit::wheel (*list, { 50.0f, 50.0f }, -10.0f);
    EXPECT_EQ (list->getScroll(), 378.0f);
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        editorkit::wheel (*list, { 50.0f, 50.0f }, bad);
        EXPECT_EQ (list->getScroll(), 378.0f);
    }

    // With every row in sight the wheel does nothing.
    open (900);
    editorkit::wheel (*list, { 50.0f, 50.0f }, -3.0f);
    EXPECT_EQ (list->getScroll(), 0.0f);
}

TEST_F (ListFixture, HighlightedRowPaintsInTheAccent)
{
    list->applyRow (1);
    const auto image = list->createComponentSnapshot (list->getLocalBounds());
    const auto& theme = ui::themes[0];
    // Just inside each row's outline, away from picture and text.
    const auto lit = image.getPixelAt (7, list->rowBounds (1).getCentreY());
    const auto plain = image.getPixelAt (7, list->rowBounds (2).getCentreY());
    EXPECT_GT (lit.getRed(), plain.getRed() + 20);
    EXPECT_LT (std::abs (plain.getRed() - theme.windowColour().getRed()), 30);
}
} // namespace
