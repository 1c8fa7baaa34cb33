// The FX page: value texts and typed values, where every section and control sits at
// 1100 x 600, what each control is bound to in both editions, the theme choice and the meters.

#include "support/EditorKit.h"
#include "support/Pixels.h"

#include "editor/FxSetupPage.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using editorkit::Edition;
using editorkit::EditorFixture;
using Access = EditorTestAccess;
using Rect = juce::Rectangle<int>;

/** A page of its own at 1100 x 600, in a look. */
struct PageRig
{
    // Builds an FxSetupPage of its own from the fixture's processor, so layout can be checked at
    // exactly 1100 x 600 without the editor around it.
    explicit PageRig (Edition edition = Edition::instrument) : f (edition), page (f.processor())
    {
        page.setLookAndFeel (&look);
        page.setSize (1100, 600);
    }
    ~PageRig() { page.setLookAndFeel (nullptr); }

    // f is declared before page, so the processor exists when page is built from it, and look
    // exists before page is given it.
    EditorFixture f;
    ui::Look look { 0 };
    FxSetupPage page;
};

// Each knob's text function is checked against chosen values, including rounding edges and values
// that are not numbers.
TEST (FxSetupPage, ValueTexts)
{
    PageRig r;
    auto& p = r.page;
    const struct
    {
        ui::Knob& knob;
        double value;
        const char* text;
    } cases[] = {
        { p.echoLowCut, 999.6, "1000 Hz" },   { p.echoLowCut, 1000.0, "1.0 kHz" }, { p.echoLowCut, 250.0, "250 Hz" },
        { p.echoHighCut, 2500.0, "2.5 kHz" }, { p.inputKnob, 0.0, "-60.0 dB" },    { p.inputKnob, 1.0, "0.0 dB" },
        { p.inputKnob, 0.5, "-6.0 dB" },      { p.inputKnob, 1.0e-9, "-60.0 dB" }, { p.bendRange, 12.0, "\xc2\xb1" "12 st" },
        { p.reverbAmount, 0.25, "25%" },      { p.echoFeedback, 0.15, "15%" },     { p.reverbPreDelay, 20.0, "20 ms" },
        { p.compRatio, 3.0, "3.0:1" },        { p.compThreshold, -18.0, "-18.0 dB" }, { p.limiterCeiling, -1.0, "-1.0 dB" },
        { p.bandSplitLow, 150.0, "150 Hz" },  { p.startBarKnob, 5.0, "5" },
        // Numbers that are no numbers still give a text.
        { p.echoLowCut, std::numeric_limits<double>::quiet_NaN(), "0 Hz" },
        { p.inputKnob, std::numeric_limits<double>::infinity(), "-60.0 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.knob.slider.getTextFromValue (c.value), juce::String (juce::CharPointer_UTF8 (c.text))) << c.knob.name;

    // Typed text: units read back; text that holds no number leaves the knob where it is.
    p.echoLowCut.slider.setValue (500.0);
    p.inputKnob.slider.setValue (1.0);
    const struct
    {
        ui::Knob& knob;
        const char* typed;
        double value;
    } typed[] = {
        { p.echoLowCut, "1.2 kHz", 1200.0 }, { p.echoLowCut, "300", 300.0 },   { p.echoLowCut, "abc", 500.0 },
        { p.echoLowCut, "", 500.0 },         { p.echoLowCut, "1e999", 500.0 }, { p.inputKnob, "-6 dB", 0.501187 },
        { p.inputKnob, "-60", 0.0 },         { p.inputKnob, "-1e999", 1.0 },   { p.inputKnob, "nan", 1.0 },
    };
    for (const auto& t : typed)
        EXPECT_NEAR (t.knob.slider.getValueFromText (t.typed), t.value, 1.0e-4) << t.typed;
}

// The six sections form a 3 x 2 grid of 360 x 295 cells with 10-pixel gaps: 3 * 360 + 2 * 10 =
// 1100 and 2 * 295 + 10 = 600.
TEST (FxSetupPage, LayoutAt1100x600)
{
    PageRig r;
    auto& p = r.page;
    const std::pair<Rect, Rect> places[] = {
        { p.sectionArea (FxSetupPage::reverbSection), { 0, 0, 360, 295 } },
        { p.sectionArea (FxSetupPage::echoSection), { 370, 0, 360, 295 } },
        { p.sectionArea (FxSetupPage::bandsSection), { 740, 0, 360, 295 } },
        { p.sectionArea (FxSetupPage::tapeSection), { 0, 305, 360, 295 } },
        { p.sectionArea (FxSetupPage::dynamicsSection), { 370, 305, 360, 295 } },
        { p.sectionArea (FxSetupPage::lastSection), { 740, 305, 360, 295 } },
        { p.reverbType.caption.getBounds(), { 12, 30, 200, 16 } },
        { p.reverbType.box.getBounds(), { 12, 46, 200, 26 } },
        { p.reverbSends[0].getBounds(), { 108, 261, 80, 26 } },
        { p.reverbSends[2].getBounds(), { 268, 261, 80, 26 } },
        { p.reverbAmount.caption.getBounds(), { 16, 110, 79, 17 } },
        { p.reverbAmount.slider.getBounds(), { 16, 127, 79, 101 } },
        { p.echoType.box.getBounds(), { 384, 46, 164, 26 } },
        { p.echoTime.box.getBounds(), { 552, 46, 164, 26 } },
        { p.echoAmount.slider.getBounds(), { 387, 127, 62, 101 } },
        { p.widthType.box.getBounds(), { 752, 46, 200, 26 } },
        { p.tapeStop.box.getBounds(), { 12, 351, 168, 26 } },
        { p.bendRange.slider.getBounds(), { 211, 421, 106, 101 } },
        { p.compToggle.getBounds(), { 382, 335, 168, 24 } },
        { p.limToggle.getBounds(), { 550, 335, 168, 24 } },
        { p.getMeterStrip(), { 382, 570, 336, 22 } },
        { p.getCompMeterArea(), { 382, 570, 168, 22 } },
        { p.getLimitMeterArea(), { 550, 570, 168, 22 } },
        { p.compThreshold.slider.getBounds(), { 389, 422, 106, 101 } },
        { p.themeCombo.box.getBounds(), { 754, 351, 162, 26 } },
    };
    for (const auto& [actual, expected] : places)
        EXPECT_EQ (actual, expected);

    // Small and empty pages leave nothing with a negative size.
    for (auto [w, h] : { std::pair { 200, 90 }, std::pair { 0, 0 } })
    {
        p.setSize (w, h);
        for (auto* child : p.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << w << " x " << h;
    }
}

/** The parameter a control is bound to. */
juce::String boundTo (const juce::Component& c)
{
    // A control without the "paramId" property gives an empty string, which is how the theme combo
    // is told apart below.
    return c.getProperties()["paramId"].toString();
}

// The same bindings must hold in the instrument and in the effect edition.
TEST (FxSetupPage, ControlsFollowTheirParametersInBothEditions)
{
    for (const auto edition : { Edition::instrument, Edition::effect })
    {
        const bool effect = edition == Edition::effect;
        SCOPED_TRACE (effect ? "effect" : "instrument");
        PageRig r (edition);
        auto& p = r.page;

        const std::pair<juce::Component*, const char*> bound[] = {
            { &p.reverbSends[0], "revBand0" },  { &p.echoSends[1], "echoBand1" }, { &p.widthBands[2], "widthBand2" },
            { &p.compToggle, "compOn" },        { &p.limToggle, "limOn" },        { &p.buildOnToggle, "buildOn" },
            { &p.runMode.box, "fxMode" },       { &p.inputKnob.slider, "input" }, { &p.startBarKnob.slider, "startBar" },
            { &p.bendRange.slider, "pitch" },   { &p.echoTime.box, "echoTime" },  { &p.widthType.box, "widthType" },
        };
        for (auto [control, id] : bound)
            EXPECT_EQ (boundTo (*control), id);
        EXPECT_EQ (boundTo (p.themeCombo.box), "") << "the theme is no parameter";

        // The run-the-build controls show only in the effect edition, and follow their parameters anyway.
        for (auto* c : std::initializer_list<juce::Component*> { &p.inputKnob.slider, &p.startBarKnob.slider, &p.runMode.box, &p.buildOnToggle })
            EXPECT_EQ (c->isVisible(), effect);
        r.f.setParameter ("buildOn", 1.0f);
        r.f.setParameter ("fxMode", 2.0f);
        r.f.setParameter ("startBar", 17.0f);
        // The controls are read only once messages have been pumped until the toggle has caught up
        // with the new parameter values.
        testaudio::pumpUntil ([&] { return p.buildOnToggle.getToggleState(); });
        EXPECT_TRUE (p.buildOnToggle.getToggleState());
        EXPECT_EQ (p.runMode.box.getSelectedItemIndex(), 2);
        EXPECT_EQ (p.startBarKnob.slider.getValue(), 17.0);

        // Combo items are the parameters' choices; band ticks share their band's colour.
        EXPECT_EQ (p.echoType.box.getItemText (0), "Ping-Pong");
        EXPECT_EQ (p.runMode.box.getNumItems(), 3);
        // A band's tick colour is the same on the reverb sends and the width bands; the first echo
        // send's tick has a fixed colour.
        for (size_t band = 0; band < 3; ++band)
            EXPECT_EQ (p.reverbSends[band].findColour (juce::ToggleButton::tickColourId),
                       p.widthBands[band].findColour (juce::ToggleButton::tickColourId));
        EXPECT_EQ (p.echoSends[0].findColour (juce::ToggleButton::tickColourId), juce::Colour (0xffff6b6b));
    }
}

// Choosing a theme writes processor.theme under the state lock, then calls onLook.
TEST (FxSetupPage, ThemeChoiceStoresAClampedIndexThenAsksForTheLook)
{
    PageRig r;
    auto& p = r.page;
    auto& processor = r.f.processor();
    const auto stored = [&]
    {
        // processor.theme is read under lockState() so the read does not race the page writing it.
        const auto lock = processor.lockState();
        return processor.theme;
    };
    EXPECT_EQ (p.themeCombo.box.getSelectedItemIndex(), stored()) << "shows the stored theme";

    int looks = 0;
    int themeWhenAsked = -1;
    // onLook records the stored theme at the moment it is called, which proves the store comes
    // first.
    p.onLook = [&] { ++looks; themeWhenAsked = stored(); };
    p.themeCombo.box.setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ (stored(), 5);
    EXPECT_EQ (themeWhenAsked, 5) << "stored before the look is asked for";
    EXPECT_EQ (looks, 1);

    // Id 0 clears the combo's selection, so getSelectedItemIndex would be -1; the page must store
    // theme 0 instead and still ask for the look.
    p.themeCombo.box.setSelectedId (0, juce::sendNotificationSync); // nothing selected
    EXPECT_EQ (stored(), 0) << "no selection stores the first theme, never -1";
    EXPECT_EQ (looks, 2);

    // Without an onLook callback the choice is still stored.
    p.onLook = nullptr;
    p.themeCombo.box.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (stored(), 3);
}

TEST (FxSetupPage, MetersShowTheHeldReductions)
{
    PageRig r;
    auto& p = r.page;
    const auto& theme = ui::themes[0];
    const struct
    {
        float comp, limit;
        juce::Colour compColour, limitColour;
        float compFill, limitFill; // of the bar's width
    } cases[] = {
        { 0.9f, 3.0f, juce::Colour (0xff4cd964), juce::Colour (0xffff4d4d), 0.075f, 0.25f },
        { 6.0f, 2.0f, theme.accentColour(), theme.accentColour(), 0.5f, 2.0f / 12.0f },
        { 8.0f, 40.0f, juce::Colour (0xffff4d4d), juce::Colour (0xffff4d4d), 2.0f / 3.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), -3.0f, theme.outlineColour(), theme.outlineColour(), 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        p.showMeters (c.comp, c.limit);
        const auto image = p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);
        for (auto [area, colour, fill] : { std::tuple { p.getCompMeterArea(), c.compColour, c.compFill },
                                           std::tuple { p.getLimitMeterArea(), c.limitColour, c.limitFill } })
        {
            // The bar sits at the area's right end: with the 168-wide areas at 1100 x 600 it is
            // min (56, 64) = 56 pixels. A comp fill of 0.5 colours 28 of them, sampled at x0 + 14,
            // and the empty part is sampled at x0 + 30.
            const int bar = std::min (area.getWidth() / 3, 64);
            const int x0 = area.getRight() - bar, y = area.getCentreY();
            const int filled = (int) (fill * (float) bar);
            // The colour is sampled only where at least 4 pixels are filled or empty, so a NaN
            // reading (0 filled) skips the fill check and 40 dB (56 filled) skips the empty one.
            if (filled >= 4)
                EXPECT_LE (testpixels::distance (image.getPixelAt (x0 + filled / 2, y), colour), 3) << c.comp << " " << c.limit;
            if (filled <= bar - 4)
                EXPECT_LE (testpixels::distance (image.getPixelAt (x0 + filled + 2, y), theme.outlineColour()), 3);

            // The reading ("COMP 8.0 dB") ends a gap before its bar.
            EXPECT_LT (testpixels::textContrast (image, { x0 - 6, area.getY(), 6, area.getHeight() }), 1.2) << "touches its bar";
            EXPECT_GT (testpixels::textContrast (image, { area.getX(), area.getY(), area.getWidth() - bar - 6, area.getHeight() }), 3.0);
        }
    }
}
} // namespace
