# The real-host tests (tests/hosttest, label "hosttest"): our plug-ins in Debian's
# Ardour, headless. They are registered one by one rather than discovered, so
# that cases known to fail can be marked. Without Ardour they are skipped and
# say why; tools/bootstrap.sh installs it.

# Onset comparisons that fail while the processor does not yet follow the host
# transport (LV2 positions without PPQ, blocks without a position, VST3
# rounding, the pre-roll) and while the effect edition plays no hits. A case
# marked here passes only while it fails; once the audio callback makes one
# match, CTest reports it as failing: delete its line.
set(VELLICOR_HOSTTEST_KNOWN_ONSET_MISMATCHES
    lv2.instrument.start.64 lv2.instrument.start.1024 lv2.instrument.mid.64 lv2.instrument.mid.1024
    lv2.fx.start.64 lv2.fx.start.1024 lv2.fx.mid.64 lv2.fx.mid.1024
    vst3.instrument.start.64 vst3.instrument.start.1024 vst3.instrument.mid.64 vst3.instrument.mid.1024
    vst3.fx.start.64 vst3.fx.start.1024 vst3.fx.mid.64 vst3.fx.mid.1024)

function(vellicor_add_host_test target name filter)
    add_test(NAME hosttest.${name}
        COMMAND ${target} --gtest_filter=${filter} --gtest_color=no
        WORKING_DIRECTORY "${PROJECT_BINARY_DIR}")
    # A skipped case (no Ardour) stays skipped even where a failure is expected.
    set_tests_properties(hosttest.${name} PROPERTIES
        LABELS hosttest
        TIMEOUT 400
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

function(vellicor_add_host_tests target)
    target_link_libraries(${target} PRIVATE vellicor_hosttest)

    foreach(format lv2 vst3)
        foreach(edition instrument fx)
            set(id ${format}_${edition})
            vellicor_add_host_test(${target} parameters.${format}.${edition}
                "Targets/ArdourParameters.ReadsNamesRangesAndDefaults/${id}")
            if(format STREQUAL "vst3")
                vellicor_add_host_test(${target} values.${format}.${edition}
                    "Targets/ArdourVst3Parameters.HoldTheCurrentValues/${id}")
            endif()
            vellicor_add_host_test(${target} render.${format}.${edition}
                "Targets/ArdourRender.ExportsTheRange/${id}_start_1024")

            foreach(start start mid)
                foreach(block 64 1024)
                    set(case ${format}.${edition}.${start}.${block})
                    vellicor_add_host_test(${target} onsets.${case}
                        "Cases/ArdourOnsets.MatchTheHeadlessHost/${id}_${start}_${block}")
                    if(case IN_LIST VELLICOR_HOSTTEST_KNOWN_ONSET_MISMATCHES)
                        set_tests_properties(hosttest.onsets.${case} PROPERTIES WILL_FAIL TRUE)
                    endif()
                endforeach()
            endforeach()
        endforeach()
    endforeach()
endfunction()
