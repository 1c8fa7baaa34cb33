// The SIDECHAIN page: layout at the largest and smallest page sizes, the multiband-dependent
// controls, INVERT, COPY TO BANDS, SAVE, the grid choice, and a drawn curve heard in the output.

#include "editor/SidechainPage.h"
#include "support/EditorKit.h"
#include "support/ProcessorTestAccess.h"
#include "tools/render/SimulatedPlayHead.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Drives the SIDECHAIN page of a full editor window through a fixture that holds the editor, its
// page and its processor. Helpers read parameters in plain units, write or copy whole curve bands
// straight through the model's atomics, and switch multiband followed by a page refresh. Button
// clicks go through press, which waits until the click's posted handling has run, so each test
// sees the click's effects. The tests cover layout, band controls, curve edits, saving and the
// shape list, and a final test renders a steady tone through playTone to hear a drawn curve gate
// the output.
constexpr int samples = ql::shaperResolution;
// The same number serves both as a processor preset index and as a list row, since applyRow (9)
// highlights row 9.
constexpr int multibandPreset = 9; // "Korva SC (Low + Mid)"

/** A click as the framework delivers it: posted, then handled before anything posted after it. */
void press (juce::Button& button)
{
    bool done = false;
    button.triggerClick();
    // Posted after triggerClick, so by the time it runs the click handling posted earlier has
    // already run; pumping until done makes the click's effects visible to the next line.
    juce::MessageManager::callAsync ([&done] { done = true; });
    testaudio::pumpUntil ([&done] { return done; });
}

struct PageRig
{
    // Declared before the references below, so the editor exists when page and processor are bound
    // to it.
    editorkit::EditorFixture f { editorkit::Edition::instrument, 1280, 800 };
    SidechainPage& page = EditorTestAccess::sidechainPage (f.editor());
    QuillonAudioProcessor& processor = f.processor();

