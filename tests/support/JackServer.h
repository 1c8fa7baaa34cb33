#pragma once

// A JACK server of a test's own: jackd with the dummy back end (no sound card), under a name
// unique to the test process, which JACK clients of this process and its children then find
// (JACK_DEFAULT_SERVER). Skipping is the caller's: started() is false without jackd.

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testaudio
{
/** A JACK server of its own (a unique name, the dummy back end), stopped when it goes. */
class JackServer
{
public:
    JackServer() : name ("vellicor-test-" + juce::String (::getpid()))
    {
        const auto jackd = findProgram ("jackd");
        if (jackd.isEmpty())
            return;

        pid = ::fork();
        if (pid == 0)
        {
            ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
            const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".log");
            if (std::freopen (out.getFullPathName().toRawUTF8(), "w", stdout) == nullptr
                || std::freopen (out.getFullPathName().toRawUTF8(), "w", stderr) == nullptr)
                ::_exit (127);
            ::execl (jackd.toRawUTF8(), "jackd", "--no-realtime", "-n", name.toRawUTF8(), "-d", "dummy", "-r",
                     "48000", "-p", "256", (char*) nullptr);
            ::_exit (127);
        }

        // Clients of this process find the server by its name.
        ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    }

    ~JackServer()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            int status = 0;
            ::waitpid (pid, &status, 0);
        }
        ::unsetenv ("JACK_DEFAULT_SERVER");
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".log").deleteFile();
    }

    bool started() const noexcept { return pid > 0; }

    /** Whether the server still runs (it stops at once when it cannot start). */
    bool running() const noexcept
    {
        int status = 0;
        return pid > 0 && ::waitpid (pid, &status, WNOHANG) == 0;
    }

    static juce::String findProgram (const juce::String& program)
    {
        for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            if (const auto f = juce::File (dir).getChildFile (program); dir.startsWith ("/") && f.existsAsFile())
                return f.getFullPathName();
        return {};
    }

    const juce::String name;

private:
    pid_t pid = -1;
};
} // namespace testaudio
