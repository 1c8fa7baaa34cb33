#pragma once

// A processor in a temporary home folder, with helpers to lay out a user preset library and to find
// rows of the preset list.

#include "processor/PluginProcessor.h"
#include "state/ApplyTestKit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace presetkit
{
using Edition = QuillonAudioProcessor::Edition;
using applykit::param;
using applykit::setParam;

constexpr int factoryRows = 138;
constexpr int firstUserRow = 1 + factoryRows;
/** The factory preset shipped as an embedded preset file. */
constexpr int embeddedFactoryIndex = 116;

/** The Music folder of the temporary home, where the library lives. */
inline juce::File presetsFolder (const testaudio::TempHome& home)
{
    return home.home().getChildFile ("Music").getChildFile ("Vellicor").getChildFile ("Presets");
}

/** Writes a file (folders created) with the given text. */
inline juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
    return file;
}

/** The row of the list with this kind (factory index, or -2 for Init); -1 when none. */
inline int rowOfKind (const QuillonAudioProcessor& p, int kind)
{
    for (size_t row = 0; row < p.presetList.size(); ++row)
        if (p.presetList[row].kind == kind)
            return (int) row;
    return -1;
}

/** The row of a user preset file; -1 when it is not listed. */
inline int rowOfFile (const QuillonAudioProcessor& p, const juce::File& file)
{
    for (size_t row = 0; row < p.presetList.size(); ++row)
        if (p.presetList[row].kind == QuillonAudioProcessor::userPresetKind && p.presetList[row].file == file)
            return (int) row;
    return -1;
}

/** The user rows as "category/name" texts in list order. */
inline std::vector<std::string> userRows (const QuillonAudioProcessor& p)
{
    std::vector<std::string> rows;
    for (const auto& entry : p.presetList)
        if (entry.kind == QuillonAudioProcessor::userPresetKind)
            rows.push_back ((entry.category + "/" + entry.name).toStdString());
    return rows;
}

/** A fresh processor in a fresh temporary home. */
struct PresetFixture : ::testing::Test
{
    testaudio::TempHome home;
    QuillonAudioProcessor p { Edition::instrument };

    juce::File folder() const { return presetsFolder (home); }
};
} // namespace presetkit
