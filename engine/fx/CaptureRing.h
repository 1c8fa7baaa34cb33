#pragma once

#include <cstdint>
#include <vector>

namespace ql
{

struct ChunkContext;

/**
    The capture ring records the last 8 s of the chain's output and replays it: the tape
    stop before the drop gap (and the silence after it), the TAPE, REPEAT and REVERSE chop
    rows and the end fills that force them onto the last steps.
*/
class CaptureRing
{
public:
    /** Sizes the ring to hold `seconds` (at most its full 8 s; a ring that nothing reads is a
        few samples) and resets. */
    void prepare (double sampleRate, double seconds = 8.0);
    void reset();
    /** While the ring holds only zeros: writes on from its start, as after reset(), with the
        read positions of a run or tape stop in progress moved along. */
    void restartWrite() noexcept;

    /** Takes a longer ring (both channels, zeroed, at most the full length) in place of the
        current one, keeping what it recorded and every read position on the same samples;
        hands the old storage back in `fresh`. */
    void adoptLine (std::vector<float> (&fresh)[2]) noexcept;

    /** Ring length that holds `seconds`, within the full length. */
    static int ringLengthFor (double sampleRate, double seconds) noexcept;

    /** Processes one chunk in place on the chunk's output samples. */
    void process (ChunkContext& ctx) noexcept;

    int ringSize() const noexcept { return ringLengthSamples; }

    /** Whether a chunk of +0 samples into a ring that holds only +0 moves the ring's positions and
        runs on without reading or writing a sample (what would come out is those +0s); off only
        to check that it does. */
    bool skipSilence = true;
    /** Parts of chunks that went that way, for tests. */
    std::int64_t skippedParts = 0;

    int captureWrite = 0;
    bool tapeActive = false;
    double tapePos = 0.0;
    std::int64_t ringStep = -1;
    int ringAction = 0;
    int ringCapture = 0;
    int ringCount = 0;
    int ringLength = 1;
    bool ringToEnd = false; // a TAPE or REPEAT run that lasts to the end of a held build: no return to the live signal
    double ringReadPos = 0.0;

private:
    void resetState() noexcept;
    float readInterpolated (const std::vector<float>& line, double pos) const noexcept;
    /** The chunk, or with silent its positions and runs alone. */
    template <bool silent>
    void run (ChunkContext& ctx) noexcept;

    double sampleRate = 44100.0;
    std::vector<float> captureLine[2];
    int ringLengthSamples = 1;
    int silentWrites = 0; // how many of the last writes were +0 on both sides, at most the ring's length
};

} // namespace ql
