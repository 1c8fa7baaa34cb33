/*
 * Edits and draws the sequencer's roll in one of two modes. In step mode each of 16 columns holds
 * one pitch from the processor's atomic step array; in MIDI mode a shared note pattern is copied
 * into a snapshot, edited and handed back whole through setNotes. Row geometry comes from range
 * (rowHeight, rowTop, pitchAt) and time geometry from beatAt, xOfBeat and stepAt. mouseDown picks
 * a dragMode (1 set step pitch, 2 carry step, 3 move note, 4 resize note, 5 erase sweep),
 * mouseDrag acts on it and mouseUp reports the gesture and resets it. Painting keeps a still
 * picture without play state; litParts lists what changes with the play position, and
 * followPlayhead repaints only parts that went on or off.
 */
#include "editor/SeqEditor.h"

#include "processor/PluginProcessor.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/Modifiers.h"
#include "ui/RoundedFill.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float keyStrip = 34.0f; // x where the plot starts; the keyboard sits from 4 to here
constexpr float margin = 4.0f;
constexpr float whiteKeyWidth = 28.0f, blackKeyWidth = 17.36f;
const juce::Colour whiteKeyColour (0xffd9dde4), blackKeyColour (0xff1b1e24), keySeamColour (0xff8a909c);
// The rows shown always cover at least this span; range widens it to fit every note or step pitch.
constexpr int lowestShown = -12;  // C2
constexpr int highestShown = 24;  // C5
// setStep clamps every step pitch into -24..24.
constexpr int stepLimit = 24;
// The step grid is always 16 columns wide; columns past seqLen are drawn greyed and ignore
// presses.
constexpr int numColumns = 16;
// In beats: a resize never leaves a note shorter than a 32nd of a beat.
constexpr double shortestNote = 1.0 / 32.0;
// Tolerance in beats for finding a just-added note again after the processor has stored it.
constexpr double sameStart = 0.000001;
// Horizontal slack of the erase sweep, turned into beats inside noteNear.
constexpr float nearPixels = 6.0f;

const juce::Colour stepGold (0xffffd23f);

