#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
/** A sawtooth one-shot: rich in harmonics, so its period is easy to read back. */
std::shared_ptr<const ql::SampleData> makeSaw (int frames, double periodSamples, double rate = 48000.0)
{
    auto s = std::make_shared<ql::SampleData>();
    s->audio.setSize (1, frames);
    s->sampleRate = rate;
    s->period = periodSamples;

    for (int i = 0; i < frames; ++i)
    {
        const double ph = std::fmod (i / periodSamples, 1.0);
        s->audio.setSample (0, i, 0.5f * (float) (1.0 - 2.0 * ph));
    }

    return s;
}

/** The shortest lag whose normalised autocorrelation is within 5 % of the best in [minLag, maxLag]. */
int periodOf (const float* x, int n, int minLag, int maxLag)
{
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    double best = 0.0;

    for (int lag = minLag; lag <= maxLag + 1; ++lag)
    {
        double xy = 0, xx = 0, yy = 0;
        for (int i = 0; i + lag < n; ++i)
        {
            xy += x[i] * x[i + lag];
            xx += x[i] * x[i];
            yy += x[i + lag] * x[i + lag];
        }
        r[(size_t) lag] = xy / std::sqrt (xx * yy + 1e-20);
        best = std::max (best, r[(size_t) lag]);
    }

    for (int lag = minLag; lag <= maxLag; ++lag)
        if (r[(size_t) lag] >= 0.95 * best && r[(size_t) lag] >= r[(size_t) lag - 1] && r[(size_t) lag] >= r[(size_t) lag + 1])
            return lag;

    return -1;
}

/** Samples a single voice started at sample 0 sounds for, rendered one sample per call. */
int voiceLifetime (ql::Engine& e, const ql::Settings& s, int limit)
{
    const auto lanes = neutralLanes();
    juce::AudioBuffer<float> out (2, 1);
    const double bps = 120.0 / 60.0 / e.getSampleRate();

    for (int i = 0; i < limit; ++i)
    {
        e.process ({ &out, 0, 1, i * bps, 120.0, true }, s, lanes);
        if (i > 0 && e.activeVoiceCount() == 0)
            return i;
    }

    return limit;
}
} // namespace

//==============================================================================
TEST (EngineVoices, PlaybackModesKeepOrChangeTheLength)
{
    struct Case
    {
        int mode;
        int expectedSamples;
    };

    // A 4800-frame sample one octave up: Repitch reads two frames a sample, Warp and Formant keep the length.
    for (const auto c : { Case { 0, 2400 }, Case { 1, 4799 }, Case { 2, 4799 } })
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        s.slots[0].pitch = 12.0f;
        s.slots[0].mode = c.mode;
        e.setSample (0, makeBurst (4800));
        e.setCustomPattern (customHits (s, { 0.0 }));

        EXPECT_NEAR (voiceLifetime (e, s, 20000), c.expectedSamples, 1) << "mode " << c.mode;
    }
}

TEST (EngineVoices, PlaybackModesCarryThePitch)
{
    const int latencySafe = 4000;

    for (int mode : { 0, 1, 2 })
    {
        for (float semis : { 0.0f, 12.0f, -12.0f })
        {
            ql::Engine e;
            e.prepare (48000.0, 512);
            auto s = neutralSettings();
            s.slots[0].pitch = semis;
            s.slots[0].mode = mode;
            e.setSample (0, makeSaw (48000, 240.0));
            e.setCustomPattern (customHits (s, { 0.0 }));

            const auto out = render (e, s, neutralLanes(), 12000, 512);
            const int expected = (int) std::lround (240.0 / std::pow (2.0, semis / 12.0));
            const int found = periodOf (out.getReadPointer (0) + latencySafe, 4000, 40, 600);
            EXPECT_NEAR (found, expected, 2) << "mode " << mode << " semis " << semis;
        }
    }
}

