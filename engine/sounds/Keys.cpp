/*
 * Renders the built-in keyboard and mallet sounds into a Frame, chosen by id in makeKey. Piano ids
 * go through the additive pianoNotes with a MIDI note list, a length and a brightness. The
 * electric piano and organ are fixed recipes on C4. Bell, marimba and kalimba share the modal
 * struck renderer and differ only in their constant StruckModes row. Any id outside 20..29 leaves
 * the frame untouched.
 */
#include "engine/sounds/SoundFamilies.h"

#include <initializer_list>

namespace ql::synth
{
namespace
{

double midiToHz (int note) noexcept
{
    // Equal temperament anchored at A4: note 69 gives 440 Hz, 60 gives about 261.63 Hz (c4Hz
    // below), and 57 gives 220 Hz.
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

/** Additive piano: the listed MIDI notes struck together, spread left to right in list order.

    Each note sums up to 16 slightly stretched partials with random start phases (one draw
    per partial that fits below the filter ceiling); a low-passed noise thump gives the
    hammer. `brightness` scales every partial above the fundamental. */
void pianoNotes (Frame& frame, std::initializer_list<int> notes, double seconds, double brightness)
{
    const int n = frame.makeBuffer (seconds, 2);
    const double limit = maxCutoffHz;
    const int numNotes = (int) notes.size();
    // The pointers are null only when n is 0 or less. In that case none of the sample loops below
    // run, and the second pass returns early.
    auto* left = n > 0 ? frame.channel (0) : nullptr;
    auto* right = n > 0 ? frame.channel (1) : nullptr;

    int j = 0;
    for (const int note : notes)
    {
        const double f0 = midiToHz (note);
        // Spreads the notes evenly over [-0.5, 0.5] in list order. Four notes give -0.5, -1/6, 1/6
        // and 0.5, so gainL is 0.7, 0.6, 0.5 and 0.4 while gainR mirrors it. A single note sits
        // centred at 0.55 on both sides.
        const double offset = numNotes == 1 ? 0.0 : j / (double) (numNotes - 1) - 0.5;
        const double gainL = 0.55 - 0.3 * offset;
        const double gainR = 0.55 + 0.3 * offset;
        // Notes below 48 ring longer; note 48 itself already takes the shorter 1.4 s.
        const double baseDecay = note < 48 ? 2.2 : 1.4;

        for (int k = 1; k <= 16; ++k)
        {
            // Stretch grows with k squared. At k = 16 the factor is sqrt(1.1024) = 1.05, so the
            // top partial is 5% sharp of 16 x f0.
            const double fk = f0 * k * std::sqrt (1.0 + 0.0004 * k * k);
            if (fk > limit)
                break; // every later partial is higher still

            // Drawn only after the ceiling test, so the number of random draws, and every value
            // drawn after them, depends on which partials fit below the limit.
            const double phase = frame.uniform() * 6.283;
            // The sin(1.7k) term is a fixed per-partial ripple in [0.7, 1.3] on a k^-1.15
            // roll-off. Only the fundamental escapes brightness.
            const double amp = std::pow ((double) k, -1.15) * (1.0 + 0.3 * std::sin (1.7 * k))
                               * (k == 1 ? 1.0 : brightness);
            // Higher partials die faster. With baseDecay 1.4, k = 1 gives about 0.97 s and k = 16
            // gives about 0.17 s.
            const double decay = baseDecay / (1.0 + 0.45 * k);

            for (int i = 0; i < n; ++i)
            {
                const double t = timeOf (i);
                const double s = amp * std::sin (twoPi * fk * t + phase) * std::exp (-t / decay);
                left[i] += gainL * s;
                right[i] += gainR * s;
            }
        }
        ++j;
    }

    if (n < 1)
        return;

    // The same second-argument form as the snare filters, where 1 / Q is passed, so this reads as
    // Q 0.7. The cutoff is 900 Hz unless maxCutoffHz is lower.
    Svf hammerFilter (std::min (maxCutoffHz, 900.0), 1.4285714285714286);
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        // The same thump sample is added to both channels, so the hammer stays centred. It dies
        // with a 10 ms time constant.
        const double hammer = 0.25 * hammerFilter.lowPass (frame.white()) * std::exp (-t / 0.01);
        const double attack = std::min (1.0, t / 0.002);
        // Linear fade over the last 80 ms. For example, t = seconds - 0.04 scales by 0.5.
        const double fade = t > seconds - 0.08 ? (seconds - t) / 0.08 : 1.0;
        left[i] = (float) ((left[i] + hammer) * attack * fade);
        right[i] = (float) ((right[i] + hammer) * attack * fade);
    }
}

constexpr double c4Hz = 261.6255653005986;

/** FM electric piano on C4 with a bell-like tine; a 4.5 Hz tremolo pans it. */
void electricPiano (Frame& frame)
{
    const int n = frame.makeBuffer (1.4, 2);
    auto* left = frame.channel (0);
    auto* right = frame.channel (1);
    const double w = twoPi * c4Hz;

    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        // The modulation index falls from 1.8 with a 0.25 s time constant, so the FM brightness
        // fades well before the 0.7 s body decay.
        const double index = 1.8 * std::exp (-4.0 * t);
        const double body = std::exp (-t / 0.7) * std::sin (w * t + index * std::sin (w * t));
        // The tine sits at 14 x C4 and is gone within tens of milliseconds.
        const double tine = 0.25 * std::sin (14.0 * w * t) * std::exp (-t / 0.02);
        const double a = body + tine;
        // q swings between 0.85 and 1.15. Left takes 2 - q and right takes q, so the two gains
        // always sum to 2 (1 after the 0.5) while the image moves.
        const double q = 1.0 + 0.15 * std::sin (twoPi * 4.5 * t);
        const double attack = std::min (1.0, t / 0.002);
        left[i] = (float) ((2.0 - q) * 0.5 * a * attack);
        right[i] = (float) (q * 0.5 * a * attack);
    }
}

/** Drawbar-style organ chord on C4 with a short key click. */
void organStab (Frame& frame)
{
    const int n = frame.makeBuffer (0.6, 1);
    auto* out = frame.channel (0);
    const double w = twoPi * c4Hz;

    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        // Partials at 0.5, 1, 2, 3 and 4 times C4, with a sub-octave below the fundamental.
        const double s = 0.6 * std::sin (0.5 * w * t) + std::sin (w * t) + 0.7 * std::sin (2.0 * w * t)
                         + 0.4 * std::sin (3.0 * w * t) + 0.3 * std::sin (4.0 * w * t);
        const double release = t > 0.5 ? (0.6 - t) / 0.1 : 1.0;
        // A 4 ms rise, then a decay from full level toward a 0.35 sustain floor. The release term
        // ramps linearly to zero over the last 0.1 s.
        const double env = std::min (1.0, t / 0.004) * (0.35 + 0.65 * std::exp (-t / 0.15)) * release;
        const double click = 0.2 * frame.white() * std::exp (-t / 0.002);
        out[i] = (float) (0.3 * s * env + click);
    }
}

