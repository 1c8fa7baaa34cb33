// The energy picture: its rules at the energies that matter, and pixels of frames at energy 0
// and 1 in two themes.

#include "support/JuceEnvironment.h"
#include "support/Pixels.h"

#include "ui/DjAnimation.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using ui::DjAnimation;

TEST (DjAnimation, ArmsBeamsCrowdAndLabelFollowTheEnergy)
{
    const struct { float energy; float raise; } raises[] { { 0.0f, 0.0f }, { 0.3f, 0.0f }, { 0.575f, 0.5f }, { 0.85f, 1.0f }, { 1.0f, 1.0f } };
    for (const auto& r : raises)
        EXPECT_NEAR (DjAnimation::armRaise (r.energy), r.raise, 1e-6f) << r.energy;

    for (double phase : { 0.0, 0.25, 0.5, 0.9 })
        EXPECT_NEAR (DjAnimation::beamAlpha (0.0f, phase), 0.03f, 1e-6f);
    EXPECT_NEAR (DjAnimation::beamAlpha (1.0f, 0.0), 0.23f, 1e-6f);
    EXPECT_NEAR (DjAnimation::beamAlpha (1.0f, 0.5), 0.15f, 1e-6f);

    const auto handsUp = [] (float e)
    {
        std::vector<int> up;
        for (int i = 0; i < 11; ++i)
            if (DjAnimation::crowdHandUp (i, e))
                up.push_back (i);
        return up;
    };
    EXPECT_TRUE (handsUp (0.0f).empty());
    EXPECT_TRUE (handsUp (0.35f).empty());
    EXPECT_EQ (handsUp (0.36f), (std::vector<int> { 0, 10 }));
    EXPECT_EQ (handsUp (1.0f), (std::vector<int> { 0, 2, 3, 5, 6, 8, 9, 10 }));

    EXPECT_EQ (DjAnimation::label (0.0f), "ENERGY 0%");
    EXPECT_EQ (DjAnimation::label (1.0f), "ENERGY 100%");
    EXPECT_EQ (DjAnimation::label (0.425f), "ENERGY 42%");

    // Values that are no numbers or out of range draw as the nearest sensible frame.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (DjAnimation::label (nan), "ENERGY 0%");
    EXPECT_EQ (DjAnimation::label (7.0f), "ENERGY 100%");
    EXPECT_EQ (DjAnimation::armRaise (nan), 0.0f);
    EXPECT_NEAR (DjAnimation::beamAlpha (1.0f, std::numeric_limits<double>::infinity()), 0.23f, 1e-6f);
}

juce::Image frame (int theme, float energy, double phase = 0.0, bool running = false, double clock = 0.0)
{
    ui::Look look (theme);
    DjAnimation animation;
    animation.setLookAndFeel (&look);
    animation.setSize (220, 118);
    animation.energy = energy;
    animation.beatPhase = phase;
    animation.running = running;
    animation.clock = clock;
    auto image = animation.createComponentSnapshot (animation.getLocalBounds(), true, 1.0f);
    animation.setLookAndFeel (nullptr);
    return image;
}

TEST (DjAnimation, ConsoleEdgeAndBeamsBrightenWithTheEnergy)
{
    // The console's lit edge: rows 78..79 of a 118 px frame, in the middle under the DJ.
    const juce::Point<int> edge (110, 78);
    // A beam's apex: beam 2 hangs at the middle of the top edge and always covers it.
    const juce::Point<int> apex (110, 1);

    for (int theme : { 0, 3 })
    {
        SCOPED_TRACE (theme);
        const auto& t = ui::themes[(size_t) theme];
        const auto console = t.windowColour().darker (0.4f);

        const auto calm = frame (theme, 0.0f);
        const auto peak = frame (theme, 1.0f);

        EXPECT_LE (testpixels::distance (peak.getPixelAt (edge.x, edge.y), t.accentColour()), 2);
        EXPECT_LE (testpixels::distance (calm.getPixelAt (edge.x, edge.y), testpixels::over (console, t.accentColour().withAlpha (0.4f))), 3);

        // Beams at opacity 0.23 stand out from the background far more than at 0.03.
        const auto background = t.panelColour().brighter (0.05f);
        EXPECT_LE (testpixels::distance (calm.getPixelAt (apex.x, apex.y), background), 8);
        EXPECT_GE (testpixels::distance (peak.getPixelAt (apex.x, apex.y), background), 15);

        // The crowd's first hand is up only at full energy: above person 0's head.
        const juce::Point<int> hand (16, 99);
        const juce::Colour crowd (0xFF050608);
        EXPECT_LE (testpixels::distance (peak.getPixelAt (hand.x, hand.y), crowd), 3);
        EXPECT_GT (testpixels::distance (calm.getPixelAt (hand.x, hand.y), crowd), 8);
    }

    // Frames that are no numbers still paint.
    const auto odd = frame (1, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<double>::infinity(), true, -1.0e300);
    EXPECT_TRUE (odd.isValid());
}
} // namespace
