// The SETUP page: BOMBER target rows, the run settings, their layout and the help text.
#include "editor/SetupPage.h"

#include "editor/PageCombo.h"
#include "engine/ChoiceTables.h"
#include "engine/Settings.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/Bar.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/PercentText.h"
#include "ui/RoundedFill.h"

namespace
{
using Rect = juce::Rectangle<int>;

constexpr juce::uint32 barColour = 0x8c3fd1ff, titleColour = 0xff3fd1ff;
// Index of the row whose bars read in semitones instead of percent.
constexpr int pitchRow = 0;
// Indexed by row. buildRows hides the controls of a false entry, and resized gives it no space.
constexpr bool rowShown[SetupPage::numRows] { true, true, true, true, true, false, true, false }; // no Gate, no Chop

// A request larger than what is left takes only the rest, and a negative one takes nothing, so
// later steps get empty rectangles on a tiny page.
Rect takeTop (Rect& area, int amount) { return area.removeFromTop (std::max (0, std::min (amount, area.getHeight()))); }

// The header is 50 px, shrinking once the height falls below 90: H = 70 gives 30, and H = 40 or
// less gives 0.
int headerHeight (int height) { return std::max (0, std::min (height - 40, 50)); }
} // namespace

SetupPage::SetupPage (QuillonAudioProcessor& p)
{
    buildRows (p.apvts);
    buildSettings (p.apvts);
}

SetupPage::~SetupPage() = default;

void SetupPage::buildRows (juce::AudioProcessorValueTreeState& state)
{
    // The rows array and the target id and name tables are read with the same index, so their
    // sizes must agree.
    static_assert (numRows == ql::numTransitionTargets);

    for (int i = 0; i < numRows; ++i)
    {
        auto& row = rows[(size_t) i];
        // The target's id is the suffix of its three parameters: tk_on_, tk_lo_ and tk_hi_.
        const juce::String id = ql::transitionTargetId[(size_t) i];

        row.toggle.setButtonText (ql::transitionTargetNames[(size_t) i]);
        addAndMakeVisible (row.toggle);
        for (auto* bar : { &row.low, &row.high })
        {
            ui::makeBar (*bar, juce::Colour (barColour));
            addAndMakeVisible (*bar);
        }
        // Hidden rows stay bound: presets and automation still move them.
        for (auto* c : std::initializer_list<juce::Component*> { &row.toggle, &row.low, &row.high })
            c->setVisible (rowShown[i]);

        // The attachments live in the row, so each binding lasts as long as the page.
        row.toggleAttachment = ui::attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, "tk_on_" + id, row.toggle);
        row.lowAttachment = ui::attach<juce::AudioProcessorValueTreeState::SliderAttachment> (state, "tk_lo_" + id, row.low);
        row.highAttachment = ui::attach<juce::AudioProcessorValueTreeState::SliderAttachment> (state, "tk_hi_" + id, row.high);

        for (auto* bar : { &row.low, &row.high })
        {
            // The pitch row's bars show semitones with a factor of 24; every other row shows
            // percent with a factor of 1.
            if (i == pitchRow)
                ui::percentText (*bar, 24.0f, "st", {});
            else
                ui::percentText (*bar, 1.0f, "%", {});
        }
    }
}

