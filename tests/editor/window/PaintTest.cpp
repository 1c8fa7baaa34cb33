// What the window paints itself: its background, the tempo text, the top bar's meters (from the
// published reductions, and once from a loud build), the BOMBER panel with the selected knob's
// frame, and each editor in its own theme, also after the FX page's colour choice.

#include "support/EditorKit.h"
#include "support/Pixels.h"

#include "ui/ColourTables.h"
#include "ui/Themes.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using editorkit::Edition;
using editorkit::EditorFixture;
using Access = EditorTestAccess;
using testpixels::distance;

const ui::Theme& themeOf (QuillonAudioProcessorEditor& e)
{
    return ui::themes[(size_t) Access::look (e).getThemeIndex()];
}

/** The colour the tempo text is drawn in: right of the logo, the pixel farthest from the window's. */
juce::Colour tempoColour (EditorFixture& f)
{
    const auto image = f.snapshot();
    const auto window = themeOf (f.editor()).windowColour();
    juce::Colour best = window;
    for (int y = 31; y < 57; ++y)
        for (int x = 100; x < 178; ++x)
            if (const auto c = image.getPixelAt (x, y); distance (c, window) > distance (best, window))
                best = c;
    return best;
}

TEST (EditorPaint, WindowColourOfEveryTheme)
{
    for (int theme = 0; theme < ui::numThemes; ++theme)
    {
        EditorFixture f;
        f.processor().setTheme (theme);
        f.reopen();
        const auto image = f.snapshot();
        EXPECT_LE (distance (image.getPixelAt (5, 700), ui::themes[(size_t) theme].windowColour()), 1) << theme;
        EXPECT_LE (distance (tempoColour (f), ui::themes[(size_t) theme].accentColour()), 2) << theme;
    }
}

/** Where a top-bar meter's level bar sits: its left end and its middle row. */
juce::Point<int> barStart (QuillonAudioProcessorEditor& e, bool limiter)
{
    const auto& slider = limiter ? Access::ceilingKnob (e) : Access::compThreshKnob (e);
    return { slider.getRight() + 4, Access::meterArea (e).getY() + 4 + 16 + 4 };
}

enum class Level { green, accent, red };

TEST (EditorPaint, TopBarMetersFromThePublishedReductions)
{
    const struct
    {
        bool limiter;
        float db;
        int filledTo; // px of the track (COMP 62, LIMIT 70) that must show the level colour
        Level colour;
    } cases[] = {
        { false, 0.5f, 2, Level::green }, { false, 5.0f, 25, Level::accent }, { false, 20.0f, 61, Level::red },
        { true, 0.5f, 2, Level::green },  { true, 5.0f, 28, Level::red },     { false, 8.0f, 41, Level::red },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.limiter ? "LIMIT " : "COMP ") + juce::String (c.db));
        EditorFixture f;
        auto& e = f.editor();
        auto& p = f.processor();
        (c.limiter ? p.limiterReduction : p.compReduction) = c.db;
        f.tick();
        const auto image = f.snapshot();
        const auto& theme = themeOf (e);
        const juce::Colour expected = c.colour == Level::green    ? juce::Colour (0xff4cd964)
                                      : c.colour == Level::accent ? theme.accentColour()
                                                                  : juce::Colour (0xffff4d4d);
        const auto at = barStart (e, c.limiter);
        EXPECT_LE (distance (image.getPixelAt (at.x + c.filledTo / 2, at.y), expected), 3);
        EXPECT_LE (distance (image.getPixelAt (at.x + c.filledTo - 1, at.y), expected), 40) << "the level's end";
        if (c.filledTo < 58)
            EXPECT_LE (distance (image.getPixelAt (at.x + c.filledTo + 3, at.y), theme.outlineColour()), 3) << "the track beyond";

        // The COMP meter stops short of the limiter knob's arc.
        const int knob = Access::ceilingKnob (e).getX();
        for (int x = knob - 5; x < knob; ++x)
            EXPECT_LE (distance (image.getPixelAt (x, at.y), theme.windowColour()), 2) << "clear of the limiter knob at " << x;
    }
}

TEST (EditorPaint, TheTempoEndsAGapBeforeThePresetBar)
{
    for (auto [w, h] : { std::pair { 1200, 760 }, { 1280, 800 } })
    {
        EditorFixture f (Edition::instrument, w, h);
        f.processor().isPlaying = true; // "126 BPM >", its longest form
        const auto image = f.snapshot();
        const auto bar = Access::presetBar (f.editor()).getBounds();
        const auto window = themeOf (f.editor()).windowColour();
        SCOPED_TRACE (w);
        EXPECT_LT (testpixels::textContrast (image, { bar.getX() - 10, 31, 10, 26 }), 1.2);
        EXPECT_EQ (testpixels::commonColour (image, { bar.getX() - 10, 31, 10, 26 }), window);
        EXPECT_GT (testpixels::textContrast (image, { 100, 31, bar.getX() - 110, 26 }), 3.0) << "the tempo is there";
    }
}

