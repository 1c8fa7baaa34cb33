// Reading the editor's small texts: in every theme, text that informs (meter readings, subtitles,
// help, sub-labels, plot numbers, the render status) reaches a contrast of 4 against what it is
// drawn on, and hints reach 3, measured on the rendered window as its brightest (or, on the render
// button, darkest) glyph pixel against the background.

#include "support/EditorKit.h"
#include "support/Pixels.h"

#include "editor/CurveEditor.h"
#include "editor/LfoPage.h"
#include "editor/ModPage.h"
#include "editor/ShaperList.h"
#include "editor/SidechainPage.h"
#include "ui/DragOutButton.h"

#include <gtest/gtest.h>

namespace
{
using editorkit::EditorFixture;
using Access = EditorTestAccess;
using Rect = juce::Rectangle<int>;

constexpr double information = 4.0, hint = 3.0;

/** Dark text on a gradient: each pixel against the brightest within 8 px in its row. */
double darkTextContrast (const juce::Image& image, Rect area)
{
    double best = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            juce::Colour ground = image.getPixelAt (x, y);
            for (int d = -8; d <= 8; ++d)
                if (const auto c = image.getPixelAt (juce::jlimit (area.getX(), area.getRight() - 1, x + d), y);
                    testpixels::luminance (c) > testpixels::luminance (ground))
                    ground = c;
            best = std::max (best, testpixels::contrast (image.getPixelAt (x, y), ground));
        }
    return best;
}

/** An area of a child, in the window's coordinates. */
Rect inWindow (juce::Component& child, QuillonAudioProcessorEditor& editor, Rect area)
{
    return area + editor.getLocalPoint (&child, juce::Point<int>());
}

struct ThemedWindow
{
    explicit ThemedWindow (int theme)
    {
        f.processor().setTheme (theme);
        f.reopen();
    }

    juce::Image on (int page)
    {
        f.editor().showPage (page);
        return f.snapshot();
    }

    EditorFixture f;

    /** The window opened in the theme (reopening replaced the first one). */
    QuillonAudioProcessorEditor& editor() { return f.editor(); }
};

TEST (Readability, InformationAndHintsReadInEveryTheme)
{
    for (int theme = 0; theme < ui::numThemes; ++theme)
    {
        ThemedWindow w (theme);
        auto& e = w.editor();
        SCOPED_TRACE (ui::themes[(size_t) theme].name);

        // BUILD: the top bar's gain-reduction reading, the BOMBER subtitle, the lane plot's beat
        // numbers, its header hint and the chop rows' hint.
        auto image = w.on (QuillonAudioProcessorEditor::pageBuild);
        const auto meters = Access::meterArea (e);
        const int meterX = Access::compThreshKnob (e).getRight() + 4;
        EXPECT_GE (testpixels::textContrast (image, { meterX, meters.getY() + 28, 60, meters.getBottom() - 4 - (meters.getY() + 28) }), information) << "GR";

        const auto bomber = Access::bomberArea (e);
        EXPECT_GE (testpixels::textContrast (image, { bomber.getRight() - 12 - 200, bomber.getY() + 6, 200, 14 }), information) << "BOMBER subtitle";

        auto& lanes = Access::curveEditor (e);
        const int plotBottom = lanes.getHeight() - 98;
        const float ppb = (float) (lanes.getWidth() - 102) / (float) lanes.buildBeats;
        EXPECT_GE (testpixels::textContrast (image, inWindow (lanes, e, { (int) (88.0f + ppb) + 2, 31, 9, 11 })), information) << "beat number";
        EXPECT_GE (testpixels::textContrast (image, inWindow (lanes, e, { 320, 6, 200, 16 })), hint) << "header hint";
        EXPECT_GE (testpixels::textContrast (image, inWindow (lanes, e, { 96, plotBottom + 16, 500, 11 })), hint) << "chop rows' hint";

        // The render button's status after a click, in black on its gradient.
        auto& button = Access::dragOut (e);
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vellicor-read-" + juce::Uuid().toString() + ".wav");
        file.replaceWithText ("audio");
        button.render = [file] { QuillonAudioProcessor::BounceResult r; r.file = file; return r; };
        button.reveal = [] (const juce::File&) { return true; };
        editorkit::click (button, { 30.0f, 30.0f });
        image = w.f.snapshot();
        const int h = button.getHeight();
        EXPECT_GE (darkTextContrast (image, inWindow (button, e, { 9, h / 2 + 6, button.getWidth() - 18, h / 2 - 10 })), information) << "render status";
        file.deleteFile();

        // LFO: a section's subtitle.
        image = w.on (QuillonAudioProcessorEditor::pageLfo);
        auto& lfo = Access::lfoPage (e);
        const auto mod = lfo.modArea;
        EXPECT_GE (testpixels::textContrast (image, inWindow (lfo, e, { mod.getRight() - 12 - 180, mod.getY() + 8, 180, 14 })), information) << "section subtitle";

        // MOD: the help under the first slot's preview.
        image = w.on (QuillonAudioProcessorEditor::pageMod);
        auto& modPage = Access::modPage (e);
        const auto& slot = modPage.slots[0];
        EXPECT_GE (testpixels::textContrast (image, inWindow (modPage, e, { slot.area.getX() + 14, slot.preview.getBottom() + 12, slot.area.getWidth() - 28, 36 })),
                   information) << "MOD help";

        // SIDECHAIN: the shape list's sub-labels, on a plain row and on the lit one.
        image = w.on (QuillonAudioProcessorEditor::pageSidechain);
        auto& list = Access::sidechainPage (e).getShaperList();
        for (int row : { 0, 1, 2 })
            EXPECT_GE (testpixels::textContrast (image, inWindow (list, e, { 90, list.rowBounds (row).getY() + 19, 80, 8 })), information)
                << "sub-label of row " << row << (list.isHighlighted (row) ? " (lit)" : "");
    }
}
} // namespace
