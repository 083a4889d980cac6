# Stages the local platform's data folder with the built game clients in its update
# folder, the way users get games: DATA receives a copy of SOURCE, each game's program
# lands in update/VudeVori/Games/<keyword>/<keyword> (without debug information), and
# local-platform build-key writes <keyword>.key beside it. The game's icon for the lobby's
# tree, ICONS/<keyword>.png, goes beside the program as <keyword>.png when there is one.
#
#   cmake -DSOURCE=<demo data> -DDATA=<staged data> -DPLATFORM=<local-platform>
#         -DSTRIP=<strip or empty> -DICONS=<folder> -DGAMES=<keyword>=<program>;...
#         -P stage_update_files.cmake
file(COPY ${SOURCE}/ DESTINATION ${DATA})
set(games_folder ${DATA}/update/VudeVori/Games)
foreach(entry IN LISTS GAMES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 keyword)
    list(GET parts 1 program)
    set(target ${games_folder}/${keyword}/${keyword})
    file(MAKE_DIRECTORY ${games_folder}/${keyword})
    if(STRIP)
        execute_process(COMMAND ${STRIP} --strip-debug -o ${target}.part ${program}
                        RESULT_VARIABLE stripped)
    else()
        set(stripped 1)
    endif()
    if(NOT stripped EQUAL 0)
        file(COPY_FILE ${program} ${target}.part)
    endif()
    file(CHMOD ${target}.part PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(RENAME ${target}.part ${target})
    if(ICONS AND EXISTS ${ICONS}/${keyword}.png)
        file(COPY_FILE ${ICONS}/${keyword}.png ${target}.png)
    endif()
    execute_process(COMMAND ${PLATFORM} build-key --games ${games_folder} --keyword ${keyword}
                            --out ${games_folder}/${keyword}.key
                    RESULT_VARIABLE keyed)
    if(NOT keyed EQUAL 0)
        message(FATAL_ERROR "build-key failed for ${keyword}")
    endif()
endforeach()
