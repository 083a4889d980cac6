# The default skin's build: SVG sources become textures (rsvg-convert, then restool's raw
# format), grids of frames become animation scripts, sound descriptions become WAVE sound
# effects (skin-tones), and each pack gets its resource description; restool packs the lot
# and checks the description against the pack, so a skin that the engine could not load
# fails the build.
#
#   lobby_skin_texture(<set> <name> SVG <file>)
#   lobby_skin_animation(<set> <name> SVG <file> COLUMNS <widths...> ROWS <heights...>
#                        [COUNT <frames>])
#       Frames are the cells of the grid in reading order (all of them, or the first
#       COUNT). The texture and the animation are both named <set>.<name>.
#   lobby_skin_effect(<set> <name> TONES <file>)
#       A sound effect <set>.<name>, rendered from a tone description (skin/tones).
#   lobby_skin_pack(<pack> DESTINATION <folder of the stage> SETS <sets...>)
#       Makes <stage>/<folder>/<pack>.dat holding <pack>.xml and the items of the sets. A
#       set written <source>=<name> packs the items of the source set under the resource
#       name space <name>, so modules with packs of their own can each keep a "Default".

find_program(RSVG_CONVERT rsvg-convert REQUIRED)

function(lobby_skin_texture set name)
    cmake_parse_arguments(ARG "" "SVG" "" ${ARGN})
    get_filename_component(svg ${ARG_SVG} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY LOBBY_SKIN_SET_${set} "${name}")
    set_property(GLOBAL PROPERTY LOBBY_SKIN_ITEM_${set}_${name}_SVG "${svg}")
    set_property(GLOBAL PROPERTY LOBBY_SKIN_ITEM_${set}_${name}_FRAMES "")
endfunction()

function(lobby_skin_animation set name)
    cmake_parse_arguments(ARG "" "SVG;COUNT" "COLUMNS;ROWS" ${ARGN})
    lobby_skin_texture(${set} ${name} SVG ${ARG_SVG})
    set(frames "")
    set(y 0)
    foreach(h IN LISTS ARG_ROWS)
        set(x 0)
        foreach(w IN LISTS ARG_COLUMNS)
            list(APPEND frames "${x},${y},${w},${h}")
            math(EXPR x "${x} + ${w}")
        endforeach()
        math(EXPR y "${y} + ${h}")
    endforeach()
    if(ARG_COUNT)
        list(SUBLIST frames 0 ${ARG_COUNT} frames)
    endif()
    set_property(GLOBAL PROPERTY LOBBY_SKIN_ITEM_${set}_${name}_FRAMES "${frames}")
endfunction()

function(lobby_skin_effect set name)
    cmake_parse_arguments(ARG "" "TONES" "" ${ARGN})
    get_filename_component(tones ${ARG_TONES} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY LOBBY_SKIN_EFFECTS_${set} "${name}")
    set_property(GLOBAL PROPERTY LOBBY_SKIN_EFFECT_${set}_${name}_TONES "${tones}")
endfunction()

# The PNG rendering of an item, made once however many packs use it.
function(_lobby_skin_png set name out_var)
    set(png ${CMAKE_BINARY_DIR}/skin/png/${set}/${name}.png)
    get_property(done GLOBAL PROPERTY LOBBY_SKIN_PNG_${set}_${name})
    if(NOT done)
        get_property(svg GLOBAL PROPERTY LOBBY_SKIN_ITEM_${set}_${name}_SVG)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/skin/png/${set}
            COMMAND ${RSVG_CONVERT} --format=png -o ${png} ${svg}
            DEPENDS ${svg}
            COMMENT "Rendering skin item ${set}.${name}"
            VERBATIM)
        set_property(GLOBAL PROPERTY LOBBY_SKIN_PNG_${set}_${name} TRUE)
    endif()
    set(${out_var} ${png} PARENT_SCOPE)
endfunction()

