#pragma once

#include <cstdint>

namespace ql
{

struct ChunkContext;

/**
    Chop envelope row (short decay, mute, release fade, swell) on the filtered signal,
    followed by the gap-tail gate that silences the dry mix in the drop gap before the
    sends, so the echo and reverb tails keep ringing.
*/
class EnvelopeRow
{
public:
    void prepare (double sampleRate);
    void reset();

    /** Processes one chunk in place on the chunk's output samples. */
    void process (ChunkContext& ctx) noexcept;

    std::int64_t envStep = -1;
    int envAction = 0;
    int envCount = 0;
    int envLength = 1;
    bool envToEnd = false; // the run lasts to the end of a held build: it never opens up again
    float gapGate = 1.0f;

private:
    double sampleRate = 44100.0;
    float gapCoeff = 0.0f;
};

} // namespace ql
