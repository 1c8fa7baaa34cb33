# The real-host tests (tests/hosttest, label "hosttest"): our plug-ins in Debian's
# Ardour, headless, and in jalv. They are registered one by one rather than discovered, so
# that cases known to fail can be marked. Without Ardour they are skipped and
# say why; tools/bootstrap.sh installs it.

# Onset comparisons known not to match, for a reason their line says. A case
# marked here passes only while it fails; once it matches, CTest reports it as
# failing: delete its line. None today: every case matches to the sample.
set(VELLICOR_HOSTTEST_KNOWN_ONSET_MISMATCHES)

function(vellicor_add_host_test target name filter)
    add_test(NAME hosttest.${name}
        COMMAND ${target} --gtest_filter=${filter} --gtest_color=no
        WORKING_DIRECTORY "${PROJECT_BINARY_DIR}")
    # A skipped case (no Ardour) stays skipped even where a failure is expected.
    set_tests_properties(hosttest.${name} PROPERTIES
        LABELS hosttest
        TIMEOUT 400
        FIXTURES_REQUIRED ardour
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

function(vellicor_add_host_tests target)
    target_link_libraries(${target} PRIVATE vellicor_hosttest)

    # A run starts by forgetting a hang of an earlier run: a host that hangs fails the test
    # that met it and, through this marker, every later one at once (tools/hosttest/ArdourHost.h).
    add_test(NAME hosttest.setup
        COMMAND "${CMAKE_COMMAND}" -E rm -f "${PROJECT_BINARY_DIR}/hosttest/ardour-hung.txt")
    set_tests_properties(hosttest.setup PROPERTIES LABELS hosttest FIXTURES_SETUP ardour)

    # jalv, the LV2 reference host, on a virtual X server and a dummy JACK server of its own.
    foreach(edition instrument fx)
        vellicor_add_host_test(${target} jalv.lv2.${edition} "Editions/JalvValues.*/${edition}")
        set_tests_properties(hosttest.jalv.lv2.${edition} PROPERTIES RESOURCE_LOCK "xvfb;jackd")
    endforeach()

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