function(lobby_skin_pack pack)
    cmake_parse_arguments(ARG "" "DESTINATION" "SETS" ${ARGN})
    set(staging ${CMAKE_BINARY_DIR}/skin/packs/${pack})
    set(pack_file ${LOBBY_STAGE}/${ARG_DESTINATION}/${pack}.dat)
    set(description "<?xml version=\"1.0\" encoding=\"GBK\"?>\n")
    set(outputs)
    foreach(entry IN LISTS ARG_SETS)
        if(entry MATCHES "^([^=]+)=(.+)$")
            set(set ${CMAKE_MATCH_1})
            set(space ${CMAKE_MATCH_2})
        else()
            set(set ${entry})
            set(space ${entry})
        endif()
        get_property(names GLOBAL PROPERTY LOBBY_SKIN_SET_${set})
        get_property(effects GLOBAL PROPERTY LOBBY_SKIN_EFFECTS_${set})
        if(NOT names AND NOT effects)
            message(FATAL_ERROR "skin set ${set} has no items")
        endif()
        string(APPEND description "<resources name=\"${space}\">\n")
        set(animations "")
        set(sounds "")
        foreach(name IN LISTS names)
            _lobby_skin_png(${set} ${name} png)
            set(raw ${staging}/${set}/${name}.qim)
            add_custom_command(OUTPUT ${raw}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}/${set}
                COMMAND restool toraw ${png} ${raw}
                DEPENDS ${png} restool
                VERBATIM)
            list(APPEND outputs ${raw})
            string(APPEND description
                "  <texture filename=\"${set}/${name}.qim\" resname=\"${name}\"/>\n")
            get_property(frames GLOBAL PROPERTY LOBBY_SKIN_ITEM_${set}_${name}_FRAMES)
            if(frames)
                set(script "<animation>\n")
                foreach(bounds IN LISTS frames)
                    string(APPEND script "  <aniframe texture=\"${space}.${name}\" "
                        "bounds=\"${bounds}\" alpha=\"255\" offset=\"0,0\" sleep=\"0\"/>\n")
                endforeach()
                string(APPEND script "</animation>\n")
                file(GENERATE OUTPUT ${staging}/${set}/${name}.xml CONTENT "${script}")
                list(APPEND outputs ${staging}/${set}/${name}.xml)
                string(APPEND animations
                    "  <animation filename=\"${set}/${name}.xml\" resname=\"${name}\"/>\n")
            endif()
        endforeach()
        foreach(name IN LISTS effects)
            get_property(tones GLOBAL PROPERTY LOBBY_SKIN_EFFECT_${set}_${name}_TONES)
            set(wave ${staging}/${set}/${name}.wav)
            add_custom_command(OUTPUT ${wave}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}/${set}
                COMMAND skin-tones ${tones} ${wave}
                DEPENDS ${tones} skin-tones
                COMMENT "Rendering skin sound ${set}.${name}"
                VERBATIM)
            list(APPEND outputs ${wave})
            string(APPEND sounds
                "  <effect filename=\"${set}/${name}.wav\" resname=\"${name}\"/>\n")
        endforeach()
        string(APPEND description "${animations}${sounds}</resources>\n")
    endforeach()
    file(GENERATE OUTPUT ${staging}/${pack}.xml CONTENT "${description}")
    list(APPEND outputs ${staging}/${pack}.xml)
    add_custom_command(OUTPUT ${pack_file}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${LOBBY_STAGE}/${ARG_DESTINATION}
        COMMAND restool pack ${staging} ${pack_file}
        COMMAND restool check ${pack_file} ${pack}.xml
        DEPENDS ${outputs} restool
        COMMENT "Packing skin ${pack}"
        VERBATIM)
    add_custom_target(skin_${pack} ALL DEPENDS ${pack_file})
endfunction()

# lobby_skin_file(<svg> <path in the stage>): one item rendered as a PNG file of its own,
# for pictures the program finds by file name rather than in a pack.
function(lobby_skin_file svg destination)
    get_filename_component(input ${svg} ABSOLUTE)
    set(output ${LOBBY_STAGE}/${destination})
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${RSVG_CONVERT} --format=png -o ${output} ${input}
        DEPENDS ${input}
        COMMENT "Rendering ${destination}"
        VERBATIM)
    string(MAKE_C_IDENTIFIER ${destination} target)
    add_custom_target(skin_${target} ALL DEPENDS ${output})
endfunction()