    // Converts the normalised host value back to plain units, so scLen reads 6.0 rather than a
    // 0..1 fraction.
    float value (const char* id)
    {
        auto* parameter = processor.apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // Writes each sample atomic of one band directly; no processor method runs, so shaperIndex and
    // lanesCounter are left as they were.
    void fill (int band, float v)
    {
        for (auto& s : ProcessorTestAccess::model (processor).shaperCurve[(size_t) band])
            s.store (v);
    }

    // Copies one band into a vector so whole bands can be compared with EXPECT_EQ.
    std::vector<float> curve (int band) const
    {
        std::vector<float> v;
        for (auto& s : ProcessorTestAccess::model (processor).shaperCurve[(size_t) band])
            v.push_back (s.load());
        return v;
    }

    // The page is refreshed by hand because a parameter change otherwise reaches it only on the
    // editor's timer tick.
    void multiband (bool on)
    {
        f.setParameter ("scMulti", on ? 1.0f : 0.0f);
        page.refresh();
    }
};

struct PageFixture : ::testing::Test, PageRig
{
};

TEST_F (PageFixture, LayoutKeepsEveryControlUsableAtBothPageSizes)
{
    // Two page sizes times multiband on and off gives four passes, each traced by size and mode.
    for (const auto size : { juce::Point<int> (1300, 600), juce::Point<int> (1168, 676) })
        for (const bool multi : { true, false })
        {
            SCOPED_TRACE (size.toString() + (multi ? " multiband" : " single"));
            page.setSize (size.x, size.y);
            multiband (multi);

            // Collects every control of the top row; the copy button and band tabs only join it
            // when multiband is on.
            std::vector<juce::Component*> row { &page.shapesButton, &page.lengthCombo.box, &page.gridCombo.box,
                                                &page.invertButton, &page.saveButton };
            for (auto& b : page.toolButtons)
                row.push_back (&b);
            if (multi)
            {
                row.push_back (&page.copyButton);
                for (auto& t : page.bandTabs)
                    row.push_back (&t);
            }

            // Each control must be visible, at least 40 px wide, exactly 24 px high, inside the
            // shape area less 10 px at the sides and 6 px at top and bottom, and clear of every
            // control checked before it, so each pair is compared once.
            const auto content = page.shapeArea.reduced (10, 6);
            for (size_t i = 0; i < row.size(); ++i)
            {
                const auto r = row[i]->getBounds();
                EXPECT_TRUE (row[i]->isVisible()) << i;
                EXPECT_GE (r.getWidth(), 40) << i;
                EXPECT_EQ (r.getHeight(), 24) << i;
                EXPECT_TRUE (content.contains (r)) << i;
                for (size_t j = 0; j < i; ++j)
                    EXPECT_FALSE (r.intersects (row[j]->getBounds())) << i << " " << j;
            }

            // Buttons keep their captions and the combos show their longest items uncut.
            for (auto* b : { &page.shapesButton, &page.toolButtons[0], &page.bandTabs[2] })
            {
                // Requires 8 px beyond the caption's width, so the text is not cut at this font
                // and height.
                const auto font = page.getLookAndFeel().getTextButtonFont (*b, b->getHeight());
                EXPECT_GE ((float) b->getWidth(), font.getStringWidthFloat (b->getButtonText()) + 8.0f) << b->getButtonText();
            }
            for (auto* combo : { &page.lengthCombo.box, &page.gridCombo.box })
            {
                auto* label = dynamic_cast<juce::Label*> (combo->getChildComponent (0));
                ASSERT_NE (label, nullptr);
                // The room is the combo label's width less its border, which is what the item text
                // actually gets.
                const float room = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
                for (int i = 0; i < combo->getNumItems(); ++i)
                    EXPECT_LE (label->getFont().getStringWidthFloat (combo->getItemText (i)), room) << combo->getItemText (i);
            }

            // The curve editor fills the shape area below the row; the three sections meet no edge.
            EXPECT_EQ (page.getShaperEditor().getY(), page.toolButtons[0].getBottom() + 1 + 6);
            EXPECT_EQ (page.getShaperEditor().getBottom(), content.getBottom());
            EXPECT_EQ (page.amountArea.getHeight(), 150);
            EXPECT_EQ (page.sidechainArea.getWidth(), 300);

            // The first control sits 1 px inside the content: the band tabs when multiband is on,
            // the first tool button otherwise.
            const int expectedLeft = content.getX() + 1;
            EXPECT_EQ ((multi ? page.bandTabs[0] : page.toolButtons[0]).getX(), expectedLeft);
            EXPECT_EQ (page.copyButton.isVisible(), multi);

            // Knobs: all slots inside the amount area, hidden ones still placed.
            for (auto* knob : { &page.depthKnobs[0], &page.depthKnobs[1], &page.depthKnobs[2], &page.lowKnob, &page.highKnob })
            {
                // Checked whether or not the knob is visible, since hidden knobs keep their slots.
                EXPECT_TRUE (page.amountArea.contains (knob->slider.getBounds()));
                EXPECT_GE (knob->slider.getWidth(), 80);
            }
        }
}

TEST_F (PageFixture, MultibandSwitchesTheBandControls)
{
    multiband (false);
    EXPECT_FALSE (page.bandTabs[1].isVisible());
    EXPECT_FALSE (page.depthKnobs[1].slider.isVisible());
    EXPECT_FALSE (page.lowKnob.slider.isVisible());
    EXPECT_EQ (page.depthKnobs[0].caption.getText(), "AMOUNT");
    // In single-band mode the first depth knob is captioned AMOUNT and drawn in this fixed colour.
    EXPECT_EQ (page.depthKnobs[0].slider.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xFF3FD1FFu));

    // A preset that switches multiband on reaches the page through the editor's timer.
    f.editor().showPage (QuillonAudioProcessorEditor::pageSidechain);
    // The preset changes scMulti without refreshing the page; one editor tick with the page shown
    // carries the change over.
    processor.applyShaperPreset (multibandPreset);
    ASSERT_GT (value ("scMulti"), 0.5f);
    f.tick();
    EXPECT_TRUE (page.bandTabs[2].isVisible());
    EXPECT_TRUE (page.depthKnobs[2].slider.isVisible());
    EXPECT_TRUE (page.highKnob.slider.isVisible());
    EXPECT_TRUE (page.copyButton.isVisible());
    EXPECT_EQ (page.depthKnobs[0].caption.getText(), "LOW");
    EXPECT_EQ (page.depthKnobs[0].name, "LOW");

    // Clicking the toggle refreshes at once.
    press (page.multiToggle);
    EXPECT_EQ (value ("scMulti"), 0.0f);
    EXPECT_FALSE (page.bandTabs[2].isVisible());
}

