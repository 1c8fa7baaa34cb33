# Corrects the Turtle files that JUCE's LV2 helper writes into a bundle, so that
# hosts read our parameters, plug-in class, author and preset as they are:
#
#   cmake -DBUNDLE=<dir.lv2> -DEDITION=instrument|effect -P FixLv2Bundle.cmake
#
# What JUCE 7.0.5 writes and what this changes:
# - parameters: lv2:portProperty (a port-only property) on choices and switches,
#   and choice scale points valued 0..1 while the host exchanges item indices.
#   Choices become atom:Int with scale points valued by item index, switches
#   become atom:Bool; floats stay as they are.
# - the plug-in: no class for the effect edition, no doap:Project type for the
#   doap properties, an empty foaf:mbox (read as the file's own path), and the
#   instrument's optional sidechain declared as its main input.
# - the UI: a feature listed as extension data and an extension as a feature.
# What our LV2 client (third_party/juce-lv2) writes beside it is checked, not changed: a
# second event input that takes only time:Position.
# - the manifest: an unnamed preset whose state key is nowhere described.
# Every change must find what it corrects: when a JUCE upgrade writes something
# else, the build stops here instead of shipping a bundle half corrected. The
# script may run again over its own output (the build reruns it after every link)
# and then changes nothing.

cmake_minimum_required(VERSION 3.22)

if(NOT IS_DIRECTORY "${BUNDLE}" OR NOT EDITION MATCHES "^(instrument|effect)$")
    message(FATAL_ERROR "usage: cmake -DBUNDLE=<dir.lv2> -DEDITION=instrument|effect -P FixLv2Bundle.cmake")
endif()

set(presetName "Default")

function(fail what)
    message(FATAL_ERROR "FixLv2Bundle: ${what} in ${BUNDLE}; the LV2 files JUCE writes have changed, update cmake/FixLv2Bundle.cmake")
endfunction()

# Turtle's ';' and brackets would be taken apart by CMake's list handling, so
# they travel as control characters while the text is edited.
string(ASCII 30 semi)
string(ASCII 29 open)
string(ASCII 28 close)
string(ASCII 31 gap)

