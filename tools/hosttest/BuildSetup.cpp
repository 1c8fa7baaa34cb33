// Where this build put the plug-ins and the session script;
// the paths come from the build system (tools/CMakeLists.txt).

#include "tools/hosttest/ArdourHost.h"

namespace hosttest
{

// Fills the paths from the build's definitions, then looks for Ardour. `missing` is cleared first
// and ends holding at most one reason, so an empty text means every check passed. Without the
// built plug-ins it returns at once, with every file empty and no search for Ardour.
HostSetup HostSetup::fromBuild (juce::String& missing)
{
    HostSetup setup;
    missing.clear();
#ifdef VELLICOR_HT_PLUGINS_BUILT
    setup.script = juce::File (VELLICOR_HT_SCRIPT);
    setup.exportPresets = juce::File (VELLICOR_HT_EXPORT_PRESETS);
    setup.exportPresetId = "8f4d2c7a-3e61-4b95-b0d8-6a2f9c1e5d47"; // tools/hosttest/export/HostTest.preset
    setup.lv2Instrument = juce::File (VELLICOR_HT_LV2_INSTRUMENT);
    setup.lv2Effect = juce::File (VELLICOR_HT_LV2_FX);
    setup.vst3Instrument = juce::File (VELLICOR_HT_VST3_INSTRUMENT);
    setup.vst3Effect = juce::File (VELLICOR_HT_VST3_FX);
    setup.lv2UriInstrument = VELLICOR_HT_LV2_URI_INSTRUMENT;
    setup.lv2UriEffect = VELLICOR_HT_LV2_URI_FX;
#else
    missing = "the plug-ins are not built in this configuration (VELLICOR_PLUGINS=OFF, or not all of VST3 and LV2)";
    return setup;
#endif
    setup.ardourLua = findArdourLua();
    setup.vst3Scanner = findVst3Scanner();
    // Ardour itself is checked before its scanner, so a machine lacking both reports only the
    // missing Ardour.
    if (! setup.ardourLua.existsAsFile())
        missing = "Ardour is not installed (no ardour7-lua in PATH): install Debian's ardour package, "
                  "as tools/bootstrap.sh does, to run the real-host tests";
    else if (! setup.vst3Scanner.existsAsFile())
        missing = "Ardour's VST3 scanner (/usr/lib/ardour7/ardour-vst3-scanner) is missing";
    return setup;
}

} // namespace hosttest