/** A colour lightened towards white by `amount`, alpha kept. */
juce::Colour brightened (juce::Colour c, float amount)
{
    // Divides each channel's distance from 255 by 1 + amount and truncates; with v = 100 and
    // amount 0.3, 255 - 155 / 1.3 = 135.77, stored as 135. An amount of 0 leaves the channel as it
    // is.
    const auto lift = [amount] (juce::uint8 v) { return (juce::uint8) (255 - (255 - v) / (1.0f + amount)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

bool isBlackKey (int pitchClass) noexcept
{
    // Pitch classes counted from C = 0; callers fold negative pitches into 0..11 first.
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}
} // namespace

SeqEditor::SeqEditor (QuillonAudioProcessor& p) : layer (ui::LayerCache::attach (*this)), processor (p) {}

SeqEditor::~SeqEditor() = default;

//==============================================================================
std::shared_ptr<const ql::NotePattern> SeqEditor::pattern() const
{
    // The lock is held only while the shared pointer is copied; the caller keeps its own reference
    // afterwards.
    const auto held = processor.lockState();
    return processor.notePattern;
}

bool SeqEditor::midiMode() const { return processor.choiceOf ("seqMode") == 1; }
bool SeqEditor::sequencerOn() const { return processor.isParameterOn ("seqOn"); }

int SeqEditor::stepsInUse() const
{
    // A non-finite length gives 1; otherwise it is truncated and clamped to 1..16, so 7.9 becomes
    // 7.
    const float n = processor.plainValueOf ("seqLen");
    return std::isfinite (n) ? std::clamp ((int) n, 1, numColumns) : 1;
}

// Starts from -12..24 and widens to include every note of the pattern in MIDI mode, or every step
// of the array in step mode, used or not.
void SeqEditor::range (int& lo, int& hi) const
{
    lo = lowestShown;
    hi = highestShown;

    if (midiMode())
    {
        if (const auto notes = pattern())
            for (const auto& n : notes->notes)
            {
                lo = std::min (lo, n.note);
                hi = std::max (hi, n.note);
            }
        return;
    }

    for (const auto& step : processor.seqSteps)
    {
        lo = std::min (lo, step.load());
        hi = std::max (hi, step.load());
    }
}

double SeqEditor::loopBeats() const
{
    // Without a note pattern the MIDI roll still shows one bar to draw into.
    if (midiMode())
    {
        const auto notes = pattern();
        return notes != nullptr ? notes->loopBeats() : 4.0;
    }
    // Each step is a sixteenth of a beat's quarter, so 16 steps give 4 beats and 6 steps give 1.5;
    // beatAt and xOfBeat still span 4 beats in step mode.
    return stepsInUse() * 0.25;
}

juce::Rectangle<float> SeqEditor::plotArea() const noexcept
{
    const float h = std::max (0.0f, (float) getHeight() - 2.0f * margin);
    // The plot runs from keyStrip to one margin short of the right edge: at width 400 it spans
    // 34..396, 362 px wide.
    const float w = std::max (0.0f, std::max (0.0f, (float) getWidth() - 2.0f * margin) - (keyStrip - margin));
    return { keyStrip, margin, w, h };
}

float SeqEditor::rowHeight() const
{
    int lo = 0, hi = 0;
    range (lo, hi);
    // One row per pitch, both ends included: the default -12..24 gives 37 rows, so a 300 px tall
    // editor has rows of 292 / 37 ≈ 7.9 px.
    return plotArea().getHeight() / (float) (hi - lo + 1);
}

float SeqEditor::rowTop (int pitch) const
{
    int lo = 0, hi = 0;
    range (lo, hi);
    const auto plot = plotArea();
    // The lowest pitch sits at the bottom: pitch lo occupies bottom - r up to bottom.
    return plot.getBottom() - (float) (pitch - lo + 1) * rowHeight();
}

int SeqEditor::pitchAt (float y) const
{
    int lo = 0, hi = 0;
    range (lo, hi);
    const float r = rowHeight();
    // A zero, negative or non-finite row height, or a non-finite y, answers the lowest pitch.
    if (! (r > 0.0f) || ! std::isfinite (y))
        return lo;

    const auto row = std::floor ((plotArea().getBottom() - y) / r);
    // Above the bottom by exactly one row height gives row 1, so a row's top edge belongs to the
    // row above; points below the plot give lo and points above it give hi.
    return row < 0.0f ? lo : (int) std::min ((float) hi, (float) lo + row);
}

double SeqEditor::beatAt (float x) const
{
    // Step mode always lays 4 beats across the plot, matching its 16 sixteenth columns.
    const double loop = midiMode() ? loopBeats() : 4.0;
    const auto plot = plotArea();
    if (! (plot.getWidth() > 0.0f) || ! std::isfinite (x))
        return 0.0;

    const double t = (x - plot.getX()) / plot.getWidth() * loop;
    // Kept just under the loop length, so a press on the right edge still lands inside the loop.
    return std::clamp (t, 0.0, loop - 0.000001);
}

float SeqEditor::xOfBeat (double beat) const
{
    const double loop = midiMode() ? loopBeats() : 4.0;
    const auto plot = plotArea();
    return plot.getX() + (float) (beat / loop) * plot.getWidth();
}

int SeqEditor::stepAt (float x) const
{
    const auto plot = plotArea();
    if (! (plot.getWidth() > 0.0f) || ! std::isfinite (x))
        return 0;
    // Truncation and the clamp can give -1 or 16 here; callers clamp again to a valid column.
    return (int) std::clamp ((x - plot.getX()) / plot.getWidth() * (float) numColumns, -1.0f, (float) numColumns);
}

int SeqEditor::noteAt (juce::Point<float> at, bool& onEnd) const
{
    onEnd = false;
    const auto notes = pattern();
    if (notes == nullptr)
        return -1;

    const float r = rowHeight();
    // Scans from last to first: later notes are painted over earlier ones, so the one on top wins
    // where notes overlap.
    for (int i = (int) notes->notes.size() - 1; i >= 0; --i)
    {
        const auto& n = notes->notes[(size_t) i];
        const float x0 = xOfBeat (n.start), x1 = xOfBeat (n.start + n.length);
        const float top = rowTop (n.note);

        // Half-open at the top like the rows: a point on a row's top edge belongs to the row above.
        if (at.x >= x0 && at.x < x1 && at.y > top - 1.0f && at.y <= top + r + 1.0f)
        {
            // The resize handle is the note's right 40%, at most 8 px: a 30 px note has an 8 px
            // handle, a 10 px note a 4 px one.
            onEnd = at.x > x1 - std::min (0.4f * (x1 - x0), 8.0f);
            return i;
        }
    }
    return -1;
}

int SeqEditor::noteNear (juce::Point<float> at) const
{
    bool onEnd = false;
    if (const int i = noteAt (at, onEnd); i >= 0)
        return i;

    const auto notes = pattern();
    if (notes == nullptr)
        return -1;

    const double t = beatAt (at.x);
    // Converts nearPixels to beats at this x; near the right edge beatAt clamps, so the tolerance
    // can shrink to zero.
    const double tolerance = beatAt (at.x + nearPixels) - t;
    const int row = pitchAt (at.y);

    for (size_t i = 0; i < notes->notes.size(); ++i)
    {
        const auto& n = notes->notes[i];
        // A note within one row and within tolerance of its span counts; the first in list order
        // wins, unlike noteAt.
        if (std::abs (n.note - row) <= 1 && n.start - tolerance <= t && t <= n.start + n.length + tolerance)
            return (int) i;
    }
    return -1;
}

double SeqEditor::snapped (double beat, bool nearest) const
{
    // A zero, negative or non-finite snap turns snapping off.
    if (! (std::isfinite (snap) && snap > 0.0))
        return beat;
    // With snap 0.25, beat 0.7 rounds to 0.75 but floors to 0.5; new notes floor so they start in
    // the cell pressed, drags round.
    return (nearest ? std::round (beat / snap) : std::floor (beat / snap)) * snap;
}

//==============================================================================
void SeqEditor::setStep (int step, int pitch)
{
    processor.setSeqStep (step, std::clamp (pitch, -stepLimit, stepLimit));
}

void SeqEditor::mouseMove (const juce::MouseEvent& e)
{
    bool onEnd = false;
    const bool onHandle = midiMode() && noteAt (e.position, onEnd) >= 0 && onEnd;
    setMouseCursor (onHandle ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void SeqEditor::mouseDown (const juce::MouseEvent& e)
{
    dragMode = 0;
    const auto plot = plotArea();
    const auto at = e.position;
    // A press on the keyboard strip or margin leaves dragMode at 0, so the drag and release that
    // follow do nothing.
    if (! std::isfinite (at.x) || ! std::isfinite (at.y) || at.x < plot.getX() || at.y < plot.getY() || at.x >= plot.getRight() || at.y >= plot.getBottom())
        return;

    // A secondary click or Alt erases instead of drawing.
    const bool erase = ui::isSecondaryClick (e.mods) || e.mods.isAltDown();
    if (midiMode())
        downOnNotes (e, erase);
    else
        downOnSteps (e, erase);
}

void SeqEditor::downOnSteps (const juce::MouseEvent& e, bool erase)
{
    const int n = stepsInUse();
    const int c = std::clamp (stepAt (e.position.x), 0, numColumns - 1);
    // Only columns inside seqLen that have hits can be edited.
    if (c >= n || ! processor.stepsWithHits (n)[(size_t) c])
        return;

    if (erase)
    {
        // Erasing a step puts its pitch back to 0; the step itself stays.
        setStep (c, 0);
        repaint();
        if (onChange)
            onChange();
        return;
    }

    dragIndex = c;
    const int pitch = pitchAt (e.position.y);
    // Pressing on the step's own pitch starts a carry (2) that moves this pitch across columns;
    // elsewhere it sets the pitch and the drag (1) only changes this column.
    dragMode = pitch == processor.seqSteps[(size_t) c].load() ? 2 : 1;
    setStep (c, pitch);
    repaint();
}

void SeqEditor::downOnNotes (const juce::MouseEvent& e, bool erase)
{
    bool onEnd = false;
    int i = noteAt (e.position, onEnd);
    const auto current = pattern();
    // The pattern as at the press: each drag step rebuilds from it, so moves do not build on the
    // previous drag step.
    snapshot = current != nullptr ? *current : ql::NotePattern {};

    if (erase)
    {
        // With nothing under the pointer, a note within reach is erased instead.
        if (i < 0)
            i = noteNear (e.position);
        // Erase mode is set even when nothing was removed, so the drag keeps erasing as it sweeps.
        dragMode = 5;
        if (i >= 0 && i < (int) snapshot.notes.size())
        {
            removeNote (i);
            if (onChange)
                onChange();
        }
        repaint();
        return;
    }

    const double beat = beatAt (e.position.x);
    if (i < 0)
    {
        // Command places the note at the exact beat; its length is one snap, or a quarter of a
        // beat with snapping off.
        const double t = ui::isCommandDown (e.mods) ? beat : snapped (beat, false);
        const int pitch = pitchAt (e.position.y);
        snapshot.notes.push_back ({ t, std::isfinite (snap) && snap > 0.0 ? snap : 0.25, pitch });
        dragMode = 3;
        // Keeps the pointer's distance from the note's start so a move does not jump.
        grabOffset = beat - t;
        dragPitch = pitch;
        processor.setNotes (snapshot);

        // The processor sorted and clamped the pattern: find the new note again.
        const auto stored = pattern();
        snapshot = stored != nullptr ? *stored : ql::NotePattern {};
        // If no stored note matches, dragIndex stays -1 and the drag that follows does nothing;
        // with several matches the last wins.
        dragIndex = -1;
        for (size_t k = 0; k < snapshot.notes.size(); ++k)
            if (std::abs (snapshot.notes[k].start - t) <= sameStart && snapshot.notes[k].note == dragPitch)
                dragIndex = (int) k;

        repaint();
        if (onChange)
            onChange();
        return;
    }

    const auto& note = snapshot.notes[(size_t) i];
    dragIndex = i;
    // Nothing changes until the pointer moves: a press on the handle starts a resize, elsewhere a
    // move.
    dragMode = onEnd ? 4 : 3;
    grabOffset = beat - note.start;
    dragPitch = note.note;
}

void SeqEditor::removeNote (int index)
{
    auto copy = snapshot;
    // The index came from the current pattern, so that is what gets edited; the snapshot is only
    // the fallback when none exists.
    if (const auto current = pattern())
        copy = *current;
    if (index < 0 || index >= (int) copy.notes.size())
        return;
    copy.notes.erase (copy.notes.begin() + index);
    processor.setNotes (copy);
}

void SeqEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == 1 || dragMode == 2)
    {
        const int n = stepsInUse();
        const int c = std::clamp (stepAt (e.position.x), 0, n - 1);
        // The carried pitch goes into the new column and that column's pitch goes back to the old
        // one; columns without hits are skipped.
        if (dragMode == 2 && c != dragIndex && dragIndex >= 0 && processor.stepsWithHits (n)[(size_t) c])
        {
            const int carried = processor.seqSteps[(size_t) dragIndex].load();
            const int other = processor.seqSteps[(size_t) c].load();
            setStep (dragIndex, other);
            setStep (c, carried);
            dragIndex = c;
        }
        if (dragIndex >= 0)
            setStep (dragIndex, pitchAt (e.position.y));
        repaint();
        return;
    }

    if (dragMode == 5)
    {
        if (const int i = noteNear (e.position); i >= 0 && pattern() != nullptr)
            removeNote (i);
        repaint();
        return;
    }

    // Move and resize need a valid index into the snapshot.
    if ((dragMode != 3 && dragMode != 4) || dragIndex < 0 || dragIndex >= (int) snapshot.notes.size())
        return;

    auto copy = snapshot;
    // At least one bar of four beats.
    const double loop = std::max (1, snapshot.bars) * 4.0;
    auto& note = copy.notes[(size_t) dragIndex];
    const bool free = ui::isCommandDown (e.mods);

    if (dragMode == 4)
    {
        const double raw = beatAt (e.position.x);
        const double t = free ? raw : snapped (raw, true);
        const double length = t - note.start;
        // With snap 0.25 and a note at beat 1, a pointer at 1.1 snaps to 1.0, length 0 becomes
        // 1/32; longer lengths stop at the loop's end.
        note.length = length < shortestNote ? shortestNote : std::min (length, loop - note.start);
    }
    else
    {
        const double raw = beatAt (e.position.x) - grabOffset;
        const double t = free ? raw : snapped (raw, true);
        // The start is clamped into 0..loop - length so the whole note stays inside the loop.
        note.start = t < 0.0 ? 0.0 : std::min (t, loop - note.length);
        note.note = pitchAt (e.position.y);
    }

    // The whole edited copy is sent each step; the snapshot keeps its press-time state.
    processor.setNotes (copy);
    repaint();
}

void SeqEditor::mouseUp (const juce::MouseEvent&)
{
    // Reported once per gesture at release; adding and erasing also reported at the press.
    if (dragMode != 0 && onChange)
        onChange();
    dragMode = 0;
    dragIndex = -1;
}

void SeqEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! midiMode())
        return;

    // A double-click on empty space adds a note with its first press and takes it away here:
    // the pattern looks the same, but it now counts as an edited melody.
    bool onEnd = false;
    if (const int i = noteAt (e.position, onEnd); i >= 0)
    {
        // On an existing note the first press only started a move with no drag, so the
        // double-click removes it.
        removeNote (i);
        repaint();
    }
}

