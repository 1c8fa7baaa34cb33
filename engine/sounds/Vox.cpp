/*
 * Builds the voice family: makeVox sends ids 15-17 to singleVoice, 40-44 to voxFormant with per-id
 * vowels, pitch and breath, and 93-106 to ensemble through the rows of ensembleRow, and leaves the
 * audio untouched for any other id. Every path feeds a pulse train, one exponential spike per
 * pitch cycle, into parallel resonators tuned to vowel formants, and retunes them only every
 * formantUpdate samples. singleVoice draws noise only for id 17, and voxFormant draws one noise
 * value per sample. ensemble takes one draw per voice from the frame's generator to seed that
 * voice's own generator.
 */
#include "engine/sounds/SoundFamilies.h"
#include "engine/sounds/Oscillators.h"

namespace ql
{

// Vowel formant sets (F1, F2, F3 in Hz) shared by several ensemble rows.
const double vE[3] = { 480, 1720, 2520 };
const double vU[3] = { 325, 700, 2530 };
const double vAy[3] = { 660, 1700, 2400 };

namespace synth
{
namespace
{

using Vowel = double[3];

const Vowel vowelEe = { 270, 2290, 3010 };
const Vowel vowelUh = { 640, 1190, 2390 };
const Vowel vowelYe = { 280, 2250, 2950 };
const Vowel vowelYah = { 760, 1300, 2600 };
const Vowel vowelOh = { 450, 800, 2830 };
const Vowel vowelAh = { 800, 1150, 2900 };
const Vowel vowelMm = { 250, 1100, 2300 };
const Vowel vowelHey = { 530, 1840, 2480 };
const Vowel vowelHeyTarget = { 300, 2250, 3000 };

// Formant coefficients move only every this many samples; the resonators run on in between.
constexpr int formantUpdate = 32;

/** Three-formant voice: the lower formants louder, as in a sung vowel. */
struct ThreeFormants
{
    Resonator r1, r2, r3;

    void set (const double (&f)[3]) noexcept
    {
        r1.setCoefficients (f[0], 90.0);
        r2.setCoefficients (f[1], 110.0);
        r3.setCoefficients (f[2], 160.0);
    }