TEST (EngineVoices, FormantWindowTablesGiveTheComputedWindows)
{
    // Grains read their window from tables shared by the voices of a sample; without the tables
    // every window is computed. Both must give the same output to the bit: grains longer than a
    // table (a 3000-sample period), samples at other rates, several new samples starting in one
    // chunk (one table is filled per chunk, the others compute meanwhile), and more samples over
    // time than there are tables, so tables are taken over.
    ql::Engine engines[2];
    for (auto& e : engines)
        e.prepare (48000.0, 512);
    ql::EngineTestAccess::dropGrainWindowTables (engines[0]);

    const double periods[] = { 240.0, 3000.0, 97.5, 50.0, 61.0, 73.0, 88.0, 105.0, 126.0, 151.0, 181.0, 217.0 };
    const double rates[] = { 48000.0, 44100.0, 96000.0 };
    for (int round = 0; round < 4; ++round)
    {
        auto s = neutralSettings();
        for (int slot = 0; slot < ql::numSlots; ++slot)
        {
            auto& ss = s.slots[(size_t) slot];
            ss.mode = 2;
            ss.level = 0.5f;
            ss.pitch = (float) (slot * 4 - 8);
            ss.reverse = slot == 3;
        }

        juce::AudioBuffer<float> out[2];
        for (int k = 0; k < 2; ++k)
        {
            auto& e = engines[k];
            for (int slot = 0; slot < ql::numSlots; ++slot)
            {
                const int which = (round * ql::numSlots + slot) % 12;
                const double rate = rates[which % 3];
                e.setSample (slot, makeSaw ((int) rate, periods[which], rate));
            }
            e.setCustomPattern (customHits (s, { 0.0, 1.0, 2.5 }));
            out[k] = render (e, s, neutralLanes(), 96000, 512);
        }

        int differing = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out[0].getNumSamples(); ++i)
                differing += out[0].getSample (ch, i) != out[1].getSample (ch, i) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "round " << round;
        EXPECT_GT (out[1].getMagnitude (0, 0, out[1].getNumSamples()), 0.05f);
    }
}

TEST (EngineVoices, AFormantVoiceWhoseWindowTableIsTakenOverKeepsItsWindows)
{
    // One voice plays on while voices of more new samples than there are tables start, one a
    // chunk, each filling a table: the first voice's table is taken over under it. Its output
    // must stay, to the bit, what an engine that computes every window gives.
    const auto held = makeSaw (48000, 240.0);
    std::vector<std::shared_ptr<const ql::SampleData>> others;
    for (int i = 0; i < ql::Engine::grainWindowTableCount + 2; ++i)
        others.push_back (makeSaw (4800, 50.0 + 7.0 * i));

    const int chunks = 24;
    juce::AudioBuffer<float> out[2];
    for (int k = 0; k < 2; ++k)
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        if (k == 1)
            ql::EngineTestAccess::dropGrainWindowTables (e);

        const auto s = neutralSettings();
        ql::SlotSettings slot;
        slot.mode = 2;
        ql::Hit hit;
        hit.length = 0.25;
        const double beatsPerSample = 120.0 / 60.0 / 48000.0;
        const auto start = [&] (const ql::SampleData& sample)
        { ql::EngineTestAccess::startVoice (e, sample, hit, 0, 0.0f, 0.0f, 0.0f, 0.5f, beatsPerSample, slot); };

        juce::AudioBuffer<float> chunk (2, ql::controlChunkSize);
        ql::ChunkContext ctx;
        ctx.settings = &s;
        ctx.out = &chunk;
        ctx.numOutChannels = 2;
        ctx.call = ql::computeCallValues ({}, s);
        ctx.ctl.chopRate = 1.0f;

        out[k].setSize (2, chunks * ql::controlChunkSize);
        start (*held);
        for (int c = 0; c < chunks; ++c)
        {
            if (c >= 1 && c <= (int) others.size())
                start (*others[(size_t) c - 1]);
            chunk.clear();
            ctx.beginChunk (0, ql::controlChunkSize);
            ql::EngineTestAccess::renderVoices (e, ctx);
            for (int ch = 0; ch < 2; ++ch)
                out[k].copyFrom (ch, c * ql::controlChunkSize, chunk, ch, 0, ql::controlChunkSize);
        }
        EXPECT_EQ (e.activeVoiceCount(), (int) others.size() + 1);
    }

    int differing = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out[0].getNumSamples(); ++i)
            differing += out[0].getSample (ch, i) != out[1].getSample (ch, i) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    EXPECT_GT (out[0].getMagnitude (0, 0, out[0].getNumSamples()), 0.05f);
}

