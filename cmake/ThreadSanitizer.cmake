# The tests that race threads on purpose (the processor under stress, the host's state calls,
# the open editor against the host and the audio thread), once more, built by clang with
# ThreadSanitizer in a build of its own (<build>/tsan): the JUCE modules, our core library and
# those tests, all instrumented. CTest runs them as ThreadSanitizer.* (label "tsan"); any report fails them.

find_program(VELLICOR_TSAN_CC NAMES clang-22)
find_program(VELLICOR_TSAN_CXX NAMES clang++-22)
if(NOT VELLICOR_TSAN_CC OR NOT VELLICOR_TSAN_CXX)
    message(FATAL_ERROR "VELLICOR_TSAN needs clang-22 (Debian packages clang-22 and libclang-rt-22-dev; tools/bootstrap.sh installs them)")
endif()

set(VELLICOR_TSAN_JOBS 2 CACHE STRING "Parallel jobs of the ThreadSanitizer build")
set(_tsan_dir "${PROJECT_BINARY_DIR}/tsan")

include(ExternalProject)
ExternalProject_Add(vellicor_tsan
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${_tsan_dir}"
    CMAKE_ARGS
        -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_C_COMPILER=${VELLICOR_TSAN_CC}"
        "-DCMAKE_CXX_COMPILER=${VELLICOR_TSAN_CXX}"
        # JUCE 7.0.5's headers need delayed template parsing under clang 22, and warn about
        # what newer compilers deprecate.
        "-DCMAKE_C_FLAGS=-fsanitize=thread"
        "-DCMAKE_CXX_FLAGS=-fsanitize=thread -fdelayed-template-parsing -Wno-deprecated-literal-operator -Wno-deprecated-declarations"
        -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
        -DVELLICOR_PLUGINS=OFF
        -DVELLICOR_TOOLS=OFF
        -DVELLICOR_BENCHMARKS=OFF
        -DVELLICOR_TSAN=OFF
        "-DVELLICOR_TEST_FOLDERS=processor/stress$<SEMICOLON>state/threads$<SEMICOLON>editor/threads"
    BUILD_COMMAND "${CMAKE_COMMAND}" --build "${_tsan_dir}" --target test_processor_stress test_state_threads test_editor_threads --parallel ${VELLICOR_TSAN_JOBS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)

add_test(NAME ThreadSanitizer.ProcessorStress COMMAND "${_tsan_dir}/test_processor_stress")
add_test(NAME ThreadSanitizer.StateThreads COMMAND "${_tsan_dir}/test_state_threads")
add_test(NAME ThreadSanitizer.EditorThreads COMMAND "${_tsan_dir}/test_editor_threads")
set_tests_properties(ThreadSanitizer.ProcessorStress ThreadSanitizer.StateThreads ThreadSanitizer.EditorThreads PROPERTIES
    LABELS tsan
    # No llvm-symbolizer comes with clang-22: binutils' addr2line names the functions.
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 external_symbolizer_path=/usr/bin/addr2line"
    TIMEOUT 900)
