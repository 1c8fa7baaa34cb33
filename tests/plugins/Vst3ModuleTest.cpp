// Loads each built VST3 module the way a host does (module entry, factory,
// class list) and checks it identifies itself as the right edition.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <cstring>

namespace
{
using ModuleEntryFn = bool (*) (void*);
using ModuleExitFn = bool (*)();
using GetFactoryFn = Steinberg::IPluginFactory* (PLUGIN_API*) ();

// One edition to check: the path of its built module, and the name its processor class must
// report.
struct Vst3Case
{
    const char* file;
    const char* name;
};

// The category a VST3 host looks for to find the audio processor class.
constexpr const char* audioModuleClass = "Audio Module Class";

// gtest calls this to print a parameter, so failure messages show the edition's name rather than
// raw struct bytes.
void PrintTo (const Vst3Case& c, std::ostream* os)
{
    *os << c.name;
}

class Vst3Modules : public ::testing::TestWithParam<Vst3Case>
{
protected:
    void SetUp() override
    {
#ifndef VELLICOR_VST3_INSTRUMENT
        // Without the instrument path macro, the suite still runs its single "NotBuilt" case, and
        // this skip stops it before it tries to open an empty path.
        GTEST_SKIP() << "VST3 modules are not built in this configuration (VELLICOR_PLUGINS=OFF or no VST3 format)";
#endif
    }
};
} // namespace

TEST_P (Vst3Modules, LoadsAndListsOneProcessorClassNamedAfterItsEdition)
{
    const auto& c = GetParam();
    ASSERT_TRUE (juce::File (c.file).existsAsFile()) << c.file;

    // Deliberately never unloaded: hosts keep modules resident, and unloading
    // is not what is under test.
    void* handle = dlopen (c.file, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();

    // These are the three entry points a host resolves. ModuleEntry gets the handle and must
    // succeed before the factory is used.
    const auto entry = reinterpret_cast<ModuleEntryFn> (dlsym (handle, "ModuleEntry"));
    const auto exit = reinterpret_cast<ModuleExitFn> (dlsym (handle, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactoryFn> (dlsym (handle, "GetPluginFactory"));
    ASSERT_NE (entry, nullptr);
    ASSERT_NE (exit, nullptr);
    ASSERT_NE (getFactory, nullptr);
    ASSERT_TRUE (entry (handle));

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo factoryInfo;
    ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Vellicor");

    int processors = 0;
    // Every class is listed, but only those in the processor category are counted. Each of those
    // must carry the edition's name, and exactly one may exist.
    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (i, &info), Steinberg::kResultOk);
        if (std::strcmp (info.category, audioModuleClass) == 0)
        {
            ++processors;
            EXPECT_STREQ (info.name, c.name);
        }
    }
    EXPECT_EQ (processors, 1);

    // The factory is released before ModuleExit, the order a host tears down in.
    factory->release();
    EXPECT_TRUE (exit());
}

// Test names are the edition names without spaces, since gtest only accepts letters, digits and
// underscores: "Vellicor FX" becomes "VellicorFX".
INSTANTIATE_TEST_SUITE_P (Editions, Vst3Modules,
                          ::testing::Values (
#ifdef VELLICOR_VST3_INSTRUMENT
                              Vst3Case { VELLICOR_VST3_INSTRUMENT, "Vellicor" },
                              Vst3Case { VELLICOR_VST3_FX, "Vellicor FX" }
#else
                              Vst3Case { "", "NotBuilt" }
#endif
                              ),
                          [] (const auto& info) { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });
