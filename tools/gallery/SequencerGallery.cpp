// Gallery pictures of the sequencer's roll (steps, notes) and of the gate roll.
#include "SequencerGallery.h"

#include "editor/ChopBigWindow.h"
#include "editor/GateRoll.h"
#include "editor/SeqEditor.h"
#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/Look.h"

namespace gallery
{
namespace
{
// Converts a plain value into the parameter's 0..1 range before setting it; an unknown id does
// nothing.
void setPlain (QuillonAudioProcessor& p, const char* id, float plain)
{
    if (auto* parameter = p.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// A hit at a beat time; a duration of 0 leaves it unheld.
ql::Hit hit (double time, double duration = 0.0)
{
    ql::Hit h;
    h.time = time;
    h.duration = duration;
    return h;
}

// Fills with the theme's panel colour, so each view is drawn on the background it gets on its
// page.
class OnPanel : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (ui::themeOf (*this).panelColour()); }
};

/** A twelve-step sequence over hits on most sixteenths, playing on step 6; or a two-bar
    melody, playing inside its fifth note. */
class SeqRollExhibit : public OnPanel
{
public:
    // notes picks the melody build; otherwise the twelve-step build is shown.
    explicit SeqRollExhibit (bool notes)
    {
        setPlain (processor, "length", 0.0f);
        setPlain (processor, "dropGap", 0.0f);
        setPlain (processor, "seqOn", 1.0f);
        std::vector<ql::Hit> hits;
        // One hit per sixteenth (0.25 beat) across one bar, skipping the last of each beat (s = 3,
        // 7, 11, 15): 12 hits, e.g. 0, 0.25, 0.5, then 1.0.
        for (int s = 0; s < 16; ++s)
            if (s % 4 != 3)
                hits.push_back (hit (s * 0.25));
        processor.setHits (hits);

        if (notes)
        {
            setPlain (processor, "seqMode", 1.0f);
            // The fifth note spans 2.5 to 4.0, so playPosition 3.0 falls inside it.
            processor.setNotes ({ 2, { { 0.0, 0.5, 0 }, { 0.5, 0.5, 3 }, { 1.0, 1.0, 7 }, { 2.0, 0.25, 12 },
                                       { 2.5, 1.5, 10 }, { 4.0, 0.75, 5 }, { 5.0, 0.5, -5 }, { 6.0, 2.0, 0 } } });
            processor.playPosition = 3.0;
        }
        else
        {
            setPlain (processor, "seqLen", 12.0f);
            // Sixteen values are written although seqLen is 12; the last four are zeros.
            const int values[] = { 0, 12, 7, 0, 3, 5, 7, 0, 10, 12, -5, 0, 0, 0, 0, 0 };
            for (int i = 0; i < 16; ++i)
                processor.setSeqStep (i, values[i]);
            // 1.3 beats divided by 0.25 per step gives 5.2, which lies in step index 5, the sixth
            // step.
            processor.playPosition = 1.3;
        }
        processor.isPlaying = true;

        // View bounds and exhibit size match, so the roll fills the whole picture.
        roll.setBounds (0, 0, 620, 300);
        addAndMakeVisible (roll);
        setSize (620, 300);
    }

private:
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    SeqEditor roll { processor };
};

/** Two bars of hits: held notes, generated ones, a cut one, the playhead in bar 2. */
class GateRollExhibit : public OnPanel
{
public:
    GateRollExhibit()
    {
        setPlain (processor, "length", 1.0f); // two bars
        setPlain (processor, "dropGap", 0.0f);
        processor.setHits ({ hit (0.0, 1.0), hit (1.0), hit (1.5), hit (2.0, 0.75), hit (3.0, 2.5), hit (4.0), hit (4.5),
                             hit (5.0, 0.25), hit (5.5, 0.25), hit (6.0), hit (6.25), hit (6.5), hit (6.75), hit (7.0, 1.0) });
        // 5.6 falls inside the hit at 5.5 that lasts 0.25, in the second four-beat bar.
        processor.playPosition = 5.6;
        // Snap of 0.25 beat, a sixteenth.
        roll.snap = 0.25;
        roll.setBounds (0, 0, 900, 160);
        addAndMakeVisible (roll);
        setSize (900, 160);
    }

private:
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    GateRoll roll { processor };
};
/** The big editor's content at the size it opens with on a 1440 x 900 screen: a two-bar build
    of held and cut notes, a melody in MIDI mode, playing in bar 2. */
class BigEditorExhibit : public juce::Component
{
public:
    BigEditorExhibit()
    {
        setPlain (processor, "length", 1.0f);
        setPlain (processor, "dropGap", 0.0f);
        setPlain (processor, "seqMode", 1.0f);
        setPlain (processor, "seqOn", 1.0f);
        // The same hits as the gate roll except those at 6.25 and 6.75.
        processor.setHits ({ hit (0.0, 1.0), hit (1.0), hit (1.5), hit (2.0, 0.75), hit (3.0, 2.5), hit (4.0), hit (4.5),
                             hit (5.0, 0.25), hit (5.5, 0.25), hit (6.0), hit (6.5), hit (7.0, 1.0) });
        processor.setNotes ({ 2, { { 0.0, 0.5, 0 }, { 0.5, 0.5, 3 }, { 1.0, 1.0, 7 }, { 2.0, 0.25, 12 }, { 2.5, 1.5, 10 },
                                   { 4.0, 0.75, 5 }, { 5.0, 0.5, -5 }, { 6.0, 2.0, 0 } } });
        processor.playPosition = 5.6;
        processor.isPlaying = true;
        // Runs after every processor edit so the view's controls reflect the build.
        view.syncControls();
        addAndMakeVisible (view);
        // setSize triggers resized, which gives the view the full bounds; the view must already be
        // a child by then.
        setSize (1380, 840);
    }

    void resized() override { view.setBounds (getLocalBounds()); }

private:
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    ChopBigView view { processor };
};
} // namespace

std::vector<Exhibit> sequencerExhibits()
{
    // Each lambda ignores the Context and builds its own processor, so no exhibit sees another's
    // edits.
    return {
        { "seq-roll-steps", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<SeqRollExhibit> (false); } },
        { "seq-roll-notes", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<SeqRollExhibit> (true); } },
        { "gate-roll", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<GateRollExhibit>(); } },
        { "big-editor", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<BigEditorExhibit>(); } },
    };
}

} // namespace gallery
