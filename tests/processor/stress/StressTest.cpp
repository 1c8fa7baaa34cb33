// Both editions through the processor for thousands of blocks of random length, at three sample
// rates with re-prepares, under fuzzed transport, dense MIDI and bursting input, while another
// thread hands over samples and patterns, arms MIDI learn and clip capture and moves switches.
// Also built with ThreadSanitizer (there the allocation count is off: the sanitizer owns the
// allocator).

#include "engine/ChopPatterns.h"
#include "engine/HitPatterns.h"
#include "engine/Melodies.h"
#include "engine/sounds/Builtins.h"
#include "processor/PluginProcessor.h"
#include "support/CountingAllocator.h"
#include "support/CountingLocks.h"
#include "support/JuceEnvironment.h"
#include "support/ScriptedPlayHead.h"

#include <gtest/gtest.h>

#include <iostream>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

namespace
{
using testaudio::ScriptedPlayHead;
using Edition = QuillonAudioProcessor::Edition;
using Info = juce::AudioPlayHead::PositionInfo;

// The block size given to prepareToPlay. Real blocks are 1 + random() % 712, so 1 to 712 samples,
// up to 200 past this.
constexpr int announcedBlock = 512;
// Three rates at 4000 blocks each gives the 12000 blocks checked at the end.
constexpr int blocksPerRate = 4000;

/** The message side: hands patterns and samples over, arms learn and capture, moves switches,
    until told to stop. Everything it hands over is made before the audio side starts. */
class MessageSide
{
public:
    // Everything is built before the thread starts at the end of the constructor, so run only
    // reads vectors that are already complete.
    explicit MessageSide (QuillonAudioProcessor& p) : processor (p)
    {
        // The null entry means that some hand-overs empty a slot.
        for (int n : { 0, 5, 17, 40 })
            samples.push_back (ql::makeBuiltin (n));
        samples.push_back (nullptr);

        for (int i = 0; i < 3; ++i)
        {
            // Three patterns of 1, 2 and 4 bars, which is 4, 8 and 16 beats. The 20 hits are
            // spaced 0.2, 0.4 and 0.6 beats apart, so the last hits fall at 3.8, 7.6 and 11.4
            // beats, all inside their patterns.
            auto custom = std::make_shared<ql::CustomPattern>();
            custom->pattern = i;
            custom->bars = 1 << i;
            for (int h = 0; h < 20; ++h)
            {
                ql::Hit hit;
                hit.time = 0.2 * h * (i + 1);
                custom->hits.push_back (hit);
            }
            ql::finaliseHits (custom->hits, custom->bars * 4.0, false);
            customs.push_back (custom);

            auto chops = std::make_shared<ql::ChopPattern>();
            ql::generateChops (3 + 5 * i, 2, 99u + (unsigned) i, *chops);
            choppers.push_back (chops);
            melodies.push_back (std::make_shared<const ql::NotePattern> (ql::midiMelody (i)));
        }

        // Parameter positions for learn. indexOf gives -1 for an id it does not find.
        for (const char* id : { "hp", "lp", "reverb", "delay", "pitch", "gate", "width", "pan", "glitch" })
            learnable.push_back (indexOf (id));

        thread = std::thread ([this] { run(); });
    }

    // If an ASSERT returns early from stress, the destructor still joins the thread. Destroying a
    // std::thread that can still be joined calls std::terminate.
    ~MessageSide() { stop(); }

    // Checking joinable lets stop run twice: once explicitly and once from the destructor.
    void stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
    }

