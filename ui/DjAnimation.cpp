// The energy picture: one frame drawn from the energy, clock, beat phase and play state.

#include "ui/DjAnimation.h"

#include "ui/Fonts.h"
#include "ui/Look.h"

#include <cmath>
#include <cstring>

namespace ui
{
namespace
{
// Crowd members stand in equal slots, each centred at (i + 0.5)·W/11, and crowdHandUp takes these
// indices 0..10.
constexpr int crowdSize = 11;

/** The beams: where each hangs (times the width), its swing phase and its hue offset. */
struct Beam
{
    float topX, phase, hue;
};
constexpr Beam beams[] { { 0.1f, 0.0f, 0.55f }, { 0.3f, 1.3f, 0.63f }, { 0.5f, 2.6f, 0.71f },
                         { 0.7f, 3.9f, 0.79f }, { 0.9f, 5.2f, 0.87f } };

const juce::Colour outlineGlow (0xFFE2E8F0);
const juce::Colour crowdColour (0xFF050608);
const juce::Colour turntableDot (0xB2FFFFFF);

// Replaces NaN or infinity with the fallback, so no non-finite value reaches jlimit, the
// trigonometry or the drawing.
float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }
double finiteOr (double v, double fallback) noexcept { return std::isfinite (v) ? v : fallback; }

/** Shoulder to hand in two equal segments of length `segment`, elbow pointing away from cx. */
void addArm (juce::Path& path, juce::Point<float> shoulder, juce::Point<float> hand, float segment, float reach, float cx,
             float handDiameter)
{
    auto delta = hand - shoulder;
    // At least 1, so the divisions below stay finite when the hand sits on the shoulder.
    auto d = std::max (delta.getDistanceFromOrigin(), 1.0f);

    if (d > reach)
    {
        hand = shoulder + delta * (reach / d);
        delta = hand - shoulder;
        d = reach;
    }

    // The elbow is the apex of an isosceles triangle over shoulder to hand: a is half the base, q
    // its height, m the base midpoint, and n the perpendicular of length q. For example, segment
    // 13 and d 24 give a 12 and q 5.
    const auto a = d / 2.0f;
    const auto q = std::sqrt (std::max (segment * segment - a * a, 0.0f));
    const auto m = shoulder + delta * (a / d);
    const juce::Point<float> n (-delta.y * q / d, delta.x * q / d);
    // Of the two mirror solutions, it takes the one farther from cx, so both elbows point outward.
    const auto elbow = std::abs ((m + n).x - cx) > std::abs ((m - n).x - cx) ? m + n : m - n;

    path.startNewSubPath (shoulder);
    path.lineTo (elbow);
    path.lineTo (hand);
    path.addEllipse (hand.x - handDiameter / 2.0f, hand.y - handDiameter / 2.0f, handDiameter, handDiameter);
}
} // namespace

DjAnimation::DjAnimation() = default;
DjAnimation::~DjAnimation() = default;

