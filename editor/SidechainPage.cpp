// The SIDECHAIN page: its controls, their wiring and the curve-wide actions.
#include "editor/SidechainPage.h"

#include "engine/Settings.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/Caption.h"
#include "ui/ColourTables.h"
#include "ui/Look.h"
#include "ui/Modifiers.h"
#include "ui/NameDialog.h"
#include "ui/PercentText.h"
#include "ui/Section.h"

#include <cmath>

namespace
{
// Number of samples per band curve; invert and copyToBands walk every one of them.
constexpr int samples = ql::shaperResolution;
// Used for the SIDECHAIN heading and for the first depth knob while the page is single-band.
constexpr juce::uint32 singleBandColour = 0xFF3FD1FF;
const char* const depthIds[] { "scDepth0", "scDepth1", "scDepth2" };
const char* const bandNames[] { "LOW", "MID", "HIGH" };
const char* const toolNames[] { "POINTS", "DRAW", "LINE", "STEP" };
const char* const gridNames[] { "1/4 cycle", "1/8 cycle", "1/16 cycle", "1/32 cycle" };
// An item index, not an id: with the grid onChange below, index 2 would give editor.grid = 4 << 2
// = 16.
constexpr int defaultGridItem = 2; // "1/16 cycle"

} // namespace

SidechainPage::SidechainPage (QuillonAudioProcessor& p) : editor (p), processor (p), list (p)
{
    addAndMakeVisible (editor);
    addAndMakeVisible (list);
    // Every row click, even a failed file read, reruns refresh, which reads "scMulti" again and
    // repaints the editor and the list.
    list.onChange = [this] { refresh(); };
    // The backdrop is passed as a function, so its colour is taken from this page's theme each
    // time it is asked for.
    editor.layer.setBackdrop ([this] { return ui::themeOf (*this).panelColour(); }); // on the SHAPE panel

    setUpButtons();
    setUpCombos();
    setUpKnobs();
    refresh();
}

SidechainPage::~SidechainPage() = default;

void SidechainPage::setUpButtons()
{
    const char* const toggleIds[] { "scOn", "scMulti", "scFollow" };
    juce::ToggleButton* toggles[] { &enableToggle, &multiToggle, &followToggle };
    // The three attachments pair in order with the ids and toggles above, binding each toggle to
    // its parameter.
    for (size_t i = 0; i < toggleAttachments.size(); ++i)
    {
        addAndMakeVisible (*toggles[i]);
        toggleAttachments[i] = ui::attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, toggleIds[i], *toggles[i]);
    }
    // The attachment has set the parameter by the time onClick runs.
    multiToggle.onClick = [this] { refresh(); };
    followToggle.setTooltip ("The pump grows with the master line: no pump at the start of the build, full at the drop");

    for (int k = 0; k < (int) bandTabs.size(); ++k)
    {
        auto& tab = bandTabs[(size_t) k];
        tab.setButtonText (bandNames[k]);
        tab.setClickingTogglesState (true);
        tab.setRadioGroupId (bandRadioGroup);
        tab.setColour (juce::TextButton::buttonOnColourId, ui::bandColour (k));
        tab.onClick = [this, k]
        {
            editor.band = k;
            editor.repaint();
        };
        // Added hidden: refresh shows the band tabs only while "scMulti" is on.
        addChildComponent (tab);
    }
    // Lit without running onClick, so editor.band is not written here.
    bandTabs[0].setToggleState (true, juce::dontSendNotification);

    for (int k = 0; k < (int) toolButtons.size(); ++k)
    {
        auto& button = toolButtons[(size_t) k];
        button.setButtonText (toolNames[k]);
        button.setClickingTogglesState (true);
        button.setRadioGroupId (toolRadioGroup);
        button.onClick = [this, k]
        {
            // Only a button that is on after the click picks the tool.
            if (toolButtons[(size_t) k].getToggleState())
            {
                editor.tool = k;
                editor.repaint();
            }
        };
        addAndMakeVisible (button);
    }
    toolButtons[0].setToggleState (true, juce::dontSendNotification);
    toolButtons[0].setTooltip (ui::shortcutText ("Click: point  -  drag: move  -  right / double click: delete  -  round handle: bend  -  Cmd: off the grid"));

    shapesButton.setClickingTogglesState (true);
    shapesButton.setTooltip ("Line shapes as this band's cycle - one click");
    shapesButton.onClick = [this]
    {
        // The editor's shapesOpen always follows the button's state after a click.
        editor.shapesOpen = shapesButton.getToggleState();
        editor.repaint();
    };
    addAndMakeVisible (shapesButton);

    editor.onChange = [this]
    {
        // The editor closes its grid itself.
        shapesButton.setToggleState (editor.shapesOpen, juce::dontSendNotification);
        // edited makes the list drop the highlight of a saved row, since the curves no longer
        // match it.
        edited();
    };

    invertButton.onClick = [this] { invert(); };
    copyButton.onClick = [this] { copyToBands(); };
    saveButton.setTooltip ("Save this shape (all bands, cycle, split) - it shows in the list under the classics");
    saveButton.onClick = [this] { showSaveDialog(); };
    addAndMakeVisible (invertButton);
    addAndMakeVisible (copyButton);
    addAndMakeVisible (saveButton);
}

