#include "processor/ParameterRefs.h"

void setPlainValue (juce::RangedAudioParameter* parameter, float plainValue)
{
    if (parameter == nullptr)
        return;

    const auto normalised = parameter->convertTo0to1 (plainValue);
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

void ParamRef::set (float plainValue)
{
    if (parameter == nullptr)
        fallback.store (plainValue);
    else
        setPlainValue (parameter, plainValue);
}
