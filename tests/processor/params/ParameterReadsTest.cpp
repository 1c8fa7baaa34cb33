// The parameter reads the views use by ID: a plain value, a switch and a choice, each as the host
// set it, and an ID the layout lacks reading as 0 or off instead of failing.

#include "support/JuceEnvironment.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
void hostSetsPlain (QuillonAudioProcessor& p, const char* id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

TEST (ParameterReads, PlainSwitchAndChoiceAsTheHostSetThem)
{
    QuillonAudioProcessor p (QuillonAudioProcessor::Edition::instrument);

    hostSetsPlain (p, "revSize", 0.75f);
    hostSetsPlain (p, "glide", 1.0f);
    hostSetsPlain (p, "echoTime", 3.0f);
    hostSetsPlain (p, "pitch", 7.0f);
    EXPECT_FLOAT_EQ (p.plainValueOf ("revSize"), 0.75f);
    EXPECT_TRUE (p.isParameterOn ("glide"));
    EXPECT_EQ (p.choiceOf ("echoTime"), 3);
    EXPECT_EQ (p.choiceOf ("pitch"), 7);

    hostSetsPlain (p, "glide", 0.0f);
    EXPECT_FALSE (p.isParameterOn ("glide"));

    // A float between whole numbers reads as a choice truncated toward zero.
    hostSetsPlain (p, "revSize", 0.9f);
    EXPECT_EQ (p.choiceOf ("revSize"), 0);
}

TEST (ParameterReads, AnIdTheLayoutLacksReadsZeroAndOff)
{
    QuillonAudioProcessor p (QuillonAudioProcessor::Edition::effect);
    for (const char* id : { "noSuchId", "", "glide " })
    {
        EXPECT_EQ (p.plainValueOf (id), 0.0f) << id;
        EXPECT_FALSE (p.isParameterOn (id)) << id;
        EXPECT_EQ (p.choiceOf (id), 0) << id;
    }
}
} // namespace