void SidechainPage::setUpCombos()
{
    auto& length = lengthCombo.box;
    juce::StringArray choices;
    // If "scLen" is not a choice parameter, the box gets no items.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("scLen")))
        choices = choice->choices;
    // Ids start at 1, so item index i carries id i + 1.
    length.addItemList (choices, 1);
    ui::styleCaption (lengthCombo.caption, "Rate");
    lengthCombo.caption.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (length);
    addAndMakeVisible (lengthCombo.caption);
    lengthCombo.attachment = ui::attach<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.apvts, "scLen", length);
    length.setTooltip ("Rate: how long one cycle of the shape is, synced to the song (1/16 .. 2 bars, triplets)");

    auto& grid = gridCombo.box;
    for (int i = 0; i < (int) std::size (gridNames); ++i)
        grid.addItem (gridNames[i], i + 1);
    ui::styleCaption (gridCombo.caption, "Grid");
    gridCombo.caption.setJustificationType (juce::Justification::centredLeft);
    // Without notification, grid.onChange does not run here, so editor.grid is not written until
    // the user picks a grid.
    grid.setSelectedItemIndex (defaultGridItem, juce::dontSendNotification);
    grid.onChange = [this]
    {
        // Index 0..3 gives 4, 8, 16, 32 divisions; jlimit turns no selection (-1) into 4.
        editor.grid = 4 << juce::jlimit (0, 3, gridCombo.box.getSelectedItemIndex());
        editor.repaint();
    };
    addAndMakeVisible (grid);
    addAndMakeVisible (gridCombo.caption);
}

void SidechainPage::setUpKnobs()
{
    for (int k = 0; k < (int) depthKnobs.size(); ++k)
    {
        auto& knob = depthKnobs[(size_t) k];
        ui::setupKnob (*this, knob, processor.apvts, depthIds[k], bandNames[k], -1);
        ui::percentText (knob.slider, 1.0f, "%", {});
        knob.slider.setColour (juce::Slider::rotarySliderFillColourId, ui::bandColour (k));
    }

    ui::setupKnob (*this, lowKnob, processor.apvts, "bandLow", "Low / Mid", -1);
    ui::setupKnob (*this, highKnob, processor.apvts, "bandHigh", "Mid / High", -1);
    for (auto* knob : { &lowKnob, &highKnob })
        knob->slider.setTextValueSuffix (" Hz");
    // Each split knob takes the colour of the band on its outer side: low for Low / Mid, high for
    // Mid / High.
    lowKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, ui::bandColour (0));
    highKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, ui::bandColour (2));
}

//==============================================================================
void SidechainPage::refresh()
{
    // The parameter is read anew on each call, which is why multiToggle.onClick and list.onChange
    // both call refresh.
    const bool multi = processor.isParameterOn ("scMulti");

    for (auto& tab : bandTabs)
        tab.setVisible (multi);

    for (size_t k = 0; k < depthKnobs.size(); ++k)
    {
        // In single-band mode only the first depth knob shows; the lines below rename it AMOUNT
        // and give it the single-band colour.
        depthKnobs[k].slider.setVisible (k == 0 || multi);
        depthKnobs[k].caption.setVisible (k == 0 || multi);
    }

    auto& first = depthKnobs[0];
    // The knob's name is set as well as its caption text.
    first.name = multi ? "LOW" : "AMOUNT";
    first.caption.setText (first.name, juce::dontSendNotification);
    first.slider.setColour (juce::Slider::rotarySliderFillColourId, multi ? ui::bandColour (0) : juce::Colour (singleBandColour));

    for (auto* knob : { &lowKnob, &highKnob })
    {
        knob->slider.setVisible (multi);
        knob->caption.setVisible (multi);
    }
    // layOutToolRow gives the copy button zero width while it is hidden, so the layout must run
    // again after this.
    copyButton.setVisible (multi);

    // Lays out again so the tool row takes in the shown or hidden tabs and copy button.
    resized();
    editor.repaint();
    list.repaint();
}

