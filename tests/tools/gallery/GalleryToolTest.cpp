// The gallery tool renders every widget in every theme without a display, and its pictures show
// each theme's colours where the look puts them.

#include "support/Pixels.h"
#include "tools/gallery/BuildGallery.h"
#include "tools/gallery/GalleryLayout.h"
#include "ui/ColourTables.h"
#include "ui/Themes.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace
{
using testpixels::distance;
using testpixels::over;

const char* const widgets[] = { "knob", "knob-live", "knob-bipolar", "knob-off", "bar", "section", "caption",
                                "hit-grid", "hit-grid-bars-9-16", "rate-lane-drawn", "rate-lane-stepped",
                                "seq-roll-steps", "seq-roll-notes", "gate-roll", "big-editor",
                                "slot-strip-empty", "slot-strip-one", "slot-strip-five", "drag-out", "drag-out-saved",
                                "drag-out-dragged", "drag-out-no-sound", "energy-0", "energy-50", "energy-100",
                                "lane-editor", "lane-chips", "lane-editor-rows", "lane-editor-rows-fx",
                                "preset-bar-long-narrow", "preset-bar-long-wide", "preset-bar-not-saved",
                                "preset-bar-long-category" };

// Pictured in the first theme only: the lane editor on every lane and with its shape picker open.
const char* const firstThemeWidgets[] = { "lane-editor-shapes", "lane-editor-build", "lane-editor-pitch", "lane-editor-hp",
                                          "lane-editor-lp", "lane-editor-reverb", "lane-editor-delay", "lane-editor-vol",
                                          "lane-editor-gate", "lane-editor-width", "lane-editor-pan", "lane-editor-lfoDepth",
                                          "lane-editor-lfoRate", "lane-editor-glitch", "lane-editor-hitRate", "lane-editor-bomber" };

struct GalleryRun : ::testing::Test
{
    static inline juce::File folder;
    static inline int exitCode = -1;
    static inline juce::String output;

    static void SetUpTestSuite()
    {
        // No display: the tool must render into images alone.
        ::unsetenv ("DISPLAY");
        ::unsetenv ("WAYLAND_DISPLAY");

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vellicor-gallery-" + juce::Uuid().toString());

        juce::ChildProcess tool;
        ASSERT_TRUE (tool.start (juce::StringArray { VELLICOR_GALLERY_PATH, folder.getFullPathName() }));
        output = tool.readAllProcessOutput();
        tool.waitForProcessToFinish (60000);
        exitCode = (int) tool.getExitCode();
    }

    static void TearDownTestSuite() { folder.deleteRecursively(); }

    static juce::Image picture (const ui::Theme& theme, const char* widget)
    {
        const auto name = juce::String (theme.name).toLowerCase() + "-" + widget + ".png";
        return juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
    }
};

TEST_F (GalleryRun, WritesEveryWidgetInEveryTheme)
{
    ASSERT_EQ (exitCode, 0) << output;

    for (const auto& theme : ui::themes)
        for (const auto* widget : widgets)
        {
            const auto image = picture (theme, widget);
            EXPECT_TRUE (image.isValid()) << theme.name << " " << widget;
        }

    for (const auto* widget : firstThemeWidgets)
        EXPECT_TRUE (picture (ui::themes[0], widget).isValid()) << widget;

    const auto widgetFiles = folder.findChildFiles (juce::File::findFiles, false, "*.png").size()
                             - folder.findChildFiles (juce::File::findFiles, false, "editor-*.png").size();
    EXPECT_EQ (widgetFiles, (int) (ui::themes.size() * std::size (widgets) + std::size (firstThemeWidgets)));
}

TEST_F (GalleryRun, HitGridTintsTheDropGapRed)
{
    ASSERT_EQ (exitCode, 0) << output;

    // The second bar page of a 16-bar build with a one-beat drop gap: the last cell of bar 16 is
    // tinted, the first one is not (both sampled near the cell's bottom, under no hit).
    const auto image = picture (ui::themes[0], "hit-grid-bars-9-16");
    ASSERT_TRUE (image.isValid());
    // 980 x 330 px: cells 57.75 px wide, rows 38.25 px high; the last row's box spans y 289..324.
    const auto gapCell = image.getPixelAt (944, 320);
    const auto panel = juce::Colour (ui::themes[0].panel);
    EXPECT_GT (gapCell.getRed(), panel.getRed() + 10) << gapCell.toDisplayString (true);
    EXPECT_LE (gapCell.getBlue(), panel.getBlue() + 4);
}

TEST_F (GalleryRun, WritesTheWholeWindowOfEachEditionOnEachPage)
{
    ASSERT_EQ (exitCode, 0) << output;

    const struct
    {
        const char* edition;
        std::vector<const char*> pages;
    } editions[] { { "instrument", { "build", "pattern", "lfo", "mod", "fx", "sidechain", "setup" } },
                   { "fx", { "build", "lfo", "mod", "fx", "sidechain", "setup" } } };

    int expected = 0;
    for (const auto& e : editions)
    {
        std::vector<std::pair<juce::String, juce::Point<int>>> pictures;
        for (const auto* page : e.pages)
            pictures.push_back ({ juce::String (e.edition) + "-" + page, { 1280, 800 } });
        pictures.push_back ({ juce::String (e.edition) + "-build-1200x760", { 1200, 760 } });
        pictures.push_back ({ juce::String (e.edition) + "-build-1920x1300", { 1920, 1300 } });
        if (juce::String (e.edition) == "instrument")
        {
            for (auto size : { juce::Point<int> { 1200, 760 }, juce::Point<int> { 1920, 1300 } })
                pictures.push_back ({ "instrument-pattern-" + juce::String (size.x) + "x" + juce::String (size.y), size });
            pictures.push_back ({ "instrument-pattern-midi", { 1280, 800 } });
        }
        if (juce::String (e.edition) == "instrument")
            for (auto [name, size] : { std::pair { "classic", juce::Point<int> { 1280, 800 } },
                                       std::pair { "drawn", juce::Point<int> { 1280, 800 } },
                                       std::pair { "1200x760", juce::Point<int> { 1200, 760 } },
                                       std::pair { "1920x1300", juce::Point<int> { 1920, 1300 } } })
                pictures.push_back ({ juce::String ("instrument-sidechain-") + name, size });
        if (juce::String (e.edition) == "fx")
            pictures.push_back ({ "fx-fx-1200x760", { 1200, 760 } });
        if (juce::String (e.edition) == "instrument")
            for (auto [name, size] : { std::pair { "fx-1920x1300", juce::Point<int> { 1920, 1300 } },
                                       std::pair { "fx-meters", juce::Point<int> { 1280, 800 } } })
                pictures.push_back ({ juce::String ("instrument-") + name, size });
        if (juce::String (e.edition) == "instrument")
            for (const auto* name : gallery::buildExhibitNames)
                pictures.push_back ({ name, { 1280, 800 } });
        if (juce::String (e.edition) == "instrument")
            for (auto [name, size] : { std::pair { "lfo-active", juce::Point<int> { 1280, 800 } },
                                       std::pair { "lfo-1200x760", juce::Point<int> { 1200, 760 } },
                                       std::pair { "lfo-1920x1300", juce::Point<int> { 1920, 1300 } },
                                       std::pair { "mod-1200x760", juce::Point<int> { 1200, 760 } },
                                       std::pair { "setup-1200x760", juce::Point<int> { 1200, 760 } } })
                pictures.push_back ({ juce::String ("instrument-") + name, size });

        for (const auto& [name, size] : pictures)
            for (const auto& theme : ui::themes)
            {
                SCOPED_TRACE ((name + " " + theme.name).toStdString());
                const auto image = juce::ImageFileFormat::loadFrom (
                    folder.getChildFile ("editor-" + name + "-" + juce::String (theme.name).toLowerCase() + ".png"));
                ASSERT_TRUE (image.isValid());
                EXPECT_EQ (image.getWidth(), size.x);
                EXPECT_EQ (image.getHeight(), size.y);

                // The window's own colour shows in the margin left of the pages.
                EXPECT_LE (distance (image.getPixelAt (4, size.y / 2), juce::Colour (theme.window)), 2);
                ++expected;
            }
    }

    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "editor-*.png").size(), expected);
}

