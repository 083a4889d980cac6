# "Zarnet": the room's own pictures (tables, seats, marks, the room background). The room
# module also carries them built in (its PNG resources 103-124), for a skin without them.
set(dir ${CMAKE_CURRENT_LIST_DIR})

lobby_skin_texture(Zarnet RoomBack SVG ${dir}/room_back.svg)
lobby_skin_texture(Zarnet DeskBack SVG ${dir}/desk.svg)
lobby_skin_texture(Zarnet PlayBack SVG ${dir}/play.svg)
lobby_skin_texture(Zarnet LockBack SVG ${dir}/lock.svg)
lobby_skin_animation(Zarnet CaseBack SVG ${dir}/case.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_animation(Zarnet DeskCase SVG ${dir}/case.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_animation(Zarnet SeatCase SVG ${dir}/seat_case.svg COLUMNS 8 16 8 ROWS 8 16 8)
lobby_skin_texture(Zarnet SeatBack SVG ${dir}/seat.svg)
lobby_skin_texture(Zarnet IdleBack SVG ${dir}/idle.svg)
lobby_skin_texture(Zarnet WaitBack SVG ${dir}/wait.svg)
lobby_skin_texture(Zarnet ReadyBack SVG ${dir}/ready.svg)
lobby_skin_texture(Zarnet LookBack SVG ${dir}/look.svg)
lobby_skin_texture(Zarnet Friend SVG ${dir}/friend.svg)
lobby_skin_texture(Zarnet BlackList SVG ${dir}/blacklist.svg)
lobby_skin_texture(Zarnet Items SVG ${dir}/items.svg)
lobby_skin_animation(Zarnet StartButton SVG ${dir}/start_button.svg COLUMNS 80 80 80 80 ROWS 28)

# The sound of an invitation.
lobby_skin_effect(Zarnet CallFriend TONES ${dir}/call_friend.tones)
