// The engine's reverb against the library reverb it stands in for: the same samples, bit for bit,
// at the usual rates, with its parameters ramping every chunk and with odd call lengths; and the
// skipping of a silent reverb.

#include "engine/dsp/CombReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using ql::CombReverb;

namespace
{
/** Noise bursts with silences between them, deterministic. */
std::vector<float> burstyNoise (int num, std::uint32_t seed)
{
    std::vector<float> v ((size_t) num);
    for (int i = 0; i < num; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const bool on = (i / 3000) % 3 != 2;
        v[(size_t) i] = on ? 0.8f * ((float) (seed >> 8) / (float) (1u << 24) - 0.5f) : 0.0f;
    }
    return v;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

juce::Reverb::Parameters parametersAt (int chunk)
{
    juce::Reverb::Parameters p;
    p.roomSize = 0.5f + 0.45f * (float) std::sin (chunk * 0.013);
    p.damping = 0.5f + 0.45f * (float) std::cos (chunk * 0.007);
    p.wetLevel = chunk % 400 < 200 ? 0.3f : 0.345f;
    p.dryLevel = chunk % 300 < 150 ? 0.0f : 0.1f;
    p.width = chunk % 500 < 250 ? 1.0f : 0.7f;
    return p;
}
} // namespace

TEST (CombReverb, MatchesTheLibraryReverbSampleForSample)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        juce::Reverb library;
        CombReverb ours;
        // The engine's own set-up order: parameters first, then the rate.
        juce::Reverb::Parameters start;
        start.wetLevel = start.dryLevel = 0.0f;
        library.setParameters (start);
        library.setSampleRate (rate);
        ours.setParameters (start);
        ours.prepare (rate);

        const int num = (int) (1.5 * rate);
        auto l = burstyNoise (num, 1u), r = burstyNoise (num, 2u);
        auto l2 = l, r2 = r;
        int mismatches = 0, chunk = 0;
        for (int pos = 0; pos < num; ++chunk)
        {
            const int n = std::min (chunk % 7 == 3 ? 13 : 32, num - pos); // odd lengths break the stretches
            library.setParameters (parametersAt (chunk));
            ours.setParameters (parametersAt (chunk));
            library.processStereo (l.data() + pos, r.data() + pos, n);
            ours.processStereo (l2.data() + pos, r2.data() + pos, n);
            for (int i = pos; i < pos + n; ++i)
                mismatches += sameBits (l[(size_t) i], l2[(size_t) i]) && sameBits (r[(size_t) i], r2[(size_t) i]) ? 0 : 1;
            pos += n;
        }
        EXPECT_EQ (mismatches, 0);

        // Cleared lines sound the same as the library's cleared lines.
        library.reset();
        ours.reset();
        std::vector<float> a (64, 0.25f), b (64, -0.25f), a2 = a, b2 = b;
        library.processStereo (a.data(), b.data(), 64);
        ours.processStereo (a2.data(), b2.data(), 64);
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE (sameBits (a[(size_t) i], a2[(size_t) i]) && sameBits (b[(size_t) i], b2[(size_t) i])) << i;
    }
}