function(read_ttl name var)
    file(READ "${BUNDLE}/${name}" text)
    string(REPLACE ";" "${semi}" text "${text}")
    string(REPLACE "[" "${open}" text "${text}")
    string(REPLACE "]" "${close}" text "${text}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

function(write_ttl name text)
    string(REPLACE "${semi}" ";" text "${text}")
    string(REPLACE "${open}" "[" text "${text}")
    string(REPLACE "${close}" "]" text "${text}")
    file(WRITE "${BUNDLE}/${name}.tmp" "${text}")
    file(RENAME "${BUNDLE}/${name}.tmp" "${BUNDLE}/${name}")
endfunction()

# Replaces one exact piece of text that must be there (or already replaced).
function(replace_once var from to)
    set(text "${${var}}")
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        string(FIND "${text}" "${to}" done)
        if(done EQUAL -1)
            fail("expected text not found: ${from}")
        endif()
        return()
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------
# dsp.ttl: parameters and the plug-in description

read_ttl(dsp.ttl dsp)
string(REPLACE "\n\n" "${gap}" dsp "${dsp}")
string(REGEX MATCHALL "[^${gap}]+" blocks "${dsp}")

set(out "")
set(parameters 0)
set(switches 0)
set(choices 0)
set(pluginBlock FALSE)
foreach(block IN LISTS blocks)
    if(block MATCHES "^plug:[^\n]*\n\ta lv2:Parameter ${semi}")
        math(EXPR parameters "${parameters} + 1")
        if(block MATCHES "\n\tlv2:portProperty lv2:enumeration , lv2:toggled ${semi}\n")
            # A switch: a boolean, which hosts show as a toggle.
            math(EXPR switches "${switches} + 1")
            string(REPLACE "rdfs:range atom:Float" "rdfs:range atom:Bool" block "${block}")
            string(REGEX REPLACE "\t ${semi}\n\tlv2:portProperty lv2:enumeration , lv2:toggled ${semi}\n\tlv2:scalePoint .*$" " ." block "${block}")
        elseif(block MATCHES "\n\tlv2:portProperty lv2:enumeration ${semi}\n")
            # A choice: an item index, with each item's label on its own index.
            math(EXPR choices "${choices} + 1")
            string(REPLACE "rdfs:range atom:Float" "rdfs:range atom:Int" block "${block}")
            string(REPLACE "\t ${semi}\n\tlv2:portProperty lv2:enumeration ${semi}\n" " ${semi}\n" block "${block}")
            string(REGEX MATCH "\n\tlv2:minimum ([0-9-]+) ${semi}" minimum "${block}")
            set(index "${CMAKE_MATCH_1}")
            string(FIND "${block}" "\tlv2:scalePoint " at)
            string(SUBSTRING "${block}" 0 ${at} fixed)
            string(SUBSTRING "${block}" ${at} -1 rest)
            while(TRUE)
                string(FIND "${rest}" "rdf:value " at)
                if(at EQUAL -1)
                    break()
                endif()
                string(SUBSTRING "${rest}" 0 ${at} head)
                string(APPEND fixed "${head}rdf:value ${index} ${semi}")
                string(SUBSTRING "${rest}" ${at} -1 rest)
                string(FIND "${rest}" "${semi}" end)
                math(EXPR end "${end} + 1")
                string(SUBSTRING "${rest}" ${end} -1 rest)
                math(EXPR index "${index} + 1")
            endwhile()
            set(block "${fixed}${rest}")
        elseif(block MATCHES "rdfs:range atom:(Bool|Int)")
            # Already corrected by an earlier run.
            if(block MATCHES "atom:Bool")
                math(EXPR switches "${switches} + 1")
            else()
                math(EXPR choices "${choices} + 1")
            endif()
        endif()
    elseif(block MATCHES "^<[^>]+>\n\tui:ui <[^>]+> ${semi}\n")
        set(pluginBlock TRUE)
        if(EDITION STREQUAL "effect")
            # An effect that rides filters, gate, echo, reverb and width over its input.
            replace_once(block "\n\ta lv2:Plugin ${semi}\n" "\n\ta lv2:Plugin , lv2:ModulatorPlugin , doap:Project ${semi}\n")
        else()
            replace_once(block "\n\ta lv2:InstrumentPlugin ${semi}\n" "\n\ta lv2:InstrumentPlugin , doap:Project ${semi}\n")
            # The instrument's input is its sidechain, never a main input.
            replace_once(block "\tpg:mainInput plug:input_group_1 ${semi}\n" "")
            string(REGEX REPLACE
                "(pg:group plug:input_group_1 ${semi}\n\t\tlv2:portProperty lv2:connectionOptional) ${semi}"
                "\\1 , lv2:isSideChain ${semi}" block "${block}")
            if(NOT block MATCHES "lv2:isSideChain")
                fail("no sidechain audio input port")
            endif()
        endif()
        # Our LV2 client (third_party/juce-lv2) adds an event input that takes only the song
        # position, which hosts feed on every track.
        if(NOT block MATCHES "\t\tatom:supports time:Position ${semi}\n\t\tlv2:index [0-9]+ ${semi}\n\t\tlv2:symbol \"position\" ${semi}\n")
            fail("no position-only event input port (is the LV2 client from third_party/juce-lv2 compiled?)")
        endif()
        # No e-mail address: say nothing rather than point at the bundle itself.
        string(REPLACE "\t\tfoaf:mbox <> ${semi}\n" "" block "${block}")
        if(block MATCHES "foaf:mbox")
            fail("an author e-mail address is written")
        endif()
    endif()
    string(APPEND out "${block}${gap}")
endforeach()

string(REGEX MATCHALL "\n\t\tplug:[A-Za-z0-9_]+" writable "${out}")
list(LENGTH writable listed)
math(EXPR listed "${listed} / 2") # patch:writable and patch:readable list the same parameters
if(parameters EQUAL 0 OR NOT parameters EQUAL listed)
    fail("${parameters} parameter descriptions for ${listed} patch:writable entries")
endif()
if(switches EQUAL 0 OR choices EQUAL 0)
    fail("no switch or no choice parameter recognised")
endif()
if(NOT pluginBlock)
    fail("no plug-in description")
endif()

string(REPLACE "${gap}" "\n\n" out "${out}")
string(REGEX REPLACE "\n+$" "\n" out "${out}")
write_ttl(dsp.ttl "${out}")

# ---------------------------------------------------------------------------
# ui.ttl: ui:noUserResize is a feature, opts:interface is extension data.

if(EXISTS "${BUNDLE}/ui.ttl")
    read_ttl(ui.ttl ui)
    string(REPLACE "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ${semi}" "\t\topts:interface ,\n\t\tui:resize ${semi}" ui "${ui}")
    string(REGEX REPLACE "(\tlv2:optionalFeature\n\t\tui:[A-Za-z]+ ,\n)\t\topts:interface ,\n" "\\1" ui "${ui}")
    string(REGEX MATCH "lv2:extensionData[^${semi}]*" extensions "${ui}")
    string(REGEX MATCH "lv2:optionalFeature[^${semi}]*" features "${ui}")
    if(extensions STREQUAL "" OR features STREQUAL "" OR extensions MATCHES "noUserResize" OR features MATCHES "opts:interface")
        fail("unexpected UI description")
    endif()
    write_ttl(ui.ttl "${ui}")
endif()

# ---------------------------------------------------------------------------
# manifest.ttl: name the one preset and describe the key its state uses.

read_ttl(manifest.ttl manifest)
string(REGEX MATCH "<([^>]+):Program>" programKey "${manifest}")
if(programKey STREQUAL "")
    fail("no program preset")
endif()
replace_once(manifest "\trdfs:label \"\" ${semi}\n\tstate:state" "\trdfs:label \"${presetName}\" ${semi}\n\tstate:state")
string(FIND "${manifest}" "\n${programKey}\n\ta rdf:Property" described)
if(described EQUAL -1)
    replace_once(manifest "@prefix xsd:" "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n@prefix xsd:")
    string(APPEND manifest
        "${programKey}\n"
        "\ta rdf:Property ${semi}\n"
        "\trdfs:label \"program index\" ${semi}\n"
        "\trdfs:range xsd:int .\n")
endif()
write_ttl(manifest.ttl "${manifest}")
