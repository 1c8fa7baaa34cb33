# Run as a test: cmake -DROOT=<repo> -DLAYER=<folder> -DALLOWED=<folder>,... -P CheckLayerIncludes.cmake
# Layers include downwards only: engine <- processor, state <- ui <- editor. A file of LAYER may
# include our own headers from the ALLOWED folders (its own among them) and no others.
cmake_minimum_required(VERSION 3.16)

set(ours engine processor state ui editor tools tests bench)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")

file(GLOB_RECURSE files "${ROOT}/${LAYER}/*.h" "${ROOT}/${LAYER}/*.cpp")
set(violations "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        if(line MATCHES "\"([a-z]+)/")
            set(folder "${CMAKE_MATCH_1}")
            if(folder IN_LIST ours AND NOT folder IN_LIST ALLOWED)
                string(APPEND violations "  ${file}: ${line}\n")
            endif()
        endif()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "${LAYER}/ includes outside ${ALLOWED}:\n${violations}")
endif()
list(LENGTH files count)
message(STATUS "${LAYER}/: ${count} files include only ${ALLOWED}")
