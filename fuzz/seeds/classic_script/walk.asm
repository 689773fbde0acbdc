script 19 room=3
  push 1
  push 200
  push 130
  walk_to
  push 2
  actor 197
  push 2
  actor 76
  push 2
  push 60
  push 125
  push 1
  put_actor
  push 2
  push 1
  face_actor
  break
  push 1
  is_actor_moving
  set v90
  end_script
end