TEST (EngineVoices, DensityGainFollowsTheNumberOfSoundingSlots)
{
    const float expected[] = { 1.25f, 0.7966f, 0.6120f, 0.5077f, 0.4391f };

    for (int slotsOn = 1; slotsOn <= 5; ++slotsOn)
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        auto sample = makeBurst (48000);

        for (int i = 0; i < 5; ++i)
        {
            s.slots[(size_t) i].level = i < slotsOn ? 0.5f : 0.0f;
            e.setSample (i, sample);
        }

        const auto pattern = customHits (s, { 0.0 });
        e.setCustomPattern (pattern);
        render (e, s, neutralLanes(), 64, 64);

        ASSERT_EQ (e.activeVoiceCount(), slotsOn);
        const float velocity = pattern->hits[0].velocity;
        for (int i = 0; i < slotsOn; ++i)
            EXPECT_NEAR (ql::EngineTestAccess::voices (e)[(size_t) i].amp, 0.5f * expected[slotsOn - 1] * velocity, 1e-4f) << slotsOn;
    }
}

TEST (EngineVoices, FullPoolStealsTheLongestSoundingVoice)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    const auto sample = makeBurst (48000);
    const ql::SlotSettings slot;
    ql::Hit h;
    h.length = 1.0;

    for (int i = 0; i < ql::Engine::numVoices; ++i)
    {
        auto& v = ql::EngineTestAccess::startVoice (e, *sample, h, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0 / 24000.0, slot);
        v.age = 100.0 + (i % 7);
    }

    ASSERT_EQ (e.activeVoiceCount(), 96);
    ql::EngineTestAccess::voices (e)[40].age = 500.0;
    ql::EngineTestAccess::voices (e)[70].age = 500.0;

    auto& stolen = ql::EngineTestAccess::startVoice (e, *sample, h, 3, 0.0f, 0.0f, 0.0f, 1.0f, 1.0 / 24000.0, slot);
    EXPECT_EQ (&stolen, &ql::EngineTestAccess::voices (e)[40]); // oldest, lowest index among equals
    EXPECT_EQ (stolen.age, 0.0);
    EXPECT_EQ (stolen.startDelay, 3);
    EXPECT_EQ (e.activeVoiceCount(), 96);

    // A freed voice is taken before any steal.
    ql::EngineTestAccess::voices (e)[12].active = false;
    EXPECT_EQ (&ql::EngineTestAccess::startVoice (e, *sample, h, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0 / 24000.0, slot), &ql::EngineTestAccess::voices (e)[12]);
}

TEST (EngineVoices, ManyHitsNeverExceedThePool)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.pattern = 1; // "Straight 1/16"
    s.bars = 8;
    for (int i = 0; i < 5; ++i)
    {
        s.slots[(size_t) i].level = 0.5f;
        e.setSample (i, makeBurst (48000 * 4));
    }

    render (e, s, neutralLanes(), 48000 * 3, 512); // 6 beats of sixteenths on five slots: 120 starts
    EXPECT_EQ (e.activeVoiceCount(), 96);
}

