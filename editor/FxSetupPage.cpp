// The FX page's controls: what each one is bound to, how its value reads, and the theme choice.

#include "editor/FxSetupPage.h"

#include "editor/PageCombo.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/Caption.h"
#include "ui/ColourTables.h"
#include "ui/PercentText.h"
#include "ui/Themes.h"

#include <cmath>
#include <optional>

namespace
{
constexpr juce::uint32 reverbFill = 0xffa78bfa, echoFill = 0xff2dd4bf, widthFill = 0xff93c5fd,
                       dynamicsFill = 0xffd8dde6, bendFill = 0xffffd23f;
constexpr float silenceDb = -60.0f;

// NaN and infinity become `fallback`, so no text below ever formats them.
double finiteOr (double value, double fallback) { return std::isfinite (value) ? value : fallback; }

/** "250 Hz" below 1 kHz, "2.5 kHz" from there on. */
juce::String frequencyText (double hz)
{
    // A value that is not finite reads as 0 Hz. The clamp keeps roundToInt inside the int range.
    // For example, 2500 reads "2.5 kHz" and 250.4 reads "250 Hz".
    hz = finiteOr (hz, 0.0);
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 1) + " kHz";
    return juce::String (juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, hz))) + " Hz";
}

/** A linear gain in decibels, never below -60. */
juce::String decibelText (double gain)
{
    // For example, a gain of 0.5 gives 20·log10(0.5) ≈ -6.02 and reads "-6.0 dB". A gain of 0.0001
    // would be -80, so it reads "-60.0 dB", and so does any gain that is zero, negative or not
    // finite.
    const double db = gain > 0.0 && std::isfinite (gain) ? std::max ((double) silenceDb, 20.0 * std::log10 (gain)) : silenceDb;
    return juce::String (db, 1) + " dB";
}

/** The leading number of typed text, or nothing when it holds no finite number. */
std::optional<double> typedNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Text with no digit at all is refused here. Otherwise getDoubleValue would read it as 0, and
    // typing "abc" would set the slider to zero.
    if (! trimmed.containsAnyOf ("0123456789"))
        return std::nullopt;
    // Only the leading number is read, so "2.5k" gives 2.5. Callers check the rest of the text for
    // units themselves.
    const double value = trimmed.getDoubleValue();
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

/** The parameter's own value text of a slider bound to `paramId`, followed by `suffix`. */
void suffixText (juce::Slider& slider, juce::AudioProcessorValueTreeState& state, const char* paramId,
                 const juce::String& suffix)
{
    auto* parameter = state.getParameter (paramId);
    // An unknown id leaves the slider's text formatting as it was.
    if (parameter == nullptr)
        return;
    // The slider holds the value in the parameter's own range. It is mapped to 0..1 so that
    // getText formats it the way the parameter does, and the suffix is added after that.
    slider.textFromValueFunction = [parameter, suffix] (double value)
    { return parameter->getText (parameter->convertTo0to1 ((float) finiteOr (value, 0.0)), 0) + suffix; };
    slider.updateText();
}
} // namespace

FxSetupPage::FxSetupPage (QuillonAudioProcessor& p) : processor (p)
{
    buildKnobs();
    buildCombos();
    buildToggles();

    // The layout still gives these controls bounds, but outside the effect edition they stay
    // hidden.
    if (! processor.isEffectEdition())
        for (auto* widget : std::initializer_list<juce::Component*> { &inputKnob.slider, &inputKnob.caption, &startBarKnob.slider,
                                                                      &startBarKnob.caption, &runMode.box, &runMode.caption,
                                                                      &buildOnToggle })
            widget->setVisible (false);
}

FxSetupPage::~FxSetupPage() = default;

