# Compiler caching. Several build directories of one checkout share cache hits
# because paths under the source tree are hashed relative to it.
option(VELLICOR_CCACHE "Use ccache when it is installed" ON)

if(VELLICOR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(VELLICOR_CCACHE_PROGRAM ccache)
    if(VELLICOR_CCACHE_PROGRAM)
        set(_vellicor_launcher
            env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=true
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            "${VELLICOR_CCACHE_PROGRAM}")
        set(CMAKE_C_COMPILER_LAUNCHER ${_vellicor_launcher})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${_vellicor_launcher})
        message(STATUS "Vellicor: compiling through ccache")
    endif()
endif()
