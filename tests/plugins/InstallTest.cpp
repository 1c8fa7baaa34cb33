// `bash tools/bootstrap.sh install` into a home of its own: both editions' bundles and programs
// land where hosts and shells look, a second install replaces its own copies, and a file of
// that name that the install did not put there is never touched.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run install (const juce::File& home)
{
#ifdef VELLICOR_BOOTSTRAP
    // The child sees this HOME and the test's own build folder (already built: it only checks).
    juce::StringArray command { "/usr/bin/env", "HOME=" + home.getFullPathName(), "XDG_DATA_HOME=",
                                "VELLICOR_BUILD_DIR=" + juce::String (VELLICOR_BINARY_DIR), "VELLICOR_JOBS=2",
                                "bash", VELLICOR_BOOTSTRAP, "install" };
    juce::ChildProcess process;
    Run run;
    if (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (300000))
            run.exitCode = (int) process.getExitCode();
    }
    return run;
#else
    juce::ignoreUnused (home);
    return {};
#endif
}

bool isExecutable (const juce::File& f)
{
    return f.existsAsFile() && ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
}
} // namespace

TEST (Install, CopiesBothEditionsAndTheRenderToolIntoTheHomeAndReplacesOnlyItsOwnCopies)
{
#ifndef VELLICOR_BOOTSTRAP
    GTEST_SKIP() << "the plug-ins are not built in this configuration (VELLICOR_PLUGINS=OFF)";
#endif
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("vellicor-install-" + juce::Uuid().toString());
    ASSERT_TRUE (home.createDirectory());

    const auto first = install (home);
    ASSERT_EQ (first.exitCode, 0) << first.output;

    const auto vst3 = home.getChildFile (".vst3"), lv2 = home.getChildFile (".lv2"), bin = home.getChildFile (".local/bin");
    EXPECT_TRUE (vst3.getChildFile ("Vellicor.vst3/Contents/x86_64-linux/Vellicor.so").existsAsFile());
    EXPECT_TRUE (vst3.getChildFile ("Vellicor FX.vst3/Contents/x86_64-linux/Vellicor FX.so").existsAsFile());
    EXPECT_TRUE (lv2.getChildFile ("Vellicor.lv2/manifest.ttl").existsAsFile());
    EXPECT_TRUE (lv2.getChildFile ("VellicorFX.lv2/manifest.ttl").existsAsFile());
    for (const auto* program : { "vellicor", "vellicor-fx", "vellicor-render" })
    {
        EXPECT_TRUE (isExecutable (bin.getChildFile (program))) << program;
        EXPECT_TRUE (first.output.contains (bin.getChildFile (program).getFullPathName())) << first.output;
    }
    EXPECT_TRUE (first.output.contains (lv2.getChildFile ("VellicorFX.lv2").getFullPathName())) << first.output;

    // Again: its own copies are replaced (a stale file inside a bundle goes with the old copy) ...
    const auto stale = lv2.getChildFile ("Vellicor.lv2/stale.ttl");
    ASSERT_TRUE (stale.replaceWithText ("old"));
    // ... but a file it did not install, and a link, stay as they are.
    const auto foreign = bin.getChildFile ("vellicor-render");
    ASSERT_TRUE (foreign.deleteFile() && foreign.replaceWithText ("someone else's"));
    const auto elsewhere = home.getChildFile ("mine");
    ASSERT_TRUE (elsewhere.replaceWithText ("keep"));
    const auto link = bin.getChildFile ("vellicor-fx");
    ASSERT_TRUE (link.deleteFile() && elsewhere.createSymbolicLink (link, true));

    // The manifest lists what was installed; a foreign file is one it does not list.
    const auto manifest = home.getChildFile (".local/share/vellicor/installed.txt");
    ASSERT_TRUE (manifest.existsAsFile());
    juce::StringArray listed;
    listed.addLines (manifest.loadFileAsString());
    listed.removeString (foreign.getFullPathName());
    // Written with plain line breaks, as the install writes it (JUCE's default is CR LF).
    ASSERT_TRUE (manifest.replaceWithText (listed.joinIntoString ("\n") + "\n", false, false, "\n"));

    const auto second = install (home);
    EXPECT_NE (second.exitCode, 0) << second.output;
    EXPECT_TRUE (second.output.contains ("not ours")) << second.output;
    EXPECT_FALSE (stale.exists()) << second.output;
    EXPECT_TRUE (lv2.getChildFile ("Vellicor.lv2/manifest.ttl").existsAsFile());
    EXPECT_TRUE (isExecutable (bin.getChildFile ("vellicor")));
    EXPECT_EQ (foreign.loadFileAsString(), "someone else's");
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (elsewhere.loadFileAsString(), "keep");

    home.deleteRecursively();
}