//==============================================================================
bool SeqEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Accepts one item that is not an absolute directory path; relative paths are accepted here.
    return files.size() == 1 && ! (juce::File::isAbsolutePath (files[0]) && juce::File (files[0]).isDirectory());
}

void SeqEditor::filesDropped (const juce::StringArray& files, int, int)
{
    const auto path = files.isEmpty() ? juce::String() : files[0];
    // A relative path is passed on as a default-constructed juce::File.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (processor.importMidi (file) && onChange)
        onChange();
    repaint();
}

//==============================================================================
juce::String SeqEditor::keyCaption (int pitch)
{
    if (((pitch % 12) + 12) % 12 != 0)
        return {};
    // Names only Cs: pitch 0 is C3, -12 is C2 (floor (-1) + 3) and 24 is C5.
    return "C" + juce::String ((int) std::floor (pitch / 12.0) + 3);
}

namespace
{
/** Where the play position stands for the roll: none while the build stops. */
struct PlayState
{
    // False while stopped or when the position is not finite.
    bool hasPosition = false;
    // Position within the loop in beats; -1 when there is none.
    double loopPosition = -1.0;
    // The sixteenth step being played; -1 when there is none.
    long long currentStep = -1;
};

PlayState playState (std::optional<double> played, double loop, double loopBeats)
{
    PlayState state;
    // Negative positions count as 0; a NaN passes through std::max and fails the finite check.
    const double position = played.has_value() ? std::max (*played, 0.0) : 0.0;
    state.hasPosition = played.has_value() && std::isfinite (position);
    state.loopPosition = state.hasPosition ? std::fmod (position, loop) : -1.0;
    const auto loopSteps = std::max (1LL, (long long) std::round (loopBeats * 4.0));
    // Sixteenths since the song start, capped at 1e15 beats before the cast, modulo the loop's
    // steps: at beat 9.3 with 6 steps, floor (37.2) = 37 and 37 % 6 = 1.
    state.currentStep = state.hasPosition ? (long long) std::floor (std::min (position, 1.0e15) * 4.0) % loopSteps : -1;
    return state;
}

bool sounding (const ql::Note& n, double loopPosition)
{
    // Half-open: a note sounds from its start up to but not including its end; -1 never sounds.
    return loopPosition >= 0.0 && n.start <= loopPosition && loopPosition < n.start + n.length;
}
} // namespace

