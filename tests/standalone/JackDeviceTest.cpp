// The Standalone apps' audio settings offer JACK beside ALSA: with a JACK server running (its
// dummy back end, no sound card needed), the device manager the Standalone uses lists the JACK
// type, opens it and plays the plug-in through it.

#include "processor/PluginProcessor.h"
#include "support/JackServer.h"
#include "support/JuceEnvironment.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

namespace
{
using testaudio::JackServer;

/** Counts the blocks the plug-in renders and watches that they stay finite. */
struct CountingCallback : public juce::AudioIODeviceCallback
{
    explicit CountingCallback (juce::AudioIODeviceCallback& playerToWrap) : player (playerToWrap) {}

    void audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out, int numOut, int n,
                                           const juce::AudioIODeviceCallbackContext& context) override
    {
        player.audioDeviceIOCallbackWithContext (in, numIn, out, numOut, n, context);
        for (int ch = 0; ch < numOut; ++ch)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (out[ch][i]))
                    finite = false;
        blocks.fetch_add (1);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* d) override { player.audioDeviceAboutToStart (d); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    juce::AudioIODeviceCallback& player;
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
};

/** Stands in for a Standalone app of a given name while it lives. */
struct NamedApp : juce::JUCEApplicationBase
{
    explicit NamedApp (juce::String appName) : name (std::move (appName)) {}

    const juce::String getApplicationName() override { return name; }
    const juce::String getApplicationVersion() override { return "0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    const juce::String name;
};

/** The ports the server lists (jack_lsp), or none without that program. */
juce::StringArray jackPorts()
{
    const auto lsp = JackServer::findProgram ("jack_lsp");
    juce::ChildProcess process;
    if (lsp.isEmpty() || ! process.start (juce::StringArray { lsp }))
        return {};
    return juce::StringArray::fromLines (process.readAllProcessOutput().trim());
}
} // namespace

TEST (StandaloneJack, ListsTheJackDeviceTypeOpensItAndPlaysThePluginThroughIt)
{
#if ! VELLICOR_JACK_BUILT
    GTEST_SKIP() << "built without JACK's headers (libjack-jackd2-dev): the apps offer ALSA only";
#endif
    JackServer server;
    if (! server.started())
        GTEST_SKIP() << "jackd is not installed (Debian package jackd2): the JACK device type is not tried";

    juce::AudioDeviceManager devices;
    juce::AudioIODeviceType* jack = nullptr;
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            jack = type;
    ASSERT_NE (jack, nullptr) << "the device manager offers no JACK type";

    // The server takes a moment to come up: the type finds its device once it is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    juce::StringArray outputs;
    while (outputs.isEmpty() && server.running() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        jack->scanForDevices();
        outputs = jack->getDeviceNames (false);
    }
    if (! server.running())
        GTEST_SKIP() << "jackd did not start here (see its log in the temporary folder)";
    ASSERT_FALSE (outputs.isEmpty()) << "no JACK device after 10 s";

    // The effect edition's app opens it: its client carries that app's name.
    NamedApp app ("Vellicor FX");
    devices.setCurrentAudioDeviceType ("JACK", true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    devices.getAudioDeviceSetup (setup);
    setup.outputDeviceName = outputs[0];
    setup.useDefaultOutputChannels = true;
    const auto error = devices.initialise (0, 2, nullptr, false, {}, &setup);
    ASSERT_TRUE (error.isEmpty()) << error;

    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_TRUE (device->isOpen());
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);

    if (const auto ports = jackPorts(); ! ports.isEmpty())
    {
        const auto ofClient = [&] (const juce::String& client)
        {
            int n = 0;
            for (const auto& port : ports)
                n += port.startsWith (client + ":") ? 1 : 0;
            return n;
        };
        EXPECT_EQ (ofClient ("Vellicor FX"), 2) << ports.joinIntoString (", ");
        EXPECT_EQ (ofClient ("Vellicor"), 0) << ports.joinIntoString (", ");
    }

    // The plug-in plays through it, as the Standalone's player does.
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    juce::AudioProcessorPlayer player;
    player.setProcessor (&processor);
    CountingCallback counter (player);
    devices.addAudioCallback (&counter);

    const auto playDeadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (counter.blocks.load() < 20 && std::chrono::steady_clock::now() < playDeadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    devices.removeAudioCallback (&counter);
    player.setProcessor (nullptr);
    devices.closeAudioDevice();

    EXPECT_GE (counter.blocks.load(), 20) << "the JACK device ran no blocks";
    EXPECT_TRUE (counter.finite.load());
}
