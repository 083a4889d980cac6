# lobby_add_panel_module(<name> SOURCES ... [LIBS ...] [OUTPUT_DIR <dir>])
# A panel module <name>.so that exports exactly PanelModelInit, PanelInterfaceCreate and
# PanelModelExit (panel/panel_module.map) and keeps every other symbol, its engine copy
# included, to itself. Staged into the program's Panels folder unless OUTPUT_DIR is given.
set(LOBBY_PANEL_MODULE_MAP ${CMAKE_CURRENT_LIST_DIR}/panel_module.map)
function(lobby_add_panel_module name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE panel ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
        LINK_DEPENDS ${LOBBY_PANEL_MODULE_MAP})
    lobby_hide_symbols(${name})
    target_link_options(${name} PRIVATE -Wl,--version-script=${LOBBY_PANEL_MODULE_MAP}
                        -Wl,--no-undefined)
    if(ARG_OUTPUT_DIR)
        set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
    else()
        lobby_stage(${name} Lobby/Panels)
    endif()
endfunction()
