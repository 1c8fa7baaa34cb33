# Run as a test: cmake -DROOT=<repo> -P CheckEngineIncludes.cmake
# The engine stays a headless DSP library: of JUCE it may include only
# juce_core, juce_audio_basics and juce_dsp, and none of our higher layers.

file(GLOB_RECURSE files "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp")
set(violations "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        if(line MATCHES "[<\"](juce_[a-z_]+)/" AND NOT CMAKE_MATCH_1 MATCHES "^juce_(core|audio_basics|dsp)$")
            string(APPEND violations "  ${file}: ${line}\n")
        elseif(line MATCHES "[<\"](processor|state|ui|editor|tools|tests)/")
            string(APPEND violations "  ${file}: ${line}\n")
        endif()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "engine/ includes outside its layer:\n${violations}")
endif()
list(LENGTH files count)
message(STATUS "engine/: ${count} files include only juce_core, juce_audio_basics, juce_dsp and engine/")
