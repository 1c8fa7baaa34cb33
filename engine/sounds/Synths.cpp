/*
 * Builds the synth family: makeSynth sends ids 12, 13 and 14 to three fixed recipes and ids 30-39
 * to one subtractive voice configured by voiceSettings, and leaves the audio untouched for any
 * other id. Each recipe sizes the audio with Frame::makeBuffer and then writes every sample of it.
 * Only supersaw and synthVoice draw from the frame's generator, and they do so outside or between
 * their sample loops, so the number and order of those draws fix their random phases.
 */
#include "engine/sounds/SoundFamilies.h"

#include <vector>

namespace ql::synth
{
namespace
{

constexpr double c2Hz = 65.40639132514966;
constexpr double c3Hz = 130.8127826502993;
constexpr double c4Hz = 261.6255653005986;
constexpr double e4Hz = 329.6275569128699;
constexpr double g4Hz = 391.99543598174927;
constexpr double c5Hz = 523.2511306011972;

/** A minor chord of additive saws, detuned in mirror image on the two channels, through a
    one-pole low-pass that closes quickly. */
void synthStab (Frame& frame)
{
    const int n = frame.makeBuffer (0.45, 2);
    constexpr int maxHarmonics = 48;

    // Index 0 is unused. The k^-0.075 tilt makes high partials a little quieter than a plain 1/k
    // saw: k = 48 keeps about 0.75 of its 1/k level.
    double harmonicWeight[maxHarmonics + 1] {};
    for (int k = 1; k <= maxHarmonics; ++k)
        harmonicWeight[k] = std::pow ((double) k, -0.075);

    for (int c = 0; c < 2; ++c)
    {
        auto* out = frame.channel (c);
        // Channel 0 lowers the first and third notes by 0.2 % and raises the other two, and
        // channel 1 does the opposite, so each note differs slightly between the two channels.
        const double e = c == 0 ? -0.002 : 0.002;
        const double freqs[4] = { 220.0 * (1.0 - e), c4Hz * (1.0 + e), e4Hz * (1.0 - e), 440.0 * (1.0 + e) };
        double phases[4] {};
        int harmonics[4] {};
        // The harmonic count keeps the top partial under maxCutoffHz (21600 Hz), and the 20 Hz
        // floor bounds the division. For 440 x 1.002 = 440.88 Hz, 21600 / 440.88 = 48.99, which
        // truncates to 48. Every lower note also reaches the 48 cap.
        for (int v = 0; v < 4; ++v)
            harmonics[v] = juce::jlimit (1, maxHarmonics, (int) (maxCutoffHz / std::max (freqs[v], 20.0)));

        double y = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = timeOf (i);
            double chord = 0.0;
            for (int v = 0; v < 4; ++v)
            {
                phases[v] += twoPi * freqs[v] / rate;
                double value = 0.0;
                for (int k = 1; k <= harmonics[v]; ++k)
                    value += std::sin (k * phases[v]) / k * harmonicWeight[k];
                chord += value;
            }
            const double x = 0.55 * chord;
            // The cutoff starts at 6300 Hz and falls towards 300 Hz with a 0.08 s time constant,
            // so it is about 2507 Hz at t = 0.08.
            const double fc = 300.0 + 6000.0 * std::exp (-t / 0.08);
            // A one-pole low-pass whose coefficient follows the cutoff. At 6300 Hz the coefficient
            // is 1 - exp(-0.825), about 0.56.
            y += (1.0 - std::exp (-twoPi * fc / rate)) * (x - y);
            out[i] = (float) (std::min (1.0, t / 0.002) * 0.25 * y * std::exp (-4.0 * t));
        }
    }
}

/** Additive C5 pluck whose upper harmonics die away faster than the lower ones. */
void synthPluck (Frame& frame)
{
    const int n = frame.makeBuffer (0.6, 1);
    auto* out = frame.channel (0);
    const double f = c5Hz;

    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        double s = 0.0;
        // Harmonic k decays at 4 + 2.2k per second. The fundamental fades at 6.2/s and the 24th
        // harmonic (about 12.6 kHz) at 56.8/s, so the tone darkens as it decays.
        for (int k = 1; k <= 24; ++k)
            s += std::sin (twoPi * k * f * t) / k * std::exp (-(4.0 + 2.2 * k) * t);
        out[i] = (float) (0.6 * s * std::min (1.0, t / 0.001));
    }
}

