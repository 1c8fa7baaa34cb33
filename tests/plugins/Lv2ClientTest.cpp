// Runs each built LV2 library the way a host does (descriptor, instantiate, connect, activate,
// run, state restore) and checks what crosses its event ports: every parameter's value once
// after activation and after a state restore, answers to patch:Get, values that wait for room in
// a short output buffer, and the song position read from the position-only input as from the
// main one.

#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "support/Lv2Values.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
struct Edition
{
    const char* name;
    const char* library;
    const char* bundle;
    const char* uri;
    QuillonAudioProcessor::Edition edition;
};

void PrintTo (const Edition& e, std::ostream* os)
{
    *os << e.name;
}

/** The host's URI <-> URID table. */
class UridTable
{
public:
    UridTable()
    {
        map.handle = this;
        map.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridTable*> (handle)->find (uri); };
    }

    LV2_URID find (const std::string& uri)
    {
        const auto [it, added] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        if (added)
            uris.push_back (uri);
        return it->second;
    }

    std::string uriOf (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1] : std::string(); }

    LV2_URID_Map map {};

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

/** An event buffer as hosts hand them over: 64-bit aligned, with room for `bytes`. */
struct EventBuffer
{
    explicit EventBuffer (size_t bytes) : words ((bytes + 7) / 8 + 2, 0) {}

    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (words.data()); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*> (words.data()); }
    uint32_t capacity() const { return (uint32_t) (words.size() * 8); }

    std::vector<uint64_t> words;
};

/** Where a song position is sent: nowhere, the port for MIDI and messages, or the position-only port. */
enum class PositionPort { none, main, positionOnly };

/** One patch:Set the plug-in sent. */
struct ValueMessage
{
    std::string property;
    float value;
};

/** A plug-in instance of the built library, run block by block. */
class Lv2Instance
{
public:
    static constexpr int blockSize = 512;
    static constexpr double sampleRate = 48000.0;

