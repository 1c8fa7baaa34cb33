// Lines sized from what the settings reach play as the full lines do, and lines grown
// while playing keep everything they recorded.

#include "ChainKit.h"

#include "engine/LineSpans.h"

#include <gtest/gtest.h>

using namespace chaintest;

namespace
{
/** One bar of chop steps acting at any chop amount: repeats and tape slows on some steps, or a
    reverse on every step (one run of 16 beats, the longest a ring row reads back). */
std::shared_ptr<const ql::ChopPattern> ringSteps (bool reverseThroughout)
{
    auto p = std::make_shared<ql::ChopPattern>();
    p->bars = 1;
    p->steps.resize (16);
    if (reverseThroughout)
    {
        for (auto& step : p->steps)
            step.rows[2] = 7;
        return p;
    }
    p->steps[2].rows[0] = 2;   // Repeat 1/16
    p->steps[3].rows[0] = 2;
    p->steps[6].rows[4] = 10;  // Tape Slow
    p->steps[7].rows[4] = 10;
    p->steps[8].rows[4] = 10;
    p->steps[9].rows[4] = 10;
    return p;
}

/** Echo (Tape character, so its delay swings), a tape stop before the gap, the ring rows, over a tone. */
void useEverythingThatReadsBack (EffectEdition& e, bool withReverse)
{
    e.s.delay = 1.0f;
    e.lane (ql::laneDelay, 0.8f);
    e.s.echoType = 3;
    e.s.echoTime = 3; // 1/4
    e.s.dropGap = 0.5;
    e.s.tapeStop = 4.0;
    e.engine.setChopPattern (ringSteps (withReverse));
}

ql::LineSpans reachOf (const EffectEdition& e, bool withReverse)
{
    const auto chops = ringSteps (withReverse);
    return ql::lineReach (e.s, chops.get(), e.bpm, true);
}
} // namespace

TEST (LineSpans, ReachFollowsTheSettingsAndTempo)
{
    struct Case
    {
        const char* what;
        double tapeStop;
        int endFill;
        int echoTime;
        int ringCode; // on row 0, 2 or 4 of one step; 0 none
        int row;
        double bpm;
        double echoSeconds, captureSeconds;
    };
    const Case cases[] = {
        { "nothing reads the ring", 0.0, 0, 2, 0, 0, 120.0, 0.375 * 1.004, 0.0 },
        { "tape stop of 8 beats", 8.0, 0, 0, 0, 0, 120.0, 0.125 * 1.004, 2.0 },
        { "end fill 1 stops for 4 beats", 1.0, 1, 0, 0, 0, 120.0, 0.125 * 1.004, 1.0 },
        { "repeat fill", 0.0, 4, 5, 0, 0, 60.0, 2.0 * 1.004, 2.0 },
        { "reverse reaches the whole ring", 0.0, 0, 0, 7, 2, 120.0, 0.125 * 1.004, 8.0 },
        { "tape slow on the tape row", 0.0, 0, 0, 10, 4, 120.0, 0.125 * 1.004, 4.0 },
        { "a slow tempo reaches the full echo", 0.0, 0, 5, 0, 0, 20.0, 4.0, 0.0 },
        { "no tempo", 8.0, 0, 5, 0, 0, std::nan (""), 4.0, 8.0 },
    };
    for (const auto& c : cases)
    {
        ql::Settings s;
        s.tapeStop = c.tapeStop;
        s.endFill = c.endFill;
        s.echoTime = c.echoTime;
        ql::ChopPattern chops;
        chops.steps.resize (16);
        chops.steps[5].rows[(size_t) c.row] = (std::uint8_t) c.ringCode;

        const auto reach = ql::lineReach (s, &chops, c.bpm, false);
        EXPECT_NEAR (reach.echoSeconds, c.echoSeconds, 1e-9) << c.what;
        EXPECT_NEAR (reach.captureSeconds, c.captureSeconds, 1e-9) << c.what;
        EXPECT_FALSE (reach.input) << c.what;
    }

    // Out-of-range settings reach no further than the full lines.
    ql::Settings wild;
    wild.tapeStop = 1.0e300;
    wild.echoTime = -5;
    const auto reach = ql::lineReach (wild, nullptr, 1.0e-300, true);
    EXPECT_EQ (reach.echoSeconds, ql::LineSpans::fullEchoSeconds);
    EXPECT_EQ (reach.captureSeconds, ql::LineSpans::fullCaptureSeconds);
    EXPECT_TRUE (ql::LineSpans {}.covers (reach));
}

