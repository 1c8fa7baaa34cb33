// Checks the built LV2 bundles with lv2info (Debian's lilv-utils), the way
// an LV2 host discovers them: found by URI, with the audio ports of the
// edition's buses and an event input that takes MIDI.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{
juce::File findInPath (const juce::String& program)
{
    const auto* path = std::getenv ("PATH");
    for (const auto& dir : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
    {
        const auto candidate = juce::File (dir).getChildFile (program);
        if (dir.isNotEmpty() && candidate.existsAsFile())
            return candidate;
    }
    return {};
}

struct Lv2Run
{
    int exitCode = -1;
    juce::String output;
};

Lv2Run runLv2Info (const juce::File& lv2info, const juce::StringArray& args)
{
    juce::StringArray command { lv2info.getFullPathName() };
    command.addArray (args);

    juce::ChildProcess process;
    Lv2Run run;
    if (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (60000))
            run.exitCode = (int) process.getExitCode();
    }
    return run;
}

struct PortCounts
{
    int audioIn = 0, audioOut = 0, atomIn = 0, latencyOut = 0;
};

/** Counts the port kinds in lv2info's human-readable listing ("Port N:" blocks). */
PortCounts countPorts (const juce::String& listing)
{
    PortCounts counts;
    juce::StringArray blocks;
    blocks.addTokens (listing.fromFirstOccurrenceOf ("Port 0:", true, false), "\n", "");

    juce::StringArray current;
    auto flush = [&counts] (const juce::StringArray& port)
    {
        const auto text = port.joinIntoString ("\n");
        const auto typeText = text.fromFirstOccurrenceOf ("Type:", false, false).upToFirstOccurrenceOf ("Symbol:", false, false);
        const bool input = typeText.contains ("lv2core#InputPort");
        const bool output = typeText.contains ("lv2core#OutputPort");
        if (typeText.contains ("lv2core#AudioPort") && input)
            ++counts.audioIn;
        if (typeText.contains ("lv2core#AudioPort") && output)
            ++counts.audioOut;
        if (typeText.contains ("atom#AtomPort") && input)
            ++counts.atomIn;
        if (output && text.contains ("lv2core#latency"))
            ++counts.latencyOut;
    };

    for (const auto& line : blocks)
    {
        if (line.trim().startsWith ("Port ") && line.trim().endsWith (":") && ! current.isEmpty())
        {
            flush (current);
            current.clear();
        }
        current.add (line);
    }
    if (! current.isEmpty())
        flush (current);
    return counts;
}

struct Edition
{
    const char* uri;
    const char* name;
    int audioIn;
    int audioOut;
};

void PrintTo (const Edition& edition, std::ostream* os)
{
    *os << edition.name;
}

class Lv2Bundles : public ::testing::TestWithParam<Edition>
{
protected:
    void SetUp() override
    {
#ifndef VELLICOR_LV2_DIRS
        GTEST_SKIP() << "LV2 bundles are not built in this configuration (VELLICOR_PLUGINS=OFF or no LV2 format)";
#else
        lv2info = findInPath ("lv2info");
        if (! lv2info.existsAsFile())
            GTEST_SKIP() << "lv2info not found: install Debian's lilv-utils to check the LV2 bundles";

        // Only our own bundles: a system-wide plug-in must not satisfy the check.
        setenv ("LV2_PATH", VELLICOR_LV2_DIRS, 1);
#endif
    }

    juce::File lv2info;
};
} // namespace

TEST_P (Lv2Bundles, FoundByUriWithBusPortsAndMidiInput)
{
    const auto& edition = GetParam();

    const auto info = runLv2Info (lv2info, { edition.uri });
    ASSERT_EQ (info.exitCode, 0) << info.output;

    const auto nameLine = info.output.fromFirstOccurrenceOf ("Name:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    EXPECT_EQ (nameLine, juce::String (edition.name));

    const auto ports = countPorts (info.output);
    EXPECT_EQ (ports.audioIn, edition.audioIn);
    EXPECT_EQ (ports.audioOut, edition.audioOut);
    EXPECT_EQ (ports.atomIn, 1);
    EXPECT_EQ (ports.latencyOut, 1);

    // The event input must declare MIDI support; lv2info shows that only in
    // its Turtle dump.
    const auto dump = juce::File::createTempFile (".ttl");
    const auto turtle = runLv2Info (lv2info, { "-p", dump.getFullPathName(), edition.uri });
    ASSERT_EQ (turtle.exitCode, 0) << turtle.output;

    bool midiInput = false;
    for (const auto& port : juce::StringArray::fromTokens (dump.loadFileAsString(), "[]", ""))
        if (port.contains ("atom#AtomPort") && port.contains ("InputPort") && port.contains ("midi#MidiEvent"))
            midiInput = true;
    dump.deleteFile();
    EXPECT_TRUE (midiInput) << "no atom input port supporting midi:MidiEvent";
}

INSTANTIATE_TEST_SUITE_P (Editions, Lv2Bundles,
                          ::testing::Values (
#ifdef VELLICOR_LV2_DIRS
                              Edition { VELLICOR_LV2_URI_INSTRUMENT, "Vellicor", 2, 2 }, // sidechain in, output
                              Edition { VELLICOR_LV2_URI_FX, "Vellicor FX", 2, 2 }      // input, output
#else
                              Edition { "", "NotBuilt", 0, 0 }
#endif
                              ),
                          [] (const auto& info) { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });
