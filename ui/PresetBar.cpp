#include "ui/PresetBar.h"

#include "processor/PluginProcessor.h"
#include "ui/Look.h"
#include "ui/NameDialog.h"
#include "ui/Section.h"

namespace ui
{

PresetBar::PresetBar (QuillonAudioProcessor& p) : processor (p)
{
}

PresetBar::~PresetBar() = default;

void PresetBar::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "PRESETS", theme.accentColour(), {});
}

void PresetBar::refresh()
{
    repaint();
}

int PresetBar::stepTarget (int current, int dir, int count)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return dir > 0 ? 0 : count - 1;
    return ((current + dir) % count + count) % count;
}

void PresetBar::step (int dir)
{
    int target = -1;
    {
        const auto lock = processor.lockState();
        if (processor.savedKey.isNotEmpty() && processor.compareKey() != processor.savedKey)
            return;
        target = stepTarget (processor.presetIndex, dir, (int) processor.presetList.size());
    }
    if (target >= 0 && processor.applyPreset (target))
        refresh();
}

PresetBar::SaveDefaults PresetBar::saveDefaults() const
{
    SaveDefaults d;
    const auto lock = processor.lockState();
    for (const auto& row : processor.presetList)
        if (row.kind != QuillonAudioProcessor::initPresetKind && ! d.categories.contains (row.category))
            d.categories.add (row.category);
    if (! d.categories.contains ("User"))
        d.categories.add ("User");

    d.name = "Init (my)";
    d.category = "User";
    const int index = processor.presetIndex;
    if (index >= 0 && index < (int) processor.presetList.size())
    {
        const auto& row = processor.presetList[(size_t) index];
        if (row.kind == QuillonAudioProcessor::initPresetKind)
            d.name = "My Build";
        else
        {
            d.name = row.kind == QuillonAudioProcessor::userPresetKind ? row.name : row.name + " (my)";
            d.category = row.category;
        }
    }
    return d;
}

void PresetBar::answerSave (const juce::String& name, const juce::String& category, const std::function<void()>& then)
{
    if (! processor.savePreset (name, category.isEmpty() ? juce::String ("User") : category))
        return;
    refresh();
    if (then != nullptr)
        then();
}

void PresetBar::savePreset (std::function<void()> then)
{
    const auto d = saveDefaults();
    juce::Component::SafePointer<PresetBar> alive (this);
    askName ("Save preset", "Your presets: Music / Vellicor / Presets / <category>", d.name, d.categories, d.category,
             [alive, then] (juce::String name, juce::String category)
             {
                 if (alive != nullptr)
                     alive->answerSave (name, category, then);
             });
}

} // namespace ui
