// The PATTERN page's sections and pattern column: the layout at the default and the minimum
// size, the hit tools (paint grid, FILL ALL, RESET TO PATTERN, locks) and the hit envelope panel.

#include "PageRig.h"

#include "editor/HitEnvelope.h"
#include "engine/Records.h"
#include "support/EditorKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace patternrig;
constexpr int lengthOf4Bars = 2;

TEST (PatternPageLayout, HeaderButtonsKeepTheirWidthDownToTheMinimumSize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> sequencer;
        int headerRight;
    };
    // At 1168 x 676 the section title's half would overlap the buttons: they come first.
    for (const auto& c : { Case { 1400, 800, { 748, 458, 652, 342 }, 1388 }, Case { 1168, 676, { 651, 388, 517, 288 }, 1156 } })
    {
        PageRig rig (Edition::instrument, c.w, c.h);
        auto& p = rig.page;
        EXPECT_EQ (p.sequencerArea, c.sequencer) << c.w;

        int right = c.headerRight;
        const std::pair<juce::Component*, int> cells[] { { &p.bigButton, 52 },    { &p.getDragMidi(), 78 }, { &p.importButton, 60 },
                                                         { &p.laterButton, 22 }, { &p.earlierButton, 22 } };
        for (auto [button, width] : cells)
        {
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (right - width + 1, c.sequencer.getY() + 4, width - 2, 20)) << c.w;
            right -= width + (button == &p.laterButton ? 0 : 4);
        }
        EXPECT_GT (p.earlierButton.getX(), c.sequencer.getX() + 200) << "the title keeps the rest";

        // The roll right of the 124 px column, the sections side by side.
        EXPECT_EQ (p.getSeqEditor().getBounds(), juce::Rectangle<int> (c.sequencer.getX() + 140, c.sequencer.getY() + 28,
                                                                       c.sequencer.getWidth() - 150, c.sequencer.getHeight() - 34));
        EXPECT_EQ (p.rateArea.getRight() + 10, p.sequencerArea.getX());
        EXPECT_EQ (p.hitsArea.getBottom() + 10, p.rateArea.getY());
    }
}

TEST (PatternPageLayout, PatternColumnAndEnvelopePanel)
{
    PageRig rig;
    auto& p = rig.page;

    EXPECT_EQ (p.patternCombo.caption.getBounds(), juce::Rectangle<int> (14, 32, 162, 16));
    EXPECT_EQ (p.patternLock.getBounds(), juce::Rectangle<int> (176, 32, 60, 16));
    EXPECT_EQ (p.lengthCombo.box.getBounds(), juce::Rectangle<int> (14, 98, 222, 26));
    EXPECT_EQ (p.swingBar.getBounds(), juce::Rectangle<int> (14, 182, 146, 24));
    EXPECT_EQ (p.swingGridBox.getBounds(), juce::Rectangle<int> (166, 182, 70, 24));
    EXPECT_EQ (p.myPatternsButton.getBounds(), juce::Rectangle<int> (14, 216, 222, 26));
    EXPECT_EQ (p.useRateButton.getBounds(), juce::Rectangle<int> (14, 344, 222, 26));

    // 416 px remain below the tools: title, a knob row of 304 px (the graph and Dry/Wet), and
    // the four knobs below, each a square dial over its value box with its caption on top.
    EXPECT_EQ (p.envelopeTitle, juce::Rectangle<int> (14, 380, 222, 16));
    EXPECT_EQ (p.mixKnob.slider.getBounds(), juce::Rectangle<int> (14, 413, 76, 90));
    EXPECT_EQ (p.envelopeArea, juce::Rectangle<int> (96, 400, 140, 296));
    EXPECT_EQ (p.attackKnob.caption.getBounds(), juce::Rectangle<int> (14, 706, 55, 17));
    EXPECT_EQ (p.releaseKnob.slider.getBounds(), juce::Rectangle<int> (179, 723, 55, 69));

    // Hit Rate lane column, BARS row.
    EXPECT_EQ (p.syncToggle.getBounds().getWidth(), 70);
    EXPECT_EQ (p.barsButtons[0].getBounds(), juce::Rectangle<int> (333, 5, 92, 20));
}

