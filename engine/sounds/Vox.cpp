// placeholder until the family lands
#include "engine/sounds/SoundFamilies.h"

namespace ql::synth
{

void makeVox (int, Frame& frame)
{
    frame.makeBuffer (0.01, 1); // placeholder until the family lands
}

} // namespace ql::synth
