/*
 * Lists the whole-window exhibits and renders them. editorExhibits gathers rows of name, edition,
 * size and prepare step, including rows from the other gallery files. renderEditor builds a fresh
 * editor over a given processor for one theme and snapshots it. writeEditorExhibits loops every
 * exhibit through every theme into PNG files. One processor per edition is reused across renders,
 * so renderEditor sets the theme first and clears the playback fields a playing exhibit leaves;
 * other settings a prepare step makes carry over to later exhibits.
 */
#include "EditorGallery.h"
#include "BuildGallery.h"
#include "ModulationGallery.h"
#include "SidechainGallery.h"
#include "TopBarGallery.h"

#include "editor/PluginEditor.h"
#include "ui/Themes.h"

namespace gallery
{
namespace
{
using Edition = QuillonAudioProcessor::Edition;

// The prepare step for a plain page picture only switches the page and leaves the processor as it
// is.
auto showing (int page)
{
    return [page] (QuillonAudioProcessor&, QuillonAudioProcessorEditor& editor) { editor.showPage (page); };
}

// The old file is deleted first because a FileOutputStream opened on an existing file appends to
// it. False comes back if the stream cannot open or the PNG encoder fails.
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::PNGImageFormat png;
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

std::vector<EditorExhibit> editorExhibits()
{
    std::vector<EditorExhibit> exhibits;

    // For each edition, every page is added at 1280 x 800, with the effect edition taking only
    // pages marked inEffectEdition, plus the BUILD page at the minimum and maximum window sizes.
    for (auto edition : { Edition::instrument, Edition::effect })
    {
        // A page captioned "Build" in the effect edition, for example, becomes "fx-build".
        const juce::String prefix = edition == Edition::effect ? "fx-" : "instrument-";
        for (const auto& page : QuillonAudioProcessorEditor::pages)
            if (edition == Edition::instrument || page.inEffectEdition)
                exhibits.push_back ({ prefix + juce::String (page.caption).toLowerCase(), edition, 1280, 800, showing (page.id) });

        for (auto [w, h] : { std::pair { QuillonAudioProcessorEditor::minWidth, QuillonAudioProcessorEditor::minHeight },
                             std::pair { QuillonAudioProcessorEditor::maxWidth, QuillonAudioProcessorEditor::maxHeight } })
            exhibits.push_back ({ prefix + "build-" + juce::String (w) + "x" + juce::String (h), edition, w, h,
                                  showing (QuillonAudioProcessorEditor::pageBuild) });
    }

    // The PATTERN page at both size limits.
    for (auto [w, h] : { std::pair { QuillonAudioProcessorEditor::minWidth, QuillonAudioProcessorEditor::minHeight },
                         std::pair { QuillonAudioProcessorEditor::maxWidth, QuillonAudioProcessorEditor::maxHeight } })
        exhibits.push_back ({ "instrument-pattern-" + juce::String (w) + "x" + juce::String (h), Edition::instrument, w, h,
                              showing (QuillonAudioProcessorEditor::pagePattern) });

    // The sequencer in MIDI mode with a melody and an armed capture, the envelope shaped.
    exhibits.push_back ({ "instrument-pattern-midi", Edition::instrument, 1280, 800,
                          [] (QuillonAudioProcessor& p, QuillonAudioProcessorEditor& editor)
                          {
                              // These are plain values in each parameter's own units, converted to
                              // 0 to 1 before being set; an id the processor lacks is skipped.
                              for (auto [id, value] : { std::pair { "seqMode", 1.0f }, std::pair { "seqOn", 1.0f },
                                                        std::pair { "gateMix", 0.7f }, std::pair { "gateA", 30.0f },
                                                        std::pair { "gateD", 180.0f }, std::pair { "gateS", 0.45f },
                                                        std::pair { "gateR", 250.0f } })
                                  if (auto* parameter = p.apvts.getParameter (id))
                                      parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                              p.applyMelody (3);
                              editor.showPage (QuillonAudioProcessorEditor::pagePattern);
                          } });

    // The other views' rows follow these in this order, which is the order they are rendered in.
    addSidechainExhibits (exhibits);
    addBuildExhibits (exhibits);
    addModulationExhibits (exhibits);
    addTopBarExhibits (exhibits);
    return exhibits;
}

juce::Image renderEditor (const EditorExhibit& exhibit, QuillonAudioProcessor& processor, int themeIndex)
{
    // The theme is set before the editor is constructed, so the editor is built in that theme.
    processor.setTheme (themeIndex);

    QuillonAudioProcessorEditor editor (processor);
    // The timer is stopped so nothing updates between set-up and snapshot; the single tick below
    // is run by hand after prepare.
    editor.stopTimer();
    // The editor is never put in a window, so this hook is forced to report it as showing;
    // otherwise the tick would treat it as hidden.
    editor.windowShowing = [] { return true; }; // pictured as on screen
    editor.setSize (exhibit.width, exhibit.height);
    if (exhibit.prepare)
        exhibit.prepare (processor, editor);
    editor.timerCallback();
    // The snapshot includes child components and uses a scale of 1, so the image is exactly width
    // x height.
    auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    // A picture of a playing build leaves the next one stopped.
    processor.isPlaying = false;
    processor.playPosition = 0.0;
    processor.liveBuild = 0.0f;
    return image;
}

juce::Array<juce::File> writeEditorExhibits (const juce::File& folder, const std::vector<EditorExhibit>& exhibits,
                                             QuillonAudioProcessor& instrument, QuillonAudioProcessor& effect,
                                             juce::String& error)
{
    // If the folder cannot be created, nothing is rendered and an empty list is returned.
    if (! folder.createDirectory())
    {
        error = "cannot create the folder " + folder.getFullPathName();
        return {};
    }

    juce::Array<juce::File> written;

    for (const auto& exhibit : exhibits)
    {
        // Each exhibit is rendered with the processor of its own edition, so effect pictures never
        // see instrument state.
        auto& processor = exhibit.edition == Edition::effect ? effect : instrument;
        for (int t = 0; t < ui::numThemes; ++t)
        {
            // For example, "editor-instrument-build-<theme>.png" uses the theme's name in lower
            // case.
            const auto file = folder.getChildFile ("editor-" + exhibit.name + "-" + juce::String (ui::themes[(size_t) t].name).toLowerCase() + ".png");
            if (! writePng (renderEditor (exhibit, processor, t), file))
            {
                error = "cannot write " + file.getFullPathName();
                // The first failed write stops the loop and returns an empty list, although files
                // written before it stay on disk.
                return {};
            }
            written.add (file);
        }
    }

    return written;
}

} // namespace gallery
