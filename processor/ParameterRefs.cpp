#include "processor/ParameterRefs.h"

void ParamRef::set (float plainValue)
{
    if (parameter == nullptr)
    {
        fallback.store (plainValue);
        return;
    }

    // No change gesture: the value is set from code, and the host hears it as automation would.
    const auto normalised = parameter->convertTo0to1 (plainValue);
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}