TEST (CombReverb, SkipsItsWorkWhileSilentAndWakesUpExactly)
{
    const double rate = 48000.0;
    juce::Reverb library;
    CombReverb ours;
    juce::Reverb::Parameters p;
    p.roomSize = 0.97f;
    p.damping = 0.35f;
    p.wetLevel = 0.3f;
    p.dryLevel = 0.0f;
    library.setParameters (p);
    library.setSampleRate (rate);
    ours.setParameters (p);
    ours.prepare (rate);

    // Silent from the start: nothing to do, exact zeros out, as the library gives.
    std::vector<float> l (32, 0.0f), r (32, 0.0f), l2 = l, r2 = r;
    ours.processStereo (l2.data(), r2.data(), 32);
    library.processStereo (l.data(), r.data(), 32);
    EXPECT_TRUE (ours.isIdle());
    EXPECT_EQ (l2, l);

    // A burst, then a long silence: the tail dies away below -108 dB, where the library's
    // rounding keeps it circling; ours clears it and goes idle, never more than 1e-5 away.
    const int num = (int) (40.0 * rate);
    auto inL = burstyNoise (num, 3u), inR = burstyNoise (num, 4u);
    for (int i = (int) (0.2 * rate); i < num; ++i)
        inL[(size_t) i] = inR[(size_t) i] = 0.0f;
    auto outL = inL, outR = inR, outL2 = inL, outR2 = inR;
    double worst = 0.0;
    int idleAt = -1;
    for (int pos = 0; pos < num; pos += 32)
    {
        library.processStereo (outL.data() + pos, outR.data() + pos, 32);
        ours.processStereo (outL2.data() + pos, outR2.data() + pos, 32);
        for (int i = pos; i < pos + 32; ++i)
            worst = std::max ({ worst, (double) std::abs (outL[(size_t) i] - outL2[(size_t) i]),
                                (double) std::abs (outR[(size_t) i] - outR2[(size_t) i]) });
        if (idleAt < 0 && ours.isIdle())
            idleAt = pos;
    }
    EXPECT_GT (idleAt, (int) (0.2 * rate));
    EXPECT_LT (worst, 1.0e-5);

    // Woken by a new burst it sounds as the library does from cleared lines.
    library.reset();
    std::vector<float> a (256, 0.0f), b (256, 0.0f);
    a[10] = 0.9f;
    b[40] = -0.5f;
    auto a2 = a, b2 = b;
    library.processStereo (a.data(), b.data(), 256);
    ours.processStereo (a2.data(), b2.data(), 256);
    EXPECT_FALSE (ours.isIdle());
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE (sameBits (a[(size_t) i], a2[(size_t) i]) && sameBits (b[(size_t) i], b2[(size_t) i])) << i;
}

TEST (CombReverb, RampsMovedWhileIdleMeetTheNextSoundAsTheLibrarys)
{
    // Idle from the start while its parameters change every few chunks (calls of odd lengths
    // end inside the ramps and past their ends), then a burst: its ramps must stand exactly
    // where the library's, which worked through the silence sample by sample, stand.
    const double rate = 48000.0;
    juce::Reverb library;
    CombReverb ours;
    library.setParameters (parametersAt (0));
    library.setSampleRate (rate);
    ours.setParameters (parametersAt (0));
    ours.prepare (rate);

    const int silence = 30000, num = silence + (int) (0.3 * rate); // the noise sounds from there
    auto l = burstyNoise (num, 5u), r = burstyNoise (num, 6u);
    std::fill (l.begin(), l.begin() + silence, 0.0f);
    std::fill (r.begin(), r.begin() + silence, 0.0f);
    auto l2 = l, r2 = r;
    int mismatches = 0, idleChunks = 0;
    for (int pos = 0, chunk = 0; pos < num; ++chunk)
    {
        const int n = std::min (chunk % 5 == 2 ? 29 : (chunk % 11 == 4 ? 7 : 32), num - pos);
        // First a new target every third chunk, long before the last ramp ends, then every 40th,
        // after the ramps have come to rest, and once more just before the burst, which meets
        // the ramps on their way (the dry level's is heard at once; the others' only once the
        // combs give back what they took, after their ramps have ended).
        const bool lastTurn = pos <= silence - 200 && silence - 200 < pos + n;
        if (lastTurn || (chunk < 200 ? chunk % 3 == 0 : chunk % 40 == 0))
        {
            auto p = parametersAt (chunk * 17);
            if (lastTurn)
                p.dryLevel = 0.37f;
            library.setParameters (p);
            ours.setParameters (p);
        }
        library.processStereo (l.data() + pos, r.data() + pos, n);
        ours.processStereo (l2.data() + pos, r2.data() + pos, n);
        idleChunks += ours.isIdle() ? 1 : 0;
        for (int i = pos; i < pos + n; ++i)
            mismatches += sameBits (l[(size_t) i], l2[(size_t) i]) && sameBits (r[(size_t) i], r2[(size_t) i]) ? 0 : 1;
        pos += n;
    }
    EXPECT_GT (idleChunks, 500);
    EXPECT_EQ (mismatches, 0);
}