void SidechainPage::edited()
{
    list.curvesEdited();
    list.repaint();
}

void SidechainPage::invert()
{
    const int band = editor.editBand();
    // Example: a sample at 0.25 becomes 0.75, and one at 1.0 becomes 0.
    for (int i = 0; i < samples; ++i)
        processor.storeShaperValue (band, i, 1.0f - processor.shaperCurve[(size_t) band][(size_t) i].load());
    // The same closing steps as copyToBands: shaper index -1, lanesEdited, repaint, then edited so
    // the list drops a saved row's highlight.
    processor.setShaperIndex (-1);
    processor.lanesEdited();
    editor.repaint();
    edited();
}

void SidechainPage::copyToBands()
{
    const int source = editor.editBand();
    // Each other band reads the source band sample by sample, so after the loop all bands hold the
    // same values.
    for (int band = 0; band < ql::numBands; ++band)
        if (band != source)
            for (int i = 0; i < samples; ++i)
                processor.storeShaperValue (band, i, processor.shaperCurve[(size_t) source][(size_t) i].load());
    processor.setShaperIndex (-1);
    processor.lanesEdited();
    editor.repaint();
    edited();
}

bool SidechainPage::saveShape (const juce::String& name)
{
    // A failed save leaves the list untouched and returns false.
    if (! processor.saveShaper (name))
        return false;
    // rescan keeps the list's scroll and its picked file, so the new row appears without a jump.
    list.rescan();
    return true;
}

void SidechainPage::showSaveDialog()
{
    // The dialog can answer after the page is gone; the SafePointer then reads null and nothing is
    // saved.
    juce::Component::SafePointer<SidechainPage> safe (this);
    ui::askName ("Save sidechain shape", "Saved in Music / Vellicor / Sidechain", "My pump", {}, {},
                 [safe] (juce::String name, juce::String)
                 {
                     // The second text the dialog returns is not used.
                     if (safe != nullptr)
                         safe->saveShape (name);
                 });
}

//==============================================================================
void SidechainPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    // The three areas come from resized; paint only draws them.
    ui::drawSection (g, theme, sidechainArea, "SIDECHAIN", juce::Colour (singleBandColour), {});
    ui::drawSection (g, theme, shapeArea, "SHAPE", juce::Colours::white,
                     "one cycle on the song grid - draw the volume; multiband: one curve per band");
    ui::drawSection (g, theme, amountArea, "AMOUNT & BANDS", juce::Colours::white, {});
}

void SidechainPage::resized()
{
    auto rest = getLocalBounds();
    // Each cut is clamped to what remains, so a tiny page gives zero-size areas, never negative
    // ones. Example: 1000 px wide gives 300 to the sidechain area, a 10 px gap, and 690 to the
    // rest.
    sidechainArea = rest.removeFromLeft (std::min (rest.getWidth(), 300));
    rest.removeFromLeft (std::min (rest.getWidth(), 10));
    // The bottom 150 px (less on a short page) are for the amounts, then a 10 px gap; the shape
    // area takes the rest.
    amountArea = rest.removeFromBottom (std::min (rest.getHeight(), 150));
    rest.removeFromBottom (std::min (rest.getHeight(), 10));
    shapeArea = rest;

    auto side = sidechainArea.reduced (10, 8);
    // The top 22 px of each area stay free of controls, like in the shape and amount areas below.
    side.removeFromTop (std::min (side.getHeight(), 22));
    enableToggle.setBounds (side.removeFromTop (std::min (side.getHeight(), 24)));
    side.removeFromTop (std::min (side.getHeight(), 4));
    // The list takes all the height left below the on switch.
    list.setBounds (side);

    auto shape = shapeArea.reduced (10, 6);
    shape.removeFromTop (std::min (shape.getHeight(), 22));
    // A 26 px tool row, then a 6 px gap; the curve editor gets everything below.
    layOutToolRow (shape.removeFromTop (std::min (shape.getHeight(), 26)));
    shape.removeFromTop (std::min (shape.getHeight(), 6));
    editor.setBounds (shape);

    auto amounts = amountArea.reduced (12, 8);
    amounts.removeFromTop (std::min (amounts.getHeight(), 22));
    // The amounts start under the same 22 px strip, inside a 12 px side and 8 px top/bottom inset.
    layOutAmounts (amounts);
}