TEST (EngineVoices, WindowGateAndEnvelopeSetup)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    const auto sample = makeBurst (10000);
    ql::Hit h;
    h.length = 0.5;
    const double bps = 1.0 / 24000.0;

    // Gate 1 on a half-beat hit: release after 0.45 x 0.5 beat.
    ql::SlotSettings slot;
    auto& v1 = ql::EngineTestAccess::startVoice (e, *sample, h, 0, 0.0f, 0.0f, 1.0f, 1.0f, bps, slot);
    EXPECT_NEAR (v1.gateSamples, 0.225 * 24000.0, 1e-6);
    EXPECT_FALSE (v1.fadeIn);
    EXPECT_FALSE (v1.fadeOut);

    // Gate 0: no gate at all.
    EXPECT_EQ (ql::EngineTestAccess::startVoice (e, *sample, h, 0, 0.0f, 0.0f, 0.0f, 1.0f, bps, slot).gateSamples, 1.0e12);

    // A tiny length still plays 2 % of the rest, at least 64 samples; start 0.5 fades in.
    slot.length = 0.01f;
    slot.start = 0.5f;
    auto& v2 = ql::EngineTestAccess::startVoice (e, *sample, h, 0, 0.0f, 0.0f, 0.0f, 1.0f, bps, slot);
    EXPECT_DOUBLE_EQ (v2.windowStart, 5000.0);
    EXPECT_DOUBLE_EQ (v2.windowEnd, 5100.0);
    EXPECT_TRUE (v2.fadeIn);
    EXPECT_TRUE (v2.fadeOut);

    // Short releases still take 4 ms; a decay of 0.5 s falls 60 dB in 0.5 s.
    slot = {};
    slot.release = 0.002f;
    slot.decay = 0.5f;
    auto& v3 = ql::EngineTestAccess::startVoice (e, *sample, h, 0, 0.0f, 0.0f, 0.0f, 1.0f, bps, slot);
    EXPECT_NEAR (v3.releaseStep, 1.0 / (0.004 * 48000.0), 1e-12);
    EXPECT_NEAR (std::pow ((double) v3.decayFactor, 24000.0), 1.0e-3, 2.0e-5);

    // Reverse starts just inside the window end.
    slot = {};
    slot.reverse = true;
    auto& v4 = ql::EngineTestAccess::startVoice (e, *sample, h, 0, 0.0f, 0.0f, 0.0f, 1.0f, bps, slot);
    EXPECT_DOUBLE_EQ (v4.pos, 10000.0 - 1.001);
    EXPECT_EQ (v4.dir, -1.0);
}

TEST (EngineVoices, DecayEndsTheVoiceAt80Decibels)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.slots[0].decay = 0.5f;
    e.setSample (0, makeBurst (96000));
    e.setCustomPattern (customHits (s, { 0.0 }));

    // 1e-4 is reached after 4/3 of the 60 dB time: about 0.667 s.
    EXPECT_NEAR (voiceLifetime (e, s, 40000), 32000, 40);
}

TEST (EngineVoices, SetSampleSilencesTheSlotAtOnce)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    e.setSample (0, makeBurst (48000));
    e.setCustomPattern (customHits (s, { 0.0 }));
    render (e, s, neutralLanes(), 256, 256);
    ASSERT_EQ (e.activeVoiceCount(), 1);

    e.setSample (0, makeBurst (48000));
    EXPECT_EQ (e.activeVoiceCount(), 0);

    e.setSample (7, makeBurst (10)); // ignored
    e.setSample (-1, nullptr);
    EXPECT_NE (e.slot (0), nullptr);
}

