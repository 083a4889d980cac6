# "Common": the skin of the engine's own controls, shared by every module.
set(dir ${CMAKE_CURRENT_LIST_DIR})
lobby_skin_animation(Common Button SVG ${dir}/button.svg COLUMNS 80 80 80 80 ROWS 28)
lobby_skin_animation(Common Panel SVG ${dir}/panel.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_animation(Common Window SVG ${dir}/window.svg COLUMNS 8 16 8 ROWS 30 16 8)
lobby_skin_animation(Common EditBack SVG ${dir}/edit.svg COLUMNS 4 8 4 ROWS 4 8 4)
lobby_skin_animation(Common HSlider SVG ${dir}/hslider.svg COLUMNS 16 16 16 16 16 ROWS 16)
lobby_skin_animation(Common VSlider SVG ${dir}/vslider.svg COLUMNS 16 16 16 16 16 ROWS 16)
lobby_skin_animation(Common VScrollBar SVG ${dir}/vscroll.svg
    COLUMNS 16 16 16 16 16 16 16 16 16 16 16 16 16 ROWS 16)
lobby_skin_animation(Common HScrollBar SVG ${dir}/hscroll.svg
    COLUMNS 16 16 16 16 16 16 16 16 16 16 16 16 16 ROWS 16)
lobby_skin_animation(Common ButtonOK SVG ${dir}/button_ok.svg COLUMNS 72 72 72 72 ROWS 24)
lobby_skin_animation(Common ButtonClose SVG ${dir}/button_close.svg COLUMNS 24 24 24 24 ROWS 24)
# The invitation pop-up's buttons.
lobby_skin_animation(Common ButtonLocate SVG ${dir}/button_locate.svg COLUMNS 72 72 72 72 ROWS 24)
lobby_skin_animation(Common ButtonSitdown SVG ${dir}/button_sitdown.svg COLUMNS 72 72 72 72 ROWS 24)
lobby_skin_animation(Common ButtonDecline SVG ${dir}/button_decline.svg COLUMNS 72 72 72 72 ROWS 24)
