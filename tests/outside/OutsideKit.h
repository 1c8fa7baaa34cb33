#pragma once

// A processor in a temporary home, the hostile files every reader is tried with, and the
// checks each case ends with: a failure result, the state as it was, within a second.

#include "processor/PluginProcessor.h"
#include "state/OutsideFile.h"
#include "support/HostileFiles.h"
#include "support/JuceEnvironment.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace outsidekit
{
using Edition = QuillonAudioProcessor::Edition;

/** What a hostile case puts where a reader expects its file. */
enum class Hostile
{
    deep,     // XML nested 100,000 elements deep
    huge,     // one byte more than the reader's kind allows (sparse)
    pipe,     // a FIFO
    devZero,  // a link to /dev/zero
    cutShort, // a good file of the kind, cut in half
    folder    // a folder with the file's name
};

inline const char* nameOf (Hostile h)
{
    switch (h)
    {
        case Hostile::deep: return "deep";
        case Hostile::huge: return "huge";
        case Hostile::pipe: return "pipe";
        case Hostile::devZero: return "/dev/zero link";
        case Hostile::cutShort: return "cut short";
        case Hostile::folder: return "folder";
    }
    return "?";
}

constexpr Hostile everyHostile[] { Hostile::deep, Hostile::huge, Hostile::pipe, Hostile::devZero, Hostile::cutShort, Hostile::folder };

/** Puts hostile thing `h` at `file`; `good` writes a good file of the reader's kind there (for
    the case that cuts one short). */
inline void make (Hostile h, const juce::File& file, ql::OutsideKind kind, const std::function<void (const juce::File&)>& good)
{
    file.getParentDirectory().createDirectory();
    switch (h)
    {
        case Hostile::deep: ASSERT_TRUE (file.replaceWithText (hostile::deepXml (100000))); break;
        case Hostile::huge: hostile::makeSparse (file, ql::maxOutsideBytes (kind) + 1, "<Quillon a=\""); break;
        case Hostile::pipe: hostile::makePipe (file); break;
        case Hostile::devZero: hostile::linkToDevZero (file); break;
        case Hostile::cutShort: good (file); hostile::cutInHalf (file); break;
        case Hostile::folder: ASSERT_TRUE (file.createDirectory()); break;
    }
}

/** Clears what make() put there. */
inline void clear (const juce::File& file)
{
    if (file.isDirectory() && ! file.isSymbolicLink())
        file.deleteRecursively();
    else
        ::unlink (file.getFullPathName().toRawUTF8());
}

struct Fixture : ::testing::Test
{
    testaudio::TempHome home;
    QuillonAudioProcessor p { Edition::instrument };

    juce::File library() const { return home.home().getChildFile ("Music").getChildFile ("Vellicor"); }

    /** Everything a reader may change, as one text: the comparison key, the preset row, the slots. */
    juce::String state() const
    {
        juce::String slots;
        for (int s = 0; s < ql::numSlots; ++s)
            slots << p.slotSources[(size_t) s] << (p.slotSamples[(size_t) s] != nullptr ? "+" : "-") << "|";
        return p.compareKey() + "#" + juce::String (p.presetIndex) + "#" + slots + juce::String (p.usedSlots);
    }

    /** Runs one reader on one hostile file: it must fail within a second with the state as it was. */
    template <typename Read>
    void expectRefused (const juce::File& file, Read&& read, const juce::String& what)
    {
        SCOPED_TRACE (what);
        const auto before = state();
        bool result = true;
        EXPECT_TRUE (hostile::withinASecond ([&] { result = read (file); }, { file }));
        EXPECT_FALSE (result);
        EXPECT_TRUE (state() == before) << "the state changed";
    }
};
} // namespace outsidekit