void FxSetupPage::buildKnobs()
{
    auto& state = processor.apvts;
    const struct
    {
        ui::Knob& knob;
        const char* id;
        const char* caption;
    } knobs[] = {
        { reverbAmount, "reverb", "Amount" },    { reverbDecay, "revSize", "Decay" },
        { reverbTone, "revTone", "Tone" },       { reverbPreDelay, "revPre", "Pre-Delay" },
        { echoAmount, "delay", "Amount" },       { echoFeedback, "echoFb", "Feedback" },
        { echoTone, "echoTone", "Tone" },        { echoLowCut, "echoHp", "Low Cut" },
        { echoHighCut, "echoLp", "High Cut" },   { bandSplitLow, "bandLow", "Low / Mid" },
        { bandSplitHigh, "bandHigh", "Mid / High" }, { widthKnob, "width", "Width" },
        { compThreshold, "compThresh", "Threshold" }, { compRatio, "compRatio", "Ratio" },
        { limiterCeiling, "ceiling", "Ceiling" }, { inputKnob, "input", "Input" },
        { startBarKnob, "startBar", "Start Bar" }, { bendRange, "pitch", "Bend Range" },
    };
    // Knobs without a colour of their own take the look's accent when they paint, so they follow
    // a theme change.
    for (const auto& k : knobs)
        ui::setupKnob (*this, k.knob, state, k.id, k.caption, -1);

    // The value is rounded to whole semitones after the prefix, so 12.4 reads as "12 st" with the
    // prefix in front.
    bendRange.slider.textFromValueFunction = [] (double st)
    { return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String (juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, finiteOr (st, 0.0)))) + " st"; };
    bendRange.slider.updateText();
    bendRange.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (bendFill));
    bendRange.slider.setTooltip ("How far the Pitch line bends at its top / bottom (the Pitch knob takes a part of it)");

    for (auto* knob : { &reverbAmount, &reverbDecay, &reverbTone, &echoAmount, &echoTone, &widthKnob })
        ui::percentText (knob->slider, 1.0f, "%", {});
    // The value is a fraction shown as a whole percent, so 0.45 reads "45%".
    echoFeedback.slider.textFromValueFunction = [] (double v)
    { return juce::String (juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, finiteOr (v, 0.0) * 100.0))) + "%"; };
    echoFeedback.slider.updateText();

    for (auto* knob : { &echoLowCut, &echoHighCut })
    {
        auto& slider = knob->slider;
        slider.textFromValueFunction = frequencyText;
        // A "k" anywhere in the typed text scales by 1000, so "2.5k" and "2.5 kHz" give 2500 and
        // "800" gives 800. Text without a number keeps the current value.
        slider.valueFromTextFunction = [&slider] (const juce::String& text)
        {
            const auto number = typedNumber (text);
            if (! number)
                return slider.getValue();
            return text.containsIgnoreCase ("k") ? *number * 1000.0 : *number;
        };
        slider.updateText();
    }

    auto& input = inputKnob.slider;
    input.textFromValueFunction = decibelText;
    // Typed decibels become a linear gain. "-6" gives 10^(-6/20) ≈ 0.501. Anything at or below -60
    // gives 0, the same floor decibelText shows. Anything above 60 is held at 60, which gives a
    // gain of 1000.
    input.valueFromTextFunction = [&input] (const juce::String& text)
    {
        const auto db = typedNumber (text);
        if (! db)
            return input.getValue();
        return *db <= silenceDb ? 0.0 : std::pow (10.0, std::min (*db, 60.0) / 20.0);
    };
    input.updateText();

    suffixText (reverbPreDelay.slider, state, "revPre", " ms");
    suffixText (bandSplitLow.slider, state, "bandLow", " Hz");
    suffixText (bandSplitHigh.slider, state, "bandHigh", " Hz");
    suffixText (compThreshold.slider, state, "compThresh", " dB");
    suffixText (compRatio.slider, state, "compRatio", ":1");
    suffixText (limiterCeiling.slider, state, "ceiling", " dB");

    echoLowCut.slider.setTooltip ("Low cut on the echo: keeps the repeats out of the low end (no phasing on the hits)");
    echoHighCut.slider.setTooltip ("High cut on the echo: darker repeats that sit behind the dry hits");

    // These fills replace the accent for the knobs listed here. The two band-split knobs take the
    // colours of bands 0 and 2, the same colours the band toggles use.
    const std::pair<ui::Knob*, juce::uint32> fills[] = {
        { &reverbAmount, reverbFill },    { &echoAmount, echoFill },       { &widthKnob, widthFill },
        { &compThreshold, dynamicsFill }, { &compRatio, dynamicsFill },    { &limiterCeiling, dynamicsFill },
        { &inputKnob, dynamicsFill },     { &startBarKnob, dynamicsFill }, { &bandSplitLow, ui::bandColour (0).getARGB() },
        { &bandSplitHigh, ui::bandColour (2).getARGB() },
    };
    for (auto [knob, colour] : fills)
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (colour));

    for (auto* knob : { &reverbAmount, &echoAmount, &widthKnob })
        knob->slider.setTooltip ("The same knob as on the BUILD page: the lane line rides it");
}

