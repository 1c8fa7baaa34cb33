// Whole-window pictures of the SIDECHAIN page.
#include "SidechainGallery.h"

#include "editor/PluginEditor.h"
#include "editor/SidechainPage.h"

namespace gallery
{
namespace
{
using Editor = QuillonAudioProcessorEditor;
// Shaper preset index that the classic exhibits apply.
constexpr int bassDuckMidsBreathe = 11;

void setPlain (QuillonAudioProcessor& p, const char* id, float plain)
{
    if (auto* parameter = p.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Searches only the editor's direct children and returns the first SidechainPage, or nullptr, in
// which case the page tweaks are skipped.
SidechainPage* pageOf (Editor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* page = dynamic_cast<SidechainPage*> (child))
            return page;
    return nullptr;
}

/** A hand-drawn looking band: a dip after each beat of a half-bar cycle, a ramp at the end. */
void drawBand (QuillonAudioProcessor& p, int band, float depth)
{
    // t runs from 0 to 1 inclusive over the shaper's points.
    const int n = ql::shaperResolution;
    for (int i = 0; i < n; ++i)
    {
        const float t = (float) i / (float) (n - 1);
        // Two cycles over the band: t = 0.75 gives beat 0.5.
        const float beat = std::fmod (t * 2.0f, 1.0f);
        // Holds at 1 - depth for the first tenth of a cycle, then climbs 2.5 per unit up to 1;
        // with depth 0.9 it sits at 0.1 and is back to 1 at beat 0.46.
        const float dip = beat < 0.1f ? 1.0f - depth : juce::jmin (1.0f, 1.0f - depth + (beat - 0.1f) * 2.5f);
        // Past t = 0.9 the value is scaled down linearly to half at t = 1 and clamped to 0..1.
        p.storeShaperValue (band, i, t > 0.9f ? juce::jlimit (0.0f, 1.0f, dip * (1.0f - (t - 0.9f) * 5.0f)) : dip);
    }
    p.setShaperIndex (-1);
}

/** Shows the page with the classic or drawn shape, the band and tool chosen. */
auto sidechain (bool classic, bool multi, int band, int tool, bool shapes)
{
    return [=] (QuillonAudioProcessor& p, Editor& editor)
    {
        // The classic shape comes from a preset; the drawn one sets its parameters and writes
        // every band by hand.
        if (classic)
        {
            p.applyShaperPreset (bassDuckMidsBreathe);
        }
        else
        {
            setPlain (p, "scOn", 1.0f);
            setPlain (p, "scMulti", multi ? 1.0f : 0.0f);
            setPlain (p, "scLen", 3.0f);
            for (int b = 0; b < ql::numBands; ++b)
                drawBand (p, b, 0.9f - 0.3f * (float) b);
        }

        // The page is shown before pageOf runs so that its tabs and editor are set on the page on
        // display.
        editor.showPage (Editor::pageSidechain);
        if (auto* page = pageOf (editor))
        {
            // Sync notifications let the page react as if the tab and tool were clicked; the
            // shaper editor's fields are then set directly as well.
            page->bandTabs[(size_t) band].setToggleState (true, juce::sendNotificationSync);
            page->toolButtons[(size_t) tool].setToggleState (true, juce::sendNotificationSync);
            page->getShaperEditor().band = band;
            page->getShaperEditor().tool = tool;
            page->getShaperEditor().shapesOpen = shapes;
            // No notification, since shapesOpen is already set directly and refresh redraws the
            // page.
            page->shapesButton.setToggleState (shapes, juce::dontSendNotification);
            page->refresh();
        }
    };
}
} // namespace

void addSidechainExhibits (std::vector<EditorExhibit>& exhibits)
{
    using Edition = QuillonAudioProcessor::Edition;
    const auto size = [] (int w, int h) { return juce::String (w) + "x" + juce::String (h); };

    // Classic multiband shape at the starting size, on the second band with the draw tool.
    exhibits.push_back ({ "instrument-sidechain-classic", Edition::instrument, Editor::defaultWidth, Editor::defaultHeight,
                          sidechain (true, true, 1, ShaperEditor::toolDraw, false) });
    exhibits.push_back ({ "instrument-sidechain-drawn", Edition::instrument, Editor::defaultWidth, Editor::defaultHeight,
                          sidechain (false, false, 0, ShaperEditor::toolPoints, false) });
    exhibits.push_back ({ "instrument-sidechain-" + size (Editor::minWidth, Editor::minHeight), Edition::instrument,
                          Editor::minWidth, Editor::minHeight, sidechain (true, true, 0, ShaperEditor::toolStep, true) });
    exhibits.push_back ({ "instrument-sidechain-" + size (Editor::maxWidth, Editor::maxHeight), Edition::instrument,
                          Editor::maxWidth, Editor::maxHeight, sidechain (false, true, 2, ShaperEditor::toolPoints, false) });
}
} // namespace gallery
