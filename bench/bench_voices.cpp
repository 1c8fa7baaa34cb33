// Cost of the voice renderer alone, per playback mode (Repitch, Warp, Formant): 96 voices on five
// stereo tones (two at 44.1 kHz, three at 48 kHz, slot pitches -6 to +6 semitones) rendered at
// 48 kHz in 32-sample control chunks, nothing else of the engine running. Reports the CPU time per
// voice and output sample and the real-time factor of the 96 voices.
//   steady      every voice in the middle of a long sample: the common case of a dense build
//   lifecycle   short windows with start and end fades, attack, decay and gate release, so the
//               voices keep passing their edges and ending (ended voices restart between batches)
// kernelVoices is the yardstick the modes are held against: the bare interpolating kernel, the
// same 96 voices read at the same steps by a plain stereo linear-interpolation loop with a gain
// and nothing else (no edges, no levels, no grains).

#include "engine/Engine.h"
#include "support/EngineTestAccess.h"

#include "bench/RealTime.h"
#include "bench/Tones.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int chunksPerBatch = 32; // timed together, so the clock's own cost stays out of the figure

struct VoiceRig
{
    VoiceRig (int mode, bool lifecycle) : out (2, ql::controlChunkSize)
    {
        engine.prepare (rate, 512);
        const double seconds = lifecycle ? 0.4 : 6.0;
        for (int slot = 0; slot < ql::numSlots; ++slot)
        {
            samples[(size_t) slot] = benchtone::makeTone (seconds, slot % 2 == 0 ? 48000.0 : 44100.0, 2, 110.0 * (slot + 1));
            auto& ss = slots[(size_t) slot];
            ss.mode = mode;
            ss.pitch = (float) (slot * 3 - 6);
            ss.release = 0.05f;
            if (lifecycle)
            {
                ss.start = 0.1f;
                ss.length = 0.6f;
                ss.attack = 0.005f;
                ss.decay = 1.0f;
            }
        }
        gate = lifecycle ? 0.5f : 0.0f;

        settings.bars = 8;
        ctx.settings = &settings;
        ctx.out = &out;
        ctx.numOutChannels = 2;
        CallRequest request;
        ctx.call = ql::computeCallValues (request, settings);
        ctx.ctl.pitchSemis = 0.0f;
        ctx.ctl.chopRate = 1.0f;
    }
    using CallRequest = ql::CallRequest;

    /** Starts every inactive voice, each on the next slot in turn, a little later in its sample
        than the one before so the voices do not run in lockstep. */
    void fillVoices()
    {
        int slot = 0;
        for (auto& v : ql::EngineTestAccess::voices (engine))
        {
            if (v.active)
                continue;
            ql::Hit hit;
            hit.length = 0.25;
            auto& started = ql::EngineTestAccess::startVoice (engine, *samples[(size_t) slot], hit, 0, 0.0f, 0.0f, gate,
                                                             0.1f, 120.0 / 60.0 / rate, slots[(size_t) slot]);
            started.pos += started.dir * (double) ((&started - ql::EngineTestAccess::voices (engine).data()) * 97);
            slot = (slot + 1) % ql::numSlots;
        }
    }

    /** Renders one batch of chunks; returns the voice-samples rendered (voices active at each chunk's start). */
    double renderBatch()
    {
        double voiceSamples = 0.0;
        for (int c = 0; c < chunksPerBatch; ++c)
        {
            ctx.beginChunk (0, ql::controlChunkSize);
            out.clear();
            voiceSamples += (double) engine.activeVoiceCount() * ql::controlChunkSize;
            ql::EngineTestAccess::renderVoices (engine, ctx);
        }
        return voiceSamples;
    }

    ql::Engine engine;
    ql::Settings settings;
    std::array<std::shared_ptr<const ql::SampleData>, ql::numSlots> samples;
    std::array<ql::SlotSettings, ql::numSlots> slots;
    float gate = 0.0f;
    juce::AudioBuffer<float> out;
    ql::ChunkContext ctx;
};