TEST (PatternPageLayout, EnvelopeCaptionsSitOnTheirDialsAtEverySize)
{
    for (auto [w, h] : { std::pair { 1200, 760 }, { 1280, 800 }, { 1920, 1300 } })
    {
        editorkit::EditorFixture f (Edition::instrument, w, h);
        f.editor().showPage (QuillonAudioProcessorEditor::pagePattern);
        auto& p = EditorTestAccess::patternPage (f.editor());
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        ASSERT_FALSE (p.envelopeArea.isEmpty());

        for (auto* knob : { &p.mixKnob, &p.attackKnob, &p.decayKnob, &p.sustainKnob, &p.releaseKnob })
        {
            const auto slider = knob->slider.getBounds();
            EXPECT_EQ (knob->caption.getBottom(), slider.getY());
            // The dial (the slider less its 14 px value box, drawn 4 px inside the smaller side)
            // begins at most 4 px under its caption.
            const int dialArea = slider.getHeight() - 14;
            const int dialTop = slider.getY() + (dialArea - std::min (dialArea, slider.getWidth())) / 2 + 4;
            EXPECT_LE (dialTop - knob->caption.getBottom(), 4) << knob->caption.getText();
            EXPECT_LE (slider.getBottom(), p.getHeight());
        }
        EXPECT_GE (p.envelopeArea.getHeight(), 60);
    }
}

TEST (PatternPageLayout, EnvelopeNeedsAHundredAndTwentyOnePixels)
{
    // Below the tools H - 384 px remain.
    for (const auto& [h, shown] : { std::pair { 505, true }, std::pair { 504, false }, std::pair { 300, false } })
    {
        PageRig rig (Edition::instrument, 1400, h);
        auto& p = rig.page;
        EXPECT_EQ (p.envelopeArea.isEmpty(), ! shown) << h;
        for (auto* knob : { &p.mixKnob, &p.attackKnob, &p.releaseKnob })
        {
            EXPECT_EQ (knob->slider.isVisible(), shown) << h;
            EXPECT_EQ (knob->caption.isVisible(), shown) << h;
        }
    }

    // Growing back shows them again; the effect edition never shows them.
    PageRig rig (Edition::instrument, 1400, 400);
    rig.page.setSize (1400, 800);
    EXPECT_TRUE (rig.page.decayKnob.slider.isVisible());

    PageRig fx (Edition::effect);
    EXPECT_TRUE (fx.page.envelopeArea.isEmpty());
    EXPECT_FALSE (fx.page.sustainKnob.slider.isVisible());
    EXPECT_FALSE (fx.page.sustainKnob.caption.isVisible());
}

TEST (HitEnvelopePanel, ShapeTimesAndTexts)
{
    const juce::Rectangle<float> area (10.0f, 20.0f, 240.0f, 100.0f);
    struct Case
    {
        float a, d, s, r;
        float peakX, levelY, plateau;
    };
    // T = A + D + 120 + R; the plateau takes 120 / T of the width, at the sustain level.
    for (const auto& c : { Case { 40, 40, 0.0f, 40, 10 + 40, 120, 120 }, Case { 40, 40, 1.0f, 40, 10 + 40, 20, 120 },
                           Case { 0, 0, 0.5f, 0, 10, 70, 240 }, Case { -5, NAN, 2.0f, INFINITY, 10, 20, 240 } })
    {
        const auto p = HitEnvelope::corners (area, c.a, c.d, c.s, c.r);
        EXPECT_EQ (p[0], juce::Point<float> (10, 120));
        EXPECT_FLOAT_EQ (p[1].x, c.peakX);
        EXPECT_FLOAT_EQ (p[1].y, 20);
        EXPECT_FLOAT_EQ (p[2].y, c.levelY);
        EXPECT_FLOAT_EQ (p[3].y, c.levelY);
        EXPECT_FLOAT_EQ (p[3].x - p[2].x, c.plateau);
        EXPECT_EQ (p[4], juce::Point<float> (250, 120));
    }

    for (const auto& [ms, text] : { std::pair { 5.0, "5.0 ms" }, std::pair { 9.94, "9.9 ms" }, std::pair { 250.4, "250 ms" },
                                    std::pair { 999.4, "999 ms" }, std::pair { 1500.0, "1.50 s" }, std::pair { (double) NAN, "0.0 ms" } })
        EXPECT_EQ (HitEnvelope::timeText (ms), text) << ms;

    PageRig rig;
    EXPECT_EQ (rig.page.attackKnob.slider.getTextFromValue (1500.0), "1.50 s");
    EXPECT_EQ (rig.page.sustainKnob.slider.getTextFromValue (0.5), "50%");
    EXPECT_EQ (rig.page.mixKnob.slider.getTextBoxWidth(), 60);
}

