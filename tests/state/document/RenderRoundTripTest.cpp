// A saved state restores the same build: the host's state block, loaded into a fresh instance
// of the same edition, renders exactly what the instance that saved it renders, for every
// factory preset and for a state full of edits whose values need more than a few decimals.

#include "DocumentKit.h"

#include "engine/HitPatterns.h"
#include "processor/slots/SampleFiles.h"
#include "state/FactoryPresets.h"
#include "support/HostRender.h"
#include "support/JuceEnvironment.h"
#include "support/ProcessorTestAccess.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

/** A fresh instance of the same edition with the state block of `p` restored. */
std::unique_ptr<QuillonAudioProcessor> restored (QuillonAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    auto copy = std::make_unique<QuillonAudioProcessor> (p.isEffectEdition() ? Edition::effect : Edition::instrument);
    copy->setStateInformation (block.getData(), (int) block.getSize());
    return copy;
}

/** The last beats of the build and across its loop point, in blocks of 441 at 48 kHz, 147 BPM. */
std::vector<float> renderEnd (QuillonAudioProcessor& p, double beats = 2.5)
{
    testaudio::HostRun run;
    run.bpm = 147.0;
    run.block = 441;
    run.toneInput = p.isEffectEdition();
    const double end = 4.0 * p.makeSettings().bars;
    run.transport = { { true, std::max (0.0, end - beats + 1.0), testaudio::blocksFor (beats, run, 128) } };
    return testaudio::hostRender (p, run);
}

void expectSameRender (QuillonAudioProcessor& p, const juce::String& what, double beats = 2.5)
{
    const auto copy = restored (p);
    const auto original = renderEnd (p, beats);
    const auto again = renderEnd (*copy, beats);
    ASSERT_EQ (original.size(), again.size()) << what;
    EXPECT_GT (testaudio::nullDb (original, std::vector<float> (original.size(), 0.0f)), -200.0) << what << " is silent";
    EXPECT_LT (testaudio::nullDb (original, again), -120.0)
        << what << ": first difference at sample " << testaudio::firstDifference (original, again, 1.0e-6f) / 2;
}

float uniform (std::mt19937& random)
{
    return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
}
} // namespace

TEST (RenderRoundTrip, EveryFactoryPresetRestoresTheSameBuild)
{
    QuillonAudioProcessor p (Edition::instrument);
    const auto& rows = ql::presets();

    for (int index = 0; index < (int) rows.size(); ++index)
    {
        p.applyFactoryPreset (index);
        expectSameRender (p, juce::String (index) + " " + rows[(size_t) index].name, 1.5);
    }
}

// Drawn lanes and shaper curves of arbitrary values, edited hits and notes off the sixteenth
// grid, chops with thresholds, lane LFOs (the Chop lane's too, which has no parameters) and a
// user sample: the restored instance holds the same values and renders the same build.
TEST (RenderRoundTrip, RichEditedStateRestoresTheSameBuild)
{
    testaudio::TempHome home;
    const auto sample = home.home().getChildFile ("hit.wav");
    juce::WavAudioFormat wav;
    samplefiles::write (sample, wav, 2, 6000, 44100.0, 24);

    for (const auto edition : { Edition::instrument, Edition::effect })
    {
        QuillonAudioProcessor p (edition);
        std::mt19937 random (7);
        documentkit::setParam (p, "length", 0.0f); // 1 bar: the whole build and its loop point render quickly

        auto& model = ProcessorTestAccess::model (p);
        for (int lane = 0; lane < ql::numLanes; ++lane)
        {
            model.laneDrawn[(size_t) lane].store (true);
            for (auto& v : model.laneCurve[(size_t) lane])
                v.store (lane == ql::laneVol || lane == ql::laneBuild ? 0.5f + 0.5f * uniform (random) : uniform (random));
        }
        for (auto& band : model.shaperCurve)
            for (auto& v : band)
                v.store (uniform (random));
        documentkit::setParam (p, "scOn", 1.0f);

        ql::LaneLfo chopLfo;
        chopLfo.on = true;
        chopLfo.sync = false;
        chopLfo.shape = 3;
        chopLfo.rate = 0.123456789f;
        chopLfo.depth = 0.654321f;
        chopLfo.ramp = true;
        chopLfo.to = 0.3141592f;
        chopLfo.curve = -0.27182818f;
        p.setLaneLfo (ql::laneGlitch, chopLfo);
        auto pitchLfo = chopLfo;
        pitchLfo.rate = 0.7777777f;
        p.setLaneLfo (ql::lanePitch, pitchLfo);

        if (edition == Edition::instrument)
        {
            ASSERT_TRUE (p.loadSample (1, sample));
            std::vector<ql::Hit> hits;
            for (const double t : { 0.0, 1.0 / 3.0, 2.0 / 3.0, 1.1, 2.0 + 1.0 / 7.0, 3.33333 })
            {
                ql::Hit h;
                h.time = t;
                h.duration = t > 2.0 ? 0.2 + 1.0 / 9.0 : 0.0;
                hits.push_back (h);
            }
            p.setHits (hits);
        }

        auto notes = std::make_shared<ql::NotePattern>();
        notes->bars = 1;
        notes->notes = { { 0.0, 1.0 / 3.0, 3 }, { 1.0 / 3.0, 0.4142136, -5 }, { 2.5 + 1.0 / 11.0, 0.75, 7 } };
        p.setNotePattern (notes);
        documentkit::setParam (p, "seqOn", 1.0f);
        documentkit::setParam (p, "seqMode", 1.0f); // the notes pitch the hits

        auto chops = std::make_shared<ql::ChopPattern>();
        chops->bars = 1;
        chops->style = 3;
        chops->seed = 99;
        chops->steps.assign (16, ql::ChopStep {});
        for (int step = 2; step < 16; step += 3)
        {
            chops->steps[(size_t) step].rows[(size_t) (step % 5)] = (std::uint8_t) (1 + step % 12);
            chops->steps[(size_t) step].threshold = 0.1234567f * (float) (step % 4);
        }
        p.setChopPattern (chops);

        const auto copy = restored (p);
        EXPECT_EQ (documentkit::stateText (*copy, true), documentkit::stateText (p, true)) << "key";
        const auto lfo = copy->makeSettings().laneLfos[ql::laneGlitch];
        EXPECT_TRUE (lfo.on);
        EXPECT_FALSE (lfo.sync);
        EXPECT_EQ (lfo.shape, 3);
        EXPECT_EQ (lfo.rate, chopLfo.rate);
        EXPECT_EQ (lfo.depth, chopLfo.depth);
        EXPECT_TRUE (lfo.ramp);
        EXPECT_EQ (lfo.to, chopLfo.to);
        EXPECT_EQ (lfo.curve, chopLfo.curve);
        for (int lane = 0; lane < ql::numLanes; ++lane)
            for (size_t i = 0; i < (size_t) ql::laneResolution; i += 97)
                ASSERT_EQ (copy->laneCurve[(size_t) lane][i].load(), p.laneCurve[(size_t) lane][i].load()) << lane << " " << i;

        expectSameRender (p, edition == Edition::instrument ? "instrument" : "effect", 6.0);
    }
}
