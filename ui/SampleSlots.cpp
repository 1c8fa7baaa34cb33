// The one-shot strip: its controls and their binding to the selected slot, the peaks it reads on
// refresh, and its layout.

#include "ui/SampleSlots.h"

#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/Bar.h"
#include "ui/Look.h"
#include "ui/PercentText.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
// The waveform is drawn from this many peak columns, so refresh splits the sample into this many
// near-equal spans.
constexpr int numPeaks = 120;
// This alpha is shared by the constructor and applyBarColours, so the bars keep the same
// translucency after a theme change.
constexpr juce::uint8 barAlpha = 0x66;

/** Above this a decay counts as none: the top of its range less 0.005 s. */
constexpr double decayOffFrom = 9.984999771118163;

/** "Att 12 ms", "Rel 1.50 s". */
juce::String timeText (const juce::String& caption, double seconds)
{
    // Below one second the time shows as whole milliseconds, so 0.0125 gives "Att 13 ms". From one
    // second on it shows two decimals, so 1.5 gives "Rel 1.50 s".
    if (seconds < 1.0)
        return caption + " " + juce::String (juce::roundToInt (seconds * 1000.0)) + " ms";
    return caption + " " + juce::String (seconds, 2) + " s";
}

/** Typed time text: the number after the caption, in milliseconds when "ms" follows it. */
double timeFromText (const juce::String& typed, const juce::String& caption)
{
    // Trace: "Rel 250 ms" is trimmed and loses its caption, leaving "250 ms". The number 250 is
    // read and divided by 1000 because "ms" appears, giving 0.25. Plain "1.2" stays 1.2 seconds.
    auto rest = typed.trim();
    if (rest.startsWithIgnoreCase (caption))
        rest = rest.substring (caption.length()).trim();
    const auto value = rest.getDoubleValue() / (rest.containsIgnoreCase ("ms") ? 1000.0 : 1.0);
    // A parse that comes out infinite or NaN falls back to 0, so the slider never receives a
    // non-finite value.
    return std::isfinite (value) ? value : 0.0;
}

template <typename Widget>
void show (juce::Component& parent, Widget& widget)
{
    // Every control in the constructor goes through here to become a visible child.
    parent.addAndMakeVisible (widget);
}
} // namespace

SampleSlots::SampleSlots (QuillonAudioProcessor& p) : processor (p)
{
    // The seven bars get the same colour and repaint on every change, because the waveform's
    // region and fade ramps are drawn from their values.
    for (auto* bar : { &startBar, &lengthBar, &levelBar, &pitchBar, &attBar, &relBar, &decBar })
    {
        makeBar (*bar, themeOf (*this).accentColour().withAlpha (barAlpha));
        bar->onValueChange = [this] { repaint(); };
        show (*this, *bar);
    }

    // Ids start at 1, because the combo box attachment maps each choice index to an item id one
    // above it.
    modeBox.addItemList ({ "Repitch", "Warp", "Formant" }, 1);
    modeBox.setTooltip ("Repitch: lower = slower (classic). Warp: the length stays (pads, loops). Formant: length + voice character stay (vocals)");
    show (*this, modeBox);

    lockToggle.setTooltip ("Lock the sounds: presets keep them. Off = every preset brings its own one-shot. Your own dropped file locks them");
    lockToggle.onClick = [this]
    {
        // The lock goes straight to the processor. refresh later reads it back into the toggle.
        processor.setLock (QuillonAudioProcessor::lockSounds, lockToggle.getToggleState());
        repaint();
    };
    show (*this, lockToggle);

    // Rev and Loop only repaint here; their values reach the slot's parameters through the
    // attachments made in bindSlot.
    revToggle.onClick = [this] { repaint(); };
    show (*this, revToggle);

    loopToggle.setTooltip ("Loop: the one-shot loops (crossfaded) as long as the hit lasts - up to the next hit, or a drawn / long hit");
    loopToggle.onClick = [this] { repaint(); };
    show (*this, loopToggle);

    padButton.setTooltip ("Make it a pad: Loop on + ONE LONG HIT (the sound holds the whole build)");
    padButton.onClick = [this] { makePad(); };
    show (*this, padButton);

    // The LIBRARY, "<" and ">" buttons read the selected slot at click time, so they act on
    // whichever slot is selected when pressed.
    libraryButton.onClick = [this] { showLibrary (readSlots().selected); };
    show (*this, libraryButton);

    prevButton.onClick = [this] { processor.stepSlotSound (readSlots().selected, -1); };
    nextButton.onClick = [this] { processor.stepSlotSound (readSlots().selected, +1); };
    prevButton.setTooltip ("Previous sound");
    nextButton.setTooltip ("Next sound");
    show (*this, prevButton);
    show (*this, nextButton);

    decBar.setTooltip ("Decay: shortens the one-shot (it fades to silence in this time). Top = off");
    relBar.setTooltip ("Release: fades the end of the one-shot (set Length shorter to hear it) and every cut hit");

    showMenu = [this] (LibraryMenu built)
    {
        // The menu answers later. The SafePointer skips the answer if the strip is gone by then,
        // and the captured slot, recent list and folder make the answer act on the menu as it was
        // built.
        juce::Component::SafePointer<SampleSlots> safe (this);
        const auto options = juce::PopupMenu::Options().withTargetComponent (&libraryButton);
        built.menu.showMenuAsync (options, [safe, slot = built.slot, recent = built.recent, folder = built.folder] (int result)
        {
            if (safe != nullptr)
                safe->libraryChosen (result, slot, recent, folder);
        });
    };

    openChooser = [this] (const ChooserRequest& request, std::function<void (const juce::File&)> onChosen)
    {
        chooser.reset(); // one chooser at a time: the earlier one closes first
        chooser = std::make_unique<juce::FileChooser> (request.title, request.startFolder, request.patterns);
        // The request's folders flag chooses between selecting directories and selecting files;
        // both open in open mode.
        const int flags = juce::FileBrowserComponent::openMode
                          | (request.folders ? juce::FileBrowserComponent::canSelectDirectories
                                             : juce::FileBrowserComponent::canSelectFiles);
        juce::Component::SafePointer<SampleSlots> safe (this);
        // onChosen runs only while the strip still exists. For a cancelled chooser it receives the
        // chooser's empty result.
        chooser->launchAsync (flags, [safe, onChosen] (const juce::FileChooser& fc)
        {
            if (safe != nullptr)
                onChosen (fc.getResult());
        });
    };

    // boundSlot starts at -1, so this first call always attaches the controls.
    bindSlot();
}