    // The three resonators run in parallel on the same input, weighted 1, 0.6 and 0.25.
    double process (double x) noexcept { return r1.process (x) + 0.6 * r2.process (x) + 0.25 * r3.process (x); }
};

/** Release over the last 0.12 s of a voice of `length` seconds. */
double tailGain (double t, double length) noexcept
{
    // Falls linearly from 1 to 0 over the last 0.12 s; for example, length 0.75 and t = 0.69 give
    // 0.5.
    return t > length - 0.12 ? (length - t) / 0.12 : 1.0;
}

/** "Vox Ah", "Vox Oh" and "Vox Hey": one voice at a fixed pitch with vibrato. "Vox Hey"
    starts with a breathy consonant, falls in pitch and moves its vowel towards "ee". */
void singleVoice (Frame& frame, int id)
{
    const bool hey = id == 17;
    const double length = hey ? 0.5 : 0.75;
    const int n = frame.makeBuffer (length, 1);
    auto* out = frame.channel (0);
    const Vowel& vowel = id == 15 ? vowelAh : (id == 16 ? vowelOh : vowelHey);

    ThreeFormants formants;
    double phase = 0.0;
    double previousNoise = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        if (i % formantUpdate == 0)
        {
            // For id 17 the vowel moves from its start at t = 0.12 to the target at t = 0.37. For
            // the other ids u stays 0, so the vowel is fixed.
            const double u = hey ? juce::jlimit (0.0, 1.0, (t - 0.12) * 4.0) : 0.0;
            double f[3];
            for (int k = 0; k < 3; ++k)
                f[k] = vowel[k] + u * (vowelHeyTarget[k] - vowel[k]);
            formants.set (f);
        }

        const double basePitch = hey ? 240.0 - 30.0 * t : 220.0;
        // Vibrato of 1.2 % at 5.5 Hz, faded in over the first 0.2 s.
        const double pitch = basePitch * (1.0 + 0.012 * std::sin (twoPi * 5.5 * t) * std::min (1.0, t / 0.2));
        phase += pitch / rate;
        if (phase >= 1.0)
            phase -= 1.0;
        // About 0.92 at the start of each cycle, decaying to about -0.08 before the phase wraps.
        const double pulse = std::exp (-12.0 * phase) - 0.08;

        double x = pulse;
        if (hey)
        {
            // Drawn on every sample of id 17, even after the consonant ends, so the generator
            // advances once per sample for the whole sound.
            const double w = frame.white();
            if (t < 0.07)
                x = pulse * t / 0.07 + (1.0 - t / 0.07) * 0.6 * (w - previousNoise);
            previousNoise = w;
        }

        out[i] = (float) (4.0 * std::min (1.0, t / 0.03) * tailGain (t, length) * formants.process (x));
    }
}

/** One voice gliding linearly from one vowel to another, with breath noise throughout. */
void voxFormant (Frame& frame, const Vowel& startVowel, const Vowel& endVowel, double glideStart,
                 double glideTime, double f0, double length, double breath)
{
    const int n = frame.makeBuffer (length, 1);
    auto* out = frame.channel (0);

    ThreeFormants formants;
    double phase = 0.0;
    double previousNoise = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        if (i % formantUpdate == 0)
        {
            // m is 0 before glideStart and 1 after glideStart + glideTime; id 43, for example,
            // glides from 0.2 s to 0.45 s. The 1 ms floor stops a zero glide time from dividing by
            // zero.
            const double m = juce::jlimit (0.0, 1.0, (t - glideStart) / std::max (glideTime, 0.001));
            double f[3];
            for (int k = 0; k < 3; ++k)
                f[k] = startVowel[k] + m * (endVowel[k] - startVowel[k]);
            formants.set (f);
        }

        const double pitch = f0 * (1.0 + 0.012 * std::sin (twoPi * 5.3 * t) * std::min (1.0, 4.0 * t));
        phase += pitch / rate;
        if (phase >= 1.0)
            phase -= 1.0;
        const double pulse = std::exp (-12.0 * phase) - 0.08;

        // One draw per sample even when breath is 0, as it is for id 44.
        const double w = frame.white();
        const double x = (w - previousNoise) * breath + pulse;
        previousNoise = w;

        out[i] = (float) (4.0 * std::min (1.0, t / 0.03) * tailGain (t, length) * formants.process (x));
    }
}

/** One row of the ensemble model. */
struct Ensemble
{
    int voices;
    int mono;
    double length;
    // The pitch in Hz moves linearly from f0Start to f0End over each voice's own length.
    double f0Start, f0End;
    const double* startVowel;
    const double* endVowel;
    // Vowel glide start and duration in seconds. ensemble divides by the duration without a guard,
    // and every row gives it a value above zero.
    double glideStart, glideTime;
    double vibrato;   // semitones
    double scoop;     // semitones below at the start
    double breath;
    double attack;    // s
    // A non-zero value replaces the first 80 ms of excitation with a crossfade from breath noise
    // to the pulse.
    int breathOnset;
    // A non-zero value forces a nasal formant pair and halves the level for the first 60 ms.
    int nasalOnset;
    int chops;
};

// Fills e and returns true for ids 93-106. Any other id returns false and leaves e unchanged.
bool ensembleRow (int id, Ensemble& e)
{
    // Fields in order: voices, mono, length, f0 start/end, vowel start/end, vowel glide start/time,
    // vibrato, scoop, breath, attack, breath onset, nasal onset, chops.
    switch (id)
    {
        case 93:  e = { 3, 0, 0.55, 300, 270, vE, vowelEe, 0.15, 0.15, 0.3, 2.0, 0.25, 0.01, 1, 0, 0 }; return true;
        case 94:  e = { 1, 1, 0.7, 220, 260, vowelEe, vowelAh, 0.04, 0.2, 0.3, 1.0, 0.12, 0.02, 0, 0, 0 }; return true;
        case 95:  e = { 1, 1, 0.9, 130, 125, vowelOh, vowelOh, 0, 0.1, 0.4, 1.5, 0.1, 0.03, 0, 0, 0 }; return true;
        case 96:  e = { 2, 0, 0.8, 440, 440, vowelAh, vowelAh, 0, 0.1, 0.5, 1.0, 0.1, 0.02, 0, 0, 0 }; return true;
        case 97:  e = { 1, 1, 0.6, 200, 200, vowelUh, vowelUh, 0, 0.1, 0, 0.5, 0.1, 0.004, 0, 0, 4 }; return true;
        case 98:  e = { 2, 0, 0.8, 330, 400, vU, vowelOh, 0.05, 0.25, 0.3, 3.0, 0.15, 0.02, 0, 0, 0 }; return true;
        case 99:  e = { 1, 1, 0.55, 280, 270, vAy, vowelEe, 0.2, 0.2, 0.2, 1.0, 0.12, 0.01, 0, 0, 0 }; return true;
        case 100: e = { 1, 1, 0.45, 250, 245, vowelAh, vowelAh, 0, 0.1, 0, 0.5, 0.08, 0.01, 0, 1, 0 }; return true;
        case 101: e = { 1, 1, 0.5, 240, 230, vU, vU, 0, 0.1, 0.2, 1.0, 0.2, 0.01, 1, 0, 0 }; return true;
        case 102: e = { 2, 0, 0.3, 350, 350, vowelEe, vowelEe, 0, 0.1, 0, 0.3, 0.08, 0.004, 0, 0, 0 }; return true;
        case 103: e = { 6, 0, 1.4, 196, 196, vowelOh, vowelOh, 0, 0.1, 0.25, 0.5, 0.1, 0.12, 0, 0, 0 }; return true;
        case 104: e = { 6, 0, 1.4, 220, 220, vowelAh, vowelAh, 0, 0.1, 0.25, 0.5, 0.1, 0.12, 0, 0, 0 }; return true;
        case 105: e = { 2, 0, 0.5, 300, 290, vE, vowelEe, 0.06, 0.08, 0, 1.5, 0.2, 0.004, 1, 0, 6 }; return true;
        case 106: e = { 1, 1, 0.6, 150, 140, vowelAh, vowelUh, 0, 0.4, 0, 0, 3.0, 0.08, 1, 0, 0 }; return true;
        default: return false;
    }
}

/** One to six voices, each with its own small pitch offset, delay, pan and formant scale
    drawn from a generator of its own, summed into the buffer one after the other. */
void ensemble (Frame& frame, const Ensemble& e)
{
    const int channels = e.mono != 0 ? 1 : 2;
    const int n = frame.makeBuffer (e.length, channels);
    // Divides by the square root of the voice count: six voices get 3 / 2.449, about 1.22 each,
    // and one voice gets 3.
    const double voiceGain = 3.0 / std::sqrt ((double) e.voices);
    float* left = frame.channel (0);
    float* right = channels == 2 ? frame.channel (1) : nullptr;

    for (int v = 0; v < e.voices; ++v)
    {
        // Each voice takes one nextInt from the sound's generator, in voice order, offset by 71 x
        // v. A voice's own draws therefore do not depend on how many draws earlier voices made.
        juce::Random voiceRng (wrappedSeed (frame.rng.nextInt(), 71 * v));

        double offset = 0.0, delay = 0.0, angle = pi / 4.0, formantScale = 1.0;
        // Voice 0 stays centred, on time and unshifted, and draws only its vibrato phase. Later
        // voices draw offset, delay, angle (stereo only) and formant scale in that order, so mono
        // rows skip one draw per voice.
        if (v > 0)
        {
            offset = (2.0 * voiceRng.nextFloat() - 1.0) * 0.18;
            delay = 0.025 * voiceRng.nextFloat();
            if (channels == 2)
                angle = voiceRng.nextFloat() * pi / 2.0;
            formantScale = 1.0 + 0.08 * (voiceRng.nextFloat() - 0.5);
        }
        double vibratoPhase = voiceRng.nextFloat();
        // The voice length excludes the delay, so the release still ends at the end of the buffer.
        const double voiceLength = e.length - delay;
        const double glideTime = std::max (voiceLength, 0.01);
        // For example, row 97 (0.6 s, 4 chops, voice 0 undelayed) gives 0.15 s periods.
        const double chopPeriod = e.chops > 0 ? voiceLength / e.chops : 0.0;

        Resonator r1, r2, r3, r4;
        double phase = 0.0, jitter = 0.0, previousNoise = 0.0;

        for (int i = 0; i < n; ++i)
        {
            // Samples before the voice's delay are skipped before any draw is made, so a delayed
            // start consumes nothing from the voice's generator.
            const double tau = i / rate - delay;
            if (tau < 0.0)
                continue;

            const bool nasal = e.nasalOnset != 0 && tau < 0.06;
            if (i % formantUpdate == 0)
            {
                double s = juce::jlimit (0.0, 1.0, (tau - e.glideStart) / e.glideTime);
                s = (3.0 - 2.0 * s) * s * s;
                double f[3];
                for (int k = 0; k < 3; ++k)
                    f[k] = (e.startVowel[k] + s * (e.endVowel[k] - e.startVowel[k])) * formantScale;
                if (nasal)
                {
                    // During the nasal onset F1 is held at 250 Hz and F2 rises from 1100 Hz to
                    // 1900 Hz over the 60 ms.
                    f[0] = 250.0;
                    f[1] = 1100.0 + 800.0 * tau / 0.06;
                }
                r1.setCoefficients (f[0], 80.0);
                r2.setCoefficients (f[1], 100.0);
                r3.setCoefficients (f[2], 150.0);
                r4.setCoefficients (3500.0 * formantScale, 250.0);
            }

            vibratoPhase += 5.3 / rate;
            const double glide = juce::jlimit (0.0, 1.0, tau / glideTime);

            // Jitter follows random targets within +-0.01 through a slow smoothing step of 0.001.
            // This is the first of the voice's two draws per sample.
            jitter += ((voiceRng.nextFloat() - 0.5) * 0.02 - jitter) * 0.001;

            // The scoop starts the pitch e.scoop semitones low and decays with a 50 ms time
            // constant. Row 98 starts 3 semitones low and is about 1.1 semitones low at 0.05 s.
            const double semitones = e.vibrato * std::sin (twoPi * vibratoPhase) * std::min (1.0, 4.0 * tau)
                                     + offset - e.scoop * std::exp (-tau / 0.05);
            const double pitch = (e.f0Start + (e.f0End - e.f0Start) * glide) * std::pow (2.0, semitones / 12.0)
                                 * (1.0 + jitter);
            phase += pitch / rate;
            if (phase >= 1.0)
                phase -= 1.0;
            const double pulse = std::exp (-10.0 * phase) - 0.1;

            // The second draw of each sample. Swapping it with the jitter draw would change every
            // voice.
            const double w = noise (voiceRng);
            const double breathNoise = 0.5 * (w - previousNoise);
            previousNoise = w;

            double x = breathNoise * e.breath + pulse;
            if (e.breathOnset != 0 && tau < 0.08)
                x = (tau / 0.08) * pulse + (1.0 - tau / 0.08) * 1.2 * breathNoise;

            double mix = r1.process (x) + 0.7 * r2.process (x) + 0.35 * r3.process (x) + 0.12 * r4.process (x);
            if (nasal)
                mix *= 0.5;

            const double remaining = voiceLength - tau;
            const double release = remaining < 0.1 ? std::max (0.0, remaining / 0.1) : 1.0;
            // The 4 ms floor keeps the attack ramp finite; rows 97, 102 and 105 sit exactly on it.
            double amp = std::min (1.0, tau / std::max (e.attack, 0.004)) * release;

            if (e.chops > 0)
            {
                // Each period sounds for its first 70 % and is silent for the rest, with a 4 ms
                // fade-in and a 6 ms fade-out. For row 105, voice 0 is open for 58 ms of each 83
                // ms period.
                const double p = std::fmod (tau, chopPeriod);
                amp = p > 0.7 * chopPeriod ? 0.0
                                           : amp * std::min ({ 1.0, (0.7 * chopPeriod - p) / 0.006, p / 0.004 });
            }

            const double value = mix * std::max (amp, 0.0) * voiceGain;
            if (right == nullptr)
            {
                left[i] += value;
            }
            else
            {
                // Sine-cosine panning: the centre angle pi/4 gives cos = sin = 0.707, which the
                // 1.41 factor lifts to about 0.997 per side.
                left[i] += value * std::cos (angle) * 1.41;
                right[i] += value * std::sin (angle) * 1.41;
            }
        }
    }
}

} // namespace

void makeVox (int id, Frame& frame)
{
    if (id >= 15 && id <= 17)
    {
        singleVoice (frame, id);
        return;
    }

    switch (id)
    {
        case 40: voxFormant (frame, vowelEe, vowelEe, 0, 0.1, 230, 0.7, 0.03); return;
        case 41: voxFormant (frame, vowelUh, vowelUh, 0, 0.1, 196, 0.7, 0.03); return;
        case 42: voxFormant (frame, vowelYe, vowelYah, 0.05, 0.18, 220, 0.55, 0.04); return;
        case 43: voxFormant (frame, vowelOh, vowelAh, 0.2, 0.25, 207, 0.9, 0.03); return;
        case 44: voxFormant (frame, vowelMm, vowelMm, 0, 0.1, 175, 0.8, 0.0); return;
        default: break;
    }

    Ensemble row {};
    if (ensembleRow (id, row))
        ensemble (frame, row);
}

} // namespace synth
} // namespace ql
