script 19 room=3
  push 50
  push 1
  set_state
  push 51
  push 1
  set_state
  push 3
  start_sound
  push 50
  push 0
  pickup
  push 50
  get_owner
  set v90
  push 1
  push 51
  push 0
  push 0
  do_sentence
  push 160
  push 115
  object_at
  set v91
  end_script
end
