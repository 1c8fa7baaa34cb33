/*
 * Paints the hit envelope panel. corners splits the width in proportion to the attack, decay and
 * release times plus a fixed sustain stage, with the sustain level setting the height. paint draws
 * the title, a rounded background, the filled shape and its outline through those points. timeText
 * formats a time for display. Nothing is stored between calls.
 */
#include "editor/HitEnvelope.h"

#include "ui/Fonts.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour envelopeBlue (0xff60a5fa);

// NaN, infinite and negative times all count as 0.
float usable (float v) noexcept { return std::isfinite (v) && v > 0.0f ? v : 0.0f; }
} // namespace

juce::String HitEnvelope::timeText (double ms)
{
    // Example: 1234 ms gives "1.23 s".
    if (! std::isfinite (ms))
        ms = 0.0;
    if (ms < 10.0)
        return juce::String (ms, 1) + " ms";
    if (ms < 1000.0)
        return juce::String (juce::roundToInt (ms)) + " ms";
    return juce::String (ms / 1000.0, 2) + " s";
}

std::array<juce::Point<float>, 5> HitEnvelope::corners (juce::Rectangle<float> area, float attackMs, float decayMs,
                                                        float sustain, float releaseMs)
{
    const float a = usable (attackMs), d = usable (decayMs), r = usable (releaseMs);
    const float s = std::isfinite (sustain) ? std::clamp (sustain, 0.0f, 1.0f) : 0.0f;
    // Never zero, because the sustain stage always adds 120 ms, so the divisions below are safe.
    // Example: attack 10, decay 50 and release 20 give a total of 200, which puts the peak at 5%
    // of the width.
    const float total = a + d + sustainDrawnMs + r;
    const float x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight(), bottom = y0 + h;

    const juce::Point<float> start { x0, bottom };
    const juce::Point<float> peak { x0 + w * a / total, y0 };
    // A sustain of 0.5 puts the level halfway up.
    const juce::Point<float> level { peak.x + w * d / total, bottom - s * h };
    const juce::Point<float> held { level.x + w * sustainDrawnMs / total, level.y };
    // The last point is always the bottom right corner; the release takes whatever width is left.
    return { start, peak, level, held, { x0 + w, bottom } };
}

void HitEnvelope::paint (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<int> titleStrip,
                         juce::Colour window, float attackMs, float decayMs, float sustain, float releaseMs)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    g.setColour (envelopeBlue);
    g.setFont (ui::text (10.5f, true));
    g.drawText ("HIT ENVELOPE  (dry/wet 0 = off)", titleStrip, juce::Justification::centredLeft, true);

    g.setColour (window.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (area.toFloat(), 4.0f);

    // A 6 px inset; too small an area is clamped to zero size rather than turned inside out.
    const auto drawArea = area.reduced (6).toFloat();
    const auto p = corners (drawArea.withWidth (std::max (0.0f, drawArea.getWidth()))
                                .withHeight (std::max (0.0f, drawArea.getHeight())),
                            attackMs, decayMs, sustain, releaseMs);

    juce::Path line;
    line.startNewSubPath (p[0]);
    for (size_t i = 1; i < p.size(); ++i)
        line.lineTo (p[i]);

    // The filled copy is closed along the bottom edge between the first and last points; the open
    // line is stroked, so the bottom is not outlined.
    auto shape = line;
    shape.closeSubPath();
    g.setColour (envelopeBlue.withAlpha ((juce::uint8) 0x33));
    g.fillPath (shape);

    g.setColour (envelopeBlue);
    g.strokePath (line, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
