/*
 * Holds the catalogue of built-in sounds and builds each one on request. makeBuiltin checks the
 * id, creates an empty sample carrying its display name, lets the family recipe chosen by id range
 * fill it through a synth::Frame, and normalises the result. A display name is the catalogue name
 * plus a note tag, taken from a fixed table for ids 12..44 or computed from the glide pitches for
 * ids 93..105. Every table here is indexed by id, so its order must stay in step with the ranges
 * in runRecipe.
 */
#include "engine/sounds/Builtins.h"

#include "engine/sounds/Normalise.h"
#include "engine/sounds/SoundFamilies.h"

#include <cmath>

namespace ql
{

// The trailing number on each entry is its id, which is also its position in the array. Saved
// state refers to sounds only by that id, so reordering or removing entries changes which sound an
// id names.
const std::array<BuiltinDef, numBuiltins> defs { {
    { "Snares", "Snare Tight" }, // 0
    { "Snares", "Snare Fat" }, // 1
    { "Snares", "Snare Noise" }, // 2
    { "Claps", "Clap Classic" }, // 3
    { "Claps", "Clap Wide" }, // 4
    { "Drums", "Rim Click" }, // 5
    { "Drums", "Hat Closed" }, // 6
    { "Drums", "Hat Open" }, // 7
    { "Drums", "Shaker" }, // 8
    { "Drums", "Perc Wood" }, // 9
    { "Drums", "Tom Low" }, // 10
    { "Drums", "Kick Punch" }, // 11
    { "Synth", "Synth Stab" }, // 12
    { "Synth", "Synth Pluck" }, // 13
    { "Synth", "Supersaw Hit" }, // 14
    { "Vox", "Vox Ah" }, // 15
    { "Vox", "Vox Oh" }, // 16
    { "Vox", "Vox Hey" }, // 17
    { "FX", "Noise Sweep" }, // 18
    { "FX", "Zap" }, // 19
    { "Keys", "Piano C" }, // 20
    { "Keys", "Piano Low C" }, // 21
    { "Keys", "Piano Chord Minor" }, // 22
    { "Keys", "Piano Chord Maj7" }, // 23
    { "Keys", "Piano Chord Sus2" }, // 24
    { "Keys", "E-Piano" }, // 25
    { "Keys", "Organ Stab" }, // 26
    { "Keys", "Bell" }, // 27
    { "Keys", "Marimba" }, // 28
    { "Keys", "Kalimba" }, // 29
    { "Synth", "Pluck Thin" }, // 30
    { "Synth", "Pluck Soft" }, // 31
    { "Synth", "Acid Blip" }, // 32
    { "Synth", "Bass Stab" }, // 33
    { "Synth", "Reese Hit" }, // 34
    { "Synth", "Dub Chord" }, // 35
    { "Synth", "Brass Stab" }, // 36
    { "Synth", "String Hit" }, // 37
    { "Synth", "Square Arp" }, // 38
    { "Synth", "Hoover Hit" }, // 39
    { "Vox", "Vox Ee" }, // 40
    { "Vox", "Vox Uh" }, // 41
    { "Vox", "Vox Yeah" }, // 42
    { "Vox", "Vox Oh-Ah" }, // 43
    { "Vox", "Vox Hum" }, // 44
    { "Drums", "Conga High" }, // 45
    { "Drums", "Conga Low" }, // 46
    { "Drums", "Bongo" }, // 47
    { "Drums", "Cowbell" }, // 48
    { "Drums", "Tambourine" }, // 49
    { "Drums", "Finger Snap" }, // 50
    { "Claps", "Clap Tight" }, // 51
    { "Snares", "Snare Rimshot" }, // 52
    { "Drums", "Hat Crisp" }, // 53
    { "Drums", "Ride" }, // 54
    { "Drums", "Kick Tech" }, // 55
    { "Drums", "Kick Deep" }, // 56
    { "Drums", "Crash Short" }, // 57
    { "FX", "Laser" }, // 58
    { "FX", "Impact Boom" }, // 59
    { "FX", "Riser Short" }, // 60
    { "FX", "Downlifter" }, // 61
    { "FX", "Noise Hit" }, // 62
    { "FX", "Glitch Blip" }, // 63
    { "FX", "Vinyl Tick" }, // 64
    { "Snares", "Snare Crack" }, // 65
    { "Snares", "Snare Room" }, // 66
    { "Snares", "Snare Dusty" }, // 67
    { "Snares", "Snare Trap" }, // 68
    { "Snares", "Snare 909" }, // 69
    { "Snares", "Snare 808" }, // 70
    { "Snares", "Snare Piccolo" }, // 71
    { "Snares", "Snare Brush" }, // 72
    { "Snares", "Snare Big Verb" }, // 73
    { "Snares", "Snare Lofi" }, // 74
    { "Snares", "Snare Tech" }, // 75
    { "Snares", "Snare House" }, // 76
    { "Snares", "Snare Pop" }, // 77
    { "Snares", "Snare Thin" }, // 78
    { "Snares", "Snare Gated" }, // 79
    { "Snares", "Snare Rim Layer" }, // 80
    { "Claps", "Clap Big" }, // 81
    { "Claps", "Clap Room" }, // 82
    { "Claps", "Clap Dry" }, // 83
    { "Claps", "Clap 909" }, // 84
    { "Claps", "Clap 808" }, // 85
    { "Claps", "Clap Layered" }, // 86
    { "Claps", "Clap Snap" }, // 87
    { "Claps", "Clap Lofi" }, // 88
    { "Claps", "Clap Wide Verb" }, // 89
    { "Claps", "Clap Short" }, // 90
    { "Claps", "Clap Group" }, // 91
    { "Claps", "Clap Trap" }, // 92
    { "Vox", "Vox Hey Shout" }, // 93
    { "Vox", "Vox Yeah Up" }, // 94
    { "Vox", "Vox Oh Low" }, // 95
    { "Vox", "Vox Ah High" }, // 96
    { "Vox", "Vox Uh Chop" }, // 97
    { "Vox", "Vox Woo" }, // 98
    { "Vox", "Vox Ay" }, // 99
    { "Vox", "Vox Na" }, // 100
    { "Vox", "Vox Hoo" }, // 101
    { "Vox", "Vox Ee Stab" }, // 102
    { "Vox", "Vox Oh Choir" }, // 103
    { "Vox", "Vox Ah Choir" }, // 104
    { "Vox", "Vox Hey Chop" }, // 105
    { "Vox", "Vox Breath" }, // 106
} };

namespace
{
// Pitch classes start at C = 0, matching MIDI note numbers modulo 12.
const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** Fixed tags of the tuned sounds 12..44 (the note or chord each recipe plays). */
const char* const fixedTags[] = {
    "Am", "C", "A",                                         // 12-14
    "A", "A", "A",                                          // 15-17
    "", "",                                                 // 18-19
    "C", "C", "Am", "Fmaj7", "Gsus2", "C", "C", "C", "E", "A", // 20-29
    "A", "E", "A", "C", "D", "Am7", "C", "Am", "C", "A",    // 30-39
    "A#", "G", "A", "G#", "F",                              // 40-44
};
// builtinNote reads this table at id - 12 for each id 12..44, so the count has to stay at 33.
static_assert (sizeof (fixedTags) / sizeof (fixedTags[0]) == 33, "one tag per id 12..44");

/** Start and end pitch (Hz) of the gliding ensemble vox sounds 93..105; the tag is their mean. */
const double glidePairs[13][2] = {
    { 300, 270 }, { 220, 260 }, { 130, 125 }, { 440, 440 }, { 200, 200 }, { 330, 400 }, { 280, 270 },
    { 250, 245 }, { 240, 230 }, { 350, 350 }, { 196, 196 }, { 220, 220 }, { 300, 290 },
};

// The unsigned cast turns a negative id into a huge value, so one comparison rejects both ends of
// the range.
bool isValidId (int id) noexcept
{
    return (unsigned) id < (unsigned) numBuiltins;
}

void runRecipe (int id, synth::Frame& frame)
{
    // Each valid id falls into exactly one branch. Finger Snap (50) goes with the snares and
    // claps, and ids 93..106 go to makeVox. The last branch takes what is left: 18, 19 and 58..64.
    if ((id >= 0 && id <= 4) || (id >= 50 && id <= 52) || (id >= 65 && id <= 92))
        synth::makeSnareClap (id, frame);
    else if ((id >= 5 && id <= 11) || (id >= 45 && id <= 49) || (id >= 53 && id <= 57))
        synth::makeDrum (id, frame);
    else if (id >= 20 && id <= 29)
        synth::makeKey (id, frame);
    else if ((id >= 12 && id <= 14) || (id >= 30 && id <= 39))
        synth::makeSynth (id, frame);
    else if ((id >= 15 && id <= 17) || (id >= 40 && id <= 44) || id >= 93)
        synth::makeVox (id, frame);
    else
        synth::makeFx (id, frame); // 18, 19, 58-64
}
} // namespace

juce::String noteName (double hz)
{
    if (! (hz > 0.0) || ! std::isfinite (hz))
        return {};
    // This is the MIDI note number rounded to the nearest semitone. 440 Hz gives 69, pitch class
    // 9, "A". A value exactly halfway between two notes rounds to the even one.
    const double m = std::nearbyint (12.0 * std::log2 (hz / 440.0) + 69.0); // ties to even
    int pitchClass = (int) std::fmod (m, 12.0);
    // fmod keeps the sign of m, so a frequency low enough to round to a negative note number would
    // give a negative class. Adding 12 folds it back into 0..11.
    if (pitchClass < 0)
        pitchClass += 12;
    return noteNames[pitchClass];
}

juce::String builtinNote (int id)
{
    // Ids 18 and 19 hold an empty tag, so their names show no note.
    if (id >= 12 && id <= 44)
        return fixedTags[id - 12];
    if (id >= 93 && id <= 105)
    {
        const auto& pair = glidePairs[id - 93];
        // The tag uses the geometric mean of the start and end pitch. For id 93, sqrt(300 × 270) ≈
        // 284.6 Hz, which is MIDI 61.45, rounded to 61, "C#".
        return noteName (std::sqrt (pair[0] * pair[1]));
    }
    // Every other id has no tag, including 106 and all ids outside 12..44 and 93..105.
    return {};
}

juce::String builtinDisplayName (int id)
{
    if (! isValidId (id))
        return {};
    const juce::String name (defs[(size_t) id].name);
    const auto tag = builtinNote (id);
    // For example, id 12 becomes "Synth Stab Am".
    return tag.isEmpty() ? name : name + " " + tag;
}

std::shared_ptr<const SampleData> makeBuiltin (int id, double /*rate: always made at 48000 Hz*/)
{
    if (! isValidId (id))
        return {};

    // The sample is built mutable here and handed out as a pointer to const once the recipe and
    // normalisation are done.
    auto sample = std::make_shared<SampleData>();
    // Every built-in gets the synth rate and a period of 0, whatever rate the caller passed.
    sample->sampleRate = synth::rate;
    sample->period = 0.0;
    sample->name = builtinDisplayName (id);

    // The Frame is bound to this sample and the id. The recipe writes its audio through it.
    synth::Frame frame (*sample, id);
    runRecipe (id, frame);

    // Normalisation runs after every recipe, including one that left the frame untouched.
    normaliseSample (*sample);
    return sample;
}

} // namespace ql