TEST (LineSpans, LinesSizedFromTheReachPlayAsTheFullLines)
{
    for (const bool withReverse : { false, true })
    {
        // At 300 bpm a 16-beat reverse needs less than the full ring.
        EffectEdition full (48000.0, withReverse ? 300.0 : 120.0), lean (48000.0, withReverse ? 300.0 : 120.0);
        useEverythingThatReadsBack (full, withReverse);
        useEverythingThatReadsBack (lean, withReverse);
        lean.engine.prepare (lean.sr, 512, reachOf (lean, withReverse));
        ASSERT_FALSE (lean.engine.lineSpans().covers (ql::LineSpans {}));

        // 24 beats (40 at 300 bpm): the ring rows, the tape stop and the gap, then the loop into
        // a second pass.
        const double beats = withReverse ? 40.0 : 24.0;
        const auto input = tone (220.0, full.sr, (int) (beats * 60.0 / full.bpm * full.sr));
        const auto expected = full.render (input);
        const auto got = lean.render (input);
        EXPECT_GT (rms (expected, 0, 0, expected.getNumSamples()), 0.01);
        // The same samples, but for the last bits of an interpolated read: its position is
        // wrapped by another line length.
        EXPECT_LT (largestDifference (expected, got, 0, expected.getNumSamples()), 1.0e-6) << withReverse;
    }
}

TEST (LineSpans, LinesGrownWhilePlayingKeepWhatTheyHold)
{
    EffectEdition full, grown;
    useEverythingThatReadsBack (full, false);
    useEverythingThatReadsBack (grown, false);
    grown.engine.prepare (grown.sr, 512, reachOf (grown, false));

    const auto input = tone (220.0, full.sr, (int) (24.0 * 60.0 / full.bpm * full.sr));
    const auto expected = full.render (input);

    // Grown a little every few blocks up to the full lines, so the ring wraps between growths
    // while runs and the tape stop read it, and positions on both sides of the write index move.
    juce::AudioBuffer<float> out (2, input.getNumSamples());
    out.clear();
    int growths = 0;
    for (int pos = 0, block = 0; pos < input.getNumSamples(); pos += 512, ++block)
    {
        if (block % 8 == 7)
        {
            auto spans = grown.engine.lineSpans();
            spans.captureSeconds += 0.05;
            spans.echoSeconds += 0.05;
            auto lines = grown.engine.makeLines (spans);
            if (! lines.empty())
            {
                grown.engine.adoptLines (lines);
                ++growths;
            }
        }
        const int n = std::min (512, input.getNumSamples() - pos);
        const double beat = (double) pos / grown.sr * grown.bpm / 60.0;
        ql::RenderSegment segment;
        segment.out = &out;
        segment.start = pos;
        segment.num = n;
        segment.buildBeat = beat;
        segment.bpm = grown.bpm;
        segment.running = true;
        segment.songBeat = beat;
        segment.input = &input;
        grown.engine.process (segment, grown.s, *grown.lanes);
    }
    EXPECT_GT (growths, 50);
    EXPECT_GT (grown.engine.lineSpans().captureSeconds, 7.0);

    // Taken lines hand the old storage back; fully grown lines need nothing more.
    auto last = grown.engine.makeLines (ql::LineSpans {});
    grown.engine.adoptLines (last);
    EXPECT_TRUE (grown.engine.lineSpans().covers (ql::LineSpans {}));
    EXPECT_LT (last.capture[0].size(), (size_t) (8.0 * grown.sr));
    EXPECT_TRUE (grown.engine.makeLines (ql::LineSpans {}).empty());

    EXPECT_LT (largestDifference (expected, out, 0, out.getNumSamples()), 1.0e-6);
}

TEST (LineSpans, AnEngineWithoutInputLinesHearsNoInput)
{
    EffectEdition e;
    e.engine.prepare (e.sr, 512, ql::LineSpans { 0.0, 0.0, false });
    const auto out = e.render (tone (220.0, e.sr, 8192));
    EXPECT_TRUE (testaudio::isSilent (out));
    EXPECT_TRUE (testaudio::allFinite (out));
}
