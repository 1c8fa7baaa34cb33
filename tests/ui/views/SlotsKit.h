#pragma once

// The slot strip under test: the editor's own strip at the size the tests name, its private
// widgets by name, a seam that records the slot menus it shows, and audio files written here.

#include "support/ProcessorTestAccess.h"
#include "support/EditorKit.h"

#include "ui/SampleSlots.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace ui
{
struct SampleSlotsTestAccess
{
#define VELLICOR_STRIP_MEMBER(name) \
    static auto& name (SampleSlots& s) { return s.name; }

    VELLICOR_STRIP_MEMBER (lockToggle)
    VELLICOR_STRIP_MEMBER (lockIconArea)
    VELLICOR_STRIP_MEMBER (peaks)
    VELLICOR_STRIP_MEMBER (sampleName)
    VELLICOR_STRIP_MEMBER (dragOver)
    VELLICOR_STRIP_MEMBER (boundSlot)
    VELLICOR_STRIP_MEMBER (startBar)
    VELLICOR_STRIP_MEMBER (lengthBar)
    VELLICOR_STRIP_MEMBER (levelBar)
    VELLICOR_STRIP_MEMBER (pitchBar)
    VELLICOR_STRIP_MEMBER (attBar)
    VELLICOR_STRIP_MEMBER (relBar)
    VELLICOR_STRIP_MEMBER (decBar)
    VELLICOR_STRIP_MEMBER (revToggle)
    VELLICOR_STRIP_MEMBER (loopToggle)
    VELLICOR_STRIP_MEMBER (libraryButton)
    VELLICOR_STRIP_MEMBER (prevButton)
    VELLICOR_STRIP_MEMBER (nextButton)
    VELLICOR_STRIP_MEMBER (padButton)
    VELLICOR_STRIP_MEMBER (modeBox)
    VELLICOR_STRIP_MEMBER (startAttachment)

#undef VELLICOR_STRIP_MEMBER

    static auto tabCells (SampleSlots& s) { return s.tabCells (s.readSlots()); }
    static auto tabBoxes (SampleSlots& s) { return s.tabBoxes (s.readSlots()); }
    static auto tabLabel (SampleSlots& s, int slot) { return SampleSlots::tabLabel (slot, s.readSlots()); }
};
} // namespace ui

namespace slotskit
{
using Access = ui::SampleSlotsTestAccess;

/** An instrument's editor whose strip stands at 330 x 190 and records the menus it shows. */
struct StripFixture
{
    editorkit::EditorFixture f { editorkit::Edition::instrument };
    ui::SampleSlots& strip = EditorTestAccess::sampleSlots (f.editor());
    std::vector<ui::SampleSlots::LibraryMenu> menus;

    StripFixture()
    {
        strip.setBounds (0, 0, 330, 190);
        strip.showMenu = [this] (ui::SampleSlots::LibraryMenu m) { menus.push_back (std::move (m)); };
        strip.refresh();
    }

    QuillonAudioProcessor& processor() { return f.processor(); }

    int used() { const auto l = processor().lockState(); return processor().usedSlots; }
    int selected() { const auto l = processor().lockState(); return processor().selectedSlot; }
    juce::String source (int slot) { const auto l = processor().lockState(); return processor().slotSources[(size_t) slot]; }
    bool soundsLocked() { const auto l = processor().lockState(); return processor().locks[QuillonAudioProcessor::lockSounds]; }

    void select (int slot)
    {
        { const auto l = processor().lockState(); ProcessorTestAccess::model (processor()).selectedSlot = slot; }
        strip.refresh();
    }

    /** The centre of tab cell i as the strip lays its tabs out now. */
    juce::Point<float> cell (int i) const { return Access::tabCells (strip)[(size_t) i].getCentre(); }
};

/** A folder of the test's own, removed afterwards. */
struct TempFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vellicor-slots-" + juce::Uuid().toString());
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File operator/ (const char* name) const { return folder.getChildFile (name); }
};

/** A second of a decaying 440 Hz tone through one of the framework's writers. */
inline juce::File writeTone (const juce::File& file, juce::AudioFormat& format, int bits = 16, double seconds = 0.25)
{
    const double rate = 44100.0;
    const int frames = (int) (seconds * rate);
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, 0.8f * std::exp (-4.0f * (float) i / (float) frames) * std::sin (0.0627f * (float) i));

    file.deleteFile();
    auto out = file.createOutputStream();
    EXPECT_NE (out, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), rate, 1, bits, {}, 0));
    EXPECT_NE (writer, nullptr) << file.getFileName();
    if (writer == nullptr)
        return file;
    out.release();
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}

inline juce::File writeWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return writeTone (file, wav);
}
} // namespace slotskit