void FxSetupPage::buildCombos()
{
    auto& state = processor.apvts;
    addPageCombo (*this, reverbType, "Reverb", choicesOf (state, "revType"), state, "revType");
    addPageCombo (*this, echoType, "Echo", choicesOf (state, "echoType"), state, "echoType");
    addPageCombo (*this, echoTime, "Time (synced)", choicesOf (state, "echoTime"), state, "echoTime");
    addPageCombo (*this, tapeStop, "Tape Stop (before drop)", choicesOf (state, "tapeStop"), state, "tapeStop");
    addPageCombo (*this, widthType, "Width Type", choicesOf (state, "widthType"), state, "widthType");

    const juce::String widthTip = "Stereo = mid / side, Haas = one side arrives late, Chorus = moving doubles, Dimension = a wide moving copy";
    widthType.box.setTooltip (widthTip);
    // The box's label children get the same tip, so it also shows while the pointer is over the
    // box's text.
    for (auto* child : widthType.box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setTooltip (widthTip);

    juce::StringArray themeNames;
    for (const auto& theme : ui::themes)
        themeNames.add (theme.name);
    // The theme is not a parameter, so no id is passed and the choice is stored in the processor
    // under its state lock.
    addPageCombo (*this, themeCombo, "Colour", themeNames, state, {});
    int stored = -1;
    {
        const auto lock = processor.lockState();
        stored = processor.theme;
    }
    // A stored index outside the list leaves the combo with nothing selected.
    if (stored >= 0 && stored < ui::numThemes)
        themeCombo.box.setSelectedItemIndex (stored, juce::dontSendNotification);
    // The handler is set only after the stored choice is shown. In any case that selection sends
    // no notification, so building the page never calls themeChosen.
    themeCombo.box.onChange = [this] { themeChosen(); };

    addPageCombo (*this, runMode, "Build runs", choicesOf (state, "fxMode"), state, "fxMode");
}

void FxSetupPage::themeChosen()
{
    // The selected index goes through clampThemeIndex before the processor stores it. onLook, when
    // set, lets the owner restyle after the change.
    processor.setTheme (ui::clampThemeIndex (themeCombo.box.getSelectedItemIndex()));
    if (onLook != nullptr)
        onLook();
}

void FxSetupPage::addToggle (juce::ToggleButton& button, const juce::String& paramId)
{
    addAndMakeVisible (button);
    // The attachment is kept in the page's list so that the button stays tied to its parameter for
    // the page's lifetime.
    toggleAttachments.push_back (ui::attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, paramId, button));
}

void FxSetupPage::buildToggles()
{
    static constexpr const char* bandNames[3] { "LOW", "MID", "HIGH" };
    for (int band = 0; band < 3; ++band)
    {
        const auto b = (size_t) band;
        // The ids are the prefix followed by the band number, for example "revBand0" to
        // "revBand2". The three rows share the LOW/MID/HIGH texts and band colours.
        for (auto [toggle, prefix] : { std::pair { &reverbSends[b], "revBand" }, std::pair { &echoSends[b], "echoBand" },
                                       std::pair { &widthBands[b], "widthBand" } })
        {
            toggle->setButtonText (bandNames[band]);
            toggle->setColour (juce::ToggleButton::tickColourId, ui::bandColour (band));
            addToggle (*toggle, prefix + juce::String (band));
        }
    }

    addToggle (compToggle, "compOn");
    addToggle (limToggle, "limOn");
    addToggle (buildOnToggle, "buildOn");
    buildOnToggle.setTooltip ("Automate this in your DAW: the build starts on the beat it is switched on and runs once");
}

bool FxSetupPage::metersMove (float compDb, float limitDb) const
{
    // Each face is the reading to 0.1 dB, the bar edge in 1/256 px and the colour step. A change
    // that alters none of these counts as no movement, so the editor's tick asks nothing of the
    // window and repaints nothing.
    return meterFace (compMeterArea, compMeter, compRedDb) != meterFace (compMeterArea, compDb, compRedDb)
           || meterFace (limMeterArea, limMeter, limitRedDb) != meterFace (limMeterArea, limitDb, limitRedDb);
}

void FxSetupPage::showMeters (float compDb, float limitDb)
{
    // Both comparisons are made before the stored values are overwritten, because afterwards the
    // old faces can no longer be worked out. Both values are stored in every case, but only a
    // meter whose face changed has its area repainted.
    const bool compMoved = meterFace (compMeterArea, compMeter, compRedDb) != meterFace (compMeterArea, compDb, compRedDb);
    const bool limitMoved = meterFace (limMeterArea, limMeter, limitRedDb) != meterFace (limMeterArea, limitDb, limitRedDb);
    compMeter = compDb;
    limMeter = limitDb;
    if (compMoved)
        repaint (compMeterArea);
    if (limitMoved)
        repaint (limMeterArea);
}
