// The host state block: its byte layout, a round trip with the MIDI-learn map, the preset row it
// brings back, and blocks that are corrupt, cut short, foreign, hostile or oversized, each of which
// leaves the state as it was. HOME points at a temporary folder.

#include "support/ProcessorTestAccess.h"
#include "DocumentKit.h"
#include "support/TempHome.h"

#include "state/OutsideDocument.h"
#include "engine/Numbers.h"
#include "state/StateText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace
{
using namespace documentkit;

int positionOf (const QuillonAudioProcessor& p, const juce::String& id)
{
    const auto& parameters = p.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[i])->paramID == id)
            return i;
    ADD_FAILURE() << id;
    return -1;
}

std::map<int, int> learnedOf (const QuillonAudioProcessor& p)
{
    std::map<int, int> learned;
    for (int c = 0; c < QuillonAudioProcessor::numControllers; ++c)
        if (const int i = p.learnMap[(size_t) c].load(); i >= 0)
            learned[c] = i;
    return learned;
}

juce::MemoryBlock blockOf (QuillonAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** A block holding `text` as its document, laid out as the framework lays it out. */
juce::MemoryBlock blockOfText (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

juce::MemoryBlock blockOfDocument (const juce::XmlElement& doc)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (doc, block);
    return block;
}

void restore (QuillonAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

struct HostStateBlock : ::testing::Test
{
    testaudio::TempHome home;
    QuillonAudioProcessor p { Edition::instrument };
};

TEST_F (HostStateBlock, IsTheFrameworksBinaryXmlOfTheFullStateWithTheLearnMap)
{
    p.learnMap[74].store (positionOf (p, "compThresh"));
    p.learnMap[7].store (positionOf (p, "dryWet"));
    p.learnMap[9].store (100000); // outside the parameter list: not written

    // Whatever the host's block held before, it ends up exactly the state's size.
    juce::MemoryBlock block;
    block.setSize (1 << 20, true);
    p.getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Quillon "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto doc = juce::parseXML (text);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getStringAttribute ("midiMap"), "7:dryWet;74:compThresh");
    for (const auto* full : { "preset", "presetName", "presetCategory", "theme", "locks" })
        EXPECT_TRUE (doc->hasAttribute (full)) << full;
    EXPECT_NE (doc->getChildByAttribute ("id", "tempo"), nullptr);

    // Nothing learned, no map.
    for (auto& entry : p.learnMap)
        entry.store (-1);
    EXPECT_EQ (juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (blockOf (p).getData()) + 8))
                   ->hasAttribute ("midiMap"),
               false);
}

TEST_F (HostStateBlock, RoundTripsTheStateAndTheLearnMap)
{
    p.applyShaperPreset (5);
    p.paintChops (2, 9, 4, -1);
    setParam (p, "reverb", 0.37f);
    setParam (p, "tempo", 97.0f);
    p.setHits ({ modelkit::hitAt (0.5), modelkit::hitAt (1.75) });
    p.loadBuiltin (1, 33);
    p.setTheme (2);
    p.setLock (QuillonAudioProcessor::lockSidechain, true);
    p.learnMap[7].store (positionOf (p, "dryWet"));
    p.learnMap[74].store (positionOf (p, "compThresh"));
    ProcessorTestAccess::model (p).presetIndex = 41;
    const auto block = blockOf (p);

    QuillonAudioProcessor copy (Edition::instrument);
    copy.learnMap[3].store (positionOf (copy, "hp")); // a mapping the block does not have
    const int counter = copy.stateCounter.load();
    restore (copy, block);

    EXPECT_TRUE (copy.compareKey() == p.compareKey());
    EXPECT_EQ (learnedOf (copy), learnedOf (p));
    EXPECT_EQ (copy.theme, 2);
    EXPECT_EQ (copy.locks, p.locks);
    EXPECT_EQ (copy.presetIndex, 41);
    EXPECT_EQ (param (copy, "tempo"), 97.0f);
    EXPECT_TRUE (copy.savedKey == copy.compareKey());
    EXPECT_EQ (copy.stateCounter.load(), counter + 1);
    EXPECT_TRUE (blockOf (copy) == block);

    // Every restore counts; one with no map clears every mapping.
    restore (copy, block);
    EXPECT_EQ (copy.stateCounter.load(), counter + 2);
    for (auto& entry : p.learnMap)
        entry.store (-1);
    restore (copy, blockOf (p));
    EXPECT_TRUE (learnedOf (copy).empty());
}

/** The root of a block's document. */
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

TEST_F (HostStateBlock, EditsThatWereNotSavedKeepTheirMarkAcrossAReload)
{
    // How the state was left before the host saved it, and whether it comes back unsaved.
    const struct
    {
        const char* what;
        std::function<void (QuillonAudioProcessor&)> leave;
        bool unsaved;
    } cases[] {
        { "as the preset left it", [] (QuillonAudioProcessor& q) { q.applyPreset (5); }, false },
        { "edited", [] (QuillonAudioProcessor& q) { q.applyPreset (5); setParam (q, "reverb", 0.21f); }, true },
        { "edited, then saved", [] (QuillonAudioProcessor& q) { q.applyPreset (5); setParam (q, "reverb", 0.21f); q.savePreset ("Kept", "User"); }, false },
        { "edited, then another preset", [] (QuillonAudioProcessor& q) { setParam (q, "reverb", 0.21f); q.applyPreset (6); }, false },
        { "edited back to the preset", [] (QuillonAudioProcessor& q) { q.applyPreset (5); const float v = param (q, "reverb"); setParam (q, "reverb", 0.21f); setParam (q, "reverb", v); }, false },
        { "only the theme changed", [] (QuillonAudioProcessor& q) { q.applyPreset (5); q.setTheme (3); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuillonAudioProcessor before (Edition::instrument);
        c.leave (before);
        ASSERT_EQ (before.hasUnsavedChanges(), c.unsaved);
        const auto block = blockOf (before);
        EXPECT_EQ (documentOf (block)->getStringAttribute ("edited"), c.unsaved ? "1" : "");

        // A new instance (a reload of the project) and a playing one both take the mark.
        QuillonAudioProcessor reloaded (Edition::instrument);
        restore (reloaded, block);
        restore (p, block);
        for (auto* q : { &reloaded, &p })
        {
            EXPECT_EQ (q->hasUnsavedChanges(), c.unsaved);
            EXPECT_TRUE (q->savedKey == q->compareKey()) << "the key itself counts the state as loaded";
            EXPECT_TRUE (blockOf (*q) == block) << "saved again, it says the same";
        }
    }
}

TEST_F (HostStateBlock, TheMarkStaysUntilASaveOrAPresetChangeAndNeverLeavesTheBlock)
{
    QuillonAudioProcessor before (Edition::instrument);
    before.applyPreset (5);
    setParam (before, "reverb", 0.21f);
    const auto block = blockOf (before);

    // A block from before the mark existed reads as saved, whatever it holds.
    auto unmarked = documentOf (block);
    unmarked->removeAttribute ("edited");
    restore (p, blockOfDocument (*unmarked));
    EXPECT_FALSE (p.hasUnsavedChanges());

    // Restored as edited: neither the key nor a preset file carries the mark.
    restore (p, block);
    ASSERT_TRUE (p.hasUnsavedChanges());
    EXPECT_FALSE (p.compareKey().contains ("edited="));
    EXPECT_FALSE (p.stateXml (false)->hasAttribute ("edited"));
    ASSERT_TRUE (p.savePreset ("From a reload", "User"));
    const auto file = QuillonAudioProcessor::userFolder ("Presets").getChildFile ("From a reload.vlpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (juce::parseXML (file)->hasAttribute ("edited"));
    EXPECT_FALSE (p.hasUnsavedChanges()) << "saved";

    // Undo keeps the mark: the state it goes back to was not saved either. A preset change
    // clears it.
    restore (p, block);
    p.checkpoint();
    setParam (p, "reverb", 0.8f);
    ASSERT_TRUE (p.undo());
    EXPECT_TRUE (p.hasUnsavedChanges());
    ASSERT_TRUE (p.applyPreset (7));
    EXPECT_FALSE (p.hasUnsavedChanges());

    // A preset file that carries the attribute (written by hand) loads as saved.
    auto marked = p.stateXml (false);
    marked->setAttribute ("edited", 1);
    marked->writeTo (file);
    p.rescanUserPresets();
    int row = -1;
    for (size_t i = 0; i < p.presetList.size(); ++i)
        if (p.presetList[i].file == file)
            row = (int) i;
    ASSERT_GE (row, 0);
    ASSERT_TRUE (p.applyPreset (row));
    EXPECT_FALSE (p.hasUnsavedChanges());
    EXPECT_FALSE (documentOf (blockOf (p))->hasAttribute ("edited"));
}

TEST_F (HostStateBlock, ListsInOtherFormsAreSavedAgainInTheWritersForm)
{
    // The same values in texts the writer would not give: the next save and the comparison key
    // carry the writer's own text of the values read, never the text that came in.
    namespace text = ql::stateText;
    auto doc = p.stateXml (false);
    const auto items = [] (int n, const std::function<juce::String (int)>& at)
    {
        juce::StringArray list;
        for (int i = 0; i < n; ++i)
            list.add (at (i));
        return list.joinIntoString (",");
    };
    const juce::String forms[] = { "0.5", "0.25000", "00.125", "0.1000000001", "1", "-0.000", "1.5", "0.333333343267" };
    doc->setAttribute ("lane_vol", items (ql::laneResolution, [&forms] (int i) { return forms[i % 8]; }));
    doc->setAttribute ("lane_lp", items (ql::laneResolution, [] (int i) { return juce::String ((float) i / 1023.0f, 9); }));
    doc->setAttribute ("lane_hp", items (ql::laneResolution, [] (int i)
                       { return text::floatsToText ([i] (int) { return ((float) i + 1.0f) / 1024.5f; }, 1) + "00001"; }));
    doc->setAttribute ("sc1", items (ql::shaperResolution, [] (int i) { return juce::String ((float) i / 255.0f, 2); }));
    const juce::String canonical = items (ql::laneResolution, [] (int i) { return text::floatsToText ([i] (int) { return (float) i / 1023.0f; }, 1); });
    doc->setAttribute ("lane_pan", canonical);

    QuillonAudioProcessor copy (Edition::instrument);
    restore (copy, blockOfDocument (*doc));
    const auto saved = juce::AudioProcessor::getXmlFromBinary (blockOf (copy).getData(), (int) blockOf (copy).getSize());
    ASSERT_NE (saved, nullptr);

    for (const auto* name : { "lane_vol", "lane_lp", "lane_hp", "sc1", "lane_pan" })
    {
        std::vector<float> read;
        for (const float v : text::textToFloats (doc->getStringAttribute (name)))
            read.push_back (ql::clampUnit (v));
        const auto expected = text::floatsToText ([&read] (int i) { return read[(size_t) i]; }, (int) read.size());
        EXPECT_TRUE (saved->getStringAttribute (name) == expected) << name;
        EXPECT_TRUE (copy.compareKey().contains (juce::String (name) + "=\"" + expected + "\"")) << name;
    }
    EXPECT_TRUE (saved->getStringAttribute ("lane_pan") == canonical);
    EXPECT_TRUE (copy.savedKey == copy.compareKey());

    // Edited after the load, a list is written from its new values.
    copy.storeLaneValue (ql::lanePan, 3, 0.75f);
    const auto start = text::floatsToText ([] (int i) { return (float) i / 1023.0f; }, 3) + ",0.750,";
    EXPECT_TRUE (copy.stateXml (false)->getStringAttribute ("lane_pan").startsWith (start));
    EXPECT_FALSE (copy.savedKey == copy.compareKey());
}

// A list whose text the instance already holds reads as that text reads, even where the values
// the text was written from would not come back from it (a negative zero, beyond 0..1, NaN).
TEST_F (HostStateBlock, ListsWhoseTextTheInstanceHoldsReadAsTheirText)
{
    auto& model = ProcessorTestAccess::model (p);
    const float odd[] = { -0.0f, 1.5f, -0.25f, std::numeric_limits<float>::quiet_NaN() };
    for (int i = 0; i < ql::laneResolution; ++i)
        model.laneCurve[ql::laneVol][(size_t) i].store (odd[i % 4]);
    for (int i = 0; i < ql::shaperResolution; ++i)
        model.shaperCurve[1][(size_t) i].store (odd[(i + 1) % 4]);
    const auto block = blockOf (p); // written from the odd values; the instance keeps those texts

    QuillonAudioProcessor fresh (Edition::instrument);
    restore (fresh, block);
    restore (p, block);

    const auto& loaded = ProcessorTestAccess::model (fresh);
    for (int i = 0; i < ql::laneResolution; ++i)
    {
        const float v = model.laneCurve[ql::laneVol][(size_t) i].load(), expected = loaded.laneCurve[ql::laneVol][(size_t) i].load();
        ASSERT_EQ (std::memcmp (&v, &expected, sizeof (v)), 0) << i;
    }
    for (int i = 0; i < ql::shaperResolution; ++i)
    {
        const float v = model.shaperCurve[1][(size_t) i].load(), expected = loaded.shaperCurve[1][(size_t) i].load();
        ASSERT_EQ (std::memcmp (&v, &expected, sizeof (v)), 0) << i;
    }
    EXPECT_EQ (model.laneCurve[ql::laneVol][1].load(), 1.0f);
    EXPECT_EQ (fresh.compareKey(), p.compareKey());
}

// An instance that is already playing: its audio side copied the lane model before the load,
// and the next block must copy the loaded lines (full, stretched from a few values, shaper curves).
TEST_F (HostStateBlock, APlayingInstancesNextBlockUsesTheLoadedLanes)
{
    auto doc = p.stateXml (false);
    juce::StringArray full, shaper;
    for (int i = 0; i < ql::laneResolution; ++i)
        full.add (juce::String ((float) (i % 97) / 96.0f, 3));
    for (int i = 0; i < ql::shaperResolution; ++i)
        shaper.add (juce::String ((float) (i % 13) / 12.0f, 3));
    doc->setAttribute ("lane_vol", full.joinIntoString (","));
    doc->setAttribute ("lane_lp", "0.2,0.8,0.4");
    doc->setAttribute ("sc2", shaper.joinIntoString (","));

    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    p.processBlock (buffer, midi);

    restore (p, blockOfDocument (*doc));
    buffer.clear();
    p.processBlock (buffer, midi);

    auto& model = ProcessorTestAccess::model (p);
    const auto& audio = ProcessorTestAccess::audioLanes (p);
    EXPECT_FLOAT_EQ (model.laneCurve[ql::laneVol][96].load(), 1.0f);
    EXPECT_FLOAT_EQ (model.laneCurve[ql::laneLp][1023].load(), 0.4f);
    EXPECT_FLOAT_EQ (model.shaperCurve[2][12].load(), 1.0f);
    for (int lane = 0; lane < ql::numLanes; ++lane)
        for (int i = 0; i < ql::laneResolution; ++i)
            ASSERT_EQ (audio.curves[(size_t) lane][(size_t) i], model.laneCurve[(size_t) lane][(size_t) i].load()) << lane << " " << i;
    for (int band = 0; band < ql::numBands; ++band)
        for (int i = 0; i < ql::shaperResolution; ++i)
            ASSERT_EQ (audio.shaper[(size_t) band][(size_t) i], model.shaperCurve[(size_t) band][(size_t) i].load()) << band << " " << i;
}

TEST_F (HostStateBlock, LearnMapEntriesAreReadByTheirRules)
{
    const struct
    {
        const char* map;
        std::map<int, const char*> learned;
    } cases[] {
        { "7:dryWet;74:compThresh", { { 7, "dryWet" }, { 74, "compThresh" } } },
        { "5:pitch;5:glide", { { 5, "glide" } } },
        { " +9:hp;x:lp;127:gate", { { 9, "hp" }, { 0, "lp" }, { 127, "gate" } } }, // no digits reads 0
        { "200:pitch;128:hp;-1:lp", {} },
        { "3:noSuchParameter;4:Pitch;12;;:", {} },
        { "99999999999:hp;2:hp:extra", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.map);
        auto doc = p.stateXml (false);
        doc->setAttribute ("midiMap", c.map);
        restore (p, blockOfDocument (*doc));

        std::map<int, int> expected;
        for (const auto& [controller, id] : c.learned)
            expected[controller] = positionOf (p, id);
        EXPECT_EQ (learnedOf (p), expected);

        // A controller past the map binds nothing beside it either: the armed slot lies next to
        // the map, so a bound that lets 128 through shows here instead of as a crash elsewhere.
        EXPECT_EQ (p.pendingLearn.load(), -1);
    }
}

TEST_F (HostStateBlock, BringsBackThePresetRowByNameOrNumber)
{
    const auto presets = home.home().getChildFile ("Music/Vellicor/Presets");
    for (const auto* path : { "Mine.vlpreset", "User/Mine.vlpreset", "Pads/Soft.vlpreset" })
    {
        presets.getChildFile (path).getParentDirectory().createDirectory();
        ASSERT_TRUE (presets.getChildFile (path).replaceWithText ("<Quillon/>"));
    }
    p.rescanUserPresets();
    const int rows = (int) p.presetList.size();
    ASSERT_EQ (rows, 142);

    const struct
    {
        const char* preset;
        const char* name;
        const char* category;
        int row;
    } cases[] {
        { "9999", nullptr, nullptr, rows - 1 },
        { "-5", nullptr, nullptr, 0 },
        { "abc", nullptr, nullptr, 0 },
        { "17", "Soft", "Pads", 140 },          // the name and category win over the number
        { "17", "Mine", "User", 141 },          // two rows match: the later one
        { "17", "Gone", "User", 17 },           // no such preset any more: the number
        { "17", "Soft", "", 17 },               // the category must match too
        { "3", "Classic Snare Roll", "Snare Rolls", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.preset) + " " + (c.name != nullptr ? c.name : "-"));
        auto doc = p.stateXml (false);
        doc->setAttribute ("preset", c.preset);
        doc->removeAttribute ("presetName");
        doc->removeAttribute ("presetCategory");
        if (c.name != nullptr)
            doc->setAttribute ("presetName", c.name);
        if (c.category != nullptr && juce::String (c.category).isNotEmpty())
            doc->setAttribute ("presetCategory", c.category);

        restore (p, blockOfDocument (*doc));
        EXPECT_EQ (p.presetIndex, c.row);
    }
}

TEST_F (HostStateBlock, NumbersThatAreNotFiniteLeaveParametersAtTheirDefaults)
{
    setParam (p, "reverb", 0.2f);
    setParam (p, "out", -6.0f);
    auto doc = p.stateXml (false);
    const std::map<juce::String, juce::String> values {
        { "reverb", "nan" }, { "out", "-inf" }, { "swing", "inf" }, { "hp", "1e999" }, { "pattern", "1e39" }, { "tempo", "NaN" },
    };
    for (const auto& [id, value] : values)
        setParamChild (*doc, id, value);
    setParamChild (*doc, "noSuchParameter", "nan");
    restore (p, blockOfDocument (*doc));

    for (const auto& [id, value] : values)
    {
        const auto* parameter = p.apvts.getParameter (id);
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
    }

    // Nor does any reach the next block.
    const auto next = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (blockOf (p).getData()) + 8));
    for (const auto* child : next->getChildIterator())
        if (child->hasAttribute ("value"))
            EXPECT_TRUE (std::isfinite (child->getStringAttribute ("value").getDoubleValue())) << child->toString();
}

