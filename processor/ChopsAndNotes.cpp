// The chop steps, the step sequencer's preset steps and the MIDI note pattern as the editors
// change them. Records are built here and handed to the engines by the setters in Patterns.cpp.

#include "processor/PluginProcessor.h"

#include "engine/ChopPatterns.h"
#include "engine/Melodies.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int stepsPerBar = 16;
constexpr float audibleChopAmount = 0.05f;
constexpr float editedChopAmount = 0.8f;
constexpr int maxNoteBars = 8;
constexpr int maxNoteSemitones = 24;
constexpr double shortestNote = 1.0 / 32.0; // beats

/** n steps taken from `source` in turn: a shorter list repeats, a longer one is cut, an empty
    one gives empty steps. */
std::vector<ql::ChopStep> stepsFor (int n, const std::vector<ql::ChopStep>& source)
{
    std::vector<ql::ChopStep> steps ((size_t) n);

    if (! source.empty())
        for (size_t i = 0; i < steps.size(); ++i)
            steps[i] = source[i % source.size()];

    return steps;
}
} // namespace

void QuillonAudioProcessor::raiseChopAmount()
{
    // Edited chops are heard only where the Chop amount reaches them.
    if (raw.glitch->load() < audibleChopAmount)
        setPlainValue (apvts.getParameter ("glitch"), editedChopAmount);
}

//==============================================================================
void QuillonAudioProcessor::setChopSteps (const std::vector<ql::ChopStep>& steps)
{
    const auto held = lockState();
    const auto s = makeSettings();

    auto pattern = std::make_shared<ql::ChopPattern>();
    pattern->bars = s.bars;
    pattern->style = model.chopPattern != nullptr ? model.chopPattern->style : 0;
    pattern->seed = model.chopPattern != nullptr ? model.chopPattern->seed : 1u;
    pattern->steps = stepsFor (stepsPerBar * s.bars, steps);

    raiseChopAmount();
    setChopPattern (std::move (pattern));
}

void QuillonAudioProcessor::paintChops (int from, int to, int kind, int row)
{
    const auto held = lockState();
    if (kind < 0 || kind >= ql::numChopActions || row >= ql::numChopRows)
        return;

    const int n = stepsPerBar * makeSettings().bars;
    auto steps = stepsFor (n, model.chopPattern != nullptr ? model.chopPattern->steps : std::vector<ql::ChopStep> {});

    const int lo = std::max (0, std::min (from, to));
    const int hi = std::min (std::max (from, to), n - 1);

    for (int i = lo; i <= hi; ++i)
    {
        auto& step = steps[(size_t) i];

        if (kind > 0)
        {
            // An action takes its own row's place and leaves the other rows as they are.
            step.rows[(size_t) ql::chopActionRow (kind)] = (std::uint8_t) kind;
            step.threshold = 0.0f;
        }
        else if (row < 0)
        {
            step = {};
        }
        else
        {
            step.rows[(size_t) row] = 0;
        }
    }

    // Also when nothing was painted: the steps are stored for the current length.
    setChopSteps (steps);
}

void QuillonAudioProcessor::randomiseChops (int style)
{
    const auto held = lockState();
    juce::Random random;
    random.setSeedRandomly();

    if (style < 0)
        style = (model.chopPattern != nullptr && model.chopPattern->style != 0) ? model.chopPattern->style
                                                                     : 1 + random.nextInt (ql::numChopStyles - 1);

    style = std::clamp (style, 0, ql::numChopStyles - 1);

    const auto s = makeSettings();
    const auto seed = (std::uint32_t) random.nextInt();

    auto pattern = std::make_shared<ql::ChopPattern>();
    ql::generateChops (style, s.bars, seed, *pattern);

    raiseChopAmount();

    // The generated steps act by threshold against the Chop lane: draw it at full amount.
    for (auto& value : model.laneCurve[ql::laneGlitch])
        value.store (1.0f);
    model.laneDrawn[ql::laneGlitch] = true;
    model.pointsValid[ql::laneGlitch] = false;

    setChopPattern (std::move (pattern));
}

void QuillonAudioProcessor::clearChops()
{
    const auto held = lockState();
    setChopPattern (nullptr);
}

//==============================================================================
void QuillonAudioProcessor::applySeqPattern (int preset)
{
    const auto held = lockState();
    const int row = std::clamp (preset, 0, ql::numSeqPatterns - 1);
    const auto& values = ql::seqPattern (row);

    for (size_t i = 0; i < model.seqSteps.size(); ++i)
        model.seqSteps[i].exchange (values[i]);

    model.seqPatternIndex = row;
    setPlainValue (apvts.getParameter ("seqOn"), row > 0 ? 1.0f : 0.0f);
    ++lanesCounter;
}

void QuillonAudioProcessor::setSeqStep (int step, int semitones)
{
    if (step < 0 || step >= numSeqSteps)
        return;

    const auto held = lockState();
    model.seqSteps[(size_t) step].exchange (std::clamp (semitones, -maxNoteSemitones, maxNoteSemitones));
    model.seqPatternIndex = -1;
    ++lanesCounter;
}

void QuillonAudioProcessor::setNotes (const ql::NotePattern& pattern)
{
    const auto held = lockState();
    model.melodyIndex = -1;
    setNotePattern (editedNotes (pattern));
}

void QuillonAudioProcessor::applyMelody (int index)
{
    const auto row = juce::isPositiveAndBelow (index, ql::numMelodies) ? index : ql::numMelodies - 1;
    const auto held = lockState();
    model.melodyIndex = row;
    setNotePattern (std::make_shared<const ql::NotePattern> (ql::midiMelody (row)));
}

std::shared_ptr<const ql::NotePattern> QuillonAudioProcessor::editedNotes (const ql::NotePattern& pattern)
{
    auto notes = std::make_shared<ql::NotePattern>();
    notes->bars = std::clamp (pattern.bars, 1, maxNoteBars);
    const double total = notes->loopBeats();

    for (auto n : pattern.notes)
    {
        // A start or length that is not a number is no note.
        if (! std::isfinite (n.start) || ! std::isfinite (n.length) || n.start < 0.0 || n.start >= total - 0.000001)
            continue;

        n.length = n.length < shortestNote ? shortestNote : std::min (n.length, total - n.start);
        n.note = std::clamp (n.note, -maxNoteSemitones, maxNoteSemitones);
        notes->notes.push_back (n);
    }

    std::stable_sort (notes->notes.begin(), notes->notes.end(),
                      [] (const ql::Note& a, const ql::Note& b) { return a.start < b.start; });
    return notes;
}
