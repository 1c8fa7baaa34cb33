// The MOD page: three modulation slots with their controls, layout and one-bar previews.
#include "editor/ModPage.h"

#include "editor/PageCombo.h"
#include "engine/ChoiceTables.h"
#include "engine/Lfo.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/RateText.h"
#include "ui/Section.h"

#include <cmath>

namespace
{
// Colour of an on slot's knob fills, title and wave.
constexpr juce::uint32 amber = 0xfffbbf24;
// The preview path has previewPoints + 1 vertices, including both ends of the bar.
constexpr int previewPoints = 240;
constexpr int gateTargetItemId = ql::modGate + 1; // listed, but only presets and automation choose it

using Rect = juce::Rectangle<int>;

// The amount is held to 0..the remaining height. On a short page, later rows get height 0 instead
// of a negative one. For example, 44 asked of 30 left takes 30.
Rect takeTop (Rect& area, int amount) { return area.removeFromTop (std::max (0, std::min (amount, area.getHeight()))); }
} // namespace

ModPage::Slot::Slot() = default;

// std::array elements never move, so the &slot captured in buildSlot's lambdas stays valid for the
// page's life.
ModPage::ModPage (QuillonAudioProcessor& p) : processor (p)
{
    for (int k = 0; k < (int) slots.size(); ++k)
        buildSlot (k);
}

ModPage::~ModPage() = default;

double ModPage::previewCycles (float rate, bool sync, double bpm)
{
    // Synced: the division table's value for the rate, times the 4 beats of a bar.
    if (sync)
        return ql::lfoDivisions[(size_t) ql::divisionIndex (rate)] * 4.0;

    // A bar lasts 240 / tempo seconds. If lfoFreeHz gives 2 Hz at 120 BPM, that is 2 × 240 / 120 =
    // 4 cycles. A NaN tempo fails bpm > 1.0 and counts as 1.
    const double tempo = bpm > 1.0 ? bpm : 1.0; // also for a tempo that is not a number
    return juce::jlimit (0.25, 64.0, ql::lfoFreeHz (rate) * 240.0 / tempo);
}

juce::String ModPage::depthText (double depth)
{
    // The + appears only above 0.005: 0.25 gives "+25%", -0.4 gives "-40%", and 0.004 or -0.004
    // both round to "0%".
    return (depth > 0.005 ? "+" : "") + juce::String (juce::roundToInt (depth * 100.0)) + "%";
}

void ModPage::buildSlot (int index)
{
    auto& slot = slots[(size_t) index];
    auto& state = processor.apvts;
    // Parameter ids are the prefix plus a field: slot index 1 uses "mod2Target", "mod2Rate" and so
    // on.
    const juce::String prefix = "mod" + juce::String (index + 1);
    const auto id = [&prefix] (const char* field) { return prefix + field; };

    addPageCombo (*this, slot.target, "Target", ql::toStringArray (ql::modTargetNames), state, id ("Target"));
    slot.target.box.setItemEnabled (gateTargetItemId, false);
    addPageCombo (*this, slot.shape, "Shape", ql::toStringArray (ql::lfoShapeNames), state, id ("Shape"));

    ui::setupKnob (*this, slot.rate, state, id ("Rate").toRawUTF8(), "Rate", -1);
    ui::setupKnob (*this, slot.depth, state, id ("Depth").toRawUTF8(), "Depth", -1);

    // The rate's text reads the Sync parameter each time it is built. That is why the sync
    // toggle's onClick calls updateText.
    slot.rate.slider.textFromValueFunction = [this, syncId = id ("Sync")] (double v)
    {
        return ql::lfoRateText ((float) v, processor.isParameterOn (syncId));
    };
    slot.rate.slider.valueFromTextFunction = [&slider = slot.rate.slider] (const juce::String& typed)
    {
        return ui::rateFromText (typed, ql::lfoFreeHz, slider.getValue());
    };
    slot.depth.slider.textFromValueFunction = depthText;
    // A double-click on depth returns it to 0, which is no modulation.
    slot.depth.slider.setDoubleClickReturnValue (true, 0.0);
    slot.depth.slider.setTooltip ("+ pushes the target up (more effect), - pulls it down");

    for (auto* knob : { &slot.rate, &slot.depth })
    {
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (amber));
        knob->slider.updateText();
        knob->slider.onValueChange = [this] { repaint(); };
        // Turning a knob of a slot that is off switches it on, through its parameter.
        knob->slider.onDragStart = [&slot]
        {
            if (! slot.onToggle.getToggleState())
                slot.onToggle.setToggleState (true, juce::sendNotificationSync);
        };
    }

    // Both attachments are declared after the buttons in Slot, so they are destroyed before the
    // buttons they refer to.
    slot.syncAttachment = ui::attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id ("Sync"), slot.syncToggle);
    slot.onAttachment = ui::attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id ("On"), slot.onToggle);

    slot.syncToggle.onClick = [this, &slot]
    {
        slot.rate.slider.updateText();
        repaint();
    };
    slot.onToggle.onClick = [this] { repaint(); };
    slot.shape.box.onChange = [this] { repaint(); };
    slot.target.box.onChange = [this] { repaint(); };

    addAndMakeVisible (slot.onToggle);
    addAndMakeVisible (slot.syncToggle);
}