TEST_F (PageFixture, InvertAndCopyWorkOnTheEditBand)
{
    multiband (false);
    fill (0, 0.2f);
    fill (1, 0.6f);
    ProcessorTestAccess::model (processor).shaperCurve[0][3].store (1.4f);
    int counter = processor.lanesCounter.load();
    processor.setShaperIndex (2);
    // With multiband off the edit band is forced to 0, so the invert below touches band 0 only and
    // band 1 keeps 0.6.
    page.getShaperEditor().band = 1; // ignored while multiband is off

    // Invert maps v to 1 - v after clamping to 0..1: 0.2 becomes 0.8, and 1.4 becomes 1 then 0;
    // each edit also clears shaperIndex and adds one to lanesCounter.
    press (page.invertButton);
    EXPECT_FLOAT_EQ (processor.shaperCurve[0][0].load(), 0.8f);
    EXPECT_EQ (processor.shaperCurve[0][3].load(), 0.0f);
    EXPECT_EQ (curve (1), std::vector<float> ((size_t) samples, 0.6f));
    EXPECT_EQ (processor.shaperIndex, -1);
    EXPECT_EQ (processor.lanesCounter.load(), ++counter);

    press (page.invertButton);
    EXPECT_FLOAT_EQ (processor.shaperCurve[0][0].load(), 0.2f);
    EXPECT_EQ (processor.shaperCurve[0][3].load(), 1.0f); // clamped on the way
    EXPECT_EQ (processor.lanesCounter.load(), ++counter);

    multiband (true);
    // With multiband on the tab picks band 1, and COPY TO BANDS writes its 0.6 over bands 0 and 2,
    // replacing the 0.9 just stored.
    press (page.bandTabs[1]);
    EXPECT_EQ (page.getShaperEditor().band, 1);
    fill (2, 0.9f);
    processor.setShaperIndex (2);
    press (page.copyButton);
    EXPECT_EQ (curve (0), curve (1));
    EXPECT_EQ (curve (2), curve (1));
    EXPECT_EQ (curve (1), std::vector<float> ((size_t) samples, 0.6f));
    EXPECT_EQ (processor.shaperIndex, -1);
    EXPECT_EQ (processor.lanesCounter.load(), ++counter);
}

TEST_F (PageFixture, ToolsGridAndShapesReachTheEditor)
{
    auto& editor = page.getShaperEditor();
    // The grid combo maps item 0 to 4 divisions, the default to 16 and item 3 to 32.
    EXPECT_EQ (page.gridCombo.box.getText(), "1/16 cycle");
    EXPECT_EQ (editor.grid, 16);
    page.gridCombo.box.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (editor.grid, 4);
    page.gridCombo.box.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (editor.grid, 32);

    EXPECT_TRUE (page.toolButtons[0].getToggleState());
    // The tool buttons behave as a radio group: choosing LINE turns DRAW's toggle off.
    press (page.toolButtons[2]);
    EXPECT_EQ (editor.tool, ShaperEditor::toolLine);
    EXPECT_FALSE (page.toolButtons[0].getToggleState());

    press (page.shapesButton);
    EXPECT_TRUE (editor.shapesOpen);
    // A click at (5, 5) falls outside the grid, which closes the shapes menu, and the SHAPES
    // button's toggle state follows it.
    editorkit::click (editor, { 5.0f, 5.0f }); // outside the grid: it closes, the button follows
    EXPECT_FALSE (editor.shapesOpen);
    EXPECT_FALSE (page.shapesButton.getToggleState());

    EXPECT_EQ (page.lengthCombo.box.getNumItems(), 8);
    EXPECT_EQ (page.lengthCombo.box.getItemText (4), "1 Bar");

    // A new window starts at "1/16 cycle" again.
    f.reopen();
    EXPECT_EQ (EditorTestAccess::sidechainPage (f.editor()).gridCombo.box.getText(), "1/16 cycle");
}

TEST_F (PageFixture, SaveWritesTheShapeAndTheListShowsIt)
{
    // Row count before saving, so the test holds whatever shapes the list already had.
    const int rows = page.getShaperList().numRows();
    multiband (true);
    f.setParameter ("scLen", 6.0f);
    EXPECT_TRUE (page.saveShape ("My pump"));
    EXPECT_EQ (page.getShaperList().numRows(), rows + 1);

    const auto file = processor.userFolder ("Sidechain").getChildFile ("My pump.xml");
    ASSERT_TRUE (file.existsAsFile());
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VellicorShape");
    EXPECT_EQ (xml->getStringAttribute ("multi"), "1");
    EXPECT_EQ (xml->getStringAttribute ("len"), "6");

    multiband (false);
    // The name is trimmed, so this overwrites "My pump.xml" rather than adding a row, and the file
    // now records multi as 0.
    EXPECT_TRUE (page.saveShape ("  My pump "));
    EXPECT_EQ (page.getShaperList().numRows(), rows + 1);
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("multi"), "0");

    // A name of only spaces is refused and nothing is written.
    EXPECT_FALSE (page.saveShape ("   "));
    EXPECT_EQ (page.getShaperList().numRows(), rows + 1);
}