    explicit Lv2Instance (const Edition& e) : edition (e)
    {
        // Never unloaded: hosts keep plug-in libraries resident, and unloading is not under test.
        library = dlopen (e.library, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        const auto descriptorFn = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (dlsym (library, "lv2_descriptor"));
        descriptor = descriptorFn != nullptr ? descriptorFn (0) : nullptr;
        if (descriptor == nullptr)
            return;

        const LV2_URID intType = urids.find (LV2_ATOM__Int);
        options = { { LV2_OPTIONS_INSTANCE, 0, urids.find (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        mapFeature = { LV2_URID__map, &urids.map };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        const LV2_Feature* features[] { &mapFeature, &boundedFeature, &optionsFeature, nullptr };

        const auto bundlePath = juce::String (e.bundle) + "/";
        handle = descriptor->instantiate (descriptor, sampleRate, bundlePath.toRawUTF8(), features);
        if (handle == nullptr)
            return;

        connectPorts();
        lv2_atom_forge_init (&forge, &urids.map);
    }

    ~Lv2Instance()
    {
        if (handle != nullptr)
        {
            descriptor->deactivate (handle);
            descriptor->cleanup (handle);
        }
    }

    bool ready() const { return handle != nullptr && portsFound; }
    juce::String problem() const
    {
        if (library == nullptr)
            return juce::String ("cannot load ") + edition.library + ": " + juce::String (dlerror());
        if (descriptor == nullptr)
            return "no lv2_descriptor";
        if (handle == nullptr)
            return "instantiate failed";
        return "dsp.ttl does not name the ports in, out, position and the audio ports";
    }

    void activate() { descriptor->activate (handle); }

    juce::String uriOf (const juce::String& parameterId) const { return juce::String (edition.uri) + ":" + parameterId; }
    LV2_URID urid (const juce::String& uri) { return urids.find (uri.toStdString()); }

    /** Asks for one value (or, with an empty id, all of them) as hosts do. */
    void queueGet (const juce::String& parameterId, LV2_URID subject = 0)
    {
        pendingGets.push_back ({ parameterId.isEmpty() ? 0 : urid (uriOf (parameterId)), subject });
    }

    /** Runs one block with a sine on the audio inputs, the song position (if any) on the given
        port, the queued patch:Get messages, and `outputBytes` of room in the output; returns
        the patch:Set messages the plug-in sent. */
    std::vector<ValueMessage> run (PositionPort position = PositionPort::none, uint32_t outputBytes = 65536)
    {
        for (auto& channel : audioIn)
            for (int i = 0; i < blockSize; ++i)
                channel[(size_t) i] = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) (samplesRun + i) / sampleRate);

        writeInput (mainIn, position == PositionPort::main, true);
        writeInput (positionIn, position == PositionPort::positionOnly, false);
        pendingGets.clear();

        out.sequence()->atom.type = urids.find (LV2_ATOM__Chunk);
        out.sequence()->atom.size = juce::jmin (outputBytes, out.capacity() - (uint32_t) sizeof (LV2_Atom));

        descriptor->run (handle, (uint32_t) blockSize);
        samplesRun += blockSize;
        return readOutput();
    }

    /** Restores a state through the state interface, as a host loading a session does. */
    LV2_State_Status restore (const juce::String& stateString)
    {
        const auto* iface = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        if (iface == nullptr)
            return LV2_STATE_ERR_UNKNOWN;
        retrieved = stateString.toStdString();
        stateKey = urid (juce::String (edition.uri) + ":StateString");
        const LV2_Feature* features[] { &mapFeature, nullptr };
        return iface->restore (handle, &Lv2Instance::retrieveValue, this, 0, features);
    }

    /** The output of the audio ports in the last block, channel after channel. */
    std::vector<float> lastAudio() const
    {
        std::vector<float> all;
        for (const auto& channel : audioOut)
            all.insert (all.end(), channel.begin(), channel.end());
        return all;
    }

private:
    struct Get
    {
        LV2_URID property, subject;
    };

    static const void* retrieveValue (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto& self = *static_cast<Lv2Instance*> (h);
        if (key != self.stateKey)
            return nullptr;
        *size = self.retrieved.size() + 1;
        *type = self.urids.find (LV2_ATOM__String);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return self.retrieved.c_str();
    }

    void connectPorts()
    {
        // Port indices as the bundle's description gives them.
        const auto dsp = juce::File (edition.bundle).getChildFile ("dsp.ttl").loadFileAsString();
        const auto list = dsp.fromFirstOccurrenceOf ("\tlv2:port [", false, false);
        std::map<juce::String, uint32_t> indexOf;
        for (const auto& block : juce::StringArray::fromTokens (list, "[]", ""))
        {
            const auto symbol = block.fromFirstOccurrenceOf ("lv2:symbol \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            const auto index = block.fromFirstOccurrenceOf ("lv2:index ", false, false).upToFirstOccurrenceOf (" ", false, false);
            if (symbol.isNotEmpty() && index.containsOnly ("0123456789") && index.isNotEmpty())
                indexOf[symbol] = (uint32_t) index.getIntValue();
        }

        for (const auto* symbol : { "in", "out", "position", "latency", "freeWheeling", "enabled" })
            if (indexOf.count (symbol) == 0)
                return;

        for (const auto& [symbol, index] : indexOf)
        {
            if (symbol.startsWith ("audio_in_"))
                descriptor->connect_port (handle, index, audioIn.emplace_back ((size_t) blockSize, 0.0f).data());
            else if (symbol.startsWith ("audio_out_"))
                descriptor->connect_port (handle, index, audioOut.emplace_back ((size_t) blockSize, 0.0f).data());
        }
        descriptor->connect_port (handle, indexOf["in"], mainIn.bytes());
        descriptor->connect_port (handle, indexOf["position"], positionIn.bytes());
        descriptor->connect_port (handle, indexOf["out"], out.bytes());
        descriptor->connect_port (handle, indexOf["latency"], &latency);
        descriptor->connect_port (handle, indexOf["freeWheeling"], &freeWheeling);
        descriptor->connect_port (handle, indexOf["enabled"], &enabled);
        portsFound = ! audioIn.empty() && ! audioOut.empty();
    }

    void writeInput (EventBuffer& buffer, bool withPosition, bool withGets)
    {
        lv2_atom_forge_set_buffer (&forge, buffer.bytes(), buffer.capacity());
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        if (withPosition)
        {
            // 128 BPM in 4/4 from the song's start, playing.
            const double beat = (double) samplesRun / sampleRate * 128.0 / 60.0;
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.find (LV2_TIME__Position));
            lv2_atom_forge_key (&forge, urids.find (LV2_TIME__frame));
            lv2_atom_forge_long (&forge, samplesRun);
            lv2_atom_forge_key (&forge, urids.find (LV2_TIME__speed));
            lv2_atom_forge_float (&forge, 1.0f);
            lv2_atom_forge_key (&forge, urids.find (LV2_TIME__bar));
            lv2_atom_forge_long (&forge, (int64_t) (beat / 4.0));
            lv2_atom_forge_key (&forge, urids.find (LV2_TIME__beat));
            lv2_atom_forge_double (&forge, beat);
            lv2_atom_forge_key (&forge, urids.find (LV2_TIME__beatUnit));
            lv2_atom_forge_int (&forge, 4);
            lv2_atom_forge_key (&forge, urids.find (LV2_TIME__beatsPerBar));
            lv2_atom_forge_float (&forge, 4.0f);
            lv2_atom_forge_key (&forge, urids.find (LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float (&forge, 128.0f);
            lv2_atom_forge_pop (&forge, &object);
        }

        if (withGets)
        {
            for (const auto& get : pendingGets)
            {
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, urids.find (LV2_PATCH__Get));
                if (get.subject != 0)
                {
                    lv2_atom_forge_key (&forge, urids.find (LV2_PATCH__subject));
                    lv2_atom_forge_urid (&forge, get.subject);
                }
                if (get.property != 0)
                {
                    lv2_atom_forge_key (&forge, urids.find (LV2_PATCH__property));
                    lv2_atom_forge_urid (&forge, get.property);
                }
                lv2_atom_forge_pop (&forge, &object);
            }
        }
        lv2_atom_forge_pop (&forge, &sequence);
    }

    std::vector<ValueMessage> readOutput()
    {
        std::vector<ValueMessage> messages;
        auto* seq = out.sequence();
        if (seq->atom.type != urids.find (LV2_ATOM__Sequence))
            return messages;

        LV2_ATOM_SEQUENCE_FOREACH (seq, event)
        {
            if (event->body.type != urids.find (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != urids.find (LV2_PATCH__Set))
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, urids.find (LV2_PATCH__property), &property, urids.find (LV2_PATCH__value), &value, 0);
            // A message cut short (no value, or not a float) is a fault as much as a lost one.
            if (property == nullptr || value == nullptr || property->type != urids.find (LV2_ATOM__URID)
                || value->type != urids.find (LV2_ATOM__Float))
            {
                messages.push_back ({ "malformed", std::nanf ("") });
                continue;
            }
            messages.push_back ({ urids.uriOf (reinterpret_cast<const LV2_Atom_URID*> (property)->body),
                                  reinterpret_cast<const LV2_Atom_Float*> (value)->body });
        }
        return messages;
    }

    Edition edition;
    UridTable urids;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    int32_t maxBlock = blockSize;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, boundedFeature {}, optionsFeature {};
    LV2_Atom_Forge forge {};
    bool portsFound = false;

    std::vector<std::vector<float>> audioIn, audioOut;
    EventBuffer mainIn { 8192 }, positionIn { 8192 }, out { 65536 };
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    std::vector<Get> pendingGets;
    juce::int64 samplesRun = 0;

    std::string retrieved;
    LV2_URID stateKey = 0;
};

/** The last value sent for each property. */
testaudio::Lv2Values lastValues (const std::vector<ValueMessage>& messages)
{
    testaudio::Lv2Values values;
    for (const auto& m : messages)
        values[m.property] = m.value;
    return values;
}

class Lv2Client : public ::testing::TestWithParam<Edition>
{
protected:
    void SetUp() override
    {
#ifndef VELLICOR_LV2_LIBRARY_INSTRUMENT
        GTEST_SKIP() << "LV2 libraries are not built in this configuration (VELLICOR_PLUGINS=OFF or no LV2 format)";
#else
        instance = std::make_unique<Lv2Instance> (GetParam());
        ASSERT_TRUE (instance->ready()) << instance->problem();
        fresh = std::make_unique<QuillonAudioProcessor> (GetParam().edition);
        defaults = testaudio::lv2ValuesOf (*fresh, GetParam().uri);
        ASSERT_EQ (defaults.size(), 307u);
#endif
    }

    testaudio::TempHome home; // the plug-in reads its settings and library from HOME
    std::unique_ptr<Lv2Instance> instance;
    std::unique_ptr<QuillonAudioProcessor> fresh;
    testaudio::Lv2Values defaults;
};
} // namespace

// A host keeps its own value for each parameter and starts at 0: the plug-in tells it every
// value once when it starts to run, and then only what changes.
TEST_P (Lv2Client, SendsEveryValueOnceAfterActivation)
{
    instance->activate();
    const auto first = instance->run();
    EXPECT_EQ (first.size(), 307u);
    testaudio::expectLv2Values (lastValues (first), defaults);
    EXPECT_NEAR (lastValues (first)[instance->uriOf ("tempo").toStdString()], 126.0f, 1e-4f);

    EXPECT_TRUE (instance->run().empty()) << "nothing changed: nothing to send";
}

// patch:Get without a property asks for every value, with one for that value; a subject other
// than the plug-in, or a property it does not have, is none of its business.
TEST_P (Lv2Client, AnswersPatchGet)
{
    instance->activate();
    instance->run();
    const auto tempo = instance->uriOf ("tempo").toStdString();

    instance->queueGet ({});
    const auto all = instance->run();
    EXPECT_EQ (all.size(), 307u);
    testaudio::expectLv2Values (lastValues (all), defaults);

    instance->queueGet ({}, instance->urid (GetParam().uri));
    EXPECT_EQ (instance->run().size(), 307u) << "the plug-in named as the subject";

    instance->queueGet ("tempo");
    const auto one = instance->run();
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0].property, tempo);
    EXPECT_NEAR (one[0].value, 126.0f, 1e-4f);

