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
    void prepare (double sampleRate);
    void reset();

    /** Processes one chunk in place on the chunk's output samples. */
    void process (ChunkContext& ctx) noexcept;

    int ringSize() const noexcept { return ringLengthSamples; }

    int captureWrite = 0;
    bool tapeActive = false;
    double tapePos = 0.0;
    std::int64_t ringStep = -1;
    int ringAction = 0;
    int ringCapture = 0;
    int ringCount = 0;
    int ringLength = 1;
    bool ringToEnd = false; // a TAPE-row run that lasts to the end of a held build stays stopped
    double ringReadPos = 0.0;

private:
    float readInterpolated (const std::vector<float>& line, double pos) const noexcept;

    double sampleRate = 44100.0;
    std::vector<float> captureLine[2];
    int ringLengthSamples = 1;
};

} // namespace ql
