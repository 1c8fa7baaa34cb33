# The processor and state tests once more, built with AddressSanitizer in a build of its own
# (<build>/asan): the JUCE modules, our core library and those tests, all instrumented, by the
# same compiler as the main build. CTest runs each as AddressSanitizer.<folder> (label "asan");
# any report fails it.

set(VELLICOR_ASAN_JOBS 2 CACHE STRING "Parallel jobs of the AddressSanitizer build")
set(_asan_dir "${PROJECT_BINARY_DIR}/asan")

set(_asan_folders)
set(_asan_targets)
foreach(dir IN LISTS VELLICOR_TEST_DIRS)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests" "${dir}")
    if(rel MATCHES "^(processor|state)(/|$)")
        string(REGEX REPLACE "[/ .-]" "_" name "${rel}")
        list(APPEND _asan_folders "${rel}")
        list(APPEND _asan_targets "test_${name}")
    endif()
endforeach()
string(REPLACE ";" "$<SEMICOLON>" _asan_folder_list "${_asan_folders}")

set(_asan_flags "-fsanitize=address -fno-omit-frame-pointer")

include(ExternalProject)
ExternalProject_Add(vellicor_asan
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${_asan_dir}"
    CMAKE_ARGS
        -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}"
        "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
        "-DCMAKE_C_FLAGS=${_asan_flags}"
        "-DCMAKE_CXX_FLAGS=${_asan_flags}"
        "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address"
        -DVELLICOR_PLUGINS=OFF
        -DVELLICOR_TOOLS=OFF
        -DVELLICOR_BENCHMARKS=OFF
        -DVELLICOR_TSAN=OFF
        -DVELLICOR_ASAN=OFF
        "-DVELLICOR_TEST_FOLDERS=${_asan_folder_list}"
    BUILD_COMMAND "${CMAKE_COMMAND}" --build "${_asan_dir}" --target ${_asan_targets} --parallel ${VELLICOR_ASAN_JOBS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)

foreach(folder target IN ZIP_LISTS _asan_folders _asan_targets)
    add_test(NAME AddressSanitizer.${folder} COMMAND "${_asan_dir}/${target}" WORKING_DIRECTORY "${_asan_dir}")
    set_tests_properties(AddressSanitizer.${folder} PROPERTIES
        LABELS asan
        # JUCE keeps a few singletons to the end of the process: leaks are not what this run is for.
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1"
        TIMEOUT 900)
endforeach()