    // Counts the actions taken. The audio loop reads it to keep pace with this side.
    std::atomic<int> handOvers { 0 };

private:
    int indexOf (const juce::String& id) const
    {
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]); p != nullptr && p->paramID == id)
                return i;
        return -1;
    }

    // Converts a plain value to the parameter's 0 to 1 range. An id that is not found is skipped.
    void set (const char* id, float plainValue)
    {
        if (auto* p = processor.apvts.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    // A seeded loop that takes one of twelve actions, sleeps, and repeats until done is set.
    void run()
    {
        std::mt19937 random (7);
        // Returns 0 to n - 1 by modulo.
        auto pick = [&random] (int n) { return (int) (random() % (unsigned) n); };

        while (! done)
        {
            switch (pick (12))
            {
                case 0: processor.setSlotSample (pick (5), samples[(size_t) pick ((int) samples.size())], "stress"); break;
                // One time in three the custom pattern is cleared. Otherwise one of the three is
                // drawn with a fresh pick.
                case 1: processor.setCustomPattern (pick (3) == 0 ? nullptr : customs[(size_t) pick (3)]); break;
                case 2: processor.setChopPattern (choppers[(size_t) pick (3)]); break;
                case 3: processor.setNotePattern (melodies[(size_t) pick (3)]); break;
                case 4: processor.pendingLearn = pick (4) == 0 ? 5000 : learnable[(size_t) pick ((int) learnable.size())]; break;
                // This side only arms from state 0 and releases from state 3. States in between
                // are left to the audio side.
                case 5:
                    if (processor.captureState == 0)
                    {
                        processor.captureBars = 1 + pick (2);
                        processor.captureState = 1;
                    }
                    else if (processor.captureState == 3)
                    {
                        // Read what was captured, as the pattern page does.
                        long sum = 0;
                        // Reads every captured event the audio side reported, as the comment above
                        // says the pattern page does.
                        for (int i = 0; i < processor.captureCount; ++i)
                            sum += processor.captureEvents[(size_t) i].note;
                        processor.captureState = sum >= 0 ? 0 : 1;
                    }
                    break;
                case 6: set ("trigMode", (float) pick (3)); break;
                case 7: set ("fxMode", (float) pick (3)); break;
                case 8: set (pick (2) == 0 ? "preview" : "buildOn", (float) pick (2)); break;
                case 9: set ("midiOnly", (float) pick (2)); break;
                case 10: set ("length", (float) pick (3)); set ("startBar", (float) (1 + pick (3))); break;
                default: set ("pattern", (float) pick (25)); set ("dropGap", (float) pick (6)); break;
            }
            ++handOvers;
            // Waits 50 to 449 µs between actions.
            std::this_thread::sleep_for (std::chrono::microseconds (50 + pick (400)));
        }
    }

    QuillonAudioProcessor& processor;
    std::vector<std::shared_ptr<const ql::SampleData>> samples;
    std::vector<std::shared_ptr<const ql::CustomPattern>> customs;
    std::vector<std::shared_ptr<const ql::ChopPattern>> choppers;
    std::vector<std::shared_ptr<const ql::NotePattern>> melodies;
    std::vector<int> learnable;
    // Atomic because the test thread writes it while run reads it.
    std::atomic<bool> done { false };
    std::thread thread;
};

/** The host: a transport that changes its shape every few dozen blocks. */
class FuzzedHost
{
public:
    // count is the number of shapes, and the modulo that picks a shape uses it.
    enum class Shape { steady, stopped, smallJumps, bigJumps, loop, noPlayHead, tempoOnly, sparse, preRoll, brokenTempo, rounded, count };

    explicit FuzzedHost (double rateToUse) : rate (rateToUse) {}

    /** The play head for the next block of n samples (null: none), and moves the song on. */
    juce::AudioPlayHead* next (std::mt19937& random, int n)
    {
        // blocksLeft starts at 0, so the first call picks a shape. Each shape lasts 10 to 69
        // blocks at a tempo of 60 to 199 bpm.
        if (blocksLeft-- <= 0)
        {
            shape = (Shape) (random() % (unsigned) Shape::count);
            blocksLeft = 10 + (int) (random() % 60);
            bpm = 60.0 + (double) (random() % 140);
            // A pre-roll starts the song half a beat before zero.
            if (shape == Shape::preRoll)
                beat = -0.5;
        }

        // Beats covered by n samples. At 120 bpm and 48000 Hz, a block of 512 covers 512 * 2 /
        // 48000 ≈ 0.0213 beats, so the small and big jumps sit just under and just over one such
        // block.
        const double step = n * bpm / 60.0 / rate;
        juce::Optional<Info> info = ScriptedPlayHead::at (beat, bpm);

        switch (shape)
        {
            case Shape::steady: break;
            case Shape::preRoll: break;
            case Shape::stopped: info = ScriptedPlayHead::at (beat, bpm, false); break;
            case Shape::smallJumps: beat += (random() % 2 == 0 ? 0.019 : -0.019); info = ScriptedPlayHead::at (beat, bpm); break;
            case Shape::bigJumps: beat += (random() % 2 == 0 ? 0.021 : -0.021); info = ScriptedPlayHead::at (beat, bpm); break;
            // Once past beat 8, the song goes back to beat 4.
            case Shape::loop: if (beat > 8.0) beat = 4.0; info = ScriptedPlayHead::at (beat, bpm); break;
            // The song moves on but the processor gets no play head.
            case Shape::noPlayHead: beat += step; return nullptr;
            // Tempo and the playing flag are given, but no position.
            case Shape::tempoOnly: { Info t; t.setBpm (bpm); t.setIsPlaying (true); info = t; break; }
            case Shape::sparse:
                // One block in eight gets only a sample position. The others get no info at all.
                info = random() % 8 == 0 ? juce::Optional<Info> (ScriptedPlayHead::samplesOnly ((juce::int64) (beat * 60.0 / bpm * rate), rate, bpm))
                                         : juce::Optional<Info>();
                break;
            case Shape::brokenTempo: info = ScriptedPlayHead::at (beat, std::numeric_limits<double>::quiet_NaN()); break;
            case Shape::rounded: info = ScriptedPlayHead::at (std::round (beat * 1920.0) / 1920.0, bpm); break;
            case Shape::count: break;
        }

        // The returned pointer is to the member head, so it stays valid as long as this host
        // lives.
        head.next = info;
        // A stopped transport keeps its beat. Every other shape moves on by one block.
        if (shape != Shape::stopped)
            beat += step;
        return &head;
    }

private:
    double rate;
    double bpm = 120.0;
    double beat = 0.0;
    Shape shape = Shape::steady;
    int blocksLeft = 0;
    ScriptedPlayHead head;
};

/** Dense MIDI: repeated keys, velocity-0 note-ons, controllers (some 120 and 123), bursts of
    more notes than the queue holds. */
void fillMidi (juce::MidiBuffer& midi, std::mt19937& random, int n)
{
    midi.clear();

    // A chord larger than the MIDI-only queue, at the block's end: it waits in the queue.
    if (random() % 40 == 0)
        for (int key = 30; key < 70; ++key)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), n + 2);

    // One block in ten gets 48 events, which covers all 16 channels through e % 16. Other blocks
    // get 0 to 7 events.
    const int events = random() % 10 == 0 ? 48 : (int) (random() % 8);

    for (int e = 0; e < events; ++e)
    {
        const int pos = (int) (random() % (unsigned) (n + 4)); // a few past the end: clamped
        const int key = 36 + (int) (random() % 12);
        switch (random() % 9)
        {
            case 0: case 1: case 2: midi.addEvent (juce::MidiMessage::noteOn (1 + e % 16, key, (juce::uint8) (1 + random() % 127)), pos); break;
            case 3: case 4: midi.addEvent (juce::MidiMessage::noteOff (1, key), pos); break;
            // A note-on with velocity 0, which MIDI treats as a note-off.
            case 5: midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 0), pos); break;
            // Per the MIDI standard, controller 120 is All Sound Off and 123 is All Notes Off.
            case 6: midi.addEvent (juce::MidiMessage::controllerEvent (1, random() % 2 == 0 ? 120 : 123, 0), pos); break;
            default: midi.addEvent (juce::MidiMessage::controllerEvent (1, (int) (random() % 120), (int) (random() % 128)), pos); break;
        }
    }
}