SampleSlots::~SampleSlots() = default;

SampleSlots::SlotView SampleSlots::readSlots() const
{
    SlotView view;
    // Everything is copied while the state lock is held, so the view stays usable after the lock
    // is released.
    const auto lock = processor.lockState();
    // The counts are clamped, so callers can index the per-slot arrays without checks even if the
    // processor holds out-of-range values.
    view.used = juce::jlimit (1, ql::numSlots, processor.usedSlots);
    view.selected = juce::jlimit (0, ql::numSlots - 1, processor.selectedSlot);
    for (size_t i = 0; i < (size_t) ql::numSlots; ++i)
        if (const auto& sample = processor.slotSamples[i])
        {
            view.hasSample[i] = true;
            view.names[i] = sample->name;
        }
    return view;
}

void SampleSlots::bindSlot()
{
    const int slot = readSlots().selected;
    // With the same slot already bound nothing is redone, which lets refresh call this every time.
    if (slot == boundSlot)
        return;

    boundSlot = slot;
    // The old attachments are destroyed before the new ones are made. Otherwise a control would
    // briefly have two attachments, one for the old slot and one for the new.
    for (auto* a : { &startAttachment, &lengthAttachment, &levelAttachment, &pitchAttachment })
        a->reset();
    revAttachment.reset();
    loopAttachment.reset();
    for (auto* a : { &attAttachment, &relAttachment, &decAttachment })
        a->reset();
    modeAttachment.reset();

    auto& state = processor.apvts;
    // This builds each parameter id from the selected slot and a key, so every slot has its own
    // ten parameters.
    const auto id = [slot] (const char* key) { return QuillonAudioProcessor::slotParamId (slot, key); };
    loopAttachment = attach<Attachment::ButtonAttachment> (state, id ("Loop"), loopToggle);
    startAttachment = attach<Attachment::SliderAttachment> (state, id ("Start"), startBar);
    lengthAttachment = attach<Attachment::SliderAttachment> (state, id ("Length"), lengthBar);
    levelAttachment = attach<Attachment::SliderAttachment> (state, id ("Level"), levelBar);
    pitchAttachment = attach<Attachment::SliderAttachment> (state, id ("Pitch"), pitchBar);
    revAttachment = attach<Attachment::ButtonAttachment> (state, id ("Rev"), revToggle);
    attAttachment = attach<Attachment::SliderAttachment> (state, id ("Att"), attBar);
    relAttachment = attach<Attachment::SliderAttachment> (state, id ("Rel"), relBar);
    decAttachment = attach<Attachment::SliderAttachment> (state, id ("Dec"), decBar);
    modeAttachment = attach<Attachment::ComboBoxAttachment> (state, id ("Mode"), modeBox);

    // This runs last so that its text functions replace the ones the new attachments installed.
    setValueTexts();
}

void SampleSlots::setValueTexts()
{
    // The attachments install the parameters' own texts; these replace them after every binding.
    attBar.textFromValueFunction = [] (double v) { return timeText ("Att", v); };
    attBar.valueFromTextFunction = [] (const juce::String& t) { return timeFromText (t, "Att"); };
    relBar.textFromValueFunction = [] (double v) { return timeText ("Rel", v); };
    relBar.valueFromTextFunction = [] (const juce::String& t) { return timeFromText (t, "Rel"); };
    // At or above decayOffFrom the bar reads "Decay Off". Typing any text containing "off" sets
    // the bar to its maximum, which reads the same.
    decBar.textFromValueFunction = [] (double v) { return v >= decayOffFrom ? juce::String ("Decay Off") : timeText ("Dec", v); };
    decBar.valueFromTextFunction = [this] (const juce::String& t)
    { return t.containsIgnoreCase ("off") ? decBar.getMaximum() : timeFromText (t, "Dec"); };
    // updateText makes the shown text use the new functions at once, rather than waiting for the
    // next value change.
    for (auto* bar : { &attBar, &relBar, &decBar })
        bar->updateText();

    percentText (startBar, 1.0f, "%", "Start ");
    percentText (lengthBar, 1.0f, "%", "Length ");
    percentText (levelBar, 1.0f, "%", "Level ");

    // Pitch shows as rounded, signed semitones: 3.4 gives "Pitch +3 st", -2 gives "Pitch -2 st"
    // and 0 gives "Pitch 0 st".
    pitchBar.textFromValueFunction = [] (double v)
    { return "Pitch " + juce::String (v > 0.0 ? "+" : "") + juce::String (juce::roundToInt (v)) + " st"; };
    pitchBar.valueFromTextFunction = [] (const juce::String& t)
    {
        // The number is read from the text after "Pitch", matched in any case, so "Pitch -7 st"
        // reads -7. getDoubleValue stops at " st".
        const auto value = t.fromFirstOccurrenceOf ("Pitch", false, true).trim().getDoubleValue();
        return std::isfinite (value) ? value : 0.0;
    };
    pitchBar.updateText();
}

void SampleSlots::refresh()
{
    // The lock flag and the sample pointer are copied under the state lock; all later work happens
    // outside it.
    bool locked = false;
    std::shared_ptr<const ql::SampleData> sample;
    {
        const auto lock = processor.lockState();
        locked = processor.locks[QuillonAudioProcessor::lockSounds];
        sample = processor.slotSamples[(size_t) juce::jlimit (0, ql::numSlots - 1, processor.selectedSlot)];
    }

    // With dontSendNotification the toggle's onClick does not fire, so the value just read is not
    // written back to the processor.
    lockToggle.setToggleState (locked, juce::dontSendNotification);
    bindSlot();
    // Both are cleared first, so an empty slot paints no waveform and no name.
    peaks.clear();
    sampleName.clear();

    if (sample == nullptr)
    {
        repaint();
        return;
    }

    // `sample` holds the sound while it is measured, whatever replaces it meanwhile.
    sampleName = sample->name;
    const auto& audio = sample->audio;
    const auto n = (juce::int64) audio.getNumSamples();
    // A buffer with no channels or one marked cleared is not read; every column's peak stays 0.
    const bool silent = audio.getNumChannels() == 0 || audio.hasBeenCleared();

    peaks.reserve (numPeaks);
    for (int d = 0; d < numPeaks; ++d)
    {
        // Column d covers samples from d·n/120 up to (d+1)·n/120, at least one sample wide and
        // clipped to n. For n = 1000, column 0 spans 0..8 and column 1 spans 8..16. For n = 0 the
        // span is empty and the peak is 0.
        const auto from = d * n / numPeaks;
        const auto to = std::min (std::max ((d + 1) * n / numPeaks, from + 1), n);
        float peak = 0.0f;
        if (! silent)
            for (int c = 0; c < audio.getNumChannels(); ++c)
                for (auto i = from; i < to; ++i)
                    peak = std::max (peak, std::abs (audio.getSample (c, (int) i)));
        // A non-finite sample value would poison the normalisation below, so such a column is
        // stored as 0.
        peaks.push_back (std::isfinite (peak) ? peak : 0.0f);
    }

    // Each peak is divided by the loudest, so the waveform fills its height at any level. The
    // 0.0001 floor keeps a silent sample at 0 instead of dividing by zero. The vector always holds
    // 120 entries, so max_element has something to read.
    const auto largest = std::max (*std::max_element (peaks.begin(), peaks.end()), 0.0001f);
    for (auto& peak : peaks)
        peak /= largest;

    repaint();
}

