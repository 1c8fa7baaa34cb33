#pragma once

// Include in a test that reads or writes the user's folders (settings file, user library):
// while a TempHome lives, HOME points at a fresh temporary folder and XDG_CONFIG_HOME is unset,
// so nothing the test does reaches the real home. Both are restored afterwards.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace testaudio
{
class TempHome
{
public:
    TempHome()
        : savedHome (get ("HOME")), savedConfig (get ("XDG_CONFIG_HOME")),
          // ctest runs cases as parallel processes: a name that is merely unused now could be
          // picked by two of them at once, which would then share (and delete) one home.
          root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("vellicor-home-" + juce::Uuid().toString()))
    {
        root.createDirectory();
        ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~TempHome()
    {
        restore ("HOME", savedHome);
        restore ("XDG_CONFIG_HOME", savedConfig);
        root.deleteRecursively();
    }

    const juce::File& home() const noexcept { return root; }

    /** Sets XDG_CONFIG_HOME (restored with the rest); an empty text unsets it. */
    static void setConfigHome (const juce::String& path)
    {
        if (path.isEmpty())
            ::unsetenv ("XDG_CONFIG_HOME");
        else
            ::setenv ("XDG_CONFIG_HOME", path.toRawUTF8(), 1);
    }

private:
    static std::optional<std::string> get (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? std::optional<std::string> (value) : std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    std::optional<std::string> savedHome, savedConfig;
    juce::File root;

    JUCE_DECLARE_NON_COPYABLE (TempHome)
};
} // namespace testaudio
