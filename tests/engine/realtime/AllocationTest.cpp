// Proves that Engine::process never touches the heap once prepared: this binary replaces the
// global allocation functions (operator new/delete and malloc/calloc/realloc) with counting
// versions and renders thousands of segments while settings, patterns, notes and swing change.

#include "engine/ChopPatterns.h"
#include "engine/Engine.h"
#include "engine/HitPatterns.h"
#include "support/EngineTestAccess.h"

#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using testalloc::allocations;
using testalloc::counting;

// Writes the same 0.4-amplitude sine to every channel and sets period to samples per cycle; for
// 220 Hz at 48000 Hz that is 48000 / 220, about 218.2.
std::shared_ptr<const ql::SampleData> makeTone (int frames, double rate, int channels, double hz)
{
    auto s = std::make_shared<ql::SampleData>();
    s->audio.setSize (channels, frames);
    s->sampleRate = rate;
    s->period = rate / hz;

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            s->audio.setSample (ch, i, 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));

    return s;
}

// Created once with make_unique and reused, so vary only assigns fields of an existing object
// while counting is on.
struct Scenario
{
    ql::Settings settings;
    ql::Lanes lanes;
};

/** A settings and lanes pair for step k: every few steps something else changes. */
void vary (Scenario& sc, int k)
{
    auto& s = sc.settings;
    auto& l = sc.lanes;

    // Each field changes on its own period in k (40, 97, 13, 29 and so on), so over 6000 steps the
    // fields change at different times and meet in many combinations.
    s.pattern = (k / 40) % ql::numPatterns;
    s.bars = ql::lengthBars[(size_t) ((k / 97) % 6)];
    s.swing = (k / 13) % 3 == 0 ? 0.0f : 0.1f * (float) ((k / 13) % 7);
    s.swingGrid = (k / 29) % 2;
    s.seqOn = (k / 51) % 2 == 1;
    s.seqMode = (k / 77) % 2;
    s.seqLen = 1 + (k % 16);
    s.seq[(size_t) (k % 16)] = (k % 5) - 2;
    s.midiOnly = (k / 300) % 5 == 4;
    s.glide = k % 2 == 0;
    s.glitch = 0.5f + 0.5f * (float) std::sin (k * 0.01);
    s.endFill = (k / 60) % 7;
    s.dropGap = ql::dropGapBeats[(size_t) ((k / 45) % 6)];
    s.tapeStop = ql::tapeStopBeats[(size_t) ((k / 110) % 5)];
    s.gapTail = (k / 33) % 2 == 0;
    s.hitFrom = 0.2f + 0.001f * (float) (k % 50);
    s.hitSync = (k / 150) % 2 == 0;
    s.lfoSync = (k / 70) % 2 == 0;
    s.lfoDepth = 0.7f;
    s.lfoTarget = (k / 35) % 3;
    s.lfoShape = (k / 20) % 9;
    s.scOn = true;
    s.scMulti = (k / 90) % 2 == 0;
    s.widthType = (k / 55) % 4;
    s.echoType = (k / 65) % 5;
    s.revType = (k / 75) % 7;
    s.echoBand[1] = (k / 85) % 2 == 0;
    s.bandLow = 100.0f + (float) (k % 200);
    s.gateS = 0.5f;
    s.voiceGateMix = 0.5f;
    s.input = (k / 120) % 2 == 0 ? 0.8f : 0.0f;
    s.revPre = (k / 95) % 2 == 0 ? 30.0f : 0.0f;
    s.delay = 0.6f;
    s.rateGate = s.pattern == ql::ratePatternIndex;

    for (int m = 0; m < ql::numModSlots; ++m)
    {
        auto& mod = s.mods[(size_t) m];
        mod.on = true;
        mod.sync = (k + m) % 2 == 0;
        // Targets cycle through 0 to 12, moving every 10 steps, with each slot offset by 4 from
        // the one before.
        mod.target = (k / 10 + m * 4) % 13;
        mod.shape = (k + m) % 9;
        mod.depth = 0.3f;
    }

    // Lanes are counted from 1, as in the curve fill before the loop, so lane 0 keeps what Lanes
    // gives it.
    for (int lane = 1; lane < ql::numLanes; ++lane)
    {
        l.on[(size_t) lane] = true;
        s.laneLfos[(size_t) lane].on = (k + lane) % 3 == 0;
        s.laneLfos[(size_t) lane].sync = (k + lane) % 2 == 0;
        s.laneLfos[(size_t) lane].ramp = lane % 2 == 0;
    }

    l.drawn[ql::laneHitRate] = (k / 200) % 2 == 0;
    // One point of the hit-rate curve and one of the build curve are rewritten each step, at k and
    // k x 7 modulo laneResolution, so the curves change between segments.
    l.curves[ql::laneHitRate][(size_t) (k % ql::laneResolution)] = (float) ((k * 37) % 100) / 100.0f;
    l.curves[ql::laneBuild][(size_t) ((k * 7) % ql::laneResolution)] = (float) ((k * 11) % 100) / 100.0f;
    l.masterOn = (k / 140) % 2 == 0;
}
} // namespace

