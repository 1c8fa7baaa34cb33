// Every host parameter against the independently typed table, in both editions.

#include "ExpectedParameters.h"

#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace
{
using Params = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

struct Actual
{
    expected::Kind kind;
    // def holds the default in plain units, the same units as min and max, not the normalised host
    // value.
    float min, max, interval, skew, def;
    std::vector<std::string> items;
};

// Builds the observed description of one parameter in the same terms as the expected table. The
// range fields come straight from its NormalisableRange, and the default is turned from normalised
// 0..1 into plain units. The kind starts as floating and is overwritten only if a cast to bool,
// int or choice succeeds. Anything else must at least be an AudioParameterFloat; if not, the test
// records a failure and still goes on.
Actual describe (const juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    Actual a { expected::Kind::floating, range.start, range.end, range.interval, range.skew,
               range.convertFrom0to1 (p.getDefaultValue()), {} };

    if (dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr)
        a.kind = expected::Kind::boolean;
    else if (dynamic_cast<const juce::AudioParameterInt*> (&p) != nullptr)
        a.kind = expected::Kind::integer;
    else if (auto* c = dynamic_cast<const juce::AudioParameterChoice*> (&p))
    {
        // Items are copied in order, so the later comparison checks the order of the list as well
        // as its texts.
        a.kind = expected::Kind::choice;
        for (const auto& item : c->choices)
            a.items.push_back (item.toStdString());
    }
    else
        EXPECT_NE (dynamic_cast<const juce::AudioParameterFloat*> (&p), nullptr);

    return a;
}

// The tolerance is relative for targets of magnitude 1 or more and absolute below. For example,
// wanted 1000 with relative 1e-5 allows 0.01, while wanted 0.2 allows 1e-5.
bool near (float actual, float wanted, float relative)
{
    return std::abs (actual - wanted) <= relative * std::max (1.0f, std::abs (wanted));
}

// The parameter is the edition flag passed to makeParameters: false for the instrument, true for
// the effect, as the instantiation's names show.
class LayoutTable : public ::testing::TestWithParam<bool>
{
};

// Parameters are compared by position, so the order in makeParameters is part of what is checked,
// not just the set of ids.
TEST_P (LayoutTable, EveryParameterMatchesTheTable)
{
    const bool effect = GetParam();
    const auto params = ql::paramLayout::makeParameters (effect);
    const auto wanted = expected::allParameters (effect);

    // Pins the expected table's own length, so the next assertion also fixes the layout at 307
    // entries.
    ASSERT_EQ (wanted.size(), 307u); // the table itself
    ASSERT_EQ (params.size(), wanted.size());

    for (size_t i = 0; i < params.size(); ++i)
    {
        const auto& p = *params[i];
        const auto& w = wanted[i];
        // Every failure inside this iteration is labelled with its index and expected id.
        SCOPED_TRACE ("index " + std::to_string (i) + " " + w.id);

        EXPECT_EQ (p.paramID.toStdString(), w.id);
        EXPECT_EQ (p.name.toStdString(), w.name);
        EXPECT_EQ (p.getLabel().toStdString(), w.label);

        const auto a = describe (p);
        EXPECT_EQ ((int) a.kind, (int) w.kind);
        EXPECT_FLOAT_EQ (a.min, w.min);
        EXPECT_FLOAT_EQ (a.max, w.max);
        // The default is compared with a relative tolerance because converting from normalised
        // back to plain units can round.
        EXPECT_TRUE (near (a.def, w.def, 1.0e-5f)) << a.def << " vs " << w.def;

        // Interval and skew are compared only for floats; for the other kinds only the bounds, the
        // default and the choice items are checked.
        if (w.kind == expected::Kind::floating)
        {
            EXPECT_FLOAT_EQ (a.interval, w.interval);
            EXPECT_NEAR (a.skew, w.skew, 1.0e-6f);
        }

        if (w.kind == expected::Kind::choice)
            EXPECT_EQ (a.items, w.items);

        // Each parameter must carry the same version hint and flags: automatable, not meta, not
        // inverted, generic category.
        EXPECT_EQ (p.getVersionHint(), 1);
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        EXPECT_FALSE (p.isOrientationInverted());
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

// The four kind counts add up to 157 + 105 + 43 + 2 = 307, matching numParameters.
TEST_P (LayoutTable, CountsPerKindAndLabel)
{
    const auto params = ql::paramLayout::makeParameters (GetParam());
    ASSERT_EQ ((int) params.size(), ql::paramLayout::numParameters);

    std::map<expected::Kind, int> kinds;
    std::map<std::string, int> labels;
    // Counts plain continuous 0..1 linear floats with no label.
    int unitFloats = 0;

    for (const auto& p : params)
    {
        const auto a = describe (*p);
        ++kinds[a.kind];

        // Parameters without a label are left out, so the map holds only labelled ones: 5 + 4 + 15
        // + 6 + 4 + 1 + 1 = 36 of them.
        if (p->getLabel().isNotEmpty())
            ++labels[p->getLabel().toStdString()];

        if (a.kind == expected::Kind::floating && a.min == 0.0f && a.max == 1.0f && a.interval == 0.0f
            && a.skew == 1.0f && p->getLabel().isEmpty())
            ++unitFloats;
    }

    EXPECT_EQ (kinds[expected::Kind::floating], 157);
    EXPECT_EQ (kinds[expected::Kind::boolean], 105);
    EXPECT_EQ (kinds[expected::Kind::choice], 43);
    EXPECT_EQ (kinds[expected::Kind::integer], 2);
    EXPECT_EQ (unitFloats, 101);

    const std::map<std::string, int> wantedLabels { { "dB", 5 }, { "ms", 4 }, { "s", 15 }, { "st", 6 },
                                                    { "Hz", 4 }, { "BPM", 1 }, { ":1", 1 } };
    EXPECT_EQ (labels, wantedLabels);
}

// insert returns false in .second when an id repeats, and that id is printed.
TEST_P (LayoutTable, IdsAreUnique)
{
    std::set<juce::String> ids;
    for (const auto& p : ql::paramLayout::makeParameters (GetParam()))
        EXPECT_TRUE (ids.insert (p->paramID).second) << p->paramID;
}

TEST_P (LayoutTable, FamilyBoundaries)
{
    const auto params = ql::paramLayout::makeParameters (GetParam());

    // Each pair is an index and the id expected there, marking where a family of parameters starts
    // or ends. An insertion or removal anywhere before an anchor shifts it and fails here.
    const std::pair<int, const char*> anchors[] = {
        { 0, "transition" },     { 22, "tempo" },       { 23, "s0Level" },         { 24, "smpStart" },
        { 25, "smpLength" },     { 26, "reverse" },     { 32, "s0Dec" },           { 33, "s1Level" },
        { 72, "s4Dec" },         { 73, "lfoDepth" },    { 78, "lfoTarget" },       { 79, "glitch" },
        { 81, "endFill" },       { 82, "chopRow0" },    { 86, "chopRow4" },        { 87, "compOn" },
        { 91, "ceiling" },       { 92, "hitFrom" },     { 94, "hitSync" },         { 95, "seqOn" },
        { 96, "seqLen" },        { 97, "revType" },     { 100, "revPre" },         { 101, "echoType" },
        { 106, "echoLp" },       { 107, "bandLow" },    { 108, "bandHigh" },       { 109, "revBand0" },
        { 112, "scDepth0" },     { 113, "revBand1" },   { 120, "scDepth2" },       { 121, "scOn" },
        { 124, "scLen" },        { 125, "input" },      { 130, "trigThresh" },     { 131, "tk_on_pitch" },
        { 132, "tk_lo_pitch" },  { 133, "tk_hi_pitch" }, { 140, "tk_on_reverb" },  { 154, "tk_hi_glitch" },
        { 155, "pitchAmt" },     { 156, "widthType" },  { 157, "swing" },          { 159, "seqMode" },
        { 160, "masterOn" },     { 161, "on_pitch" },   { 171, "on_bomber" },      { 172, "lfo_build_on" },
        { 260, "lfo_lfoRate_on" }, { 267, "lfo_lfoRate_curve" }, { 268, "lfo_hitRate_on" },
        { 283, "lfo_bomber_curve" }, { 284, "mod1On" }, { 290, "mod2On" },         { 295, "mod2Target" },
        { 301, "mod3Target" },   { 302, "gateMix" },    { 306, "gateR" },
    };

    for (const auto& [index, id] : anchors)
        EXPECT_EQ (params[(size_t) index]->paramID, juce::String (id)) << "index " << index;
}

// The name generator makes the instantiated test names end in Effect or Instrument.
INSTANTIATE_TEST_SUITE_P (Editions, LayoutTable, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "Effect" : "Instrument"; });

TEST (LayoutEditions, OnlyThreeDefaultsAndOneNameDiffer)
{
    const auto instrument = ql::paramLayout::makeParameters (false);
    const auto effect = ql::paramLayout::makeParameters (true);
    ASSERT_EQ (instrument.size(), effect.size());

    std::set<std::string> defaultDiffers, nameDiffers;

    for (size_t i = 0; i < instrument.size(); ++i)
    {
        const auto& a = *instrument[i];
        const auto& b = *effect[i];
        // Stops at the first id mismatch, because every later index comparison would then pair
        // unrelated parameters.
        ASSERT_EQ (a.paramID, b.paramID);

        if (a.name != b.name)
            nameDiffers.insert (a.paramID.toStdString());

        // getDefaultValue is normalised, so defaults are compared on the 0..1 scale.
        if (a.getDefaultValue() != b.getDefaultValue())
            defaultDiffers.insert (a.paramID.toStdString());

        const auto ra = a.getNormalisableRange(), rb = b.getNormalisableRange();
        // Ranges must match exactly in both editions; only names and defaults may differ.
        EXPECT_TRUE (ra.start == rb.start && ra.end == rb.end && ra.interval == rb.interval && ra.skew == rb.skew)
            << a.paramID;
    }

    EXPECT_EQ (nameDiffers, (std::set<std::string> { "gateMix" }));
    EXPECT_EQ (defaultDiffers, (std::set<std::string> { "compOn", "input", "gateMix" }));

    // Index 87 is compOn per the anchors above: on by default in the instrument, off in the
    // effect.
    EXPECT_EQ (instrument[87]->getDefaultValue(), 1.0f); // compOn
    EXPECT_EQ (effect[87]->getDefaultValue(), 0.0f);
    // Index 302 is gateMix, the one parameter whose name depends on the edition.
    EXPECT_EQ (instrument[302]->name, "Pattern Envelope Dry/Wet");
    EXPECT_EQ (effect[302]->name, "Chop Dry/Wet");
}

} // namespace
