// Checks the built LV2 bundles the way an LV2 host reads them: with lv2info
// (Debian's lilv-utils) found by URI, with the audio ports of the edition's
// buses, an event input that takes MIDI and parameter messages beside one that
// takes only the song position (which hosts feed on every track), a plug-in class, an author without a
// bogus e-mail and a named preset; with lv2_validate (lv2-dev) against the LV2
// vocabulary; and their parameter descriptions as hosts read them. The
// build corrects what JUCE writes (cmake/FixLv2Bundle.cmake): these tests fail
// when a JUCE upgrade writes something the correction no longer covers.

#include <gtest/gtest.h>

#include "support/Lv2Turtle.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{
#ifdef VELLICOR_LV2_DIRS
constexpr const char* ourLv2Dirs = VELLICOR_LV2_DIRS;
#else
constexpr const char* ourLv2Dirs = ""; // no bundles built: the fixture skips every test
#endif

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
    const char* bundle;
    const char* lv2Class;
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
        setenv ("LV2_PATH", ourLv2Dirs, 1);
#endif
    }

    juce::File lv2info;
};
} // namespace

TEST_P (Lv2Bundles, FoundByUriWithBusPortsMidiInputAndPositionInput)
{
    const auto& edition = GetParam();

    const auto info = runLv2Info (lv2info, { edition.uri });
    ASSERT_EQ (info.exitCode, 0) << info.output;

    const auto nameLine = info.output.fromFirstOccurrenceOf ("Name:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    EXPECT_EQ (nameLine, juce::String (edition.name));

    const auto ports = countPorts (info.output);
    EXPECT_EQ (ports.audioIn, edition.audioIn);
    EXPECT_EQ (ports.audioOut, edition.audioOut);
    EXPECT_EQ (ports.atomIn, 2);
    EXPECT_EQ (ports.latencyOut, 1);

    // What each event input takes; lv2info shows that only in its Turtle dump.
    // The host's control port takes MIDI, parameter messages and the position;
    // the other only the position, so a host that feeds the position only to a
    // port no MIDI stream needs (Ardour on an audio track) still sends it.
    const auto dump = juce::File::createTempFile (".ttl");
    const auto turtle = runLv2Info (lv2info, { "-p", dump.getFullPathName(), edition.uri });
    ASSERT_EQ (turtle.exitCode, 0) << turtle.output;

    int controlInputs = 0, positionOnlyInputs = 0;
    for (const auto& port : juce::StringArray::fromTokens (dump.loadFileAsString(), "[]", ""))
    {
        if (! port.contains ("atom#AtomPort") || ! port.contains ("InputPort"))
            continue;
        const bool midi = port.contains ("midi#MidiEvent"), patch = port.contains ("patch#Message");
        const bool position = port.contains ("time#Position"), control = port.contains ("lv2:designation lv2:control");
        if (control && midi && patch && position)
            ++controlInputs;
        else if (! control && ! midi && ! patch && position)
            ++positionOnlyInputs;
        else
            ADD_FAILURE() << "an event input of an unexpected kind:\n" << port;
    }
    dump.deleteFile();
    EXPECT_EQ (controlInputs, 1) << "one event input for MIDI, parameter messages and the position";
    EXPECT_EQ (positionOnlyInputs, 1) << "one event input for the position alone";
}

namespace
{
using lv2turtle::parameterBlock;
using lv2turtle::scalePoints;
using lv2turtle::valueOf;
} // namespace

TEST_P (Lv2Bundles, BundleAndLibraryNamesHaveNoSpaces)
{
    const juce::File bundle (GetParam().bundle);
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    EXPECT_FALSE (bundle.getFileName().containsChar (' '));
    for (const auto& file : bundle.findChildFiles (juce::File::findFiles, false))
        EXPECT_FALSE (file.getFileName().containsChar (' ')) << file.getFullPathName();
}

TEST_P (Lv2Bundles, PassesLv2Validate)
{
    const auto validate = findInPath ("lv2_validate");
    if (! validate.existsAsFile())
        GTEST_SKIP() << "lv2_validate not found: install Debian's lv2-dev to validate the LV2 bundles";

    juce::StringArray command { validate.getFullPathName() };
    for (const auto& file : juce::File (GetParam().bundle).findChildFiles (juce::File::findFiles, false, "*.ttl"))
        command.add (file.getFullPathName());

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (120000));
    EXPECT_EQ (process.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("Found 0 errors")) << output;
}

