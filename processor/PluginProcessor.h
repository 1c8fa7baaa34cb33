#pragma once

#include "engine/Engine.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The plug-in instance. One class serves both editions; which one it is
    is decided by whoever constructs it (the per-edition plug-in entry, or a
    test or tool), so the same compiled code backs both plug-ins.
*/
class QuillonAudioProcessor : public juce::AudioProcessor
{
public:
    /** Which of the two plug-ins this instance is. */
    enum class Edition
    {
        instrument, // "Vellicor": generates the build, optional sidechain input
        effect      // "Vellicor FX": runs the build over the track's audio
    };

    explicit QuillonAudioProcessor (Edition edition);
    ~QuillonAudioProcessor() override;

    Edition getEdition() const noexcept { return edition; }
    bool isEffectEdition() const noexcept { return edition == Edition::effect; }

    /** The 307 host parameters in their fixed order: the same IDs in both editions,
        which differ only in three defaults and one name. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout (Edition edition);

    /** ID of one slot parameter (slot 0..4, key such as "Level" or "Dec"). */
    static juce::String slotParamId (int slot, const char* key);

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 4.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** Host state block: the parameter tree as binary XML. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Restores a block written by getStateInformation. Anything that is not
        such a block (empty, truncated, foreign XML) is ignored and the current
        state stays as it was. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;

private:
    static BusesProperties busesFor (Edition edition);

    /** The settings snapshot of one block: the defaults with the build length, pattern and
        the edition's flags. */
    ql::Settings makeSettings() const noexcept;

    const Edition edition;

    // The audio side: one engine, its lane copy and the scratch copy of the incoming track.
    ql::Engine engineA;
    ql::Lanes audioLanes;
    juce::AudioBuffer<float> dryInput;
    double stoppedBeat = 0.0;

    std::atomic<float>* patternValue = nullptr;
    std::atomic<float>* lengthValue = nullptr;
    std::atomic<float>* tempoValue = nullptr;
    std::atomic<float>* inputValue = nullptr;
    std::atomic<float>* gateMixValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonAudioProcessor)
};