/** Seven detuned naive saws on A4 spread across the stereo field, softened by a one-pole. */
void supersaw (Frame& frame)
{
    const int n = frame.makeBuffer (0.7, 2);
    constexpr int numOsc = 7;
    const double cents[numOsc] = { -11, -7, -3, 0, 3, 7, 11 };

    double increments[numOsc], phases[numOsc];
    for (int o = 0; o < numOsc; ++o)
        increments[o] = twoPi * (440.0 * std::pow (2.0, cents[o] / 1200.0)) / rate;
    // Seven draws from the sound's generator, one per oscillator in order, set the start phases.
    // These are the only draws this recipe makes.
    for (int o = 0; o < numOsc; ++o)
        phases[o] = frame.uniform() * twoPi;

    auto* left = frame.channel (0);
    auto* right = frame.channel (1);
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        double l = 0.0, r = 0.0;
        for (int o = 0; o < numOsc; ++o)
        {
            phases[o] += increments[o];
            // The phase is never wrapped; its fractional cycle gives a naive saw that falls from
            // +1 to -1.
            const double cycles = phases[o] / twoPi;
            const double s = 1.0 - 2.0 * (cycles - std::floor (cycles));
            // Oscillator o is panned to position o/6: oscillator 0 is left only, oscillator 6 is
            // right only, and oscillator 3 is half in each channel.
            l += (1.0 - o / 6.0) * s;
            r += (o / 6.0) * s;
        }
        const double env = 0.12 * std::exp (-t / 0.3) * std::min (1.0, t / 0.004);
        left[i] = (float) (l * env);
        right[i] = (float) (r * env);
    }

    // A second pass smooths each finished channel in place with a one-pole of coefficient 0.35.
    // The filter state starts again at zero for each channel.
    for (int c = 0; c < 2; ++c)
    {
        auto* data = frame.channel (c);
        double y = 0.0;
        for (int i = 0; i < n; ++i)
        {
            y += 0.35 * (data[i] - y);
            data[i] = (float) y;
        }
    }
}

/** Settings of the shared subtractive voice; defaults are those of an unadorned saw pluck. */
struct VoiceSettings
{
    std::vector<double> notesHz;
    int square = 0;              // 0 corrected saw, 1 corrected square
    double spread = 0.0;         // semitones between the two channels
    double cutoffStart = 6000.0; // Hz at t = 0
    double cutoffEnd = 400.0;    // Hz the sweep approaches
    double cutoffTime = 0.1;     // s
    double resonance = 0.9;      // filter Q
    double attack = 0.002;       // s, linear
    double decay = 0.4;          // s, time constant
    double sustain = 0.0;
    double length = 0.6;         // s, also the buffer length
    double drive = 0.0;          // 0 = clean
    double pitchDrop = 0.0;      // octaves at t = 0
    double pitchTime = 0.05;     // s
};

// Returns the settings for ids 30-39. Any other id gets the defaults, whose note list is empty.
VoiceSettings voiceSettings (int id)
{
    VoiceSettings s;
    // Sets every field except square, pitchDrop and pitchTime, which ids 38 and 39 set after the
    // call.
    auto set = [&s] (std::vector<double> notes, double spread, double cutStart, double cutEnd, double cutTime,
                     double q, double attack, double decay, double sustain, double length, double drive)
    {
        s.notesHz = std::move (notes);
        s.spread = spread;
        s.cutoffStart = cutStart;
        s.cutoffEnd = cutEnd;
        s.cutoffTime = cutTime;
        s.resonance = q;
        s.attack = attack;
        s.decay = decay;
        s.sustain = sustain;
        s.length = length;
        s.drive = drive;
    };

    switch (id)
    {
        case 30: set ({ 440.0 }, 0.08, 9000, 700, 0.05, 1.1, 0.002, 0.12, 0, 0.35, 0); break;
        case 31: set ({ e4Hz, 330.6164395836085 }, 0.15, 3500, 500, 0.12, 0.9, 0.002, 0.3, 0, 0.7, 0); break;
        case 32: set ({ 110.0 }, 0, 4000, 300, 0.08, 6, 0.002, 0.18, 0, 0.35, 2); break;
        case 33: set ({ c2Hz, c3Hz }, 0, 2500, 200, 0.07, 1.4, 0.002, 0.25, 0, 0.5, 1); break;
        case 34: set ({ 72.82886244351707, 74.00352151518669 }, 0.2, 1800, 600, 0.3, 0.9, 0.002, 0.6, 0.3, 0.9, 1.5); break;
        case 35: set ({ 220.0, c4Hz, e4Hz, g4Hz }, 0.1, 2400, 350, 0.06, 1.2, 0.002, 0.35, 0, 0.8, 0); break;
        // The cutoff moves from its start towards its end in either direction, so here it opens
        // from 1200 Hz up to 3800 Hz.
        case 36: set ({ c4Hz, e4Hz, g4Hz }, 0.1, 1200, 3800, 0.08, 0.9, 0.02, 0.4, 0.4, 0.6, 0); break;
        case 37: set ({ 220.0, e4Hz, 440.0, c5Hz }, 0.25, 5000, 2500, 0.4, 0.9, 0.04, 0.7, 0.3, 1.2, 0); break;
        case 38:
            set ({ c5Hz }, 0, 6000, 1200, 0.04, 0.9, 0.002, 0.09, 0, 0.25, 0);
            s.square = 1;
            break;
        case 39:
            set ({ 110.0, 222.2, 217.8 }, 0.3, 3000, 900, 0.2, 0.9, 0.002, 0.5, 0.4, 0.9, 1);
            // A negative drop starts the pitch low, at a factor of 2^-0.5 (about 0.71) at t = 0,
            // and returns it towards 1 with a 0.06 s time constant.
            s.pitchDrop = -0.5;
            s.pitchTime = 0.06;
            break;
        default: break;
    }
    return s;
}

