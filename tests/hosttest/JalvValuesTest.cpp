// What an LV2 host that keeps its own copy of each value shows: Debian's jalv (jalv.gtk3 with
// its generic controls, on a virtual X server, over a dummy JACK server) started on each edition
// shows a new instance's values (tempo 126, not 0), and started with a saved state that holds a
// preset, that preset's values. jalv sets its controls from the plug-in's patch:Set messages,
// which its `-d` switch prints as they reach them; the last one for each parameter is what its
// control shows.

#include "ArdourFixture.h"

#include "support/JackServer.h"
#include "support/JuceEnvironment.h"
#include "support/Lv2Values.h"
#include "support/TempHome.h"

#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct Target
{
    const char* name;
    hosttest::Edition edition;
};

void PrintTo (const Target& t, std::ostream* os)
{
    *os << t.name;
}

/** Runs `command` in a process group of its own and collects what it writes to either stream
    until `enough` has held for `settleMs` (later messages may still change a value) or
    `timeoutMs` have passed; then stops the whole group (xvfb-run, its X server and jalv). */
juce::String runAndCollect (const juce::StringArray& command, const std::function<bool (const juce::String&)>& enough,
                            int timeoutMs, int settleMs)
{
    int fds[2];
    if (::pipe (fds) != 0)
        return "cannot make a pipe";

    std::vector<std::string> args;
    for (const auto& c : command)
        args.push_back (c.toStdString());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::setpgid (0, 0);
        ::dup2 (fds[1], STDOUT_FILENO);
        ::dup2 (fds[1], STDERR_FILENO);
        ::close (fds[0]);
        ::close (fds[1]);
        ::execvp (argv[0], argv.data());
        ::_exit (127);
    }
    ::close (fds[1]);
    if (pid < 0)
    {
        ::close (fds[0]);
        return "cannot start " + command[0];
    }
    ::setpgid (pid, pid); // also here: the group must exist before it is stopped

    juce::MemoryOutputStream output;
    const auto start = juce::Time::getMillisecondCounter();
    juce::uint32 enoughSince = 0;
    bool open = true;
    while (open)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now - start > (juce::uint32) timeoutMs || (enoughSince != 0 && now - enoughSince > (juce::uint32) settleMs))
            break;

        pollfd p { fds[0], POLLIN, 0 };
        if (::poll (&p, 1, 100) > 0)
        {
            char buffer[65536];
            const auto n = ::read (fds[0], buffer, sizeof (buffer));
            if (n <= 0)
                open = false;
            else
                output.write (buffer, (size_t) n);
        }
        if (enoughSince == 0 && enough (output.toString()))
            enoughSince = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
    }

    ::kill (-pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid (pid, &status, WNOHANG) == 0; ++i)
        juce::Thread::sleep (100);
    ::kill (-pid, SIGKILL); // whatever of the group is left (nothing, normally)
    ::waitpid (pid, &status, WNOHANG);
    ::close (fds[0]);
    return output.toString();
}

/** The last value jalv's controls received for each parameter, from its `-d` listing:
    "## Plugin => UI ... ##" blocks holding "patch:property <uri>" and "patch:value "v"". */
testaudio::Lv2Values shownValues (const juce::String& output)
{
    testaudio::Lv2Values values;
    bool toUi = false;
    juce::String property;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (line.startsWith ("## "))
        {
            toUi = line.startsWith ("## Plugin => UI");
            property.clear();
        }
        else if (toUi && line.contains ("patch:property <"))
            property = line.fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (">", false, false);
        else if (toUi && property.isNotEmpty() && line.contains ("patch:value \""))
            values[property.toStdString()] = line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false).getFloatValue();
    }
    return values;
}

juce::String findProgram (const juce::String& name)
{
    return testaudio::JackServer::findProgram (name);
}

class JalvValues : public ::testing::TestWithParam<Target>
{
protected:
    void SetUp() override
    {
        for (const auto* program : { "jalv.gtk3", "xvfb-run", "stdbuf", "jack_wait" })
            if (findProgram (program).isEmpty())
                GTEST_SKIP() << program << " not found: install Debian's jalv, xvfb and jackd2 (tools/bootstrap.sh does) to run the jalv checks";

        juce::String missing;
        const auto setup = hosttest::HostSetup::fromBuild (missing); // Ardour itself is not needed here
        const bool fx = GetParam().edition == hosttest::Edition::effect;
        bundle = fx ? setup.lv2Effect : setup.lv2Instrument;
        uri = fx ? setup.lv2UriEffect : setup.lv2UriInstrument;
        if (! bundle.isDirectory())
            GTEST_SKIP() << "the LV2 bundles are not built in this configuration";

        if (! server.started())
            GTEST_SKIP() << "jackd is not installed (Debian package jackd2)";
        juce::ChildProcess wait;
        if (! wait.start (juce::StringArray { findProgram ("jack_wait"), "-w", "-t", "10" }) || ! wait.waitForProcessToFinish (15000)
            || wait.getExitCode() != 0 || ! server.running())
            GTEST_SKIP() << "jackd did not start here (see its log in the temporary folder)";

        // Only our bundles, and LV2's own vocabulary.
        ::setenv ("LV2_PATH", (bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2").toRawUTF8(), 1);
        ::setenv ("JACK_NO_START_SERVER", "1", 1);
        ::setenv ("NO_AT_BRIDGE", "1", 1);
    }

    /** jalv's output, once it has shown a value for every parameter (or after a minute). */
    juce::String runJalv (const juce::StringArray& extraArguments)
    {
        juce::StringArray command { findProgram ("xvfb-run"), "-a", findProgram ("stdbuf"), "-oL",
                                    findProgram ("jalv.gtk3"), "-g", "-d" };
        command.addArray (extraArguments);
        command.add (uri);
        return runAndCollect (command, [] (const juce::String& out) { return shownValues (out).size() >= 307; }, 60000, 1500);
    }

    QuillonAudioProcessor::Edition edition() const
    {
        return GetParam().edition == hosttest::Edition::effect ? QuillonAudioProcessor::Edition::effect
                                                               : QuillonAudioProcessor::Edition::instrument;
    }

    testaudio::TempHome home; // the plug-in, in jalv, reads its settings and library from HOME
    testaudio::JackServer server;
    juce::File bundle;
    juce::String uri;
};
} // namespace

TEST_P (JalvValues, ShowTheDefaultsAfterStartUp)
{
    const auto output = runJalv ({});
    QuillonAudioProcessor fresh (edition());
    const auto shown = shownValues (output);
    testaudio::expectLv2Values (shown, testaudio::lv2ValuesOf (fresh, uri));
    const auto tempo = shown.find ((uri + ":tempo").toStdString());
    ASSERT_NE (tempo, shown.end()) << output;
    EXPECT_FLOAT_EQ (tempo->second, 126.0f);
}

TEST_P (JalvValues, ShowThePresetOfARestoredState)
{
    const auto source = testaudio::processorWithPresetAndTempo (edition());
    ASSERT_NE (source, nullptr);
    const auto expected = testaudio::lv2ValuesOf (*source, uri);
    QuillonAudioProcessor fresh (edition());
    ASSERT_GT (testaudio::countDifferent (expected, testaudio::lv2ValuesOf (fresh, uri)), 20);

    // A state folder as jalv saves one: the plug-in's state string under its key.
    juce::MemoryBlock block;
    source->getStateInformation (block);
    const auto folder = home.home().getChildFile ("state");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("state.ttl").replaceWithText (
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
        "<>\n"
        "\ta pset:Preset ;\n"
        "\tlv2:appliesTo <" + uri + "> ;\n"
        "\tstate:state [\n"
        "\t\t<" + uri + ":StateString> \"" + block.toBase64Encoding() + "\"\n"
        "\t] .\n"));

    const auto output = runJalv ({ "-l", folder.getFullPathName() });
    const auto shown = shownValues (output);
    testaudio::expectLv2Values (shown, expected);
    const auto tempo = shown.find ((uri + ":tempo").toStdString());
    ASSERT_NE (tempo, shown.end()) << output;
    EXPECT_FLOAT_EQ (tempo->second, 140.0f);
}

INSTANTIATE_TEST_SUITE_P (Editions, JalvValues,
                          ::testing::Values (Target { "instrument", hosttest::Edition::instrument },
                                             Target { "fx", hosttest::Edition::effect }),
                          [] (const auto& info) { return std::string (info.param.name); });