void ModPage::resized()
{
    const int W = getWidth(), H = getHeight();
    int x = 0;

    for (int k = 0; k < (int) slots.size(); ++k)
    {
        auto& slot = slots[(size_t) k];
        const int remaining = std::max (0, W - x);
        // The first two slots each get a third of the width less the two 10 px gaps; the last
        // takes whatever remains. At W 920 each is 300 wide, at x 0, 310 and 620.
        const int width = k < 2 ? std::min (remaining, std::max (0, (W - 20) / 3)) : remaining;
        slot.area = { x, 0, width, H };
        x += width + 10;

        // f is the slot's inner width with 14 px margins on both sides; all rows below are laid
        // out inside it.
        const int f = std::max (0, width - 28);
        Rect inner (slot.area.getX() + 14, 34, f, std::max (0, H - 44));

        auto row1 = takeTop (inner, 24);
        slot.onToggle.setBounds (row1.removeFromLeft (std::min (f, 70)));
        // Sync gets up to 80 px of what the 70 px On switch leaves.
        slot.syncToggle.setBounds (row1.removeFromLeft (std::max (0, std::min (f - 70, 80))));

        takeTop (inner, 8);
        // Target and Shape each take half of the inner row, 2 px in and 4 px narrower.
        auto row2 = takeTop (inner, 44);
        for (auto [combo, half] : { std::pair { &slot.target, row2.withWidth (f / 2) },
                                    std::pair { &slot.shape, row2.withTrimmedLeft (f / 2) } })
        {
            // Each combo is moved 2 px in and made 4 px narrower, never below zero width.
            auto block = half.withTrimmedLeft (std::min (2, half.getWidth())).withWidth (std::max (0, half.getWidth() - 4));
            combo->caption.setBounds (takeTop (block, 16));
            combo->box.setBounds (takeTop (block, 26));
        }

        takeTop (inner, 10);
        auto row3 = takeTop (inner, 120);
        for (auto [knob, bounds] : { std::pair { &slot.rate, row3.withWidth (f / 2) },
                                     std::pair { &slot.depth, row3.withTrimmedLeft (f / 2) } })
        {
            knob->caption.setBounds (takeTop (bounds, 17));
            knob->slider.setBounds (bounds);
        }

        takeTop (inner, 10);
        // Up to 160 px of preview; paint puts the help text in the slot below it.
        slot.preview = takeTop (inner, 160);
    }
}

void ModPage::paint (juce::Graphics& g)
{
    for (int k = 0; k < (int) slots.size(); ++k)
        paintSlot (g, slots[(size_t) k], k);
}

void ModPage::paintSlot (juce::Graphics& g, const Slot& slot, int index) const
{
    const auto& theme = ui::themeOf (*this);
    const bool on = slot.onToggle.getToggleState();
    // Off slots are drawn dim and their subtitle prompts a knob turn instead of naming the target.
    const auto colour = on ? juce::Colour (amber) : theme.dimTextColour();

    ui::drawSection (g, theme, slot.area, "MOD " + juce::String (index + 1), colour,
                     on ? slot.target.box.getText() : juce::String ("off - turn a knob"));

    const auto area = slot.preview.toFloat();
    const float px = area.getX(), py = area.getY(), pw = area.getWidth(), ph = area.getHeight();
    g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (area, 5.0f);

    // The centre line and the four beats of the bar.
    const float my = py + ph / 2.0f;
    g.setColour (theme.outlineColour());
    // The horizontal centre line is where an LFO value of 0.5 is drawn.
    g.fillRect ((int) px, (int) my, (int) pw, 1);
    for (const float quarter : { 0.25f, 0.5f, 0.75f })
        g.fillRect ((int) (px + pw * quarter), (int) py, 1, (int) ph);

    const auto rate = (float) slot.rate.slider.getValue();
    const auto depth = (float) slot.depth.slider.getValue();
    // With nothing selected the index is -1, so the preview falls back to the first shape.
    const int shape = std::max (0, slot.shape.box.getSelectedItemIndex());
    const double cycles = previewCycles (rate, slot.syncToggle.getToggleState(), processor.hostBpm.load());

    juce::Path wave;
    for (int i = 0; i <= previewPoints; ++i)
    {
        const double t = cycles * i / previewPoints;
        // t counts cycles from the bar's start. Its whole cycle and fraction both go to lfoValue.
        const auto split = ql::splitPhase (t);
        const float v = ql::lfoValue (shape, split.frac, split.cycle);
        // At depth 1 the value 1 lands 4 px below the top and 0 lands 4 px above the bottom. A
        // negative depth flips the wave around the centre line.
        const juce::Point<float> point (px + (float) i * pw / (float) previewPoints, my - (v - 0.5f) * depth * (ph - 8.0f));
        if (i == 0)
            wave.startNewSubPath (point);
        else
            wave.lineTo (point);
    }
    // An off slot's wave is drawn at half alpha.
    g.setColour (on ? colour : colour.withAlpha ((juce::uint8) 128));
    g.strokePath (wave, juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (9.5f, true));
    g.drawText ("1 bar", slot.preview.toFloat().reduced (6.0f, 3.0f), juce::Justification::topRight, false);

    g.setFont (ui::text (11.0f, true));
    // The help text fills from 12 px below the preview down to 10 px above the slot's bottom,
    // inside the same 14 px margins.
    const Rect help (slot.area.getX() + 14, slot.preview.getBottom() + 12, std::max (0, slot.area.getWidth() - 28),
                     std::max (0, slot.area.getBottom() - 10 - (slot.preview.getBottom() + 12)));
    g.drawFittedText ("Each MOD LFO pushes its target on top of the lanes, the knobs and BOMBER: + depth = more of the effect, "
                      "- depth = less. Turning a knob switches it on. Every control here can be automated in your DAW.",
                      help, juce::Justification::topLeft, 6, 1.0f);
}