TEST_P (Lv2Bundles, HostsSeeClassAuthorAndNamedDefaultPreset)
{
    const auto& edition = GetParam();
    // The plug-in classes are defined by the LV2 core vocabulary, which
    // lilv reads from the system's LV2 folder.
    const juce::String systemLv2 ("/usr/lib/lv2");
    setenv ("LV2_PATH", (juce::String (ourLv2Dirs) + ":" + systemLv2).toRawUTF8(), 1);
    if (! juce::File (systemLv2).getChildFile ("core.lv2").isDirectory())
        GTEST_SKIP() << "no LV2 core bundle (core.lv2) in " << systemLv2;

    const auto info = runLv2Info (lv2info, { edition.uri });
    ASSERT_EQ (info.exitCode, 0) << info.output;

    const auto line = [&info] (const char* key)
    {
        return info.output.fromFirstOccurrenceOf (juce::String ("\t") + key + ":", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    };
    // Ours, not some other bundle with the same URI.
    EXPECT_TRUE (line ("Bundle").contains (juce::File (edition.bundle).getFileName())) << info.output;
    EXPECT_EQ (line ("Class"), juce::String (edition.lv2Class));
    EXPECT_EQ (line ("Author"), "Vellicor");
    EXPECT_EQ (line ("Author Homepage"), "https://vellicor.audio");
    EXPECT_FALSE (info.output.contains ("Author Email")) << "an empty e-mail address reads as the bundle's own path";
    EXPECT_EQ (info.output.fromFirstOccurrenceOf ("Presets:", false, false).trim().upToFirstOccurrenceOf ("\n", false, false).trim(), "Default");
}

TEST_P (Lv2Bundles, ParametersCarryNamesRangesDefaultsAndChoiceLabels)
{
    const auto& edition = GetParam();
    const auto dsp = juce::File (edition.bundle).getChildFile ("dsp.ttl").loadFileAsString();
    ASSERT_TRUE (dsp.isNotEmpty());

    EXPECT_EQ (dsp.length() - dsp.replace ("\ta lv2:Parameter ;", "").length(), 307 * juce::String ("\ta lv2:Parameter ;").length());
    // Port properties belong to ports; on parameters hosts ignore them.
    for (const auto& block : juce::StringArray::fromTokens (dsp.replace ("\n\n", "\x1f"), "\x1f", ""))
        if (block.contains ("a lv2:Parameter"))
            EXPECT_FALSE (block.contains ("lv2:portProperty")) << block;

    struct Expected
    {
        const char* id;
        const char* label;
        const char* range;
        const char* def;
        const char* minimum;
        const char* maximum;
    };
    const Expected expected[] {
        { "tempo", "Tempo (no host)", "atom:Float", "126", "60", "200" },
        { "volStart", "Vol", "atom:Float", "-9", "-30", "0" },
        { "length", "Length", "atom:Int", "3", "0", "5" },
        { "offset", "Grid Offset", "atom:Int", "11", "0", "22" },
        { "glide", "Pitch Glide", "atom:Bool", "1", "0", "1" },
        { "gapTail", "Drop Gap Tail", "atom:Bool", "0", "0", "1" },
        { "startBar", "Start Bar", "atom:Float", "1", "1", "999" },
    };
    for (const auto& e : expected)
    {
        const auto block = parameterBlock (dsp, e.id);
        ASSERT_TRUE (block.isNotEmpty()) << e.id;
        EXPECT_EQ (valueOf (block, "rdfs:label"), juce::String ("\"") + e.label + "\"") << e.id;
        EXPECT_EQ (valueOf (block, "rdfs:range"), e.range) << e.id;
        EXPECT_EQ (valueOf (block, "lv2:default"), e.def) << e.id;
        EXPECT_EQ (valueOf (block, "lv2:minimum"), e.minimum) << e.id;
        EXPECT_EQ (valueOf (block, "lv2:maximum"), e.maximum) << e.id;
    }

    // Choices: one scale point per item, valued by the item's index, as the
    // host exchanges it with the plug-in.
    const auto length = scalePoints (parameterBlock (dsp, "length"));
    ASSERT_EQ (length.size(), 6u);
    EXPECT_EQ (length[3].first, "8 Bars");
    const auto pattern = scalePoints (parameterBlock (dsp, "pattern"));
    ASSERT_EQ (pattern.size(), 25u);
    EXPECT_EQ (pattern.back().first, "Rate Pattern (LFO)");
    for (size_t i = 0; i < pattern.size(); ++i)
        EXPECT_EQ (pattern[i].second, juce::String ((int) i)) << pattern[i].first;

    // The one name that differs between the editions.
    const auto gateMix = parameterBlock (dsp, "gateMix");
    const bool fx = juce::String (edition.name).endsWith ("FX");
    EXPECT_EQ (valueOf (gateMix, "rdfs:label"), fx ? "\"Chop Dry/Wet\"" : "\"Pattern Envelope Dry/Wet\"");
    EXPECT_EQ (valueOf (gateMix, "lv2:default"), fx ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P (Editions, Lv2Bundles,
                          ::testing::Values (
#ifdef VELLICOR_LV2_DIRS
                              // sidechain in, output
                              Edition { VELLICOR_LV2_URI_INSTRUMENT, "Vellicor", 2, 2, VELLICOR_LV2_BUNDLE_INSTRUMENT, "Instrument Plugin" },
                              // input, output
                              Edition { VELLICOR_LV2_URI_FX, "Vellicor FX", 2, 2, VELLICOR_LV2_BUNDLE_FX, "Modulator Plugin" }
#else
                              Edition { "", "NotBuilt", 0, 0, "", "" }
#endif
                              ),
                          [] (const auto& info) { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });
