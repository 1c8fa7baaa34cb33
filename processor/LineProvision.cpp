// The engines' echo line and capture ring hold only what the settings and the tempo can reach.
// prepareToPlay sizes them for the settings of that moment; when a setting or the tempo later
// asks for more, longer lines are made here on the message thread and handed to the engines
// under the model lock, keeping what the old lines recorded. The audio thread never allocates:
// until the longer lines arrive (a setting changed from the message thread grows them at once,
// host automation and tempo changes within a timer period) the echo holds its longest delay
// and the ring rows read the past the ring holds.

#include "processor/PluginProcessor.h"

#include "engine/LineSpans.h"
#include "processor/HostSafeTimer.h"

namespace
{
constexpr double tempoMargin = 4.0 / 3.0;  // the lines also reach at a tempo 25 % slower
constexpr int watchIntervalMs = 250;
const char* const reachSettings[] { "echoTime", "tapeStop", "endFill" };
} // namespace

/** Grows the lines when one of the settings that move their reach changes, and checks the tempo
    on a timer. */
class QuillonAudioProcessor::LineKeeper final : private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit LineKeeper (QuillonAudioProcessor& p) : owner (p)
    {
        for (const auto* id : reachSettings)
            owner.apvts.addParameterListener (id, this);
        // Without a message loop (a command-line render) there is nothing to run a timer.
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            watch = std::make_unique<HostSafeTimer> (watchIntervalMs, [this] { grow(); });
    }

    ~LineKeeper() override
    {
        // Hosts destroy plug-ins on threads of their own, while the timer may be growing lines.
        HostSafeTimer::retire (std::move (watch));
        for (const auto* id : reachSettings)
            owner.apvts.removeParameterListener (id, this);
    }

    void check()
    {
        if (watch != nullptr)
            watch->runCheck();
    }

private:
    void parameterChanged (const juce::String&, float) override
    {
        // A change on the audio thread (host automation) or a host's own thread waits for the timer.
        if (juce::MessageManager::existsAndIsCurrentThread())
            grow();
    }

    void grow()
    {
        const auto held = owner.lockState();
        owner.growLines (owner.chopPattern.get());
    }

    QuillonAudioProcessor& owner;
    std::unique_ptr<HostSafeTimer> watch;
};

ql::LineSpans QuillonAudioProcessor::wantedLines (const ql::ChopPattern* chops) const
{
    return ql::lineReach (makeSettings(), chops, hostBpm.load(), isEffectEdition()).slowedBy (tempoMargin);
}

void QuillonAudioProcessor::growLines (const ql::ChopPattern* chops)
{
    const auto wanted = wantedLines (chops);

    for (auto* engine : { &engineA, &engineB })
    {
        // Lines that reach far enough cost no lock: the timer asks four times a second, and a
        // block that finds the model lock held renders nothing of the build. The reach is read
        // without that lock since only prepareToPlay and this change it, both under the state lock.
        if (! engine->isPrepared() || engine->lineSpans().covers (wanted))
            continue;

        ql::Engine::GrownLines lines;
        {
            const juce::SpinLock::ScopedLockType lock (modelLock);
            lines = engine->planLines (wanted);
        }
        if (lines.empty())
            continue;

        lines.allocate(); // away from the lock; the old storage is freed with `lines`

        const juce::SpinLock::ScopedLockType lock (modelLock);
        engine->adoptLines (lines);
    }
}

void QuillonAudioProcessor::startLineKeeper()
{
    lineKeeper.reset (new LineKeeper (*this));
}

void QuillonAudioProcessor::checkLineReach()
{
    if (lineKeeper != nullptr)
        lineKeeper->check();
}

void QuillonAudioProcessor::LineKeeperDeleter::operator() (LineKeeper* keeper) const noexcept
{
    delete keeper;
}
