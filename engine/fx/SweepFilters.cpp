#include "engine/fx/SweepFilters.h"

#include <algorithm>
#include <cmath>

namespace ql
{

void SweepFilters::prepare (double sr, int maxBlock)
{
    sampleRate = sr;
    const juce::dsp::ProcessSpec setup { sr, (juce::uint32) std::max (maxBlock, 1), 2 };
    lpFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    hpFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lpFilter.prepare (setup);
    hpFilter.prepare (setup);
    filterMix.setLengthSeconds (0.03, sr);
    closedGain.setLengthSeconds (0.02, sr);
    reset();
}

void SweepFilters::reset()
{
    lpFilter.reset();
    hpFilter.reset();
    filterMix.setCurrentAndTarget (0.0f);
    closedGain.setCurrentAndTarget (1.0f);
}

float SweepFilters::lowPassCutoff (float lpAmount, double sr) noexcept
{
    const float x = std::max (lpAmount, 0.0f);
    const float fc = x <= 0.85f ? 20000.0f * std::pow (0.02f, x / 0.85f)
                                : 400.0f * std::pow (0.05f, (x - 0.85f) / (1.0f - 0.85f));
    return std::min (fc, (float) (0.45 * sr));
}

float SweepFilters::highPassCutoff (float hpAmount, double sr) noexcept
{
    const float y = std::max (hpAmount, 0.0f);
    const float fc = y <= 0.85f ? 20.0f * std::pow (400.0f, y / 0.85f)
                                : 8000.0f * std::pow (2.5f, (y - 0.85f) / (1.0f - 0.85f));
    return std::min (fc, (float) (0.45 * sr));
}

float SweepFilters::closedGainTarget (float hpAmount, float lpAmount) noexcept
{
    const auto smooth = [] (float u)
    {
        if (u < 0.0f)
            return 0.0f;
        u = std::min (u, 1.0f);
        return u * u * (3.0f - 2.0f * u);
    };
    return std::min (1.0f - smooth ((hpAmount - 0.95f) / 0.05f), 1.0f - smooth ((lpAmount - 0.95f) / 0.05f));
}

void SweepFilters::process (float* left, float* right, int n, float hpAmount, float lpAmount, bool snap,
                            bool chunkEnds) noexcept
{
    lpFilter.setCutoffFrequency (lowPassCutoff (lpAmount, sampleRate));
    hpFilter.setCutoffFrequency (highPassCutoff (hpAmount, sampleRate));

    const float mixTarget = (hpAmount > 0.0005f || lpAmount > 0.0005f) ? 1.0f : 0.0f;
    const float gainTarget = closedGainTarget (hpAmount, lpAmount);
    if (snap)
    {
        filterMix.setCurrentAndTarget (mixTarget);
        closedGain.setCurrentAndTarget (gainTarget);
    }
    else
    {
        filterMix.setTarget (mixTarget);
        closedGain.setTarget (gainTarget);
    }

    for (int i = 0; i < n; ++i)
    {
        const float fm = filterMix.next();
        const float cg = closedGain.next();

        const float xl = left[i];
        const float yl = hpFilter.processSample (0, lpFilter.processSample (0, xl));
        left[i] = (xl + (yl - xl) * fm) * cg;

        if (right != nullptr)
        {
            const float xr = right[i];
            const float yr = hpFilter.processSample (1, lpFilter.processSample (1, xr));
            right[i] = (xr + (yr - xr) * fm) * cg;
        }
    }

    if (chunkEnds)
    {
        lpFilter.snapToZero();
        hpFilter.snapToZero();
    }
}

} // namespace ql
