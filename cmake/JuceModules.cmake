# JUCE's modules compiled once into one static library, shared by the core
# library, both plug-ins, the tests and the tools. Nothing in these modules
# depends on which plug-in they end up in.

find_package(PkgConfig REQUIRED)
# Debian strips the codecs JUCE normally carries; use the system libraries.
pkg_check_modules(VELLICOR_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)

add_library(vellicor_juce STATIC)
target_link_libraries(vellicor_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::VELLICOR_CODECS
        PNG::PNG
        JPEG::JPEG
        ZLIB::ZLIB)

target_compile_definitions(vellicor_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# The Standalone apps offer JACK (and PipeWire's JACK) beside ALSA. JUCE opens libjack
# at run time, so building needs only its headers (Debian's libjack-jackd2-dev); the switch
# is set on the one module file that holds the JACK device type, so nothing else rebuilds.
# The modules are shared by both editions, so the JACK client takes the running app's name
# ("Vellicor" or "Vellicor FX"), read when the device opens; without an app, "Vellicor".
find_path(VELLICOR_JACK_INCLUDE_DIR jack/jack.h)
if(VELLICOR_JACK_INCLUDE_DIR)
    set(_vellicor_jack_name
        "(juce::JUCEApplicationBase::getInstance() != nullptr ? juce::JUCEApplicationBase::getInstance()->getApplicationName().toRawUTF8() : \"Vellicor\")")
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
        TARGET_DIRECTORY vellicor_juce
        PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK=1;JUCE_JACK_CLIENT_NAME=${_vellicor_jack_name}")
elseif(VELLICOR_PLUGINS)
    message(FATAL_ERROR "The Standalone apps need JACK's headers: install libjack-jackd2-dev "
                        "(tools/bootstrap.sh does), or configure with -DVELLICOR_PLUGINS=OFF")
endif()

# Consumers see the module headers and the module definitions (the
# JUCE_MODULE_AVAILABLE_* flags the plug-in wrappers look for), but never the
# module sources, which stay compiled in here.
target_include_directories(vellicor_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:vellicor_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(vellicor_juce INTERFACE
    $<TARGET_PROPERTY:vellicor_juce,COMPILE_DEFINITIONS>)

set_target_properties(vellicor_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
