// The PATTERN page's sequencer controls: mode, presets and melodies, loop bars, shift, import,
// and the conversions between the hits and the MIDI notes.

#include "editor/PatternPage.h"

#include "editor/SequenceEdits.h"
#include "engine/Melodies.h"
#include "processor/ParameterRefs.h"
#include "processor/PluginProcessor.h"
#include "state/SettingsFile.h"
#include "state/UserFolders.h"
#include "ui/Attach.h"
#include "ui/Caption.h"

namespace
{
// Radio group id shared by the Steps and MIDI buttons, so toggling one on turns the other off;
// midiMode is the seqMode choice index for MIDI, and 0 is the steps mode used beside it.
constexpr int modeRadioGroup = 41;
constexpr int midiMode = 1;

// Copies the first count C strings into a StringArray; names must hold at least count entries.
juce::StringArray listOf (const char* const* names, int count)
{
    juce::StringArray out;
    for (int i = 0; i < count; ++i)
        out.add (names[i]);
    return out;
}
} // namespace

// Mode buttons write seqMode through setSequencerMode; capture and the two conversion buttons are
// added hidden, and refreshSeqControls shows them only in MIDI mode.
void PatternPage::buildSequencerControls()
{
    seqOnAttachment = ui::attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, "seqOn", seqOnToggle);
    seqOnToggle.onClick = [this] { seq.repaint(); };

    stepsButton.setTooltip ("A note on every 1/16 step that has a hit");
    midiButton.setTooltip ("Free notes like a piano roll: the hits only sound inside a note and take its pitch, every note start plays");
    for (auto [button, mode] : { std::pair { &stepsButton, 0 }, std::pair { &midiButton, midiMode } })
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (modeRadioGroup);
        // The structured binding is copied into its own capture, so each button's lambda keeps its
        // own mode value.
        button->onClick = [this, mode = mode] { setSequencerMode (mode); };
    }

    earlierButton.setTooltip ("Move the whole sequence one step earlier");
    earlierButton.onClick = [this] { shiftSequence (-1); };
    laterButton.setTooltip ("Move the whole sequence one step later");
    laterButton.onClick = [this] { shiftSequence (1); };

    importButton.setTooltip ("Load your own .mid file (or drop it on the roll)");
    importButton.onClick = [this]
    {
        if (! openImportChooser)
            return;
        // The chooser answers asynchronously, so the page may be gone by then; the SafePointer
        // turns null and the answer is dropped.
        juce::Component::SafePointer<PatternPage> safe (this);
        openImportChooser ([safe] (const juce::File& file)
        {
            if (safe != nullptr)
                safe->importChosen (file);
        });
    };
    // Start folder falls back in order: the sample folder, else the music folder, else the home
    // directory. The home directory replaces start only when the music folder is not a directory
    // either.
    openImportChooser = [this] (std::function<void (const juce::File&)> onChosen)
    {
        auto start = ql::sampleFolder();
        for (const auto& candidate : { ql::musicFolder(), juce::File::getSpecialLocation (juce::File::userHomeDirectory) })
            if (! start.isDirectory())
                start = candidate;

        // Held as a member so the asynchronous dialog outlives this lambda; opening again replaces
        // the previous chooser.
        importChooser = std::make_unique<juce::FileChooser> ("MIDI file", start, "*.mid;*.midi");
        importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                    [onChosen] (const juce::FileChooser& fc) { onChosen (fc.getResult()); });
    };

    bigButton.setTooltip ("Bigger roll (the whole page) / back");
    bigButton.onClick = [this] { openBig(); };

    captureButton.setTooltip ("Arm it, then play a MIDI clip on this track in your DAW: the notes land in the roll (from the bar of the first note, for the roll's length)");
    // A click leaves the toggle state alone and only calls captureClicked.
    captureButton.setClickingTogglesState (false);
    captureButton.onClick = [this] { captureClicked(); };

    patternFromMidiButton.setTooltip ("The pattern takes the rhythm of the MIDI notes (a hit on every note start)");
    patternFromMidiButton.onClick = [this] { hitsFromNotes(); };
    midiFromPatternButton.setTooltip ("The MIDI notes follow the pattern: a note on every hit, notes without a hit are removed");
    midiFromPatternButton.onClick = [this] { notesFromHits(); };

    // The list starts empty and refreshSeqControls fills it with the patterns or the melodies of
    // the current mode; "edited" shows when the stored index matches no item.
    addCombo (sequenceCombo, "Sequence", {}, nullptr);
    sequenceCombo.box.setTextWhenNothingSelected ("edited");
    sequenceCombo.box.onChange = [this] { sequenceChosen(); };
    // Items 0..3 stand for 1, 2, 4 and 8 bars; SequenceEdits::barsItem and barsOfItem convert
    // between the index and the bar count.
    addCombo (barsCombo, "Bars", { "1", "2", "4", "8" }, nullptr);
    barsCombo.box.onChange = [this] { loopBarsChosen(); };

    ui::setupKnob (*this, stepsKnob, processor.apvts, "seqLen", "Steps", ql::lanePitch);
    stepsKnob.slider.onValueChange = [this] { seq.repaint(); }; // the roll shows the steps in use

    for (auto* c : std::initializer_list<juce::Component*> { &seqOnToggle, &stepsButton, &midiButton, &earlierButton, &laterButton,
                                                            &importButton, &bigButton })
        addAndMakeVisible (c);
    for (auto* c : std::initializer_list<juce::Component*> { &captureButton, &patternFromMidiButton, &midiFromPatternButton })
        addChildComponent (c);
}

namespace
{
bool isMidiMode (const QuillonAudioProcessor& p)
{
    return p.choiceOf ("seqMode") == midiMode;
}

// Copies the shared pointer under the state lock, so the caller keeps this pattern alive even if
// the processor swaps in another; the result may be null.
std::shared_ptr<const ql::NotePattern> notesOf (const QuillonAudioProcessor& p)
{
    const auto lock = p.lockState();
    return p.notePattern;
}

void switchSequencerOn (QuillonAudioProcessor& p) { setPlainValue (p.apvts.getParameter ("seqOn"), 1.0f); }
} // namespace

// Every change here uses dontSendNotification, so refreshing never fires sequenceChosen or
// loopBarsChosen back.
void PatternPage::refreshSeqControls()
{
    const bool midi = isMidiMode (processor);
    stepsButton.setToggleState (! midi, juce::dontSendNotification);
    midiButton.setToggleState (midi, juce::dontSendNotification);

    auto& box = sequenceCombo.box;
    const auto* const* names = midi ? ql::melodyNames : ql::seqPatternNames;
    const int count = midi ? ql::numMelodies : ql::numSeqPatterns;
    // The list is rebuilt only when the count or the first name differs, which happens after a
    // mode switch; otherwise the items stay and only the selection is set.
    if (box.getNumItems() != count || box.getItemText (0) != names[0])
    {
        box.clear (juce::dontSendNotification);
        // Item ids start at 1, so id 0 below means no selection.
        box.addItemList (listOf (names, count), 1);
    }

    int index = -1;
    {
        const auto lock = processor.lockState();
        index = midi ? processor.melodyIndex : processor.seqPatternIndex;
    }
    // An index outside the list (for example -1) clears the selection, which shows the "edited"
    // text.
    if (index >= 0 && index < count)
        box.setSelectedItemIndex (index, juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);

    const juce::String caption = midi ? "Melody" : "Sequence";
    if (sequenceCombo.caption.getText() != caption)
        sequenceCombo.caption.setText (caption, juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*> { &barsCombo.box, &barsCombo.caption, &captureButton,
                                                            &patternFromMidiButton, &midiFromPatternButton })
        c->setVisible (midi);
    stepsKnob.slider.setVisible (! midi);
    stepsKnob.caption.setVisible (! midi);

    // The bars combo is set only when a note pattern exists; without one it keeps its last item.
    if (const auto notes = notesOf (processor))
        barsCombo.box.setSelectedItemIndex (SequenceEdits::barsItem (notes->bars), juce::dontSendNotification);

    seq.repaint();
}

//==============================================================================
void PatternPage::setSequencerMode (int mode)
{
    setPlainValue (processor.apvts.getParameter ("seqMode"), (float) mode);
    // Picking either mode also switches the sequencer on.
    switchSequencerOn (processor);
    refreshSeqControls();
}

void PatternPage::shiftSequence (int direction)
{
    if (isMidiMode (processor))
    {
        if (const auto notes = notesOf (processor))
            processor.setNotes (SequenceEdits::shiftNotes (*notes, direction));
    }
    else
    {
        // seqLen is clamped to 1..numSeqSteps; only the first `used` steps are written back, so
        // with seqLen 12 of 16 steps, steps 12 to 15 are never rewritten here.
        const int used = std::clamp (processor.choiceOf ("seqLen"), 1, QuillonAudioProcessor::numSeqSteps);
        std::vector<int> steps;
        for (const auto& s : processor.seqSteps)
            steps.push_back (s.load());
        steps = SequenceEdits::rotateSteps (std::move (steps), used, direction);
        for (int i = 0; i < used; ++i)
            processor.setSeqStep (i, steps[(size_t) i]);
    }
    seq.repaint();
}

void PatternPage::sequenceChosen()
{
    // -1 when nothing is selected: nothing is applied, only the roll repaints.
    const int k = sequenceCombo.box.getSelectedItemIndex();
    if (k >= 0)
    {
        int current = -1;
        const bool midi = isMidiMode (processor);
        {
            const auto lock = processor.lockState();
            current = midi ? processor.melodyIndex : processor.seqPatternIndex;
        }
        // Choosing the entry already applied does nothing; a new melody also switches the
        // sequencer on, while a new step pattern leaves seqOn as it is.
        if (k != current && midi)
        {
            processor.applyMelody (k);
            switchSequencerOn (processor);
        }
        else if (k != current)
            processor.applySeqPattern (k);
    }
    seq.repaint();
}

void PatternPage::loopBarsChosen()
{
    const int bars = SequenceEdits::barsOfItem (barsCombo.box.getSelectedItemIndex());
    // Notes are replaced only when a pattern exists and its length actually changes.
    if (const auto notes = notesOf (processor); notes != nullptr && notes->bars != bars)
        processor.setNotes (SequenceEdits::withBars (*notes, bars));
    seq.repaint();
}

void PatternPage::importChosen (const juce::File& file)
{
    // A cancelled chooser gives an empty File; that and a missing file are ignored, and the
    // controls refresh only when the processor accepted the import.
    if (file == juce::File() || ! file.existsAsFile())
        return;
    if (processor.importMidi (file))
        refreshSeqControls();
}

void PatternPage::hitsFromNotes()
{
    // With no notes the hits are kept; the grid and the roll repaint either way.
    if (const auto notes = notesOf (processor); notes != nullptr && ! notes->notes.empty())
        processor.setHits (SequenceEdits::hitsFromNotes (*notes, processor.makeSettings().bars));
    grid.repaint();
    seq.repaint();
}

void PatternPage::notesFromHits()
{
    const auto notes = notesOf (processor);
    // The current notes are passed as a possibly null pointer; only a produced result replaces
    // them, and the controls refresh in both cases, so the bars combo follows any new length.
    if (const auto made = SequenceEdits::notesFromHits (processor.getHits(), notes.get()))
        processor.setNotes (*made);
    refreshSeqControls();
}
