# Room items of the "Common" set: the room window's bars, column, lists and chat bar, in
# the look of the engine's controls.
set(dir ${CMAKE_CURRENT_LIST_DIR})
lobby_skin_animation(Common ToolBarBack SVG ${dir}/toolbar.svg COLUMNS 8 16 8 ROWS 70)
foreach(button Clear Shop Link Join Find Site Setup Help Exit Bank)
    lobby_skin_animation(Common ToolBarBtn${button} SVG ${dir}/toolbar_button.svg
        COLUMNS 56 56 56 56 ROWS 28)
endforeach()
lobby_skin_animation(Common RoomPanelBack SVG ${dir}/room_panel.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_animation(Common CtrlBarBack SVG ${dir}/ctrl_bar.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_animation(Common ToolPanelBack SVG ${dir}/tool_panel.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_animation(Common ToolPanelButton SVG ${dir}/tab_button.svg COLUMNS 80 80 80 80 ROWS 22)
lobby_skin_animation(Common ChatViewBack SVG ${dir}/ctrl_bar.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_animation(Common ChatEditBack SVG ${dir}/chat_edit.svg COLUMNS 8 16 8 ROWS 38)
lobby_skin_animation(Common ChatSendButton SVG ${dir}/send_button.svg COLUMNS 52 52 52 52 ROWS 24)
lobby_skin_animation(Common MinMikeButton SVG ${dir}/channel_button.svg COLUMNS 40 40 40 40 ROWS 24)
lobby_skin_animation(Common MaxMikeButton SVG ${dir}/channel_button.svg COLUMNS 40 40 40 40 ROWS 24)
foreach(piece L M R)
    lobby_skin_animation(Common ListHeader${piece} SVG ${dir}/list_header.svg
        COLUMNS 4 12 12 4 12 12 4 12 12 ROWS 18)
endforeach()
# The scroll bars under the names the room asks for.
lobby_skin_animation(Common ScrollBarV SVG ${dir}/../common/vscroll.svg
    COLUMNS 16 16 16 16 16 16 16 16 16 16 16 16 16 ROWS 16)
lobby_skin_animation(Common ScrollBarH SVG ${dir}/../common/hscroll.svg
    COLUMNS 16 16 16 16 16 16 16 16 16 16 16 16 16 ROWS 16)
lobby_skin_animation(Common Peltic SVG ${dir}/notice.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_animation(Common LoadPanel SVG ${dir}/notice.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_animation(Common TipLabelBack SVG ${dir}/tip.svg COLUMNS 4 8 4 ROWS 4 8 4)
lobby_skin_animation(Common LoadBlock SVG ${dir}/load_block.svg COLUMNS 8 ROWS 12)
# The buttons and choices of the room's panels, and the find panels' own backgrounds.
lobby_skin_animation(Common ButtonFind SVG ${dir}/button_find.svg COLUMNS 72 72 72 72 ROWS 24)
lobby_skin_animation(Common ButtonSpeaker SVG ${dir}/button_speaker.svg COLUMNS 72 72 72 72 ROWS 24)
lobby_skin_animation(Common RadioButton SVG ${dir}/radio_button.svg COLUMNS 160 160 ROWS 20)
lobby_skin_animation(Common FindSeatPanel SVG ${dir}/find_seat_panel.svg COLUMNS 260 ROWS 180)
lobby_skin_animation(Common FindUserPanel SVG ${dir}/find_user_panel.svg COLUMNS 260 ROWS 180)
# The desk-rule panel: its title, the captions of its switches and the frames of its boxes.
lobby_skin_animation(Common DeskRulePanel SVG ${dir}/desk_rule_panel.svg COLUMNS 320 ROWS 340)