TEST_F (GalleryRun, KnobPointerAndBarTrackWearTheTheme)
{
    ASSERT_EQ (exitCode, 0) << output;

    // The knob stands at the middle of its travel: its pointer dot sits 11.67 px straight above
    // the centre of the 60 px dial.
    const auto dial = gallery::knobSlider;
    const juce::Point<int> pointer (dial.getX() + 30, dial.getY() + 18);

    // The bar's track covers the first quarter of the bar; this pixel is clear of its text.
    const juce::Point<int> track (gallery::bar.getX() + 4, gallery::bar.getY() + 10);

    for (const auto& theme : ui::themes)
    {
        SCOPED_TRACE (theme.name);
        const juce::Colour window (theme.window), accent (theme.accent), outline (theme.outline), panel (theme.panel);

        EXPECT_LE (distance (picture (theme, "knob").getPixelAt (pointer.x, pointer.y), accent), 2);
        EXPECT_LE (distance (picture (theme, "knob-off").getPixelAt (pointer.x, pointer.y),
                             over (accent, window.withAlpha ((juce::uint8) 0x8C))), 3);

        const auto trackColour = over (over (window, outline.withAlpha ((juce::uint8) 0xCC)), accent.withAlpha ((juce::uint8) 0x8C));
        EXPECT_LE (distance (picture (theme, "bar").getPixelAt (track.x, track.y), trackColour), 3);

        // The section's panel, below its title line.
        const auto s = gallery::section;
        EXPECT_LE (distance (picture (theme, "section").getPixelAt (s.getCentreX(), s.getBottom() - 20), panel), 2);

        // The lane editor's second bar line (x 88 + 4 beats of 35.8 px) and the selected chip's body.
        EXPECT_LE (distance (picture (theme, "lane-editor").getPixelAt (231, 60), outline.brighter (0.3f)), 1);
        EXPECT_EQ (picture (theme, "lane-editor").getWidth(), gallery::laneEditorSize.x);
        const int chip = 80 * 2; // Pitch is the third chip
        EXPECT_LE (distance (picture (theme, "lane-chips").getPixelAt (chip + 76, 30), ui::laneColour (gallery::laneChipsLane)), 1);

        // The image edge shows the window colour behind every widget.
        EXPECT_LE (distance (picture (theme, "caption").getPixelAt (0, 0), window), 2);
    }
}
} // namespace