TEST (EditorPaint, LimiterMeterFollowsALoudBuild)
{
    EditorFixture f;
    auto& e = f.editor();
    // Full volume from the first bar, 6 dB of output gain into a -6 dB ceiling.
    f.setParameter ("volStart", 0.0f);
    f.setParameter ("out", 6.0f);
    f.setParameter ("ceiling", -6.0f);
    f.setParameter ("limOn", 1.0f);
    f.play (0.0, 128.0, true, 20);

    const float reduction = f.processor().limiterReduction.load();
    ASSERT_GT (reduction, 3.0f) << "the build is loud enough for the limiter to reduce";
    f.tick();
    EXPECT_GT (Access::limiterHold (e), 3.0f);

    const auto at = barStart (e, true);
    EXPECT_LE (distance (f.snapshot().getPixelAt (at.x + 6, at.y), juce::Colour (0xffff4d4d)), 3) << "LIMIT turns red from 3 dB";
}

TEST (EditorPaint, BomberPanelAndTheSelectedKnobsFrame)
{
    EditorFixture f;
    auto& e = f.editor();
    const auto& theme = themeOf (e);
    const auto bomber = Access::bomberArea (e);
    const auto& knobs = Access::laneKnobs (e);
    ASSERT_FALSE (knobs.empty());

    // The outline: bright while BOMBER is the selected lane, faint otherwise.
    const auto outlineAt = [&] { return f.snapshot().getPixelAt (bomber.getX(), bomber.getCentreY()); };
    e.selectLane (ql::laneBomber);
    const auto bright = outlineAt();
    e.selectLane (ql::lanePitch);
    const auto faint = outlineAt();
    const juce::Colour blue (0xff3fd1ff);
    EXPECT_LT (distance (bright, blue), distance (faint, blue));
    EXPECT_GT (distance (faint, theme.panelColour()), 4) << "still drawn";

    // The frame's left edge, 2 px out from the selected lane's knob; no frame for a lane without a knob.
    std::set<int> knobLanes;
    for (const auto& knob : knobs)
        knobLanes.insert (knob->lane);
    int bare = 0;
    while (knobLanes.count (bare) != 0)
        ++bare;
    ASSERT_LT (bare, ql::numLanes);

    const auto frameProbe = [&] (const ui::Knob& knob)
    {
        const auto r = editorkit::boundsInWindow (knob.slider).getUnion (editorkit::boundsInWindow (knob.caption));
        return f.snapshot().getPixelAt (r.getX() - 2, r.getCentreY());
    };
    for (const auto& knob : knobs)
    {
        if (knob->lane < 0)
            continue;
        e.selectLane (knob->lane);
        const auto framed = frameProbe (*knob);
        e.selectLane (bare);
        const auto plain = frameProbe (*knob);
        EXPECT_GT (distance (framed, plain), 8) << knob->lane;
        EXPECT_LE (distance (plain, theme.windowColour()), 2) << knob->lane;
    }

    const auto panelPixel = [&] { return f.snapshot().getPixelAt (bomber.getRight() - 3, bomber.getBottom() - 12); };
    EXPECT_LE (distance (panelPixel(), theme.panelColour()), 2);
}

TEST (EditorPaint, TwoEditorsKeepTheirOwnThemeAndTheColourChoiceRestylesOne)
{
    EditorFixture a, b;
    a.processor().setTheme (1);
    b.processor().setTheme (2);
    a.reopen();
    b.reopen();
    EXPECT_LE (distance (tempoColour (a), ui::themes[1].accentColour()), 2);
    EXPECT_LE (distance (tempoColour (b), ui::themes[2].accentColour()), 2);

    // The colour choice on A's FX page: stored, and the whole editor follows at once.
    auto& e = a.editor();
    e.showPage (QuillonAudioProcessorEditor::pageFx);
    auto& page = Access::fxPage (e);
    auto& bar = Access::presetBar (e);
    a.setParameter ("reverb", 0.37f); // an edit: SAVE wears the accent
    bar.refresh();
    page.themeCombo.box.setSelectedItemIndex (5, juce::sendNotificationSync);
    {
        const auto lock = a.processor().lockState();
        EXPECT_EQ (a.processor().theme, 5);
    }
    EXPECT_EQ (Access::look (e).getThemeIndex(), 5);
    const auto mono = ui::themes[5];
    EXPECT_LE (distance (tempoColour (a), mono.accentColour()), 2);
    EXPECT_LE (distance (a.snapshot().getPixelAt (5, 700), mono.windowColour()), 1);
    EXPECT_EQ (page.reverbDecay.slider.findColour (juce::Slider::rotarySliderFillColourId), mono.accentColour())
        << "accent knobs take the new accent";
    EXPECT_EQ (page.reverbAmount.slider.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xffa78bfa))
        << "fixed colours stay";
    EXPECT_EQ (bar.saveButton.findColour (juce::TextButton::buttonColourId), mono.accentColour().withAlpha ((juce::uint8) 0xD9))
        << "the preset bar restyles too";
    EXPECT_LE (distance (tempoColour (b), ui::themes[2].accentColour()), 2) << "the other editor keeps its theme";
}
} // namespace
