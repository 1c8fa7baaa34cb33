// What a user sees of our parameters in a real host: Ardour reads each one by
// name, with its range, its default and, for switches and choices, its kind.

#include "ArdourFixture.h"

#include "support/Lv2Turtle.h"

#include <juce_events/juce_events.h>

#include <map>

namespace
{
using hosttest::Edition;
using hosttest::Format;

struct Target
{
    Format format;
    Edition edition;
};

std::string targetName (const Target& t)
{
    return (hosttest::toString (t.format) + "_" + hosttest::toString (t.edition)).toStdString();
}

void PrintTo (const Target& t, std::ostream* os)
{
    *os << targetName (t);
}

/** The label the LV2 bundle gives a choice's item: Ardour 7.3 offers no
    script the labels of a choice (in either format), so the test takes it from
    the data the host loaded. */
juce::String lv2ItemLabel (const juce::File& bundle, const juce::String& id, int index)
{
    const auto block = lv2turtle::parameterBlock (bundle.getChildFile ("dsp.ttl").loadFileAsString(), id);
    for (const auto& [label, value] : lv2turtle::scalePoints (block))
        if (value == juce::String (index))
            return label;
    return {};
}

class ArdourParameters : public ::testing::TestWithParam<Target>
{
protected:
    void SetUp() override
    {
        VELLICOR_REQUIRE_ARDOUR (setup);
        hosttest::HostRun run;
        run.format = GetParam().format;
        run.edition = GetParam().edition;
        run.exportAudio = false;
        run.reportParameters = true;
        work = hosttest::currentTestWorkFolder();
        const auto result = hosttest::runInArdour (setup, run, work);
        ASSERT_TRUE (result.ok) << result.error;
        for (const auto& p : hosttest::readParameterReport (result.report))
            parameters.emplace (p.name, p);
    }

    const hosttest::HostParameter& find (const juce::String& name) const
    {
        static const hosttest::HostParameter none;
        const auto it = parameters.find (name);
        return it != parameters.end() ? it->second : none;
    }

    void TearDown() override { hosttest::removeWorkFolderIfPassed (work); }

    juce::ScopedJuceInitialiser_GUI juceInit;
    hosttest::HostSetup setup;
    juce::File work;
    std::map<juce::String, hosttest::HostParameter> parameters;
};
} // namespace

// One float, one choice and one switch, read back by name with their true defaults.
TEST_P (ArdourParameters, ReadsNamesRangesAndDefaults)
{
    const bool lv2 = GetParam().format == Format::lv2;
    const bool fx = GetParam().edition == Edition::effect;
    // LV2 parameters travel in the plug-in's own units, VST3 ones normalised.
    const auto value = [lv2] (double real, double minimum, double maximum) { return lv2 ? real : (real - minimum) / (maximum - minimum); };

    EXPECT_EQ (parameters.size(), lv2 ? 307u + 2u : 307u + 1u) << "LV2 adds its two hidden ports, VST3 a bypass";

    const auto& tempo = find ("Tempo (no host)");
    ASSERT_EQ (tempo.name, "Tempo (no host)");
    EXPECT_NEAR (tempo.defaultValue, value (126.0, 60.0, 200.0), 1e-6);
    EXPECT_NEAR (tempo.minimum, value (60.0, 60.0, 200.0), 1e-6);
    EXPECT_NEAR (tempo.maximum, value (200.0, 60.0, 200.0), 1e-6);
    EXPECT_FALSE (tempo.toggle);

    const auto& length = find ("Length");
    ASSERT_EQ (length.name, "Length");
    EXPECT_NEAR (length.defaultValue, value (3.0, 0.0, 5.0), 1e-6);
    EXPECT_FALSE (length.toggle);
    if (lv2)
    {
        EXPECT_TRUE (length.integer);
        EXPECT_EQ (lv2ItemLabel (fx ? setup.lv2Effect : setup.lv2Instrument, "length", (int) length.defaultValue), "8 Bars");
    }

    const auto& glide = find ("Pitch Glide");
    ASSERT_EQ (glide.name, "Pitch Glide");
    EXPECT_TRUE (glide.toggle);
    EXPECT_DOUBLE_EQ (glide.defaultValue, 1.0);

    // The one name that differs between the editions.
    const auto& gateMix = find (fx ? "Chop Dry/Wet" : "Pattern Envelope Dry/Wet");
    EXPECT_TRUE (gateMix.name.isNotEmpty());
    EXPECT_DOUBLE_EQ (gateMix.defaultValue, fx ? 1.0 : 0.0);
}

// The host's current values are those of the fresh plug-in. Only under VST3:
// Ardour 7.3 keeps its own value for each LV2 parameter, starting at 0, and
// takes neither the default from the bundle nor the values the plug-in sends
// after activation; see the README.
class ArdourVst3Parameters : public ArdourParameters
{
};

TEST_P (ArdourVst3Parameters, HoldTheCurrentValues)
{
    for (const auto* name : { "Tempo (no host)", "Length", "Pitch Glide" })
    {
        const auto& p = find (name);
        ASSERT_EQ (p.name, name);
        EXPECT_NEAR (p.value, p.defaultValue, 1e-6) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (Targets, ArdourVst3Parameters,
                          ::testing::Values (Target { Format::vst3, Edition::instrument }, Target { Format::vst3, Edition::effect }),
                          [] (const auto& info) { return targetName (info.param); });

INSTANTIATE_TEST_SUITE_P (Targets, ArdourParameters,
                          ::testing::Values (Target { Format::lv2, Edition::instrument }, Target { Format::lv2, Edition::effect },
                                             Target { Format::vst3, Edition::instrument }, Target { Format::vst3, Edition::effect }),
                          [] (const auto& info) { return targetName (info.param); });