// The rectangles that differ between the still roll and the playing one, each grown by 1 px: the
// current step bar in step mode, or every sounding note plus the playhead line in MIDI mode.
juce::Array<juce::Rectangle<int>> SeqEditor::litParts (std::optional<double> played) const
{
    juce::Array<juce::Rectangle<int>> parts;
    const auto plot = plotArea();
    const float W = plot.getWidth(), H = plot.getHeight(), r = rowHeight();
    const bool midi = midiMode();
    const double loop = midi ? loopBeats() : 4.0;
    const auto play = playState (played, loop, loopBeats());
    const auto around = [] (juce::Rectangle<float> box) { return box.getSmallestIntegerContainer().expanded (1); };

    if (! midi)
    {
        const int n = stepsInUse();
        const auto step = play.currentStep;
        // Step mode has no playhead line; only the current step's bar lights, and only while the
        // sequencer is on.
        if (sequencerOn() && step >= 0 && step < n && processor.stepsWithHits (n)[(size_t) step])
        {
            const float cw = W / (float) numColumns;
            const int v = processor.seqSteps[(size_t) step].load();
            parts.add (around ({ plot.getX() + (float) step * cw + 1.0f, rowTop (v) + 0.5f, cw - 2.0f, r - 1.0f }));
        }
        return parts;
    }

    if (const auto notes = pattern(); notes != nullptr && sequencerOn())
        for (const auto& n : notes->notes)
            if (sounding (n, play.loopPosition))
                parts.add (around (juce::Rectangle<float>::leftTopRightBottom (xOfBeat (n.start) + 0.5f, rowTop (n.note) + 0.5f,
                                                                              xOfBeat (n.start + n.length) - 0.5f, rowTop (n.note) + r - 0.5f)));
    if (play.loopPosition >= 0.0 && H > 0.0f)
        parts.add (around ({ (float) (int) xOfBeat (play.loopPosition), plot.getY(), 1.0f, H }));
    return parts;
}

