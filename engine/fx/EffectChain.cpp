#include "engine/fx/EffectChain.h"

namespace ql
{

EffectChain::EffectChain() = default;
EffectChain::~EffectChain() = default;

void EffectChain::prepare (double sr, int)
{
    sampleRate = sr;
    lookahead = sr * 0.0015 < 1.0 ? 1 : (int) (sr * 0.0015 + 0.5);
    compMeter = 0.0f;
    limiterMeter = 1.0f;
}

void EffectChain::reset() {}

void EffectChain::inputPath (ChunkContext&) {}
void EffectChain::filters (ChunkContext&) {}
void EffectChain::chopGate (ChunkContext&) {}
void EffectChain::bandWidthSends (ChunkContext&) {}
void EffectChain::echoReverb (ChunkContext&) {}
void EffectChain::capture (ChunkContext&) {}
void EffectChain::volume (ChunkContext&) {}
void EffectChain::outputStage (ChunkContext&) {}

} // namespace ql
