# bench/<name>.cpp -> Google Benchmark executable bench_<name>. They are never
# registered as tests: timing belongs to a quiet machine, not to CTest.

find_package(benchmark REQUIRED)

file(GLOB VELLICOR_BENCH_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bench/*.cpp")
foreach(source IN LISTS VELLICOR_BENCH_SOURCES)
    get_filename_component(name "${source}" NAME_WE)
    string(REGEX REPLACE "^bench_" "" name "${name}")
    add_executable(bench_${name} "${source}")
    target_include_directories(bench_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(bench_${name} PRIVATE vellicor_core benchmark::benchmark benchmark::benchmark_main)
endforeach()