void SeqEditor::followPlayhead (bool running, double position)
{
    // What stays lit from one tick to the next is left alone.
    const auto now = litParts (running ? std::optional<double> (position) : std::nullopt);
    // Parts lit last paint but not now are repainted dark, then parts newly lit; drawnLit itself
    // changes only in paint.
    for (const auto& part : drawnLit)
        if (! now.contains (part))
            layer.repaintMoving (part);
    for (const auto& part : now)
        if (! drawnLit.contains (part))
            layer.repaintMoving (part);
}

void SeqEditor::paint (juce::Graphics& g)
{
    std::optional<double> played;
    if (processor.isPlaying.load())
        played = processor.playPosition.load();

    // Recorded here so the next followPlayhead compares against what was actually painted.
    drawnLit = litParts (played);
    juce::RectangleList<int> lit;
    for (const auto& part : drawnLit)
        lit.add (part);
    layer.draw (g, [this] (juce::Graphics& still) { paintRoll (still, std::nullopt); }, lit,
                [this, played] (juce::Graphics& whole) { paintRoll (whole, played); });
}

void SeqEditor::paintRoll (juce::Graphics& g, std::optional<double> played)
{
    const auto& theme = ui::themeOf (*this);
    const auto plot = plotArea();
    const float W = plot.getWidth(), H = plot.getHeight();
    const bool midi = midiMode();
    const auto notes = midi ? pattern() : nullptr;
    int lo = 0, hi = 0;
    range (lo, hi);
    const float r = rowHeight();

    g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0x99));
    ui::fillRoundedRectangle (g, getLocalBounds().toFloat(), 6.0f);

    // The keyboard reads as one at any row height: the white keys are a single light strip with a
    // seam where two of them meet, the black keys lie over it a row high, and every C is named.
    g.setColour (whiteKeyColour);
    // One light strip for all white keys; black keys and seams are drawn over it row by row.
    g.fillRect (margin, plot.getY(), whiteKeyWidth, H);
    for (int p = lo; p <= hi; ++p)
    {
        // Folds negative pitches into 0..11.
        const int k = ((p % 12) + 12) % 12;
        const float top = rowTop (p);
        const bool black = isBlackKey (k);
        // Black-key rows shade the whole plot width darker.
        g.setColour (black ? theme.windowColour().withAlpha ((juce::uint8) 0x8c) : juce::Colours::white.withAlpha ((juce::uint8) 0x06));
        g.fillRect (plot.getX(), top, W, r);

        g.setColour (keySeamColour);
        if (black)
        {
            // Beside a black key the white keys meet at its middle.
            g.fillRect (margin + blackKeyWidth, std::floor (top + 0.5f * r), whiteKeyWidth - blackKeyWidth, 1.0f);
            g.setColour (blackKeyColour);
            g.fillRect (margin, top, blackKeyWidth, r);
        }
        else if ((k == 4 || k == 11) && p < hi)
        {
            // The seam sits on the E or B row's top edge; the top row skips it because that edge
            // is the plot's.
            g.fillRect (margin, std::floor (top), whiteKeyWidth, 1.0f); // E|F and B|C
        }

        if (k == 0)
        {
            if (W > 0.0f)
            {
                g.setColour (brightened (theme.outlineColour(), 0.3f));
                // An octave line along the bottom edge of each C row.
                g.fillRect (plot.getX(), std::floor (top + r), W, 1.0f);
            }

            // A row lower than the name lends it the white key below (B), never the black one
            // above it.
            const float size = juce::jlimit (7.0f, 9.5f, r);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
            g.setFont (ui::text (size, true));
            g.drawText (keyCaption (p), juce::Rectangle<float> (margin, top, 26.0f, std::max (r, size + 1.0f)),
                        juce::Justification::centredRight, false);
        }
    }

    const double loop = midi ? loopBeats() : 4.0;
    if (H > 0.0f)
    {
        // A line per sixteenth: 4 beats give 17 lines, every fourth (a beat) brighter and every
        // sixteenth (a bar) brightest.
        const int lines = (int) std::round (4.0 * loop);
        for (int k = 0; k <= lines; ++k)
        {
            g.setColour (k % 16 == 0  ? brightened (theme.outlineColour(), 0.5f)
                         : k % 4 == 0 ? brightened (theme.outlineColour(), 0.15f)
                                      : theme.outlineColour().withAlpha ((juce::uint8) 0x80));
            g.fillRect ((float) (int) (plot.getX() + W * (float) (k * 0.25 / loop)), plot.getY(), 1.0f, H);
        }
    }

    const bool on = sequencerOn();
    const auto play = playState (played, loop, loopBeats());
    const double loopPosition = play.loopPosition;
    const long long currentStep = play.currentStep;

    const auto fillBar = [&g] (juce::Rectangle<float> box, float brightness)
    {
        // Brightness becomes alpha: 0.35 while off, 0.8 on, 1.0 for the step or note being played.
        g.setColour (stepGold.withAlpha ((juce::uint8) juce::roundToInt (brightness * 255.0f)));
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
        g.drawRoundedRectangle (box, 2.0f, 1.0f);
    };

    if (! midi)
    {
        const int n = stepsInUse();
        const auto withHits = processor.stepsWithHits (n);
        const float cw = W / (float) numColumns;
        g.setFont (ui::text (9.0f, false));
        for (int i = 0; i < numColumns; ++i)
        {
            const float x = plot.getX() + (float) i * cw;
            if (i < n && withHits[(size_t) i])
            {
                const float brightness = ! on ? 0.35f : (i == currentStep ? 1.0f : 0.8f);
                const int v = processor.seqSteps[(size_t) i].load();
                fillBar ({ x + 1.0f, rowTop (v) + 0.5f, cw - 2.0f, r - 1.0f }, brightness);
            }
            else
            {
                g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0x8c));
                g.fillRect (x, plot.getY(), cw, H);
                if (i < n)
                {
                    g.setColour (theme.dimTextColour().withAlpha ((juce::uint8) 0x80));
                    g.drawText ("-", juce::Rectangle<float> (x, plot.getY(), cw, 14.0f), juce::Justification::centred, false);
                }
            }
        }

        g.setColour (theme.dimTextColour());
        g.setFont (ui::text (9.0f, true));
        // Each label box ends at the plot's bottom edge (plot.getY() + H = H + 4); all 16 columns
        // are numbered, used or not.
        for (int j = 1; j <= numColumns; ++j)
            g.drawText (juce::String (j), juce::Rectangle<float> (plot.getX() + (float) (j - 1) * cw, H - 8.0f, cw, 12.0f),
                        juce::Justification::centred, false);
    }
    else if (notes != nullptr)
    {
        for (const auto& n : notes->notes)
        {
            const float brightness = ! on ? 0.35f : (sounding (n, loopPosition) ? 1.0f : 0.8f);
            const float top = rowTop (n.note);
            const auto box = juce::Rectangle<float>::leftTopRightBottom (xOfBeat (n.start) + 0.5f, top + 0.5f,
                                                                         xOfBeat (n.start + n.length) - 0.5f, top + r - 0.5f);
            fillBar (box, brightness);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
            // A dark tab on each note's right 3 px marks its resize handle.
            g.fillRect (box.getRight() - 3.0f, box.getY() + 2.0f, 3.0f, std::max (0.0f, box.getHeight() - 4.0f));
        }
    }

    // Only MIDI mode draws a playhead line.
    if (midi && loopPosition >= 0.0 && H > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
        g.fillRect ((float) (int) xOfBeat (loopPosition), plot.getY(), 1.0f, H);
    }

    if (! on)
    {
        g.setColour (theme.dimTextColour());
        g.setFont (ui::text (11.0f, true));
        // The banner sits across the top 18 px of the plot.
        g.drawText ("sequencer off - tick On", juce::Rectangle<float> (plot.getX(), plot.getY(), W, 18.0f),
                    juce::Justification::centred, false);
    }
}
