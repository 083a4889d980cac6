# "Attach": the lobby's download task area at the foot of the left column, its task
# elements with their progress bars, busy marks and close buttons.
set(dir ${CMAKE_CURRENT_LIST_DIR})
lobby_skin_animation(Attach StatusBarBack SVG ${dir}/status_bar_back.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_animation(Attach ItemTaskBack SVG ${dir}/item_task_back.svg COLUMNS 6 20 6 ROWS 6 20 6)
lobby_skin_animation(Attach TaskProgressBack SVG ${dir}/task_progress_back.svg COLUMNS 4 8 4 ROWS 8)
lobby_skin_animation(Attach TaskProgressBar SVG ${dir}/task_progress_bar.svg COLUMNS 4 8 4 ROWS 8)
lobby_skin_animation(Attach TaskBusy SVG ${dir}/task_busy.svg COLUMNS 24 24 24 24 ROWS 8)
lobby_skin_animation(Attach TaskBtnClose SVG ${dir}/task_btn_close.svg COLUMNS 14 14 14 14 ROWS 14)
