// Counts heap allocations so the test can prove the chain renders without allocating.

#include "EffectRig.h"

#include "engine/ChopPatterns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Counts calls to the replaced global operator new; relaxed order is enough because only the total
// is read.
std::atomic<long> allocations { 0 };
}

// Replacing the global operator new routes every heap allocation in the test binary through the
// counter, including those made inside library code.
void* operator new (std::size_t size)
{
    allocations.fetch_add (1, std::memory_order_relaxed);
    // A zero-byte request asks malloc for one byte so it still gets a usable pointer of its own.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Memory now comes from malloc, so both delete forms must hand it back with free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

using namespace ql;
using namespace ql::test;

TEST (EffectChainRealtime, RenderingNeverAllocates)
{
    EffectRig rig (48000.0, 2);
    auto& s = rig.s;
    s.dropGap = 1.0;
    s.tapeStop = 2.0;
    s.endFill = 4;
    s.widthType = 2;
    s.echoType = 3;
    s.revPre = 30.0f;
    s.echoBand = { false, true, true };
    s.scOn = s.scMulti = true;
    s.compOn = s.limOn = s.autoGain = true;
    s.lfoTarget = 2;
    s.rateGate = true;
    s.seqOn = true;
    rig.hits.push_back ({ 0.0, 1.0, 1.0f, 0.0, 3.0f, true });
    rig.hits.push_back ({ 1.0, 7.0, 1.0f, 0.0, 0.0f, false });
    auto chops = std::make_shared<ChopPattern>();
    generateChops (18, 2, 3u, *chops);
    rig.ctx.chopPattern = chops.get();
    rig.refreshCall();

    // Five seconds at 48 kHz, 240000 samples, so many 32-sample chunks pass through each stage.
    const int num = 48000 * 5;
    std::vector<float> in ((size_t) num, 0.25f), l ((size_t) num, 0.1f), r ((size_t) num, -0.1f);
    rig.setInput (in, in);
    const EffectRig::Stage whole = [] (EffectChain& ch, ChunkContext& cx) { ch.processChunk (cx); };
    const std::function<void (ChunkContext&)> controls = [] (ChunkContext& cx)
    {
        cx.ctl.pitchSemis = 7.0f;
        cx.ctl.hpAmount = 0.3f;
        cx.ctl.lpAmount = 0.5f;
        cx.ctl.reverbAmount = 0.6f;
        cx.ctl.echoAmount = 0.6f;
        cx.ctl.widthUp = 0.5f;
        cx.ctl.chopAmount = 1.0f;
        cx.ctl.lfoDepthAmount = 0.5f;
    };

    // The count is taken after all setup has allocated, so only what run does is measured,
    // including its own call to refreshCall.
    const long before = allocations.load();
    rig.run (l, &r, whole, 0.0, controls);
    EXPECT_EQ (allocations.load() - before, 0);
}