/** One struck bar or bell: a few inharmonic modes, each decaying on its own. */
struct StruckModes
{
    // Only the first `modes` entries are read. Unused slots are 0.
    double ratios[4];
    double decays[4];
    double amps[4];
    int modes;
    double seconds;
    // Sets the fundamental as 440 * 2^(n/12): bell 3 gives about 523 Hz, marimba -5 about 330 Hz,
    // and kalimba 0 gives 440 Hz.
    int semitonesFromA4;
};

constexpr StruckModes bell { { 1, 2.76, 5.4, 8.93 }, { 1.6, 0.9, 0.5, 0.25 }, { 1, 0.6, 0.35, 0.2 }, 4, 2.2, 3 };
constexpr StruckModes marimba { { 1, 3.93, 9.94, 0 }, { 0.35, 0.08, 0.03, 0 }, { 1, 0.3, 0.12, 0 }, 3, 0.6, -5 };
constexpr StruckModes kalimba { { 1, 5.4, 9.2, 0 }, { 0.9, 0.12, 0.05, 0 }, { 1, 0.35, 0.15, 0 }, 3, 1.2, 0 };

void struck (Frame& frame, const StruckModes& row)
{
    const int n = frame.makeBuffer (row.seconds, 1);
    auto* out = frame.channel (0);
    const double f0 = 440.0 * std::pow (2.0, row.semitonesFromA4 / 12.0);

    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        double sum = 0.0;
        for (int m = 0; m < row.modes; ++m)
        {
            const double f = f0 * row.ratios[m];
            // Modes at or above maxCutoffHz are dropped for every sample, not only at the onset.
            if (f < maxCutoffHz)
                sum += row.amps[m] * std::sin (twoPi * f0 * row.ratios[m] * t) * std::exp (-t / row.decays[m]);
        }
        // A 1 ms linear attack avoids a click at sample 0.
        out[i] = (float) (0.5 * std::min (1.0, t / 0.001) * sum);
    }
}

} // namespace

void makeKey (int id, Frame& frame)
{
    switch (id)
    {
        case 20: pianoNotes (frame, { 60 }, 1.6, 0.8); break;
        case 21: pianoNotes (frame, { 48 }, 2.0, 0.7); break;
        // Notes 57, 60, 64 and 69 (A3 C4 E4 A4), panned low to high.
        case 22: pianoNotes (frame, { 57, 60, 64, 69 }, 1.8, 0.7); break;
        case 23: pianoNotes (frame, { 53, 57, 60, 64 }, 1.8, 0.7); break;
        case 24: pianoNotes (frame, { 55, 57, 62, 67 }, 1.8, 0.75); break;
        case 25: electricPiano (frame); break;
        case 26: organStab (frame); break;
        case 27: struck (frame, bell); break;
        case 28: struck (frame, marimba); break;
        case 29: struck (frame, kalimba); break;
        default: break;
    }
}

} // namespace ql::synth
