#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace ql
{

/**
    A linear ramp of fixed length in samples, used to glide gains without clicks.

    Setting a target approximately equal to the current target does nothing, so a
    running ramp is not restarted by a value that did not really change. Otherwise
    the ramp restarts from its current value and reaches the new target after
    exactly `length` calls to next(); a ramp of length 0 jumps at once.
*/
class LinearRamp
{
public:
    /** Sets the ramp length in samples (negative counts as 0). Does not move the value. */
    void setLength (int numSamples) noexcept { length = std::max (0, numSamples); }

    /** Sets the length from a time in seconds: floor(seconds × sampleRate) samples. */
    void setLengthSeconds (double seconds, double sampleRate) noexcept
    {
        setLength ((int) std::floor (seconds * sampleRate));
    }

    int getLength() const noexcept { return length; }

    /** Jumps to a value: current value and target both become v, nothing left to ramp. */
    void setCurrentAndTarget (float v) noexcept
    {
        current = target = v;
        stepsLeft = 0;
        step = 0.0f;
    }

    /** Starts a ramp towards v unless v is approximately the current target. */
    void setTarget (float v) noexcept
    {
        if (approximatelyEqual (v, target))
            return;

        if (length <= 0)
        {
            setCurrentAndTarget (v);
            return;
        }

        target = v;
        stepsLeft = length;
        step = (target - current) / (float) length;
    }

    /** Advances one sample and returns the value; the last step lands exactly on the target. */
    float next() noexcept
    {
        if (stepsLeft <= 0)
            return target;

        --stepsLeft;
        current = stepsLeft == 0 ? target : current + step;
        return current;
    }

    float getCurrent() const noexcept { return stepsLeft > 0 ? current : target; }
    float getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return stepsLeft > 0; }
    int getStepsLeft() const noexcept { return stepsLeft; }

    /** Both finite and within the smallest normal float or float epsilon times the larger magnitude. */
    static bool approximatelyEqual (float a, float b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const float diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min()
            || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

private:
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int stepsLeft = 0;
    int length = 0;
};

} // namespace ql