void DjAnimation::show (float newEnergy, double newClock, double newBeatPhase, bool newRunning)
{
    // Bitwise, so a value that is not a number compares equal to itself.
    const auto same = [] (const auto& a, const auto& b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    // An unchanged frame returns without repainting, so a paused picture costs no paint per timer
    // tick.
    if (same (energy, newEnergy) && same (clock, newClock) && same (beatPhase, newBeatPhase) && running == newRunning)
        return;

    energy = newEnergy;
    clock = newClock;
    beatPhase = newBeatPhase;
    running = newRunning;
    repaint();
}

float DjAnimation::armRaise (float energy) noexcept
{
    // Energy 0.3..0.85 maps linearly to 0..1, then smoothstep eases both ends. For example, energy
    // 0.575 gives g 0.5 and raise 0.5, and NaN gives 0.
    const auto g = juce::jlimit (0.0f, 1.0f, (finiteOr (energy, 0.0f) - 0.3f) / 0.55f);
    return g * g * (3.0f - 2.0f * g);
}

float DjAnimation::beamAlpha (float energy, double beatPhase) noexcept
{
    // b is 1 on the beat and 0 half-way through it. At full energy this gives 0.23 on the beat and
    // 0.15 mid-beat; zero energy leaves a floor of 0.03.
    const auto b = 0.5f + 0.5f * (float) std::cos (2.0 * juce::MathConstants<double>::pi * finiteOr (beatPhase, 0.0));
    return (0.4f * b + 0.6f) * 0.2f * juce::jlimit (0.0f, 1.0f, finiteOr (energy, 0.0f)) + 0.03f;
}

// The comparison is strict, so at energy 0.35 or below nobody raises a hand; person 3 (threshold
// 0.1) needs energy above 0.45.
bool DjAnimation::crowdHandUp (int person, float energy) noexcept
{
    // Thresholds 0, 0.7, 0.4, 0.1, ...: people 0 and 10 first, 1, 4 and 7 never.
    return juce::jlimit (0.0f, 1.0f, finiteOr (energy, 0.0f)) - 0.35f > (float) ((37 * person) % 10) / 10.0f;
}

juce::String DjAnimation::label (float energy)
{
    return "ENERGY " + juce::String (juce::roundToInt (juce::jlimit (0.0f, 1.0f, finiteOr (energy, 0.0f)) * 100.0f)) + "%";
}

void DjAnimation::paint (juce::Graphics& g)
{
    const auto& theme = themeOf (*this);
    const auto W = (float) getWidth(), H = (float) getHeight();
    // All four inputs are sanitised once here, so every formula below sees finite values and E
    // within 0..1.
    const auto E = juce::jlimit (0.0f, 1.0f, finiteOr (energy, 0.0f));
    const auto T = finiteOr (clock, 0.0);
    const auto P = finiteOr (beatPhase, 0.0);
    const auto R = running;

    // b is 1 on each beat and 0 between beats. s is the reverse, 0 on the beat and 1 mid-beat, and
    // drives the bob.
    const auto b = 0.5f + 0.5f * (float) std::cos (2.0 * juce::MathConstants<double>::pi * P);
    const auto s = std::abs ((float) std::sin (juce::MathConstants<double>::pi * P));
    const auto cx = 0.5f * W;
    // The beams swing at this rate in radians per clock second: 0.5 at zero energy, 1.1 at full.
    const auto sweep = 0.6 * (double) E + 0.5;
    // This is the bob depth; H 200, E 1 at mid-beat gives 6.5 px. The shoulders drop by half of it
    // and the head, built on y0, by one and a half.
    const auto bob = (0.3f + E) * s * 0.025f * H;
    const auto y0 = 0.42f * H + 0.5f * bob;
    const auto r = 0.075f * H;
    const auto headY = y0 - 0.1f * H + bob;
    const auto deskY = 0.66f * H;
    const auto L = 0.13f * H;
    // Half a pixel short of two segments, so a pulled-in hand still leaves the elbow a positive
    // bend.
    const auto reach = 2.0f * L - 0.5f;
    const auto raise = armRaise (E);

    {
        // Clips to the rounded frame; the saved state restores the full clip before the label is
        // drawn.
        juce::Graphics::ScopedSaveState clip (g);
        juce::Path frame;
        frame.addRoundedRectangle (0.0f, 0.0f, W, H, 8.0f);
        g.reduceClipRegion (frame);

        g.setGradientFill (juce::ColourGradient (theme.panelColour().brighter (0.05f), 0.0f, 0.0f, theme.windowColour(), 0.0f, H, false));
        g.fillRect (0.0f, 0.0f, W, H);

        // Light beams.
        const auto alpha = beamAlpha (E, P);
        for (const auto& beam : beams)
        {
            const auto tx = beam.topX * W;
            const auto bx = (float) std::sin (T * sweep + beam.phase) * W * 0.25f + tx;
            // The hue drifts 0.02 per second and wraps into 0..1; for example, T 10 with beam hue
            // 0.87 gives 1.07, drawn as 0.07.
            const auto hue = (float) (0.02 * T + beam.hue - std::floor (0.02 * T + beam.hue));
            juce::Path ray;
            ray.addTriangle (tx, 0.0f, bx - 0.08f * W, H, bx + 0.08f * W, H);
            g.setColour (juce::Colour::fromHSV (hue, 0.7f, 1.0f, 1.0f).withAlpha (alpha));
            g.fillPath (ray);
        }

        // The DJ: torso and head, then both arms.
        juce::Path body;
        body.startNewSubPath (cx - 0.1f * H, y0);
        body.lineTo (cx + 0.1f * H, y0);
        body.lineTo (cx + 0.075f * H, deskY + 4.0f);
        body.lineTo (cx - 0.075f * H, deskY + 4.0f);
        body.closeSubPath();
        body.addEllipse (cx - r, headY - r, 2.0f * r, 2.0f * r);

        const auto rest = deskY - 2.0f;
        const auto raisedY = y0 - 0.34f * H - 0.05f * H * b * E;
        const auto handY = rest + raise * (raisedY - rest);
        // Hands jiggle only while the build plays; the ±1 rad offsets keep the left and right
        // hands out of step.
        const float wobbleLeft = R ? 0.015f * W * (float) std::sin (8.0 * T - 1.0) : 0.0f;
        const float wobbleRight = R ? 0.015f * W * (float) std::sin (8.0 * T + 1.0) : 0.0f;
        const auto handX = [raise] (float restX, float raisedX) { return restX + raise * (raisedX - restX); };

        juce::Path arms;
        addArm (arms, { cx - 0.085f * H, y0 + 3.0f }, { handX (cx - 0.2f * W + wobbleLeft, cx - 0.26f * H), handY }, L, reach, cx, 0.06f * H);
        addArm (arms, { cx + 0.085f * H, y0 + 3.0f }, { handX (cx + 0.2f * W + wobbleRight, cx + 0.26f * H), handY }, L, reach, cx, 0.06f * H);

        const juce::PathStrokeType roundStroke (0.065f * H, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        // A wide light stroke under a narrower panel-coloured one leaves a 0.01·H rim on each side
        // of the arms, which grows brighter with energy (alpha 0.45..0.9).
        g.setColour (outlineGlow.withAlpha (0.45f * E + 0.45f));
        g.strokePath (arms, roundStroke);
        g.strokePath (body, juce::PathStrokeType (3.0f));

        g.setColour (theme.panel2Colour());
        g.strokePath (arms, juce::PathStrokeType (0.045f * H, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.fillPath (body);

        // Headphones.
        g.setColour (theme.accentColour());
        juce::Path band;
        // The arc runs from −1.9 to 1.9 rad, measured clockwise from 12 o'clock, so the band
        // passes over the head between the two ear cups.
        band.addCentredArc (cx, headY, 1.15f * r, 1.15f * r, 0.0f, -1.9f, 1.9f, true);
        g.strokePath (band, juce::PathStrokeType (3.0f));
        g.fillRoundedRectangle (cx - 1.3f * r, headY - 0.3f * r, 0.45f * r, 0.8f * r, 2.0f);
        g.fillRoundedRectangle (cx + 0.85f * r, headY - 0.3f * r, 0.45f * r, 0.8f * r, 2.0f);

        // Console and its lit edge.
        g.setColour (theme.windowColour().darker (0.4f));
        g.fillRoundedRectangle (cx - 0.36f * W, deskY, 0.72f * W, 0.22f * H, 4.0f);
        g.setColour (theme.accentColour().withAlpha (0.6f * E * b + 0.4f));
        g.fillRect (cx - 0.36f * W, deskY, 0.72f * W, std::min (0.22f * H, 2.5f));

        // Turntables, both at one angle.
        const auto theta = (float) (R ? T * 5.0 : T * 0.6);
        for (const auto centreX : { cx - 0.2f * W, cx + 0.2f * W })
        {
            g.setColour (theme.outlineColour());
            g.fillEllipse (centreX - 0.08f * W, deskY - 0.025f * H, 0.16f * W, 0.05f * H);
            g.setColour (turntableDot);
            const auto dx = centreX + 0.056f * W * std::cos (theta), dy = deskY + 0.0175f * H * std::sin (theta);
            g.fillEllipse (dx - 2.0f, dy - 2.0f, 4.0f, 4.0f);
        }

        // The crowd, each on its own jump phase.
        g.setColour (crowdColour);
        for (int i = 0; i < crowdSize; ++i)
        {
            const auto x = ((float) i + 0.5f) * W / (float) crowdSize;
            // Each person jumps by up to 0.03·H·E, offset 0.7 rad from the one before.
            const auto y = 0.93f * H - 0.03f * H * E * std::abs ((float) std::sin (juce::MathConstants<double>::pi * P + 0.7 * i));

            if (crowdHandUp (i, E))
                g.drawLine (x + 0.03f * H, y + 0.05f * H, x + 0.06f * H + 0.03f * H * (float) std::sin (3.0 * T + i), y - 0.14f * H,
                            0.035f * H);

            g.fillEllipse (x - 0.05f * H, y - 0.05f * H, 0.1f * H, 0.1f * H);
            g.fillEllipse (x - 0.08f * H, y + 0.04f * H, 0.16f * H, 0.2f * H);
        }
    }

    // Drawn outside the frame clip, inset 8 px and 5 px, with sizes floored at zero for views
    // smaller than the insets.
    g.setColour (theme.dimTextColour());
    g.setFont (text (10.0f, true));
    g.drawText (label (E), juce::Rectangle<float> (8.0f, 5.0f, std::max (W - 16.0f, 0.0f), std::max (H - 10.0f, 0.0f)),
                juce::Justification::topLeft, true);
}

} // namespace ui
