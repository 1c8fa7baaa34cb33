/*
 * Writes host parameters from code: a plain value is converted through the parameter's range, set,
 * then announced to listeners; ParamRef::set stores into its own atomic when it has no parameter.
 */
#include "processor/ParameterRefs.h"

void setNormalisedValue (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}

void setPlainValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    setNormalisedValue (parameter, parameter.convertTo0to1 (plainValue));
}

void setPlainValue (juce::RangedAudioParameter* parameter, float plainValue)
{
    if (parameter != nullptr)
        setPlainValue (*parameter, plainValue);
}

void ParamRef::set (float plainValue)
{
    if (parameter == nullptr)
    {
        fallback.store (plainValue);
        // The count rises after the store, so a reader that acquires the new count also sees the
        // value.
        fallbackStores.fetch_add (1, std::memory_order_release);
    }
    else
        setPlainValue (*parameter, plainValue);
}