TEST (EngineVoices, MidiOnlyNotesTransposeAndReleasedNotesSoundBriefly)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.midiOnly = true;
    e.setSample (0, makeBurst (48000));

    e.queueNote (62, 0.5f);
    e.queueNote (60, 1.0f);
    e.releaseNote (60); // its note-off comes before it is played

    juce::AudioBuffer<float> out (2, 64);
    e.process ({ &out, 0, 64, 0.0, 120.0, false }, s, neutralLanes());

    EXPECT_EQ (e.queuedNotes(), 0);
    ASSERT_EQ (e.activeVoiceCount(), 2);
    EXPECT_NEAR (ql::EngineTestAccess::voices (e)[0].hitPitchFactor, std::pow (2.0, 2.0 / 12.0), 1e-9);
    EXPECT_EQ (ql::EngineTestAccess::voices (e)[0].midiNote, 62);
    EXPECT_NEAR (ql::EngineTestAccess::voices (e)[0].amp, 0.8f * 1.25f * 0.5f, 1e-6f);
    EXPECT_EQ (ql::EngineTestAccess::voices (e)[1].midiNote, -1);
    EXPECT_NEAR (ql::EngineTestAccess::voices (e)[1].gateSamples, 0.004 * 48000.0, 1e-9);

    // Without MIDI-only mode queued notes are dropped.
    s.midiOnly = false;
    e.queueNote (64, 1.0f);
    e.process ({ &out, 0, 64, 0.0, 120.0, false }, s, neutralLanes());
    EXPECT_EQ (e.queuedNotes(), 0);
    EXPECT_EQ (e.activeVoiceCount(), 2);
}

TEST (EngineVoices, NoVoicesEditionStartsNothing)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.noVoices = true;
    s.midiOnly = true;
    e.setSample (0, makeBurst (48000));
    e.queueNote (60, 1.0f);
    e.resyncPending = true;
    render (e, s, neutralLanes(), 48000, 512);
    s.midiOnly = false;
    render (e, s, neutralLanes(), 48000, 512);
    EXPECT_EQ (e.activeVoiceCount(), 0);
}

TEST (EngineVoices, PitchLineBomberAndGlide)
{
    // Pitch lane at 1 with a 12-semitone range, plus a full BOMBER pitch push: 36 semitones.
    auto s = neutralSettings();
    auto lanes = neutralLanes();
    lanes.on[ql::lanePitch] = true;
    lanes.curves[ql::lanePitch].fill (1.0f);
    s.targets[0].on = true;
    s.transition = 1.0f;

    ql::Engine e;
    e.prepare (48000.0, 512);
    e.setSample (0, makeBurst (48000));
    e.setCustomPattern (customHits (s, { 0.0 }));
    render (e, s, lanes, 32, 32);
    ASSERT_EQ (e.activeVoiceCount(), 1);
    EXPECT_NEAR (ql::EngineTestAccess::voices (e)[0].startRate, 8.0, 1e-6);

    // The range stays within four octaves either way.
    s.pitch = 48.0f;
    ql::Engine e2;
    e2.prepare (48000.0, 512);
    e2.setSample (0, makeBurst (48000));
    e2.setCustomPattern (customHits (s, { 0.0 }));
    render (e2, s, lanes, 32, 32);
    EXPECT_NEAR (ql::EngineTestAccess::voices (e2)[0].startRate, 16.0, 1e-6);
}

TEST (EngineVoices, GlideOffKeepsTheStartPitch)
{
    // The pitch line jumps an octave after the hit; only a gliding voice follows it.
    for (bool glide : { true, false })
    {
        auto s = neutralSettings();
        s.glide = glide;
        auto lanes = neutralLanes();
        lanes.on[ql::lanePitch] = true;
        for (int i = 0; i < ql::laneResolution; ++i)
            lanes.curves[ql::lanePitch][(size_t) i] = i < 100 ? 0.5f : 1.0f;

        ql::Engine e;
        e.prepare (48000.0, 512);
        e.setSample (0, makeBurst (96000 * 2));
        e.setCustomPattern (customHits (s, { 0.0 }));

        render (e, s, lanes, 48000, 512); // one beat: the line is up from beat 0.39
        const double before = ql::EngineTestAccess::voices (e)[0].pos;
        render (e, s, lanes, 512, 512, 120.0, 2.0);
        EXPECT_NEAR (ql::EngineTestAccess::voices (e)[0].pos - before, glide ? 1024.0 : 512.0, 1.0) << glide;
    }
}