void voices (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    const bool lifecycle = state.range (1) != 0;
    VoiceRig rig (mode, lifecycle);
    const int batches = (int) (rate / (ql::controlChunkSize * chunksPerBatch)); // about one second of audio

    double audioSeconds = 0.0, voiceSamples = 0.0, seconds = 0.0;
    for (auto _ : state)
    {
        double iteration = 0.0;
        if (! lifecycle)
            for (auto& v : ql::EngineTestAccess::voices (rig.engine))
                v.active = false;
        for (int b = 0; b < batches; ++b)
        {
            rig.fillVoices();
            const auto t0 = benchrt::Clock::now();
            voiceSamples += rig.renderBatch();
            iteration += std::chrono::duration<double> (benchrt::Clock::now() - t0).count();
            benchmark::DoNotOptimize (rig.out.getReadPointer (0));
        }
        state.SetIterationTime (iteration);
        seconds += iteration;
        audioSeconds += batches * chunksPerBatch * ql::controlChunkSize / rate;
    }

    benchrt::reportRealTime (state, audioSeconds);
    state.counters["ns_per_voice_sample"] = 1.0e9 * seconds / std::max (voiceSamples, 1.0);
    static const char* names[] = { "Repitch", "Warp", "Formant" };
    state.SetLabel (std::string (names[mode]) + (lifecycle ? ", lifecycle" : ", steady"));
}

struct KernelReader
{
    const float* l;
    const float* r;
    double start, pos, step;
    float gain;
};

/** One chunk of the bare kernel (out of line, so instruction counters can pick it out). */
__attribute__ ((noinline)) void renderKernelChunk (std::vector<KernelReader>& readers, float* outL, float* outR)
{
    for (auto& k : readers)
    {
        double pos = k.pos;
        for (int j = 0; j < ql::controlChunkSize; ++j, pos += k.step)
        {
            const auto i = (int) pos;
            const auto f = (float) (pos - i);
            outL[j] += (k.l[i] + (k.l[i + 1] - k.l[i]) * f) * k.gain;
            outR[j] += (k.r[i] + (k.r[i + 1] - k.r[i]) * f) * k.gain;
        }
        k.pos = pos;
    }
}

void kernelVoices (benchmark::State& state)
{
    VoiceRig rig (0, false);
    rig.fillVoices();
    std::vector<KernelReader> readers;
    for (auto& v : ql::EngineTestAccess::voices (rig.engine))
        readers.push_back ({ v.sample->audio.getReadPointer (0), v.sample->audio.getReadPointer (1), v.pos, v.pos,
                             v.startRate * v.dir, v.amp });
    const int chunks = (int) (rate / ql::controlChunkSize); // about one second of audio

    double audioSeconds = 0.0, voiceSamples = 0.0, seconds = 0.0;
    for (auto _ : state)
    {
        for (auto& k : readers)
            k.pos = k.start;
        const auto t0 = benchrt::Clock::now();
        for (int c = 0; c < chunks; ++c)
        {
            rig.out.clear();
            renderKernelChunk (readers, rig.out.getWritePointer (0), rig.out.getWritePointer (1));
            benchmark::DoNotOptimize (rig.out.getReadPointer (0));
        }
        const double iteration = std::chrono::duration<double> (benchrt::Clock::now() - t0).count();
        state.SetIterationTime (iteration);
        seconds += iteration;
        voiceSamples += (double) readers.size() * chunks * ql::controlChunkSize;
        audioSeconds += chunks * ql::controlChunkSize / rate;
    }

    benchrt::reportRealTime (state, audioSeconds);
    state.counters["ns_per_voice_sample"] = 1.0e9 * seconds / std::max (voiceSamples, 1.0);
    state.SetLabel ("bare kernel, steady");
}
} // namespace

BENCHMARK (kernelVoices)->Apply ([] (auto* b) { benchrt::realTime (b, 1); });
BENCHMARK (voices)
    ->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 2, 0 })
    ->Args ({ 0, 1 })->Args ({ 1, 1 })->Args ({ 2, 1 })
    ->Apply ([] (auto* b) { benchrt::realTime (b, 1); });