// Worst cases and totals gathered over every block of one edition.
struct Findings
{
    long blocks = 0;
    // Allocations during processBlock, leaving out blocks where the effect may grow its scratch.
    long unexpectedAllocations = 0;
    long locks = 0;
    float loudest = 0.0f;
    bool finite = true;
    int largestQueue = 0, largestCapture = 0, largestPending = 0;
    bool rolesKept = true;
    // The longest run of back-to-back blocks with a tail state other than zero since the last
    // prepare, in seconds.
    double longestTailSeconds = 0.0;
};

void stress (Edition edition, Findings& f)
{
    QuillonAudioProcessor p (edition);
    // The instrument gets a stereo input bus, so the sidechain bursts reach it. This runs before
    // MessageSide exists, so an ASSERT here has no thread to join.
    if (edition == Edition::instrument)
    {
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (p.setBusesLayout (layout));
    }

    std::mt19937 random (edition == Edition::effect ? 11 : 3);
    // Allocated once at 812 samples, more than the 712 any block needs. setSize below is asked not
    // to reallocate.
    juce::AudioBuffer<float> buffer (2, announcedBlock + 300);
    juce::MidiBuffer midi;
    // The message thread starts here and runs through all three rates.
    MessageSide messages (p);
    bool messagesStalled = false;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        FuzzedHost host (rate);
        int grown = announcedBlock; // the effect edition may grow its scratch up to here
        long tailSamples = 0;

        for (int k = 0; k < blocksPerRate; ++k)
        {
            // Prepares at blocks 0, 1500 and 3000 of each rate. Both the grown size and the tail
            // run start over after each one.
            if (k % 1500 == 0) // prepared again now and then, as hosts do
            {
                p.prepareToPlay (rate, announcedBlock);
                grown = announcedBlock;
                tailSamples = 0;
            }

            const int n = 1 + (int) (random() % (announcedBlock + 200));
            buffer.setSize (2, n, false, false, true);

            // Bursts of input: the sidechain, or the effect's track (kept below the ceiling).
            const bool burst = random() % 5 == 0;
            // The sidechain may reach 3.0. The effect's own input stays at 0.8, below the ceiling
            // of about 0.891.
            const float level = burst ? (edition == Edition::effect ? 0.8f : 3.0f) : 0.05f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, level * (float) std::sin (0.01 * (i + k * 7) * (ch + 1)));

            fillMidi (midi, random, n);
            p.setPlayHead (host.next (random, n));

            // Counting is on only around processBlock, so only allocations and locks made by the
            // audio call are counted.
            const long before = testalloc::allocations.load(), locksBefore = testlocks::locks.load();
            testalloc::counting = testlocks::counting = true;
            p.processBlock (buffer, midi);
            testalloc::counting = testlocks::counting = false;
            f.locks += testlocks::locks.load() - locksBefore;

            // Growing the effect's scratch for a block longer than announced is allowed.
            const bool mayGrow = edition == Edition::effect && n > grown;
            grown = std::max (grown, n);
            if (! mayGrow)
                f.unexpectedAllocations += testalloc::allocations.load() - before;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const float x = buffer.getSample (ch, i);
                    f.finite = f.finite && std::isfinite (x);
                    f.loudest = std::max (f.loudest, std::abs (x));
                }

            const auto v = p.getAudioSideView();
            f.largestQueue = std::max (f.largestQueue, v.queuedNotes);
            f.largestCapture = std::max (f.largestCapture, p.captureCount.load());
            f.largestPending = std::max (f.largestPending, v.pendingMidi);
            // The two engine roles must stay distinct and both valid.
            f.rolesKept = f.rolesKept && v.currentEngine != v.otherEngine && v.currentEngine >= 0 && v.otherEngine >= 0;
            // Counts samples in consecutive tail blocks and resets on a block with no tail.
            // Dividing by the rate gives seconds.
            tailSamples = v.tailState != 0 ? tailSamples + n : 0;
            f.longestTailSeconds = std::max (f.longestTailSeconds, (double) tailSamples / rate);
            ++f.blocks;

            // On a loaded machine the message side's short sleeps stretch to many milliseconds:
            // the audio side waits for it to keep pace, so the two really overlap throughout.
            // A message side that stalls is waited for once, 2 s at most: the count below then fails.
            for (int waited = 0; ! messagesStalled && messages.handOvers.load() <= f.blocks / 100; ++waited)
            {
                messagesStalled = waited >= 2000;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }
    }

    messages.stop();
    EXPECT_GT (messages.handOvers.load(), 100);

    // All notes off: nothing stays held.
    buffer.setSize (2, 64, false, false, true);
    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 10);
    p.setPlayHead (nullptr);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.getAudioSideView().heldNotes, 0);
    EXPECT_EQ (p.getAudioSideView().queuedNotes, 0);
    p.setPlayHead (nullptr);
}

