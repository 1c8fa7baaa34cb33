#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/**
    The host's transport, followed from block to block whatever shape the host reports it in.

    Hosts differ in what each block's position carries. Some give no song position in quarter
    notes, only the sample position, bar, tempo and time signature: the position is then
    derived. Some report a position only in blocks where something changed: a block without one
    continues from where the last one ended, with the last known tempo and play state. Some
    round the position to a grid finer than a millibeat: a deviation from the expected position
    that small is the host's rounding, and the expected position stands, so hits never jitter;
    where such a host also gives an exact sample position that agrees at its tempo, that one
    is taken.
    The first position after a start or a jump is rounded too, though (unless it lies on a whole
    beat), and carrying it on would keep its error for good: each rounded position narrows down
    where the host's true position can lie, and the expected position moves to the middle of
    what they all allow. That settles within a few blocks and then moves by no more than a
    fraction of a sample.

    Audio thread only (one instance per processor); no allocation.
*/
class HostTransport
{
public:
    /** The transport of one block. */
    struct Block
    {
        bool playing = false;
        double ppq = 0.0;            // song position at the block's first sample; 0 when stopped
        double bpm = 120.0;          // the host's tempo, else the fallback
        double beatsPerSample = 0.0;
        bool started = false;        // playing after a block that was not
        bool jumped = false;         // playing on, but the song position moved by more than jumpBeats
        bool stopped = false;        // not playing after a block that was
    };

    /** A move of the song position larger than this is a jump: the build catches up to it. */
    static constexpr double jumpBeats = 0.02;

    /** A deviation from the expected position below this is the host's rounding. */
    static constexpr double roundingBeats = 0.001;

    /** Reads the play head (none: no transport) for the next block of numSamples samples.
        fallbackBpm is the tempo used when the host gives none. */
    Block next (juce::AudioPlayHead* head, double sampleRate, double fallbackBpm, int numSamples);

private:
    struct Reading
    {
        bool playing = false;
        std::optional<double> ppq;
        std::optional<double> bpm;
    };

    static Reading read (const juce::AudioPlayHead::PositionInfo& info, double sampleRate, double fallbackBpm);

    /** The position of a playing block that follows on from the last: the expected one, moved
        into the middle of the range the host's rounded positions allow. */
    double continuedPosition (double hostPpq, double beatsPerSample);

    /** A pre-roll block of a host that rounds, ending within that rounding of song position 0:
        it ends there. Hosts start the song on a block boundary, and the pre-roll's rounded
        positions would otherwise start the first hit a few samples early or late. */
    void endPreRollOnTheBoundary (Block&, int numSamples);

    bool wasPlaying = false;
    double expectedPpq = 0.0;
    // Since the last start or jump: the largest and smallest deviation of the host's positions
    // from ours (relative to ours), whether the host was seen to round at all, and whether the
    // position is known exactly (started on a whole beat, or the song start of a pre-roll)
    // and is carried on as it is.
    double deviationHigh = 0.0, deviationLow = 0.0;
    bool hostRounds = false, pinned = false;
    bool known = false;              // some block carried a position
    bool knownPlaying = false;       // ... and this play state
    std::optional<double> knownBpm;  // ... and this host tempo
};
