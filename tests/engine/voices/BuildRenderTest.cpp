/*
 * Renders a whole default build through the engine block by block, then a held two-second tail,
 * and checks that the output stays finite, never passes the limiter ceiling and carries energy in
 * every bar.
 */
#include "EngineTestKit.h"
#include "engine/sounds/Builtins.h"

#include <gtest/gtest.h>

// A whole build with the default settings, the first built-in sound and a rising Dry/Wet line,
// rendered the way the offline render does it: the build, then a tail with the position fixed.
TEST (EngineBuild, DefaultBuildRendersCleanAndAudible)
{
    const double sr = 48000.0, bpm = 126.0;
    ql::Engine e;
    e.prepare (sr, 512);
    auto sample = ql::makeBuiltin (0, sr);
    ASSERT_NE (sample, nullptr);
    e.setSample (0, sample);

    ql::Settings s;
    ql::Lanes lanes;
    // Point i gets i/1023, so the Dry/Wet line rises linearly from 0.
    for (int i = 0; i < ql::laneResolution; ++i)
        lanes.curves[ql::laneBuild][(size_t) i] = (float) i / 1023.0f;

    // Beats per sample: 126 / 60 / 48000 ≈ 4.375e-5, so one four-beat bar lasts about 91429
    // samples.
    const double bps = bpm / 60.0 / sr;
    const int total = (int) (4.0 * s.bars / bps);
    const int tail = (int) (2.0 * sr);
    juce::AudioBuffer<float> out (2, 512);

    // The ceiling setting is in dB; this turns it into a linear peak, e.g. -1 dB gives about
    // 0.891.
    const float ceiling = std::pow (10.0f, s.ceiling / 20.0f);
    std::vector<double> barEnergy ((size_t) s.bars, 0.0);
    float peak = 0.0f;
    bool finite = true;

    for (int pos = 0; pos < total + tail; pos += 512)
    {
        const int n = std::min (512, total + tail - pos);
        const bool running = pos < total;
        // In the tail the beat stays on the last running sample, so the position never advances
        // while the voices decay.
        const double beat = running ? pos * bps : (total - 1) * bps;
        e.process ({ &out, 0, n, beat, bpm, running }, s, lanes);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < n; ++i)
            {
                const float x = out.getSample (ch, i);
                finite = finite && std::isfinite (x);
                peak = std::max (peak, std::abs (x));
                // Only samples rendered while running are counted, each in the bar its beat falls
                // in.
                const int bar = (int) ((pos + i) * bps / 4.0);
                if (running && bar < s.bars)
                    barEnergy[(size_t) bar] += (double) x * x;
            }
        }
    }

    EXPECT_TRUE (finite);
    EXPECT_LE (peak, ceiling + 1.0e-6f);
    EXPECT_GT (peak, 0.1f);
    for (size_t bar = 0; bar < barEnergy.size(); ++bar)
        EXPECT_GT (barEnergy[bar], 1.0) << "bar " << bar;
}