TEST (ProcessorStress, BothEditionsStayFiniteBoundedAndFreeOfAllocationsAndLocks)
{
    // −1 dB as a gain: 10^(−1/20) ≈ 0.891. A tolerance of 1e-4 is allowed above it.
    const float ceiling = std::pow (10.0f, -1.0f / 20.0f);

    for (const auto edition : { Edition::instrument, Edition::effect })
    {
        Findings f;
        stress (edition, f);
        const auto name = edition == Edition::effect ? "effect" : "instrument";

        EXPECT_EQ (f.blocks, 3L * blocksPerRate) << name;
        EXPECT_TRUE (f.finite) << name;
        EXPECT_LE (f.loudest, ceiling + 1.0e-4f) << name;
        EXPECT_LE (f.largestQueue, ql::Engine::maxQueuedNotes) << name;
        EXPECT_LE (f.largestCapture, QuillonAudioProcessor::maxCaptureEvents) << name;
        EXPECT_LE (f.largestPending, 4096) << name;
        EXPECT_TRUE (f.rolesKept) << name;
        // The tail is counted in whole blocks, so one largest block may overshoot 30 s. The
        // slowest rate makes that block longest in seconds: 712 / 44100 ≈ 0.016 s.
        EXPECT_LE (f.longestTailSeconds, 30.0 + (announcedBlock + 200) / 44100.0) << name;
        // These totals are only checked when counting works, which is not the case under
        // ThreadSanitizer.
        if (testalloc::countingWorks)
            EXPECT_EQ (f.unexpectedAllocations, 0) << name;
        if (testlocks::countingWorks)
            EXPECT_EQ (f.locks, 0) << name;
        std::cout << name << ": loudest " << f.loudest << ", largest capture " << f.largestCapture << ", queue "
                  << f.largestQueue << ", kept MIDI " << f.largestPending << ", longest tail " << f.longestTailSeconds << " s\n";
    }

    if (testalloc::countingWorks)
    {
        // The counter does count.
        static int* volatile probe = nullptr;
        const long before = testalloc::allocations.load();
        testalloc::counting = true;
        probe = new int (3);
        testalloc::counting = false;
        delete probe;
        // Shows that a new made while counting is on raises the count, so a total of zero above
        // means something.
        EXPECT_GT (testalloc::allocations.load(), before);
    }
}
} // namespace
