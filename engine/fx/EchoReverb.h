#pragma once

#include "engine/dsp/CombReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ql
{

struct ChunkContext;

/** One reverb character: the library reverb's room size, damping and width, and a wet trim. */
struct ReverbType
{
    float roomSize, damping, width, wet;
};

/** Reverb characters by type index: Room, Hall, Plate, Dark Hall, Bright Hall, Huge Space, Slap Room. */
inline constexpr std::array<ReverbType, 7> revTypes { {
    { 0.55f, 0.5f, 0.85f, 1.15f },
    { 0.88f, 0.4f, 1.0f, 1.0f },
    { 0.78f, 0.12f, 1.0f, 0.9f },
    { 0.9f, 0.85f, 1.0f, 1.15f },
    { 0.9f, 0.05f, 1.0f, 0.85f },
    { 0.97f, 0.35f, 1.0f, 0.85f },
    { 0.3f, 0.3f, 0.7f, 1.25f },
} };

/**
    The two send effects: a tempo-synced stereo echo with five characters (Ping-Pong,
    Stereo, Mono, Tape, Filtered) whose repeats also feed the reverb, then a pre-delay and
    the library reverb. Both duck the dry signal as their amount rises.
*/
class EchoReverb
{
public:
    enum EchoType { pingPong = 0, stereo = 1, mono = 2, tape = 3, filtered = 4 };

    /** Sizes the lines (the echo line to reach `echoSeconds`, at most its full 4 s) and resets. */
    void prepare (double sampleRate, double echoSeconds = 4.0);
    void reset();
    /** reset() but for the lines, which must hold only zeros: positions in the lines, filter
        states, the send glides, the Tape wow and the reverb's parameter ramps. */
    void resetState() noexcept;

    /** Takes a longer echo line (both channels, zeroed, at most the full length) in place of
        the current one, keeping the repeats it holds; hands the old storage back in `fresh`. */
    void adoptEchoLine (std::vector<float> (&fresh)[2]) noexcept;
    int echoLineLength() const noexcept { return echoLength; }

    /** Echo over one chunk: reads the echo sends, adds the repeats to the output and the reverb sends. */
    void processEcho (ChunkContext& ctx, const float* echoL, const float* echoR, float* revL, float* revR) noexcept;
    /** Pre-delay and reverb over one chunk: turns the reverb sends into the reverb's output and mixes it in. */
    void processReverb (ChunkContext& ctx, float* revL, float* revR) noexcept;

    /** Room size, damping, wet and width the reverb gets for a type, size and tone. */
    static juce::Reverb::Parameters reverbParameters (int revType, float reverbSize, float revTone) noexcept;

    /** Echo line length for a rate: 4 s and one sample. */
    static int echoLineLengthFor (double sampleRate) noexcept { return (int) std::floor (4.0 * sampleRate) + 1; }
    /** Echo line length that reaches `seconds` back (with room for the read's interpolation), within the full length. */
    static int echoLineLengthFor (double sampleRate, double seconds) noexcept;
    /** Pre-delay line length for a rate: 200 ms and one sample. */
    static int preDelayLineLengthFor (double sampleRate) noexcept { return (int) std::floor (0.2 * sampleRate) + 1; }

    // Echo and reverb send gains glide over each control chunk from the last chunk's value to
    // this chunk's (over a whole chunk also where calls cut it into parts).
    float echoWetLast = 0.0f;     // the current chunk's gain
    float echoWetFrom = 0.0f;     // the gain the current chunk glides from
    float reverbWetLast = 0.0f;
    float reverbWetFrom = 0.0f;

    /** Whether a chunk with silent sends into a silent line and filters skips the line's reads
        and filters (it puts out the same samples); off only to check that it does. */
    bool skipSilence = true;
    /** Parts of chunks that went that way, for tests. */
    std::int64_t skippedParts = 0;

private:
    /** The echo over a chunk whose sends, line and filter states are all zero: every repeat it
        reads is +0, so only the dry ducking remains, and the write index and wow phase move on. */
    bool processSilentEcho (ChunkContext& ctx, const float* sendL, const float* sendR, float* revL, float* revR,
                            float kDry) noexcept;

    /** The reverb's parameters after prepare(). */
    static juce::Reverb::Parameters restingParameters() noexcept;

    double sampleRate = 44100.0;
    std::vector<float> echoLine[2];
    int echoLength = 1, echoWrite = 0;
    float echoToneState[2] {}, echoFbHpState[2] {}, echoInHpState[2] {}, echoInLpState[2] {};
    double echoWowPhase = 0.0;
    /** Samples written since the last one that was not zero: from the line's length on, the whole line is zero. */
    std::int64_t echoQuietRun = 0;

    std::vector<float> preDelayLine[2];
    int preLength = 2, preDelayWrite = 0;

    CombReverb reverb;
};

} // namespace ql
