# The two plug-in editions. Both link the same vellicor_core; only the small
# entry file processor/PluginEntry.cpp is compiled per edition, with
# VELLICOR_FX telling it which edition to construct.

set(VELLICOR_PLUGIN_FORMATS VST3 LV2 Standalone CACHE STRING "Plug-in formats to build")

set(VELLICOR_LV2_URI_INSTRUMENT "https://vellicor.audio/lv2/vellicor" CACHE INTERNAL "")
set(VELLICOR_LV2_URI_FX "https://vellicor.audio/lv2/vellicor-fx" CACHE INTERNAL "")

# name: CMake target; product: file and display name; fx: edition switch
function(vellicor_add_plugin target)
    cmake_parse_arguments(ARG "" "PRODUCT;FX;CODE;LV2URI" "" ${ARGN})

    if(ARG_FX)
        set(is_synth FALSE)
        set(vst3_category Fx)
    else()
        set(is_synth TRUE)
        set(vst3_category Instrument)
    endif()

    juce_add_plugin(${target}
        PRODUCT_NAME "${ARG_PRODUCT}"
        PLUGIN_NAME "${ARG_PRODUCT}"
        DESCRIPTION "Build and riser generator"
        COMPANY_NAME "Vellicor"
        COMPANY_WEBSITE "https://vellicor.audio"
        BUNDLE_ID "audio.vellicor.${target}"
        PLUGIN_MANUFACTURER_CODE Vlcr
        PLUGIN_CODE ${ARG_CODE}
        VERSION ${PROJECT_VERSION}
        FORMATS ${VELLICOR_PLUGIN_FORMATS}
        IS_SYNTH ${is_synth}
        NEEDS_MIDI_INPUT TRUE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        VST3_CATEGORIES ${vst3_category}
        LV2URI "${ARG_LV2URI}"
        COPY_PLUGIN_AFTER_BUILD FALSE)

    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/processor/PluginEntry.cpp")
    target_compile_definitions(${target}
        PRIVATE VELLICOR_FX=${ARG_FX}
        # Debian's JUCE does not carry the LV2URI argument into the generated
        # header, so the wrapper gets it directly.
        PUBLIC JucePlugin_LV2URI="${ARG_LV2URI}")
    target_link_libraries(${target} PRIVATE vellicor_core)

    if(TARGET ${target}_LV2)
        vellicor_fix_lv2_bundle(${target} ${ARG_FX})
    endif()
endfunction()

# LV2 bundles: named without spaces (some LV2 tools split paths on blanks), and
# corrected after JUCE's helper has written their Turtle files.
function(vellicor_fix_lv2_bundle target fx)
    set(lv2 ${target}_LV2)
    set(edition instrument)
    if(fx)
        set(edition effect)
    endif()

    # JUCE names the bundle and library after the product name; ours is the target name.
    get_target_property(bundle ${lv2} LIBRARY_OUTPUT_DIRECTORY)
    get_filename_component(products "${bundle}" DIRECTORY)
    set(bundle "${products}/${target}.lv2")
    set_target_properties(${lv2} PROPERTIES
        OUTPUT_NAME ${target}
        LIBRARY_OUTPUT_DIRECTORY "${bundle}")

    # Runs after JUCE's own post-build step, which writes the files this corrects;
    # a changed script relinks the bundle so the correction is never stale.
    set(script "${PROJECT_SOURCE_DIR}/cmake/FixLv2Bundle.cmake")
    add_custom_command(TARGET ${lv2} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -DBUNDLE=${bundle} -DEDITION=${edition} -P "${script}"
        VERBATIM)
    set_property(TARGET ${lv2} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

# The LV2 targets compile our copy of JUCE's LV2 client (third_party/juce-lv2, whose NOTES.md
# says what it changes) in place of the module's own. Only the LV2 wrapper targets link this
# interface library; the JUCE modules themselves stay compiled once in vellicor_juce.
if("LV2" IN_LIST VELLICOR_PLUGIN_FORMATS)
    get_target_property(lv2ClientSources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list(LENGTH lv2ClientSources before)
    list(FILTER lv2ClientSources EXCLUDE REGEX "/juce_audio_plugin_client/juce_audio_plugin_client_LV2\\.cpp$")
    list(LENGTH lv2ClientSources after)
    math(EXPR replaced "${before} - ${after}")
    if(NOT replaced EQUAL 1)
        message(FATAL_ERROR "JUCE's LV2 client source is not where third_party/juce-lv2 expects it; "
                            "the carried copy must be checked against this JUCE version")
    endif()
    list(APPEND lv2ClientSources "${PROJECT_SOURCE_DIR}/third_party/juce-lv2/juce_audio_plugin_client_LV2.cpp")
    set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${lv2ClientSources}")
endif()

vellicor_add_plugin(Vellicor
    PRODUCT "Vellicor" FX 0 CODE Vlci LV2URI "${VELLICOR_LV2_URI_INSTRUMENT}")
vellicor_add_plugin(VellicorFX
    PRODUCT "Vellicor FX" FX 1 CODE Vlcx LV2URI "${VELLICOR_LV2_URI_FX}")