TEST_F (HostStateBlock, BadBlocksChangeNothing)
{
    setParam (p, "reverb", 0.31f);
    p.learnMap[11].store (positionOf (p, "hp"));
    const auto good = blockOf (p);
    const auto goodText = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8, (int) good.getSize() - 9);

    juce::MemoryBlock wrongMagic (good), zeroLength (good), negativeLength (good);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    static_cast<juce::uint32*> (negativeLength.getData())[1] = juce::ByteOrder::swapIfBigEndian (0x80000000u);

    juce::String nested ("<Quillon>");
    for (int i = 0; i < 8; ++i)
        nested << "<a>";
    for (int i = 0; i < 8; ++i)
        nested << "</a>";
    nested << "</Quillon>";

    // Flat, but with children past the bound (tens of thousands would make each save take seconds).
    auto crowded = p.stateXml (false);
    for (int i = 0; i < ql::stateDocument::maxOutsideElements; ++i)
        crowded->createNewChildElement ("PARAM")->setAttribute ("id", "junk" + juce::String (i));

    // Oversized: a valid document with one huge attribute, just past the bound.
    auto bigDoc = p.stateXml (false);
    bigDoc->setAttribute ("padding", juce::String::repeatedString ("x", (int) ql::stateDocument::maxOutsideTextBytes));

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] {
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "cut short", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "not XML", blockOfText ("definitely not a state block") },
        { "empty text", blockOfText ("") },
        { "foreign root", blockOfDocument (juce::XmlElement ("Other")) },
        { "nested nine deep", blockOfText (nested) },
        { "document type", blockOfText ("<!DOCTYPE q [<!ENTITY e \"<a><a>\">]><Quillon>&e;</Quillon>") },
        { "unknown entity", blockOfText ("<Quillon>&</a>;<a></a></Quillon>") },
        { "oversized", blockOfDocument (*bigDoc) },
        { "crowded", blockOfDocument (*crowded) },
    };

    const auto key = p.compareKey();
    const auto savedKey = p.savedKey;
    const auto learned = learnedOf (p);
    const int index = p.presetIndex, counter = p.stateCounter.load();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restore (p, c.block);
        EXPECT_TRUE (p.compareKey() == key);
        EXPECT_TRUE (p.savedKey == savedKey);
        EXPECT_EQ (learnedOf (p), learned);
        EXPECT_EQ (p.presetIndex, index);
        EXPECT_EQ (p.stateCounter.load(), counter);
    }

    p.setStateInformation (nullptr, 100);
    p.setStateInformation (good.getData(), -5);
    p.setStateInformation (good.getData(), 0);
    EXPECT_EQ (p.stateCounter.load(), counter);

    // A length beyond the data reads to the data's end; a root tag in other case is ours.
    juce::MemoryBlock longLength (good);
    static_cast<juce::uint32*> (longLength.getData())[1] = juce::ByteOrder::swapIfBigEndian (0x7fffffffu);
    restore (p, longLength);
    EXPECT_EQ (p.stateCounter.load(), counter + 1);
    restore (p, blockOfText (goodText.replace ("<Quillon ", "<quillon ").replace ("</Quillon>", "</quillon>")));
    EXPECT_EQ (p.stateCounter.load(), counter + 2);
}

