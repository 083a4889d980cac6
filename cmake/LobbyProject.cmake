# Conventions shared by every folder of the project: warnings, sanitizers, the staged
# install tree and test programs.

option(LOBBY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(LOBBY_TSAN "Build with ThreadSanitizer" OFF)
option(LOBBY_FUZZ "Instrument for libFuzzer (clang only; scripts/fuzz.sh)" OFF)

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(LOBBY_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(LOBBY_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(LOBBY_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)
enable_testing()

# The staged install tree mirrors the installed program: <stage>/Lobby is the program
# folder, <stage>/tools holds the command-line tools.
set(LOBBY_STAGE ${CMAKE_BINARY_DIR}/stage)
set(LOBBY_PROGRAM_DIR ${LOBBY_STAGE}/Lobby)
set(LOBBY_TOOLS_DIR ${LOBBY_STAGE}/tools)
file(MAKE_DIRECTORY ${LOBBY_PROGRAM_DIR} ${LOBBY_TOOLS_DIR})

# lobby_stage(<target> <subfolder of the stage>): puts the target's output there.
function(lobby_stage target subfolder)
    set(dir ${LOBBY_STAGE}/${subfolder})
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${dir}
        LIBRARY_OUTPUT_DIRECTORY ${dir})
endfunction()

# lobby_stage_files(<name> DESTINATION <subfolder> FILES <files...>): copies data files
# into the stage at build time.
function(lobby_stage_files name)
    cmake_parse_arguments(ARG "" "DESTINATION" "FILES" ${ARGN})
    set(outputs)
    foreach(f IN LISTS ARG_FILES)
        get_filename_component(base ${f} NAME)
        set(out ${LOBBY_STAGE}/${ARG_DESTINATION}/${base})
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out}
            DEPENDS ${f} VERBATIM)
        list(APPEND outputs ${out})
    endforeach()
    add_custom_target(${name} ALL DEPENDS ${outputs})
endfunction()

# lobby_embed_resource(<target> <type> <number> <file>): compiles the file into the
# target (a program or shared module, not a static library, whose unused objects the
# linker would drop) as the module resource (type, number) that FindModuleResource and
# AddModuleResource reach, such as the lobby's ("PNG", 135).
set(LOBBY_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake)
function(lobby_embed_resource target type id file)
    get_filename_component(input ${file} ABSOLUTE)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}_${type}_${id}.cpp)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DTYPE=${type} -DID=${id}
                -P ${LOBBY_EMBED_SCRIPT}
        DEPENDS ${input} ${LOBBY_EMBED_SCRIPT}
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()

# lobby_add_test_program(<name> SOURCES ... LIBS ... [LABELS unit|integration|e2e ...]
#                        [DATA_DIR <fixtures folder, default tests/data of this folder>])
# One GoogleTest program; its cases become CTest tests. "unit" tests run again under the
# sanitizers, so they must not need outside servers or a display.
function(lobby_add_test_program name)
    cmake_parse_arguments(ARG "" "DATA_DIR" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    if(NOT ARG_DATA_DIR)
        set(ARG_DATA_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        LOBBY_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        LOBBY_STAGE_DIR="${LOBBY_STAGE}"
        LOBBY_TEST_DATA_DIR="${ARG_DATA_DIR}")
    # Tests on a real display share one X server: real input and focus would leak from
    # one test into another, so they take turns.
    set(properties LABELS "${ARG_LABELS}")
    if("e2e" IN_LIST ARG_LABELS)
        list(APPEND properties RESOURCE_LOCK x_display)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ${properties})
    set_property(GLOBAL APPEND PROPERTY LOBBY_TEST_PROGRAMS ${name})
    if("unit" IN_LIST ARG_LABELS)
        set_property(GLOBAL APPEND PROPERTY LOBBY_UNIT_TEST_PROGRAMS ${name})
    endif()
endfunction()

function(lobby_finish_test_targets)
    get_property(unit GLOBAL PROPERTY LOBBY_UNIT_TEST_PROGRAMS)
    add_custom_target(unit_tests)
    if(unit)
        add_dependencies(unit_tests ${unit})
    endif()
endfunction()

# Engine copies inside shared modules must not leak symbols into each other.
function(lobby_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# lobby_add_fuzz_targets(LIBS ... TARGETS name ...)
# libFuzzer programs fuzz_<name> from <name>_fuzz.cpp, gathered under the fuzz_targets
# target. Built only in a clang tree configured with -DLOBBY_FUZZ=ON (scripts/fuzz.sh).
function(lobby_add_fuzz_targets)
    if(NOT LOBBY_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "LIBS;TARGETS" ${ARGN})
    if(NOT TARGET fuzz_targets)
        add_custom_target(fuzz_targets)
    endif()
    foreach(target IN LISTS ARG_TARGETS)
        add_executable(fuzz_${target} ${target}_fuzz.cpp)
        target_link_libraries(fuzz_${target} PRIVATE ${ARG_LIBS})
        target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzz_targets fuzz_${target})
    endforeach()
endfunction()
