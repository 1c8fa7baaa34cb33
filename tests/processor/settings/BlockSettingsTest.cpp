// The audio callback keeps its settings from block to block and makes them again only after a
// store: every way a value reaches the audio side must still be heard from the next block on,
// and a block after no store renders from the very same settings that makeSettings() gives.

#include "support/ProcessorTestAccess.h"
#include "support/JuceEnvironment.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

class BlockSettings : public ::testing::TestWithParam<Edition>
{
public:
    BlockSettings()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        buffer.clear();
    }

    const ql::Settings& runBlock()
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
        return ProcessorTestAccess::blockSettings (processor);
    }

    /** Whether the block's settings are those makeSettings() gives now (the fields the callback
        sets per segment aside). */
    bool blockMatchesSnapshot()
    {
        auto made = processor.makeSettings();
        const auto& used = ProcessorTestAccess::blockSettings (processor);
        made.notesHeld = used.notesHeld;
        made.noteShift = used.noteShift;
        return made.hp == used.hp && made.bars == used.bars && made.seq == used.seq
            && made.laneLfos[ql::laneGlitch].depth == used.laneLfos[ql::laneGlitch].depth && made.out == used.out;
    }

    QuillonAudioProcessor processor { GetParam() };
    juce::AudioBuffer<float> buffer { 2, 256 };
    juce::MidiBuffer midi;
};

int parameterIndex (QuillonAudioProcessor& p, const juce::String& id)
{
    const auto& all = p.getParameters();
    for (int i = 0; i < all.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[i]); withId != nullptr && withId->paramID == id)
            return i;
    return -1;
}

TEST_P (BlockSettings, EveryWayOfStoringIsHeardFromTheNextBlock)
{
    struct Case
    {
        const char* name;
        std::function<void (BlockSettings&)> store;
        std::function<bool (const ql::Settings&)> heard;
    };

    const Case cases[] {
        { "a host's automation",
          [] (BlockSettings& t) { t.processor.apvts.getParameter ("hp")->setValueNotifyingHost (0.25f); },
          [] (const ql::Settings& s) { return s.hp == 0.25f; } },
        { "a restored parameter state",
          [] (BlockSettings& t)
          {
              auto state = t.processor.apvts.copyState();
              for (auto child : state)
                  if (child.getProperty ("id").toString() == "length")
                      child.setProperty ("value", 1.0f, nullptr);
              t.processor.apvts.replaceState (state);
          },
          [] (const ql::Settings& s) { return s.bars == 2; } },
        { "a learned controller",
          [] (BlockSettings& t)
          {
              t.processor.pendingLearn = parameterIndex (t.processor, "out");
              t.midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 0), 0);
              t.runBlock(); // binds and sets during this block, after its settings were taken
          },
          [] (const ql::Settings& s) { return s.out < -20.0f; } },
        { "the Chop lane's LFO, which has no parameters",
          [] (BlockSettings& t) { ProcessorTestAccess::model (t.processor).laneLfoRef[ql::laneGlitch][4].set (0.75f); },
          [] (const ql::Settings& s) { return s.laneLfos[ql::laneGlitch].depth == 0.75f; } },
        { "a sequencer step",
          [] (BlockSettings& t) { t.processor.setSeqStep (3, 7); },
          [] (const ql::Settings& s) { return s.seq[3] == 7; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        runBlock();
        runBlock();
        EXPECT_TRUE (blockMatchesSnapshot());
        ASSERT_FALSE (c.heard (ProcessorTestAccess::blockSettings (processor)));

        c.store (*this);
        EXPECT_TRUE (c.heard (runBlock()));
        EXPECT_TRUE (blockMatchesSnapshot());
    }
}

INSTANTIATE_TEST_SUITE_P (Editions, BlockSettings, ::testing::Values (Edition::instrument, Edition::effect),
                          [] (const auto& info) { return info.param == Edition::effect ? "Effect" : "Instrument"; });
} // namespace