void SampleSlots::lookAndFeelChanged()
{
    // A new look brings a new accent, so the bars are recoloured before the repaint.
    applyBarColours();
    repaint();
}

void SampleSlots::applyBarColours()
{
    // The bars wear the accent of the look they are shown in, so they follow a theme change.
    const auto colour = themeOf (*this).accentColour().withAlpha (barAlpha);
    for (auto* bar : { &startBar, &lengthBar, &levelBar, &pitchBar, &attBar, &relBar, &decBar })
        bar->setColour (juce::Slider::trackColourId, colour);
}

//==============================================================================
int SampleSlots::innerWidth() const noexcept { return std::max (0, getWidth() - 16); }
// innerWidth leaves 8 px on each side. The tab row is at most 22 px tall and shrinks in a short
// strip.
int SampleSlots::tabHeight() const noexcept { return std::min (22, std::max (0, getHeight() - 12)); }
int SampleSlots::waveWidth() const noexcept { return std::max (0, getWidth() - 20); }
// The height loses 12, then 26, then 72, and never goes below 0. A 200 px strip gives 90.
int SampleSlots::waveHeight() const noexcept { return std::max (0, std::max (0, std::max (0, getHeight() - 12) - 26) - 72); }
// The bars' height is the wave height less 14, never below 0.
int SampleSlots::barHeight() const noexcept { return std::max (0, waveHeight() - 14); }

juce::Font SampleSlots::tabFont() { return text (10.0f, true); }

juce::String SampleSlots::tabLabel (int slot, const SlotView& slots)
{
    const auto i = (size_t) juce::jlimit (0, ql::numSlots - 1, slot);
    // Slot 0 holding "Kick" reads "1 Kick"; an empty slot 0 reads "1 empty".
    return juce::String (slot + 1) + (slots.hasSample[i] ? " " + slots.names[i] : juce::String (" empty"));
}

std::array<juce::Rectangle<float>, ql::numSlots> SampleSlots::tabCells (const SlotView& slots) const
{
    // The row left of the lock; "+" takes a narrow cell and the slots in use share the rest. While
    // there is room each is as wide as its name asks (and short ones share out what is spare, up
    // to twice a fifth of the row); otherwise none is wider than an equal share of what the
    // shorter names leave, so long names give way before short ones.
    const auto row = (float) std::max (0, innerWidth() - lockColumn - lockGap);
    const int used = juce::jlimit (1, ql::numSlots, slots.used);
    // The "+" cell exists only while a slot can be added. It is at most 32 px and no wider than an
    // equal share among used + 1 cells.
    const float plus = used < ql::numSlots ? std::min (plusCell, row / (float) (used + 1)) : 0.0f;
    const float room = row - plus;

    const auto font = tabFont();
    std::array<float, ql::numSlots> wanted {};
    float total = 0.0f;
    for (int i = 0; i < used; ++i)
    {
        // The label's inset in its box, the box's in its cell, and the selected tab's cross.
        wanted[(size_t) i] = font.getStringWidthFloat (tabLabel (i, slots)) + 12.0f + (i == slots.selected ? 12.0f : 0.0f);
        total += wanted[(size_t) i];
    }

    std::array<float, ql::numSlots> widths {};
    if (total <= room)
    {
        // When the names fit, each width is its wanted width plus an even share of the spare room,
        // but not above two fifths of the row. For a 400 px row that cap is 160 px, and no width
        // falls below what its name wants.
        const float roomy = 2.0f * row / (float) ql::numSlots;
        for (int i = 0; i < used; ++i)
            widths[(size_t) i] = std::max (wanted[(size_t) i], std::min (wanted[(size_t) i] + (room - total) / (float) used, roomy));
    }
    else
    {
        // The level at which the capped widths fill the row exactly.
        auto sorted = wanted;
        // The names are walked shortest first, and the first one at least as wide as an even split
        // of the remaining room sets the cap. Trace with room 300 and wanted 50, 200, 200: 50 fits
        // under 100; then 200 meets 125, so the widths are 50, 125, 125, totalling 300.
        std::sort (sorted.begin(), sorted.begin() + used);
        float level = room / (float) used, below = 0.0f;
        for (int k = 0; k < used; ++k)
        {
            const float even = (room - below) / (float) (used - k);
            if (sorted[(size_t) k] >= even)
            {
                level = even;
                break;
            }
            below += sorted[(size_t) k];
        }
        for (int i = 0; i < used; ++i)
            widths[(size_t) i] = std::min (wanted[(size_t) i], level);
    }
    // "+" sits right after the slots in use. Later cells keep width 0, and cellAt ignores them.
    if (used < ql::numSlots)
        widths[(size_t) used] = plus;

    std::array<juce::Rectangle<float>, ql::numSlots> cells {};
    // Cells run left to right from x = 8 at y = 6, each starting where the last ended.
    float x = 8.0f;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        cells[i] = { x, 6.0f, std::max (0.0f, widths[i]), (float) tabHeight() };
        x += cells[i].getWidth();
    }
    return cells;
}

