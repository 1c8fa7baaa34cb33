#pragma once

#include "editor/MiniPoints.h"
#include "ui/FittedText.h"
#include "ui/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class QuillonAudioProcessor;

namespace ql
{
struct Lanes;
}

/**
    The Hit Rate lane on the PATTERN page: the lane's value across the build against its rate
    scale (the ten synced divisions or the free rates), with bar lines, the hits it makes and the
    playhead. Three tools edit it: POINTS (a point line), DRAW (freehand) and STEP (one flat value
    per beat). The first press on a lane that was never drawn seeds it from the Rate From / Rate To
    ride before the tool acts. The corner box (and a double-click that removes no point) asks the
    owner to open the big editor.

    Where its owner names the colour behind it, the lane is kept as a picture (`layer`) and the
    playhead repaints only where it was and where it goes.

    Message thread only; the lane's values are atomics the audio side copies every block.
*/
class RateLane : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    explicit RateLane (QuillonAudioProcessor& processor);
    ~RateLane() override;

    static constexpr int toolPoints = 0, toolDraw = 1, toolStep = 2, numTools = 3;

    int tool = toolPoints;
    /** The corner box, or a double-click that removes no point. */
    std::function<void()> onExpand;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Repaints where the playhead was last drawn and, while the build runs, where it stands
        at a song position in beats. */
    void followPlayhead (bool running, double position);

    /** The still picture: the lane without its playhead. */
    ui::LayerCache& layer;

    /** Writes the lane under DRAW or STEP at a pointer position. */
    void write (juce::Point<float> at);

    /** POINTS -> DRAW -> STEP -> POINTS; repaints. */
    void nextTool();
    /** "POINTS", "DRAW" or "STEP". */
    static juce::String toolName (int tool);

    /** Hits come from the lane (pattern 24) or go back to the pattern that played before. */
    void useRatePattern (bool on);
    /** The whole lane back to a flat 1/8, drawn. */
    void flatten();

    /** What the Rate From / Rate To knobs read for a value: the division name when synced (empty
        outside the ten), else the free rate per second. */
    static juce::String valueText (double value, bool synced);

    /** The title over the plot: for the POINTS tool its hint, shortened by whole phrases to fit
        `width` in `font` (never cut inside a word). */
    static juce::String titleFor (bool drawn, int tool, const juce::Font& font, float width);

    juce::Rectangle<float> plotArea() const noexcept;
    juce::Rectangle<float> cornerBox() const noexcept;
    MiniPoints& getPoints() noexcept { return points; }

private:
    QuillonAudioProcessor& processor;
    juce::Point<float> lastPos;
    MiniPoints points;
    bool pointsActive = false;
    bool pressInCorner = false;
    std::unique_ptr<ql::Lanes> lanes; // the paint's snapshot, kept to spare an allocation per paint
    std::optional<juce::Rectangle<int>> drawnPlayhead; // what the last paint's playhead covers

    /** The title as last worked out, and what it was worked out for: a playhead's strip paints
        the lane many times a second with the same title. */
    struct Title
    {
        bool drawn = false;
        int tool = -1;
        float width = -1.0f;
        juce::String shown, whole;
    };
    Title titleShown;
    ui::FittedText titleText, noteText; // the title and the not-in-use note, laid out once

    /** The playhead's line at a song position, when the plot has room for it. */
    std::optional<juce::Rectangle<float>> playheadLine (double position) const;
    /** The lane with its playhead at `position`, or without one. */
    void paintLane (juce::Graphics&, std::optional<double> position);

    int beatsInBuild() const;
    float valueAtY (float y, bool synced) const noexcept;
    void store (int sample, float value);
    void wrote();

    void paintScale (juce::Graphics&, juce::Rectangle<float> plot, bool synced) const;
    void paintLine (juce::Graphics&, juce::Rectangle<float> plot, bool drawn, const ql::Settings& settings);
    void paintTitle (juce::Graphics&, bool drawn);
    void paintCornerBox (juce::Graphics&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RateLane)
};
