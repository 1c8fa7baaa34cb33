#pragma once

// A processor driven block by block with a scripted play head, and a stand-in for its engines
// that records every call the audio callback makes and renders a constant level, so a test
// sees exactly what was asked, where, and which engine's output reached the buffer.

#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "support/ScriptedPlayHead.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testaudio
{

class ScriptedRenderer : public BuildRenderer
{
public:
    struct Render
    {
        bool intoBlock;      // rendered into the block's buffer (not the tail scratch)
        int start, num;
        double buildBeat, bpm;
        bool running;
        double songBeat;
        bool notesHeld;
        bool effectsOff;     // the window-off settings (the build's effects cleared)
        bool hasInput;
        double heldAt;       // the tail hold, -1 when none
        float dryWetPoint;   // value 500 of the Dry/Wet lane as the engine got it
        bool pitchLaneOn;
    };

    explicit ScriptedRenderer (float levelToRender) : level (levelToRender) {}

    void prepare (double, int) override { prepared = true; }

    void render (const ql::RenderSegment& segment, const ql::Settings& settings, const ql::Lanes& lanes) override
    {
        const auto& g = segment;
        renders.push_back ({ g.out == block, g.start, g.num, g.buildBeat, g.bpm, g.running, g.songBeat, settings.notesHeld,
                             settings.pitch == 0.0f && settings.hp == 0.0f && settings.volStart == 0.0f,
                             g.input != nullptr, heldAt, lanes.curves[ql::laneBuild][500], lanes.on[ql::lanePitch] });
        for (int ch = 0; ch < juce::jmin (2, g.out->getNumChannels()); ++ch)
            for (int i = g.start; i < g.start + g.num; ++i)
                g.out->setSample (ch, i, level);
    }

    int lookahead() const noexcept override { return latency; }
    float buildAmount() const noexcept override { return 0.5f; }
    Meters takeMeters() noexcept override { return std::exchange (meters, Meters {}); }

    void resync() noexcept override { calls.push_back ("resync"); }
    void restart (bool) noexcept override {}
    void stopTransport() noexcept override { calls.push_back ("stop"); }

    bool queueNote (int note, float velocity) noexcept override
    {
        if (queue.size() >= (size_t) ql::Engine::maxQueuedNotes)
            return false;
        queue.push_back ({ note, velocity, false });
        return true;
    }

    void releaseNote (int note) noexcept override { calls.push_back ("release " + std::to_string (note)); }
    void releaseAllNotes() noexcept override
    {
        queue.clear();
        calls.push_back ("release all");
    }
    int queuedNotes() const noexcept override { return (int) queue.size(); }
    void holdTail (double beat) noexcept override { heldAt = beat; }
    void endTail() noexcept override { heldAt = -1.0; }

    /** Renders into the block's buffer since the last clear(). */
    std::vector<Render> blockRenders() const
    {
        std::vector<Render> r;
        for (const auto& x : renders)
            if (x.intoBlock)
                r.push_back (x);
        return r;
    }

    void clear()
    {
        renders.clear();
        calls.clear();
    }

    float level;
    int latency = 72;
    Meters meters;
    bool prepared = false;
    double heldAt = -1.0;
    const juce::AudioBuffer<float>* block = nullptr; // the buffer the rig plays
    std::vector<Render> renders;
    std::vector<std::string> calls;
    std::vector<ql::Engine::NoteEvent> queue;
};

/** One processor, its play head and (optionally) stand-ins, played one block at a time. */
struct CallbackRig
{
    static constexpr double rate = 48000.0, bpm = 120.0; // 1/24000 beat per sample
    static constexpr double beatsPerSample = bpm / 60.0 / rate;

    CallbackRig (QuillonAudioProcessor::Edition edition, bool standIns, int blockSize = 512, bool sidechain = false)
        : processor (std::make_unique<QuillonAudioProcessor> (edition)), block (blockSize)
    {
        if (standIns)
            processor->useRenderers (a, b);

        if (sidechain)
        {
            auto layout = processor->getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            EXPECT_TRUE (processor->setBusesLayout (layout));
        }

        processor->setPlayHead (&head);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        buffer.setSize (2, blockSize);
        a.block = b.block = &buffer;
    }

    ~CallbackRig() { processor->setPlayHead (nullptr); }

    void set (const char* id, float plainValue)
    {
        auto* p = processor->apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    /** Plays one block with the song at ppq (or stopped), the input given and the MIDI given. */
    void play (juce::Optional<juce::AudioPlayHead::PositionInfo> position, const juce::MidiBuffer& events = {},
               int numSamples = -1, float inputLevel = 0.0f)
    {
        const int n = numSamples < 0 ? block : numSamples;
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, input != nullptr ? input (ch, i) : inputLevel);

        midi = events;
        head.next = position;
        processor->processBlock (buffer, midi);
    }

    void playAt (double ppq, const juce::MidiBuffer& events = {}, int numSamples = -1)
    {
        play (ScriptedPlayHead::at (ppq, bpm), events, numSamples);
    }

    void playStopped (const juce::MidiBuffer& events = {}, int numSamples = -1)
    {
        play (ScriptedPlayHead::at (0.0, bpm, false), events, numSamples);
    }

    QuillonAudioProcessor::AudioSideView view() const { return processor->getAudioSideView(); }

    /** Input sample (channel, index in the block) of the next blocks, instead of a constant. */
    std::function<float (int, int)> input;

    ScriptedRenderer a { 0.25f }, b { 0.5f };
    std::unique_ptr<QuillonAudioProcessor> processor;
    ScriptedPlayHead head;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

inline juce::MidiBuffer events (std::initializer_list<std::pair<int, juce::MidiMessage>> list)
{
    juce::MidiBuffer m;
    for (const auto& [pos, message] : list)
        m.addEvent (message, pos);
    return m;
}

inline juce::MidiMessage noteOn (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
inline juce::MidiMessage noteOff (int note) { return juce::MidiMessage::noteOff (1, note); }
inline juce::MidiMessage controller (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); }

} // namespace testaudio
