#pragma once

#include "engine/dsp/ThreeBandSplit.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ql
{

struct Settings;

/**
    Optional three-band split (fourth-order Linkwitz-Riley), stereo widening (Stereo M/S,
    Haas, Chorus, Dimension), narrowing, and the forming of the echo and reverb sends from
    the chosen bands. Bands reach the output only through the sends; the dry output is the
    full-range signal with the width applied.
*/
class BandWidth
{
public:
    enum WidthType { stereoMS = 0, haas = 1, chorus = 2, dimension = 3 };

    void prepare (double sampleRate, int maxBlock);
    void reset();
    /** reset() but for the width line, which must hold only zeros. */
    void resetState() noexcept;

    /** Moves the band crossovers (low split; upper split with the low band's all-pass). */
    void setLowCrossover (float hz);
    void setHighCrossover (float hz);

    /** The four send buffers of one chunk (left and right of each). */
    struct Sends
    {
        float* echoL;
        float* echoR;
        float* revL;
        float* revR;
    };

    /** Processes one chunk, or part of one, in place (right may be null) and fills the sends.
        chunkEnds: the chunk ends with these samples; tiny filter states are cleared then. */
    void process (float* left, float* right, int n, const Settings& s, bool splitNeeded,
                  float widthUp, float widthDown, const Sends& sends, bool chunkEnds = true) noexcept;

    int widthLineLength() const noexcept { return lineLength; }

    double widthPhase = 0.0;
    float haasAmount = 0.0f;

    /** Whether a chunk of +0 samples with nothing to split and the width line silent takes the
        short way (the same samples and sends come out); off only to check that it does. */
    bool skipSilence = true;
    /** Parts of chunks that went that way, for tests. */
    std::int64_t skippedParts = 0;

private:
    float readLine (const std::vector<float>& line, float ms) const noexcept;
    /** The short way: true, having put out what processing would, when it applies. */
    bool restChunk (const float* left, const float* right, int n, const Settings& s, bool split, float widthUp,
                    float widthDown, const Sends& sends) noexcept;

    double sampleRate = 44100.0;
    ThreeBandSplit bands;
    std::vector<float> widthLine[2];
    int lineLength = 4;
    int widthWrite = 0;
    int silentWrites = 0; // how many of the last writes into the width line were +0 on both sides, at most its length
};

} // namespace ql