TEST (HitEnvelopePanel, DrawsTheSustainLevel)
{
    PageRig rig;
    const auto area = rig.page.envelopeArea;
    const auto inside = [&] (float fx, float fy)
    {
        return juce::Point<int> (area.getX() + 6 + (int) (fx * (float) (area.getWidth() - 12)),
                                 area.getY() + 6 + (int) (fy * (float) (area.getHeight() - 12)));
    };
    // With A = D = R = 0 the plateau spans the width: the fill reaches up to the sustain level.
    rig.set ("gateA", 0.0f);
    rig.set ("gateD", 0.0f);
    rig.set ("gateR", 0.0f);
    const auto pixelAt = [&] (float sustain, juce::Point<int> at)
    {
        rig.set ("gateS", sustain);
        return rig.page.createComponentSnapshot (rig.page.getLocalBounds()).getPixelAt (at.x, at.y);
    };

    const auto high = inside (0.5f, 0.3f);
    const auto filled = pixelAt (1.0f, high), empty = pixelAt (0.1f, high);
    EXPECT_GT (filled.getBlue(), empty.getBlue() + 8) << filled.toDisplayString (true) << " " << empty.toDisplayString (true);
    const auto low = inside (0.5f, 0.95f);
    EXPECT_GT (pixelAt (0.1f, low).getBlue(), empty.getBlue() + 8);
}

TEST (PatternTools, FillAllPaintsTheBuildAtThePaintGrid)
{
    PageRig rig;
    auto& p = rig.processor;
    rig.set ("length", (float) lengthOf4Bars);

    struct Case
    {
        int item;
        double step;
        size_t hits;
    };
    for (const auto& c : { Case { 0, 1.0, 16 }, Case { 2, 0.25, 64 }, Case { 3, 0.125, 128 }, Case { 4, 1.0 / 6.0, 96 },
                           Case { 5, 1.0 / 12.0, 192 } })
    {
        rig.page.paintCombo.box.setSelectedItemIndex (c.item, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (rig.page.getHitGrid().step, c.step);
        p.setHits ({});
        press (rig.page.fillButton);
        const auto hits = p.getHits();
        ASSERT_EQ (hits.size(), c.hits) << c.item;
        EXPECT_NEAR (hits[1].time, c.step, 1.0e-9);
        EXPECT_LT (hits.back().time, 16.0 - 0.001);
    }
}

TEST (PatternTools, ResetLongHitAndLocks)
{
    PageRig rig;
    auto& p = rig.processor;
    auto& page = rig.page;
    const auto generated = p.getHits();

    // RESET TO PATTERN drops edits; without edits it publishes nothing.
    press (page.longHitButton);
    ASSERT_EQ (p.getHits().size(), 1u);
    EXPECT_NE (p.customPattern, nullptr);
    press (page.resetButton);
    EXPECT_EQ (p.getHits().size(), generated.size());
    const int counter = p.hitsCounter.load();
    press (page.resetButton);
    EXPECT_EQ (p.hitsCounter.load(), counter);

    // The Lock toggles write lock groups 1 and 0; a lock set elsewhere shows at the next refresh.
    press (page.patternLock);
    EXPECT_TRUE (p.locks[QuillonAudioProcessor::lockPatternAndSequence]);
    EXPECT_FALSE (p.locks[QuillonAudioProcessor::lockLength]);
    p.setLock (QuillonAudioProcessor::lockLength, true);
    EXPECT_FALSE (page.lengthLock.getToggleState());
    page.refresh();
    EXPECT_TRUE (page.lengthLock.getToggleState());

    // Bound controls.
    EXPECT_EQ (page.swingBar.getTextFromValue (0.25), "Swing 25%");
    EXPECT_EQ (page.patternCombo.box.getNumItems(), ql::numPatterns);
    rig.set ("pattern", 7.0f);
    EXPECT_EQ (page.patternCombo.box.getSelectedItemIndex(), 7);
}

TEST (PatternPageInEditor, PaintsAtTheMinimumAndDefaultSizes)
{
    for (const auto& [w, h] : { std::pair { 1200, 760 }, std::pair { 1280, 800 } })
    {
        editorkit::EditorFixture f (editorkit::Edition::instrument, w, h);
        f.editor().showPage (QuillonAudioProcessorEditor::pagePattern);
        auto& page = EditorTestAccess::patternPage (f.editor());
        f.tick();
        const auto image = f.snapshot();
        // The envelope's fill is painted where the panel says.
        const auto origin = f.editor().getLocalPoint (&page, page.envelopeArea.getCentre());
        const auto c = image.getPixelAt (origin.x, origin.y);
        EXPECT_GT (c.getBlue(), c.getRed()) << c.toDisplayString (true);
        for (auto* child : page.getChildren())
            if (child->isVisible())
                EXPECT_TRUE (page.getLocalBounds().contains (child->getBounds())) << child->getName() << " " << w;
    }
}
} // namespace
