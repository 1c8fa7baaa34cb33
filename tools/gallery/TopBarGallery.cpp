// Gallery pictures of the preset bar and of the FX page with the window's own painting around it.
#include "TopBarGallery.h"
#include "EditorGallery.h"

#include "editor/PluginEditor.h"
#include "processor/ParameterRefs.h"
#include "ui/PresetBar.h"

namespace gallery
{
namespace
{
using Editor = QuillonAudioProcessorEditor;

/** An edit that makes the preset show as changed. */
void edit (QuillonAudioProcessor& processor)
{
    setPlainValue (processor.apvts.getParameter ("reverb"), 0.73f);
}

class PresetBarExhibit : public juce::Component
{
public:
    enum class Shows
    {
        longestName,     // the preset with the longest name
        failedSave,      // that, after a save from the question before a preset change that wrote
                         // nothing (a category that cannot be a folder): its longest status
        longestCategory  // the preset with the longest category, the subtitle
    };

    PresetBarExhibit (int width, Shows shows)
    {
        int longest = 0;
        {
            const auto lock = processor.lockState();
            const auto length = [&] (size_t i)
            {
                const auto& row = processor.presetList[i];
                return shows == Shows::longestCategory ? row.category.length() : row.name.length();
            };
            for (size_t i = 0; i < processor.presetList.size(); ++i)
                if (length (i) > length ((size_t) longest))
                    longest = (int) i;
        }
        processor.applyPreset (longest);
        edit (processor);
        bar.setBounds (0, 0, width, 42);
        addAndMakeVisible (bar);
        bar.refresh();
        if (shows == Shows::failedSave)
        {
            bar.statusMs = 1 << 30;
            bar.answerSave ("My Riser", "..", [] {});
        }
        setSize (width, 42);
    }

private:
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    ui::PresetBar bar { processor };
};
} // namespace

std::vector<Exhibit> topBarExhibits()
{
    // 346 px: the bar in the smallest window (narrow mode); 600 px: its widest; 426 px: the
    // default window's.
    using Shows = PresetBarExhibit::Shows;
    return {
        { topBarWidgetNames[0], [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<PresetBarExhibit> (346, Shows::longestName); } },
        { topBarWidgetNames[1], [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<PresetBarExhibit> (600, Shows::longestName); } },
        { topBarWidgetNames[2], [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<PresetBarExhibit> (426, Shows::failedSave); } },
        { topBarWidgetNames[3], [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<PresetBarExhibit> (426, Shows::longestCategory); } },
    };
}

void addTopBarExhibits (std::vector<EditorExhibit>& exhibits)
{
    using Edition = QuillonAudioProcessor::Edition;
    const auto fxPage = [] (QuillonAudioProcessor&, Editor& editor) { editor.showPage (Editor::pageFx); };
    exhibits.push_back ({ topBarEditorNames[0], Edition::effect, Editor::minWidth, Editor::minHeight, fxPage });
    exhibits.push_back ({ topBarEditorNames[1], Edition::instrument, Editor::maxWidth, Editor::maxHeight, fxPage });

    // Last: it leaves the shared processor edited and locked.
    exhibits.push_back ({ topBarEditorNames[2], Edition::instrument, Editor::defaultWidth, Editor::defaultHeight,
                          [] (QuillonAudioProcessor& processor, Editor& editor)
                          {
                              edit (processor);
                              processor.setLock (QuillonAudioProcessor::lockLength, true);
                              // What the audio callback publishes while the build pushes the dynamics.
                              processor.compReduction = 5.2f;
                              processor.limiterReduction = 3.4f;
                              processor.isPlaying = true;
                              editor.showPage (Editor::pageFx);
                              editor.refreshAll();
                          } });
}
} // namespace gallery