std::array<juce::Rectangle<float>, ql::numSlots> SampleSlots::tabBoxes (const SlotView& slots) const
{
    auto boxes = tabCells (slots);
    // Each box moves 2 px right and loses 4 px of the cell's width, leaving 2 px on each side. A
    // cell at 8 with width 60 gives a box from 10 to 64.
    for (auto& box : boxes)
        box = box.withTrimmedLeft (std::min (2.0f, box.getWidth())).withWidth (std::max (0.0f, box.getWidth() - 4.0f));
    return boxes;
}

void SampleSlots::resized()
{
    const int c = innerWidth();
    const int t = tabHeight();

    // The lock is one control at the row's right end: its padlock is the switch.
    lockToggle.setBounds (8 + c - std::min (c, lockColumn), 6, std::min (c, lockColumn), t);
    lockIconArea = lockToggle.getBounds().toFloat();

    auto inner = juce::Rectangle<int> (8, 6, c, std::max (0, getHeight() - 12));
    // Rows are cut from the bottom up, each 20 px tall with a 3 px gap above it, so the first call
    // gives the bottom row.
    const auto takeRow = [&inner]
    {
        auto row = inner.removeFromBottom (std::min (20, inner.getHeight()));
        inner.removeFromBottom (std::min (3, inner.getHeight()));
        return row;
    };

    // Right-hand pieces keep their widths; the rest is shared equally, each share inset 2 px.
    const auto fillRow = [] (juce::Rectangle<int> row, std::initializer_list<std::pair<juce::Component*, int>> fromRight,
                             std::initializer_list<juce::Component*> shares)
    {
        // The right-hand pieces are cut right to left in list order; a nullptr entry only leaves a
        // gap.
        for (auto [component, width] : fromRight)
        {
            const auto piece = row.removeFromRight (std::min (width, row.getWidth()));
            if (component != nullptr)
                component->setBounds (piece);
        }
        const int n = (int) shares.size();
        const int part = row.getWidth() / n;
        int i = 0;
        for (auto* component : shares)
        {
            // The last share takes what integer division left over, so 203 px in three shares
            // gives 67, 67 and 69 before the 2 px insets.
            const auto cell = ++i == n ? row : row.removeFromLeft (part);
            component->setBounds (cell.reduced (2, 0));
        }
    };

    // Bottom row: the mode box at the right, then the attack, decay and release bars.
    fillRow (takeRow(), { { &modeBox, 80 }, { nullptr, 4 } }, { &attBar, &decBar, &relBar });
    // Middle row: "<", LIBRARY and ">" at the right; level and pitch share the rest.
    fillRow (takeRow(), { { &nextButton, 20 }, { &libraryButton, 62 }, { &prevButton, 20 }, { nullptr, 4 } }, { &levelBar, &pitchBar });
    // Top row: PAD, Loop and Rev at the right; start and length share the rest.
    fillRow (takeRow(), { { &padButton, 38 }, { nullptr, 2 }, { &loopToggle, 52 }, { &revToggle, 48 }, { nullptr, 2 } },
             { &startBar, &lengthBar });
}

} // namespace ui