/** Restores a block on a thread with a stack of the size some hosts give their threads. */
class RestoreThread : public juce::Thread
{
public:
    RestoreThread (QuillonAudioProcessor& processor, const juce::MemoryBlock& block)
        : juce::Thread ("host state", 1024 * 1024), p (processor), data (block)
    {
    }

    void run() override { restore (p, data); }

private:
    QuillonAudioProcessor& p;
    const juce::MemoryBlock& data;
};

TEST_F (HostStateBlock, DeeplyNestedBlocksAreRefusedQuicklyOnASmallStack)
{
    // About 210 KB of nested elements, and a 140 KB run of them.
    for (const int levels : { 30000, 20000 })
    {
        SCOPED_TRACE (levels);
        juce::MemoryOutputStream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Quillon>";
        for (int i = 0; i < levels; ++i)
            text << "<a>";
        for (int i = 0; i < levels; ++i)
            text << "</a>";
        text << "</Quillon>";
        const auto block = blockOfText (text.toString());
        ASSERT_GT (block.getSize(), (size_t) levels * 7);

        const int counter = p.stateCounter.load();
        const auto start = std::chrono::steady_clock::now();
        RestoreThread thread (p, block);
        ASSERT_TRUE (thread.startThread());
        ASSERT_TRUE (thread.waitForThreadToExit (10000));
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        EXPECT_LT (seconds, 0.25);
        EXPECT_EQ (p.stateCounter.load(), counter);
    }
}
} // namespace
