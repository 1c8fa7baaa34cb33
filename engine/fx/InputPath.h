#pragma once

#include "engine/dsp/LinearRamp.h"

#include <cstdint>
#include <vector>

namespace ql
{

struct ChunkContext;
struct Hit;

/**
    The incoming track of the effect edition and the mix point where it joins the voices.

    The input runs through a two-grain pitch shifter (each grain restart searches the best
    matching lag by normalised correlation), an attack-decay-sustain-release envelope driven
    by the played hits while the rate gate is on, a blend with the untouched input, and a
    150 ms raised-cosine fade while the engine only renders a tail. The voice sum is scaled
    by a level that follows the current hit length.
*/
class InputPath
{
public:
    /** Sizes the grain line for the rate and resets everything except the tail-fade count.
        Without `withLines` the path holds no lines and treats every input as absent (a renderer
        that is never handed an incoming track). */
    void prepare (double sampleRate, bool withLines = true);
    void reset();
    /** Puts the pitch shifter's grains, its wet glide and its search spacing back where reset()
        leaves them (its lines must hold only zeros). */
    void restartShifter() noexcept;

    /** Whether the last prepare() made the shifter's lines. */
    bool holdsLines() const noexcept { return hasLines; }

    /**
        Runs one chunk: processes the input (when the call has one) and mixes it into the
        chunk's output samples, which hold the voice sum. `snap` makes the voice level jump.
    */
    void process (ChunkContext& ctx, bool snap, std::int64_t& inputFadeCount) noexcept;

    /** Fewest samples between two lag searches; a restart sooner than that keeps lag 0. */
    void setMinSearchSpacing (int samples) noexcept { minSearchSpacing = samples; }

    /** Pitch ratio of a chunk for the input shifter (transposition, chop pitch, sequencer step). */
    static double chunkRatio (const ChunkContext& ctx) noexcept;

    LinearRamp voiceLevel;

    // Shifter and envelope state, visible for tests.
    double grainDelay[2] {};
    double grainPhase[2] {};
    float shifterWet = 0.0f;
    float inputEnvLevel = 1.0f;
    double inputEnvHitBeat = -1.0;
    std::int64_t inputEnvAttackCount = 0;
    int searchesDone = 0; // lag searches run since prepare (for the cost bound's tests)

    /** Whether a chunk of silent input with the shifter and the gate at rest skips the shifter and
        the envelope (the same samples come out); off only to check that it does. */
    bool skipSilence = true;
    /** Parts of chunks that went that way, for tests. */
    std::int64_t skippedParts = 0;

private:
    void resetState() noexcept;
    int searchBestLag (int w, double referenceDelay, int base) noexcept;
    float readGrain (const std::vector<float>& line, double q) const noexcept;
    /** A chunk of zeros in with the shifter and the envelope at rest: writes the lines and moves
        the counts on, and says so; otherwise leaves everything as it was and returns false. */
    bool processSilentInput (ChunkContext& ctx, const float* inR, int n, float wetTarget,
                             std::int64_t& inputFadeCount) noexcept;
    /** Mixes the processed input (when there is one) into the chunk's voice sum. */
    void mix (ChunkContext& ctx, int n, bool hasInput, const float* yL, const float* yR) noexcept;

    double sampleRate = 44100.0;
    std::vector<float> grainLine[2];
    std::vector<float> monoLine;  // left + right, written twice (i and i + N) so windows read straight
    int lineLength = 8;
    bool hasLines = false;
    int grainWrite = 0;
    int searchRange = 0, searchWindow = 0;
    double grainLength = 1.0;
    int minSearchSpacing = 0;
    std::int64_t samplesSinceSearch = 0;
    // Search scratch: the candidate span split into even and odd samples, and the reference window.
    std::vector<float> spanEven, spanOdd, refWindow;
};

} // namespace ql
