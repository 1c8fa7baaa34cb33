# Every leaf folder under tests/ that holds .cpp files becomes one GoogleTest
# executable named after its path: tests/engine/lanes -> test_engine_lanes.
# tests/support holds header-only helpers shared by all of them.

find_package(GTest REQUIRED)
include(GoogleTest)
include(HostTest)

file(GLOB_RECURSE VELLICOR_TEST_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/tests/*.cpp")

set(VELLICOR_TEST_DIRS)
foreach(source IN LISTS VELLICOR_TEST_SOURCES)
    get_filename_component(dir "${source}" DIRECTORY)
    list(APPEND VELLICOR_TEST_DIRS "${dir}")
endforeach()
list(REMOVE_DUPLICATES VELLICOR_TEST_DIRS)
list(SORT VELLICOR_TEST_DIRS)

# A build may make only some of them (the ThreadSanitizer build makes one).
set(VELLICOR_TEST_FOLDERS "" CACHE STRING "Test folders under tests/ to build (empty: all)")

foreach(dir IN LISTS VELLICOR_TEST_DIRS)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests" "${dir}")
    if(rel MATCHES "^support(/|$)" OR (rel STREQUAL "hosttest" AND NOT TARGET vellicor_hosttest))
        continue()
    endif()
    if(VELLICOR_TEST_FOLDERS AND NOT rel IN_LIST VELLICOR_TEST_FOLDERS)
        continue()
    endif()
    string(REGEX REPLACE "[/ .-]" "_" name "${rel}")
    set(target "test_${name}")

    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${target} PRIVATE vellicor_core vellicor_warnings GTest::gtest GTest::gtest_main)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        # GoogleTest's assertion macros expand to if/else and trip this one
        # when used as the body of an unbraced if.
        target_compile_options(${target} PRIVATE -Wno-dangling-else)
    endif()
    target_compile_definitions(${target} PRIVATE
        VELLICOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VELLICOR_BINARY_DIR="${PROJECT_BINARY_DIR}")

    # Hooks for the folders that test built artefacts rather than code.
    if(rel STREQUAL "tools" AND TARGET vellicor-render)
        add_dependencies(${target} vellicor-render)
        target_link_libraries(${target} PRIVATE vellicor_render vellicor_hosttest)
        target_compile_definitions(${target} PRIVATE
            VELLICOR_RENDER_PATH="$<TARGET_FILE:vellicor-render>")
    endif()
    if(rel STREQUAL "tools/gallery" AND TARGET vellicor-gallery)
        add_dependencies(${target} vellicor-gallery)
        target_compile_definitions(${target} PRIVATE
            VELLICOR_GALLERY_PATH="$<TARGET_FILE:vellicor-gallery>")
    endif()
    # Tests in a folder named "display" open real windows: each runs on its own virtual X
    # server (xvfb-run), one at a time so two servers never race for a display number.
    set(discover_properties LABELS "${name}")
    if(rel MATCHES "(^|/)display$")
        find_program(VELLICOR_XVFB_RUN xvfb-run)
        if(NOT VELLICOR_XVFB_RUN)
            message(FATAL_ERROR "tests/${rel} need xvfb-run (Debian packages xvfb and xauth; tools/bootstrap.sh installs them)")
        endif()
        find_package(X11 REQUIRED)
        target_link_libraries(${target} PRIVATE X11::X11)
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${VELLICOR_XVFB_RUN};-a")
        list(APPEND discover_properties RESOURCE_LOCK xvfb)
    endif()
    if(rel STREQUAL "standalone")
        if(VELLICOR_JACK_INCLUDE_DIR)
            target_compile_definitions(${target} PRIVATE VELLICOR_JACK_BUILT=1)
        else()
            target_compile_definitions(${target} PRIVATE VELLICOR_JACK_BUILT=0)
        endif()
        # It runs a JACK server of its own.
        list(APPEND discover_properties RESOURCE_LOCK jackd)
    endif()
    if(rel STREQUAL "plugins")
        target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
        if(TARGET Vellicor_LV2 AND TARGET VellicorFX_LV2)
            add_dependencies(${target} Vellicor_LV2 VellicorFX_LV2)
            target_compile_definitions(${target} PRIVATE
                VELLICOR_LV2_DIRS="$<TARGET_FILE_DIR:Vellicor_LV2>/..:$<TARGET_FILE_DIR:VellicorFX_LV2>/.."
                VELLICOR_LV2_BUNDLE_INSTRUMENT="$<TARGET_FILE_DIR:Vellicor_LV2>"
                VELLICOR_LV2_BUNDLE_FX="$<TARGET_FILE_DIR:VellicorFX_LV2>"
                VELLICOR_LV2_LIBRARY_INSTRUMENT="$<TARGET_FILE:Vellicor_LV2>"
                VELLICOR_LV2_LIBRARY_FX="$<TARGET_FILE:VellicorFX_LV2>"
                VELLICOR_LV2_URI_INSTRUMENT="${VELLICOR_LV2_URI_INSTRUMENT}"
                VELLICOR_LV2_URI_FX="${VELLICOR_LV2_URI_FX}")
        endif()
        if(TARGET Vellicor_VST3 AND TARGET VellicorFX_VST3)
            add_dependencies(${target} Vellicor_VST3 VellicorFX_VST3)
            target_compile_definitions(${target} PRIVATE
                VELLICOR_VST3_INSTRUMENT="$<TARGET_FILE:Vellicor_VST3>"
                VELLICOR_VST3_FX="$<TARGET_FILE:VellicorFX_VST3>")
        endif()
    endif()

    if(rel STREQUAL "plugins" AND TARGET Vellicor_Standalone AND TARGET VellicorFX_Standalone
       AND TARGET vellicor-render AND TARGET Vellicor_VST3 AND TARGET Vellicor_LV2)
        add_dependencies(${target} Vellicor_Standalone VellicorFX_Standalone vellicor-render)
        target_compile_definitions(${target} PRIVATE
            VELLICOR_BOOTSTRAP="${PROJECT_SOURCE_DIR}/tools/bootstrap.sh")
    endif()

    if(rel STREQUAL "hosttest")
        vellicor_add_host_tests(${target})
        continue()
    endif()

    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
        PROPERTIES ${discover_properties})
endforeach()

# The engine's include rule, checked on every test run.
add_test(NAME EngineLayer.IncludesOnlyDspModules
    COMMAND "${CMAKE_COMMAND}" -DROOT=${PROJECT_SOURCE_DIR} -P "${PROJECT_SOURCE_DIR}/cmake/CheckEngineIncludes.cmake")

# The layers above it: state/ stays below the look and the editor, ui/ below the editor.
add_test(NAME StateLayer.IncludesOnlyEngineProcessorAndState
    COMMAND "${CMAKE_COMMAND}" -DROOT=${PROJECT_SOURCE_DIR} -DLAYER=state -DALLOWED=engine,processor,state
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake")
add_test(NAME UiLayer.IncludesNothingFromTheEditor
    COMMAND "${CMAKE_COMMAND}" -DROOT=${PROJECT_SOURCE_DIR} -DLAYER=ui -DALLOWED=engine,processor,state,ui
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake")

if(VELLICOR_TSAN)
    include(ThreadSanitizer)
endif()
if(VELLICOR_ASAN)
    include(AddressSanitizer)
endif()