TEST_F (PageFixture, ListPickRefreshesThePage)
{
    multiband (false);
    auto& list = page.getShaperList();
    // Applying a multiband preset from the list refreshes the page itself, so the band tabs appear
    // without a refresh call.
    list.applyRow (multibandPreset);
    EXPECT_TRUE (page.bandTabs[0].isVisible());
    EXPECT_TRUE (list.isHighlighted (multibandPreset));

    // An edit in the editor takes the highlight from the list.
    auto& editor = page.getShaperEditor();
    editor.tool = ShaperEditor::toolDraw;
    // A single DRAW click is a curve edit, which clears the list's highlight.
    editorkit::click (editor, { 40.0f, 40.0f });
    EXPECT_FALSE (list.isHighlighted (multibandPreset));
}

/** Plays the effect edition over a steady tone with the transport from beat 0; the left output. */
std::vector<float> playTone (QuillonAudioProcessor& p, double seconds, double bpm)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    render::SimulatedPlayHead head (rate, bpm, 0.0, true);
    p.setPlayHead (&head);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);

    std::vector<float> left;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // The loop runs in whole blocks while pos is below seconds * rate, so 4.5 s at 48 kHz gives
    // 216000 samples rounded up to 422 blocks of 512, or 216064.
    for (juce::int64 pos = 0; pos < (juce::int64) (seconds * rate); pos += block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, 0.3f * (float) std::sin (2.0 * M_PI * 220.0 * (double) (pos + i) / rate));
        // Moves the simulated transport with each block so the sidechain cycle follows the
        // timeline from beat 0.
        head.setTimelineSample (pos);
        p.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    // Detached before returning because the play head is a local that is about to be destroyed.
    p.setPlayHead (nullptr);
    return left;
}

TEST (SidechainAudible, ACurveDrawnToZeroSilencesThatHalfOfEachCycle)
{
    editorkit::EditorFixture f (editorkit::Edition::effect, 1280, 800);
    auto& p = f.processor();
    auto& page = EditorTestAccess::sidechainPage (f.editor());
    f.setParameter ("scOn", 1.0f);
    f.setParameter ("scMulti", 0.0f);
    f.setParameter ("scFollow", 0.0f);
    f.setParameter ("scDepth0", 1.0f);
    f.setParameter ("scLen", 4.0f); // one bar per cycle
    page.setSize (1268, 700);
    page.refresh();

    // Full volume everywhere, then a DRAW stroke along the bottom over the second half.
    auto& editor = page.getShaperEditor();
    editor.shapeMenuChosen (16 + 1); // "Flat Full"
    editor.tool = ShaperEditor::toolDraw;
    const auto plot = editor.plotArea();
    // The stroke starts just right of the plot's middle and below its bottom, then drags past the
    // right edge, so samples 128 to 255 drop to 0 while 0 to 127 stay at 1.
    editorkit::Gesture g (editor, { plot.getX() + plot.getWidth() * 0.5f + 1.0f, plot.getBottom() + 5.0f }, editorkit::left);
    g.dragTo ({ plot.getRight() + 5.0f, plot.getBottom() + 5.0f });
    g.release();
    ASSERT_EQ (p.shaperCurve[0][127].load(), 1.0f);
    ASSERT_EQ (p.shaperCurve[0][128].load(), 0.0f);
    ASSERT_EQ (p.shaperCurve[0][255].load(), 0.0f);

    constexpr double bpm = 120.0, rate = 48000.0;
    const auto left = playTone (p, 4.5, bpm); // two bars and a bit
    const int latency = p.getLatencySamples();
    // At 120 BPM and 48 kHz one bar is 4 * 0.5 s * 48000 = 96000 samples, and with scLen 4 each
    // bar is one cycle.
    const double bar = 4.0 * 60.0 / bpm * rate;
    const auto rms = [&] (double from, double to) // in bars
    {
        double sum = 0.0;
        int n = 0;
        // Windows are shifted by the reported latency so they line up with the input's timeline.
        for (int i = (int) (from * bar) + latency; i < (int) (to * bar) + latency; ++i, ++n)
            sum += (double) left[(size_t) i] * left[(size_t) i];
        // The max guards the division when a window holds no samples.
        return std::sqrt (sum / std::max (n, 1));
    };

    for (const double cycle : { 0.0, 1.0 })
    {
        SCOPED_TRACE (cycle);
        // Early in each cycle the tone passes at full level (a 0.3 sine has an RMS near 0.21);
        // late in the cycle it is near silence.
        EXPECT_GT (rms (cycle + 0.1, cycle + 0.4), 0.05);
        EXPECT_LT (rms (cycle + 0.6, cycle + 0.9), 0.001);
    }
    // Every output sample must be finite, not just those inside the measured windows.
    for (const float s : left)
        ASSERT_TRUE (std::isfinite (s));
}
} // namespace