void SetupPage::buildSettings (juce::AudioProcessorValueTreeState& state)
{
    // Each combo's items come from its own parameter's choice list, so the box and the parameter
    // agree on the order.
    addPageCombo (*this, triggerCombo, "Trigger (where the build runs)", choicesOf (state, "trigMode"), state, "trigMode");
    addPageCombo (*this, lineSourceCombo, "Dry/Wet Line Source", choicesOf (state, "macroMode"), state, "macroMode");
    addPageCombo (*this, offsetCombo, "Grid Offset / Start (-8 .. +8 bars)", choicesOf (state, "offset"), state, "offset");

    const juce::String triggerTip =
        "Synced: the lanes, hits and sidechain are where the song is, wherever you press play.\n"
        "MIDI Trigger: each MIDI note restarts the build (and the sidechain cycle) - nothing runs before the first note.\n"
        "Audio Trigger: route a kick (or any track) into the plugin's sidechain input; each hit above the threshold restarts it.";
    // The box and its text label both get the tip; see the loop below.
    triggerCombo.box.setTooltip (triggerTip);
    // The text shown inside the box is a label of its own, which takes the hover.
    for (auto* child : triggerCombo.box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setTooltip (triggerTip);

    ui::setupKnob (*this, thresholdKnob, state, "trigThresh", "Audio Threshold", -1);
    ui::setupKnob (*this, hostBuildKnob, state, "build", "Host Build", -1);
    ui::setupKnob (*this, tempoKnob, state, "tempo", "Tempo (no host)", -1);
    thresholdKnob.slider.setTextValueSuffix (" dB");
    ui::percentText (hostBuildKnob.slider, 1.0f, "%", {});
    tempoKnob.slider.setTextValueSuffix (" BPM");

    // The sections are joined with blank lines between them.
    help.setText (helpText(), juce::dontSendNotification);
    help.setFont (ui::text (12.5f, false));
    help.setJustificationType (juce::Justification::topLeft);
    help.getProperties().set ("caption", true); // painted in the theme's dim text, following theme changes
    addAndMakeVisible (help);
}

juce::String SetupPage::helpText()
{
    return juce::StringArray {
        "The BOMBER knob pushes the ticked targets on top of the lanes, each up to its own limit. Tick a target, then set what "
        "it reaches with the knob at 0% and at 100% (the small bars next to the knob on the BUILD page are the 100% values). "
        "Its BOMBER lane rides the knob over the build; automate the knob in your DAW for live transitions.",
        "Lanes are separate: each has its own line and on / off dot. The DRY/WET line (off by default), switched on, is the "
        "dry / wet of every lane that is on; switched off, every lane plays only its own line.",
        "All values: drag up / down (shift = fine, double-click = reset).",
        "Grid Offset (also Start on the BUILD page): shift the build -8 .. +8 bars (or a few beats) on your song grid so it "
        "lands on your drop.",
        "Trigger: Synced (default) follows the song position wherever you start playback; MIDI Trigger restarts at every MIDI "
        "note; Audio Trigger restarts at every hit on the sidechain input (send a track to it from your DAW's routing, "
        "usually the plug-in's sidechain or side input). With the song stopped, a MIDI note always plays the build from "
        "its start.",
        "Level safety: every one-shot is level-matched on load, layers share the level, a leveler + compressor keep the build "
        "steady and the look-ahead limiter only catches stray peaks."
    }.joinIntoString ("\n\n");
}

int SetupPage::leftColumnWidth (int width) noexcept
{
    // The left column is 60% of the width but leaves at least 40 px: W = 800 gives 480, W = 60
    // gives 20, and W = 40 or less gives 0.
    return std::max (0, std::min (width - 40, (width * 60) / 100));
}

void SetupPage::resized()
{
    const int W = getWidth(), H = getHeight();
    const int L = leftColumnWidth (W);

    // Rows: the pitch counts all eight rows; only the shown ones take space.
    const int header = headerHeight (H);
    // At H = 500 the header is 50 and pitch = 410 / 8 = 51; each shown row then takes min(51, 40)
    // = 40 px.
    const int pitch = std::max (0, (H - 40 - header) / numRows);
    Rect left (20, 20 + header, L, std::max (0, H - 40 - header));
    const int switchWidth = std::min (L, 140);
    const int rest = L - switchWidth;

    for (int i = 0; i < numRows; ++i)
    {
        if (! rowShown[i])
            continue;
        auto& row = rows[(size_t) i];
        const auto r = takeTop (left, std::min (pitch, 40));
        // Each control sits 7 px below its slice's top and is 14 px shorter; a slice of 14 px or
        // less gives it no height.
        const int y = r.getY() + std::min (7, r.getHeight());
        const int h = std::max (0, r.getHeight() - 14);
        row.toggle.setBounds (20, y, switchWidth, h);
        // With L = 480 the switch is 140 wide and rest is 340: low sits at x = 168 and high at x =
        // 338, each 154 wide. paint centres its column headings over these same halves.
        row.low.setBounds (20 + switchWidth + 8, y, std::max (0, rest / 2 - 16), h);
        row.high.setBounds (20 + switchWidth + rest / 2 + 8, y, std::max (0, rest - rest / 2 - 16), h);
    }

    // Right column.
    const int gap = std::max (0, std::min (W - 40 - L, 24));
    const int w = std::max (0, W - 40 - L - gap);
    Rect right (20 + L + gap, 20, w, std::max (0, H - 40));

    auto knobs = takeTop (right, 120);
    for (auto* knob : { &hostBuildKnob, &tempoKnob, &thresholdKnob })
    {
        // The three knobs each take a third of the right column, with a 17 px caption above the
        // slider.
        auto cell = knobs.removeFromLeft (std::min (w / 3, knobs.getWidth()));
        knob->caption.setBounds (takeTop (cell, 17));
        knob->slider.setBounds (cell);
    }

    takeTop (right, 8);
    {
        // 46 px holds an 18 px caption and a 26 px box; the box is capped at 260 px wide.
        auto block = takeTop (right, 46).reduced (std::min (4, w / 2), 0);
        triggerCombo.caption.setBounds (takeTop (block, 18));
        triggerCombo.box.setBounds (takeTop (block, 26).withWidth (std::min (260, block.getWidth())));
    }

    takeTop (right, 6);
    {
        auto row = takeTop (right, 46);
        auto half = row.removeFromLeft (w / 2);
        // The line source combo takes the left half and the offset combo the right half, each
        // inset 4 px and 8 px narrower.
        for (auto [combo, block] : { std::pair { &lineSourceCombo, half.withTrimmedLeft (std::min (4, half.getWidth())).withWidth (std::max (0, w / 2 - 8)) },
                                     std::pair { &offsetCombo, row.withTrimmedLeft (std::min (4, row.getWidth())).withWidth (std::max (0, row.getWidth() - 8)) } })
        {
            combo->caption.setBounds (takeTop (block, 18));
            combo->box.setBounds (takeTop (block, 26));
        }
    }

    takeTop (right, 12);
    // The help text gets all the height left below the combos.
    help.setBounds (right);
}

void SetupPage::paint (juce::Graphics& g)
{
    // The theme is looked up on every paint, so a theme change shows at the next repaint.
    const auto& theme = ui::themeOf (*this);
    const int W = getWidth(), H = getHeight();
    const int L = leftColumnWidth (W);

    g.setColour (theme.panelColour());
    ui::fillRoundedRectangle (g, getLocalBounds().toFloat(), 8.0f);

    // The title is 24 px high, or less when the page is shorter than 64 px.
    const int titleHeight = std::max (0, std::min (H - 40, 24));
    g.setColour (juce::Colour (titleColour));
    g.setFont (ui::title (18.0f));
    g.drawText ("BOMBER - TARGETS & RANGES", 20, 20, L, titleHeight, juce::Justification::centredLeft, true);

    const int switchWidth = std::min (L, 140);
    const int rest = L - switchWidth;
    // The headings take the header's room under the title: with the 50 px header and 24 px title
    // that is 26 px, held to 22.
    const int columnHeight = std::max (0, std::min (22, headerHeight (H) - titleHeight));
    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (12.0f, true));
    g.drawText ("knob at 0%", 20 + switchWidth, 20 + titleHeight, rest / 2, columnHeight, juce::Justification::centred, true);
    g.drawText ("knob at 100%", 20 + switchWidth + rest / 2, 20 + titleHeight, rest - rest / 2, columnHeight,
                juce::Justification::centred, true);
}