    instance->queueGet ("noSuchParameter");
    instance->queueGet ({}, instance->urid ("https://example.org/another-plugin"));
    instance->queueGet ("tempo", instance->urid ("https://example.org/another-plugin"));
    EXPECT_TRUE (instance->run().empty());
}

// A restored state (a session, a preset) changes values the host cannot know of.
TEST_P (Lv2Client, SendsTheValuesOfARestoredState)
{
    instance->activate();
    instance->run();

    const auto source = testaudio::processorWithPresetAndTempo (GetParam().edition);
    ASSERT_NE (source, nullptr);
    const auto expected = testaudio::lv2ValuesOf (*source, GetParam().uri);
    ASSERT_GT (testaudio::countDifferent (expected, defaults), 20) << "the state must differ from the defaults for the test to mean anything";

    juce::MemoryBlock block;
    source->getStateInformation (block);
    ASSERT_EQ (instance->restore (block.toBase64Encoding()), LV2_STATE_SUCCESS);
    testaudio::expectLv2Values (lastValues (instance->run()), expected);

    // A state the plug-in refuses leaves its values, which it still tells the host.
    ASSERT_EQ (instance->restore ("not a state block"), LV2_STATE_SUCCESS);
    testaudio::expectLv2Values (lastValues (instance->run()), expected);
}

