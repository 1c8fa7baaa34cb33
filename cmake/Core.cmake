# vellicor_core: all of our own code, compiled once and linked by both
# plug-ins, the tests, the benchmarks and the tools. New files are picked up
# by re-running the configure step (CONFIGURE_DEPENDS globs).

file(GLOB_RECURSE VELLICOR_CORE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/engine/*.cpp"
    "${PROJECT_SOURCE_DIR}/processor/*.cpp"
    "${PROJECT_SOURCE_DIR}/state/*.cpp"
    "${PROJECT_SOURCE_DIR}/ui/*.cpp"
    "${PROJECT_SOURCE_DIR}/editor/*.cpp")

# The plug-in entry point is compiled once per edition inside each plug-in,
# so it cannot live in the shared library.
list(FILTER VELLICOR_CORE_SOURCES EXCLUDE REGEX "/processor/PluginEntry\\.cpp$")

file(GLOB_RECURSE VELLICOR_CORE_HEADERS CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/engine/*.h"
    "${PROJECT_SOURCE_DIR}/processor/*.h"
    "${PROJECT_SOURCE_DIR}/state/*.h"
    "${PROJECT_SOURCE_DIR}/ui/*.h"
    "${PROJECT_SOURCE_DIR}/editor/*.h")

# Warnings for our own code; JUCE's headers are system headers and stay quiet.
add_library(vellicor_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(vellicor_warnings INTERFACE
        -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual -Wno-unused-parameter)
endif()

add_library(vellicor_core STATIC ${VELLICOR_CORE_SOURCES} ${VELLICOR_CORE_HEADERS})
target_include_directories(vellicor_core PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(vellicor_core
    PUBLIC vellicor_juce
    PRIVATE vellicor_warnings)
target_compile_features(vellicor_core PUBLIC cxx_std_17)

# The built-in sounds and generators are part of every saved preset: no fused multiply-adds,
# so every target computes the same samples.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(vellicor_core PRIVATE -ffp-contract=off)
endif()
set_target_properties(vellicor_core PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    CXX_VISIBILITY_PRESET hidden)

# Embedded resources (logo, font, factory preset) become juce BinaryData once
# the folder holds any.
file(GLOB VELLICOR_RESOURCE_FILES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/resources/*.png"
    "${PROJECT_SOURCE_DIR}/resources/*.ttf"
    "${PROJECT_SOURCE_DIR}/resources/*.otf"
    "${PROJECT_SOURCE_DIR}/resources/*.xml"
    "${PROJECT_SOURCE_DIR}/resources/*.vlpreset")
if(VELLICOR_RESOURCE_FILES)
    juce_add_binary_data(vellicor_resources
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${VELLICOR_RESOURCE_FILES})
    set_target_properties(vellicor_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(vellicor_core PUBLIC vellicor_resources)
endif()
