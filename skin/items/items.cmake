# "Items": the item bar of the room's right-hand column (background, cases, paging and
# refresh buttons); the props' own icons come with the props file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
lobby_skin_animation(Items ItemView SVG ${dir}/item_view.svg COLUMNS 260 ROWS 80)
lobby_skin_animation(Items ItemCase SVG ${dir}/item_case.svg COLUMNS 32 ROWS 32)
lobby_skin_animation(Items ButtonPrev SVG ${dir}/button_prev.svg COLUMNS 16 16 16 16 ROWS 32)
lobby_skin_animation(Items ButtonNext SVG ${dir}/button_next.svg COLUMNS 16 16 16 16 ROWS 32)
lobby_skin_animation(Items ButtonUpdate SVG ${dir}/button_update.svg
    COLUMNS 60 60 60 60 ROWS 22)