// The output buffer the port asks for holds every value at once; with less room, what does not
// fit goes out in the following blocks, whole.
TEST_P (Lv2Client, ValuesThatFindNoRoomWaitForTheNextBlock)
{
    instance->activate();
    std::vector<ValueMessage> all;
    int blocks = 0;
    for (; blocks < 20 && all.size() < 307u; ++blocks)
    {
        const auto messages = instance->run (PositionPort::none, 2000);
        EXPECT_LE (messages.size(), 2000u / 72u);
        all.insert (all.end(), messages.begin(), messages.end());
    }
    EXPECT_GT (blocks, 1);
    EXPECT_EQ (all.size(), 307u);
    testaudio::expectLv2Values (lastValues (all), defaults);
    EXPECT_TRUE (instance->run().empty());
}

// The position-only input moves the plug-in's play head as the main input does: the same song,
// the same audio, sample for sample; without any position the build does not run.
TEST_P (Lv2Client, FollowsTheSongFromEitherEventInput)
{
    const auto render = [] (const Edition& edition, PositionPort port)
    {
        Lv2Instance plugin (edition);
        plugin.activate();
        std::vector<float> audio;
        for (int block = 0; block < 200; ++block) // over two bars at 128 BPM
        {
            plugin.run (port);
            const auto out = plugin.lastAudio();
            audio.insert (audio.end(), out.begin(), out.end());
        }
        return audio;
    };

    const auto viaMain = render (GetParam(), PositionPort::main);
    const auto viaPositionPort = render (GetParam(), PositionPort::positionOnly);
    const auto withoutPosition = render (GetParam(), PositionPort::none);

    ASSERT_EQ (viaMain.size(), viaPositionPort.size());
    for (const auto s : viaMain)
        ASSERT_TRUE (std::isfinite (s));
    EXPECT_TRUE (viaMain == viaPositionPort) << "the same song position must give the same audio from either port";
    EXPECT_FALSE (viaMain == withoutPosition) << "the song position must make a difference, or this test shows nothing";
}

INSTANTIATE_TEST_SUITE_P (Editions, Lv2Client,
                          ::testing::Values (
#ifdef VELLICOR_LV2_LIBRARY_INSTRUMENT
                              Edition { "Vellicor", VELLICOR_LV2_LIBRARY_INSTRUMENT, VELLICOR_LV2_BUNDLE_INSTRUMENT,
                                        VELLICOR_LV2_URI_INSTRUMENT, QuillonAudioProcessor::Edition::instrument },
                              Edition { "VellicorFX", VELLICOR_LV2_LIBRARY_FX, VELLICOR_LV2_BUNDLE_FX, VELLICOR_LV2_URI_FX,
                                        QuillonAudioProcessor::Edition::effect }
#else
                              Edition { "NotBuilt", "", "", "", QuillonAudioProcessor::Edition::instrument }
#endif
                              ),
                          [] (const auto& info) { return std::string (info.param.name); });