/** The shared subtractive voice: corrected saws or squares, a resonant low-pass sweeping from
    its start to its end cutoff, optional drive and pitch drop, attack-decay-sustain. */
void synthVoice (Frame& frame, const VoiceSettings& s)
{
    const int n = frame.makeBuffer (s.length, 2);
    const int numNotes = (int) s.notesHz.size();
    // Dividing by the square root of the note count keeps chords near the level of one note; four
    // notes are divided by 2.
    const double noteNorm = std::sqrt ((double) numNotes);
    // The phases are shared by both channels but redrawn at the start of each channel, so the
    // generator gives numNotes draws for channel 0 and then numNotes draws for channel 1.
    std::vector<double> phases ((size_t) numNotes);

    for (int c = 0; c < 2; ++c)
    {
        auto* out = frame.channel (c);
        // The spread is split half each way. A spread of 0.3 semitones gives 2^(-0.15/12), about
        // 0.9914, on channel 0 and about 1.0087 on channel 1.
        const double detune = std::pow (2.0, (c == 0 ? -0.5 : 0.5) * s.spread / 12.0);
        for (auto& p : phases)
            p = frame.uniform();

        Svf filter;
        for (int i = 0; i < n; ++i)
        {
            const double t = timeOf (i);
            const double pitch = std::pow (2.0, s.pitchDrop * std::exp (-t / s.pitchTime));

            double sum = 0.0;
            for (int v = 0; v < numNotes; ++v)
            {
                const double d = s.notesHz[(size_t) v] * detune * pitch / rate;
                double& p = phases[(size_t) v];
                p += d;
                if (p >= 1.0)
                    p -= 1.0;
                sum += s.square != 0 ? correctedSquare (p, d) : correctedSaw (p, d);
            }
            const double x = sum / noteNorm;

            const double cutoff = (s.cutoffStart - s.cutoffEnd) * std::exp (-t / s.cutoffTime) + s.cutoffEnd;
            // limitCutoff supplies the 10 Hz floor that Svf::setup leaves to the caller. The
            // damping is 1/Q, so a resonance of 6 gives damping of about 0.167.
            filter.setup (limitCutoff (cutoff), 1.0 / s.resonance);
            const double lp = filter.lowPass (x);
            // Drive 2 gives tanh(3 x lp) / 2: the tanh saturates the signal, and the divisor
            // offsets the extra gain.
            const double y = s.drive > 0.0 ? std::tanh (lp * (1.0 + s.drive)) / (1.0 + 0.5 * s.drive) : lp;

            // A linear fade over the last 50 ms. The last sample lies before length, so the fade
            // never reaches zero; for example, length 0.35 and t = 0.325 give 0.5.
            const double release = t > s.length - 0.05 ? (s.length - t) / 0.05 : 1.0;
            const double amp = (std::exp (-t / s.decay) * (1.0 - s.sustain) + s.sustain)
                               * std::min (1.0, t / s.attack) * release;
            out[i] = (float) (0.4 * y * amp);
        }
    }
}

} // namespace

void makeSynth (int id, Frame& frame)
{
    switch (id)
    {
        case 12: synthStab (frame); break;
        case 13: synthPluck (frame); break;
        case 14: supersaw (frame); break;
        default:
            if (id >= 30 && id <= 39)
                synthVoice (frame, voiceSettings (id));
            break;
    }
}

} // namespace ql::synth