TEST (EngineVoices, LoopPointCrossfadesWithoutAClick)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.slots[0].loop = true;
    // 4800 frames of 441 Hz: the loop span is not a whole number of cycles, so a plain jump clicks.
    e.setSample (0, makeBurst (4800, 48000.0, 441.0));
    e.setCustomPattern (customHits (s, { 0.0 }));

    const auto out = render (e, s, neutralLanes(), 48000, 512);
    const float* x = out.getReadPointer (0);
    float peak = 0.0f, maxStep = 0.0f;
    for (int i = 1000; i < 48000; ++i)
    {
        peak = std::max (peak, std::abs (x[i]));
        maxStep = std::max (maxStep, std::abs (x[i] - x[i - 1]));
    }

    // Several loop passes happened and the voice still sounds.
    EXPECT_GT (peak, 0.05f);
    EXPECT_GT (std::abs (x[40000]) + std::abs (x[40010]) + std::abs (x[40020]), 0.0f);
    // A sine's largest step is 2 pi f / sr of its peak; allow the crossfade's level swell.
    EXPECT_LT (maxStep, 1.6f * peak * 2.0f * juce::MathConstants<float>::pi * 441.0f / 48000.0f);
}

TEST (EngineVoices, TooShortLoopPlaysOnce)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.slots[0].loop = true;
    e.setSample (0, makeBurst (100));
    e.setCustomPattern (customHits (s, { 0.0 }));
    EXPECT_EQ (voiceLifetime (e, s, 2000), 99);
}

TEST (EngineVoices, WarpAndFormantLoopsWrapWithinTheirWindow)
{
    // A window ending well before the sample: a loop that ran past its end would read on.
    for (int mode : { 1, 2 })
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        s.slots[0].loop = true;
        s.slots[0].mode = mode;
        s.slots[0].start = 0.25f;
        s.slots[0].length = 0.25f;
        e.setSample (0, makeBurst (48000));
        e.setCustomPattern (customHits (s, { 0.0 }));
        const auto lanes = neutralLanes();

        const auto& v = ql::EngineTestAccess::voices (e)[0];
        for (int block = 0; block < 80; ++block) // four times round the 9000-sample window
        {
            render (e, s, lanes, 512, 512, 120.0, block * 512 / 24000.0);
            ASSERT_TRUE (v.active) << mode << " " << block;
            ASSERT_GE (v.pos, v.windowStart) << mode << " " << block;
            ASSERT_LT (v.pos, v.windowEnd) << mode << " " << block;
        }
    }
}

TEST (EngineVoices, LongReleaseFadesTheWindowEnd)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.slots[0].release = 0.1f;
    e.setSample (0, makeConstant (9600, 0.25f));
    e.setCustomPattern (customHits (s, { 0.0 }));

    const auto out = render (e, s, neutralLanes(), 12000, 512);
    const auto o = onsets (out);
    ASSERT_FALSE (o.empty());
    const int start = o.front();
    const float* x = out.getReadPointer (0) + start;

    // Full level until the last 0.1 s (4800 samples), then a straight fade.
    EXPECT_NEAR (x[4700] / x[3000], 1.0f, 1e-3f);
    EXPECT_NEAR (x[9600 - 2400] / x[3000], 0.5f, 2e-3f);
    EXPECT_NEAR (x[9600 - 480] / x[3000], 0.1f, 2e-3f);
    EXPECT_EQ (x[9700], 0.0f);
}

