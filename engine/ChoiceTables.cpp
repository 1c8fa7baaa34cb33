#include "engine/ChoiceTables.h"

// The tables are constexpr in the header; this unit makes sure the header stands on its own.