TEST (EngineRealtime, ProcessNeverAllocatesAfterPrepare)
{
    constexpr double rate = 48000.0;
    constexpr int maxBlock = 512;

    auto engine = std::make_unique<ql::Engine>();
    // prepare gets the largest block the loop uses, 512 samples, and runs before counting is
    // switched on.
    engine->prepare (rate, maxBlock);

    // Everything the message thread makes is made before counting starts, and stays alive, so
    // swapping pointers during the run never frees an object on the "audio thread".
    std::vector<std::shared_ptr<const ql::SampleData>> samples {
        makeTone (48000, 48000.0, 2, 220.0), makeTone (30000, 44100.0, 1, 330.0), makeTone (9000, 96000.0, 2, 110.0),
        makeTone (20000, 48000.0, 1, 440.0), makeTone (100, 48000.0, 1, 1000.0)
    };

    std::vector<std::shared_ptr<const ql::NotePattern>> notePatterns;
    for (int i = 0; i < 3; ++i)
    {
        auto np = std::make_shared<ql::NotePattern>();
        np->bars = 1 + i;
        for (int n = 0; n < 6 + 4 * i; ++n)
            np->notes.push_back ({ 0.5 * n + 0.125 * i, 0.4, (n * 5) % 12 - 6 });
        notePatterns.push_back (np);
    }

    std::vector<std::shared_ptr<const ql::ChopPattern>> chopPatterns;
    // Styles 1, 4, ..., 22 give eight chop patterns, each seeded with 1234 plus its style.
    for (int style = 1; style <= 22; style += 3)
    {
        auto cp = std::make_shared<ql::ChopPattern>();
        ql::generateChops (style, 4, 1234u + (unsigned) style, *cp);
        chopPatterns.push_back (cp);
    }

    std::vector<std::shared_ptr<const ql::CustomPattern>> customs;
    for (int i = 0; i < 2; ++i)
    {
        auto cp = std::make_shared<ql::CustomPattern>();
        cp->pattern = i * 3;
        cp->bars = 4;
        // Forty hits 0.4 beats apart end at beat 15.6, inside the 16 beats given to finaliseHits,
        // and every third hit lasts 0.7 beats.
        for (int h = 0; h < 40; ++h)
        {
            ql::Hit hit;
            hit.time = 0.4 * h;
            hit.duration = (h % 3 == 0) ? 0.7 : 0.0;
            cp->hits.push_back (hit);
        }
        ql::finaliseHits (cp->hits, 16.0, false);
        customs.push_back (cp);
    }

    // Every lane on and off its rest value, so every effect stage works on real signal.
    auto scenario = std::make_unique<Scenario>();
    for (int lane = 1; lane < ql::numLanes; ++lane)
        scenario->lanes.curves[(size_t) lane].fill (0.6f);
    // samples holds five tones indexed by slot, so this loop needs numSlots to be at most five.
    for (int slot = 0; slot < ql::numSlots; ++slot)
    {
        engine->setSample (slot, samples[(size_t) slot]);
        scenario->settings.slots[(size_t) slot].level = 0.6f;
        scenario->settings.slots[(size_t) slot].mode = slot % 3;
        scenario->settings.slots[(size_t) slot].loop = slot == 3;
        scenario->settings.slots[(size_t) slot].reverse = slot == 1;
        scenario->settings.slots[(size_t) slot].decay = slot == 2 ? 0.3f : 0.0f;
        scenario->settings.slots[(size_t) slot].attack = 0.002f;
        scenario->settings.slots[(size_t) slot].release = 0.05f;
    }

    // Both buffers are sized once at maxBlock; each process call below gets a count n that never
    // exceeds it.
    juce::AudioBuffer<float> out (2, maxBlock);
    juce::AudioBuffer<float> input (2, maxBlock);
    for (int i = 0; i < maxBlock; ++i)
    {
        input.setSample (0, i, 0.3f * (float) std::sin (i * 0.05));
        input.setSample (1, i, 0.3f * (float) std::cos (i * 0.03));
    }

    // Warm-up pass outside the count: settles nothing the engine should need, but keeps the
    // test honest about first-use work in the test's own helpers.
    vary (*scenario, 0);

    double beat = 0.0;
    // Includes single samples, odd sizes and the full 512, so split and tiny blocks are counted
    // too.
    const int sizes[] = { 512, 1, 17, 100, 32, 33, 256, 7 };

    counting = true;

    for (int k = 0; k < 6000; ++k)
    {
        vary (*scenario, k);
        const auto& s = scenario->settings;

        if (k % 250 == 0)
        {
            engine->setNotePattern (notePatterns[(size_t) ((k / 250) % notePatterns.size())]);
        }
        if (k % 180 == 0)
            engine->setChopPattern (chopPatterns[(size_t) ((k / 180) % chopPatterns.size())]);
        if (k % 400 == 0)
        {
            engine->setCustomPattern (customs[(size_t) ((k / 400) % customs.size())]);
        }

        // A note is queued every 9 steps. On every 18th step it is released at once, and && makes
        // releaseNote run only when queueNote returned true.
        if (k % 9 == 0 && engine->queueNote (48 + k % 24, 0.7f) && k % 18 == 0)
            engine->releaseNote (48 + k % 24);
        if (k % 31 == 0)
            engine->resyncPending = true;
        if (k % 500 == 499)
            engine->stopTransport();

        // holdPos is 2.5 for steps 2100 to 2799 and 4900 to 5599, where (k / 700) mod 4 is 3, and
        // -1 otherwise. inputFadeCount is cleared only at the first step of each such stretch.
        engine->holdPos = (k / 700) % 4 == 3 ? 2.5 : -1.0;
        if (engine->holdPos >= 0.0 && k % 700 == 0)
            engine->inputFadeCount = 0;

        const int n = sizes[k % 8];
        const double bpm = 60.0 + (k % 5) * 30.0;
        // running is false for steps 4000 to 4799, so rendering with the transport stopped is
        // counted too.
        const bool running = (k / 800) % 6 != 5;
        engine->process ({ &out, 0, n, beat, bpm, running, k % 3 == 0 ? -1.0e9 : beat + 3.0, &input }, s, scenario->lanes);
        // The beat advances by n samples at the current tempo; 512 samples at 120 bpm and 48 kHz
        // is 512 x 2 / 48000, about 0.0213 beats.
        beat += n * bpm / 60.0 / rate;

        // Meter reads as the processor does them.
        engine->compMeter = 0.0f;
        engine->limiterMeter = 1.0f;
    }

    counting = false;
    // A positive sample clock shows that process really ran before the zero count is judged.
    EXPECT_GT (ql::EngineTestAccess::sampleClock (*engine), 0);
    if (! testalloc::countingWorks)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    EXPECT_EQ (allocations.load(), 0);

    // Sanity: the counters do count.
    static int* volatile probe = nullptr;
    // The pointer is static and volatile, so the allocation is kept. It is made with counting on
    // and deleted after counting stops, so the counter must rise by at least one.
    counting = true;
    probe = new int (3);
    counting = false;
    delete probe;
    EXPECT_GE (allocations.load(), 1);
}