TEST (EngineVoices, HitEnvelopeShapesTheVoices)
{
    // One constant voice under quarter-note hits; the hit envelope's gain is the ratio of the
    // output with and without it.
    const auto renderWith = [] (float mix) {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        s.pattern = 20;
        s.voiceGateMix = mix;
        s.gateS = 0.5f;
        s.gateA = 0.001f;
        s.gateD = 0.02f;
        s.gateR = 0.01f;
        const auto dc = makeConstant (96000, 0.25f);
        ql::Hit h;
        h.length = 4.0;
        ql::EngineTestAccess::startVoice (e, *dc, h, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0 / 24000.0, s.slots[0]);
        auto out = render (e, s, neutralLanes(), 48000, 512);
        ql::EngineTestAccess::voices (e)[0].active = false; // the sample goes out of scope with this engine
        return out;
    };

    const auto plain = renderWith (0.0f);
    const auto full = renderWith (1.0f);
    const auto quarter = renderWith (0.25f);
    const auto gain = [&] (const juce::AudioBuffer<float>& b, int i) { return b.getSample (0, i) / plain.getSample (0, i); };

    const int beat = 24000, lookahead = 72;
    // Mid-hit the level settles at the sustain; after 0.55 beat it falls toward silence.
    EXPECT_NEAR (gain (full, beat + 6000 + lookahead), 0.5f, 0.01f);
    EXPECT_LT (gain (full, beat + 20000 + lookahead), 0.01f);
    // Each hit restarts the envelope from silence.
    EXPECT_LT (gain (full, beat + 2 + lookahead), 0.2f);

    float lowest = 1.0f;
    for (int i = 2000; i < 48000; ++i)
        lowest = std::min (lowest, gain (quarter, i));
    EXPECT_GE (lowest, 0.75f - 1e-4f);
    EXPECT_LT (lowest, 0.76f);
}

TEST (EngineVoices, BrokenSampleOrSlotValuesEndTheVoiceSafely)
{
    // A sample without a usable rate, or slot values that are not numbers, must neither read
    // outside the sample nor keep a voice busy forever; the output stays finite.
    struct Case
    {
        double sampleRate;
        int mode;
        float start;
        float pitch;
    };

    const Case cases[] = {
        { 0.0, 0, 0.0f, 0.0f },
        { 0.0, 1, 0.0f, 0.0f },
        { 0.0, 2, 0.0f, 0.0f },
        { 48000.0, 0, std::nanf (""), 0.0f },
        { 48000.0, 1, 0.0f, std::nanf ("") },
        { 48000.0, 2, 0.0f, std::nanf ("") },
    };

    for (const auto& c : cases)
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        s.slots[0].mode = c.mode;
        s.slots[0].start = c.start;
        s.slots[0].pitch = c.pitch;

        auto sample = std::make_shared<ql::SampleData> (*makeBurst (4800));
        sample->sampleRate = c.sampleRate;
        e.setSample (0, sample);
        e.setCustomPattern (customHits (s, { 0.0 }));

        const auto out = render (e, s, neutralLanes(), 8192, 256); // longer than the 4800-sample window
        SCOPED_TRACE (c.mode);
        EXPECT_EQ (e.activeVoiceCount(), 0);

        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)) && std::isfinite (out.getSample (1, i)));
    }
}

TEST (EngineVoices, VoiceSumLevelFollowsTheCurrentHitLength)
{
    // The voice sum is scaled by 2 x clamp(length^0.4, 0.35, 1.25): a lone hit of a one-bar build
    // (four beats) plays at 2.5, a sixteenth at 2 x 0.25^0.4.
    const auto firstHitLevel = [] (std::vector<double> times)
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        e.setSample (0, makeConstant (96000, 0.25f));
        e.setCustomPattern (customHits (s, times));
        const auto out = render (e, s, neutralLanes(), 4000, 512);
        return out.getSample (0, 3000 + e.lookahead);
    };

    const float whole = firstHitLevel ({ 0.0 });
    const float sixteenth = firstHitLevel ({ 0.0, 0.25 });
    ASSERT_GT (sixteenth, 0.0f);
    EXPECT_NEAR (whole / sixteenth, 2.5 / (2.0 * std::pow (0.25, 0.4)), 1e-4);
}
