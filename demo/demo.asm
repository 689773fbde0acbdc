; The boot script plays a short tour: enter the hall, pick up the key, go
; through the door into the garden.
script 1 room=1
  push 1
  set v1          ; the ego is actor 1
  push 12
  set v8          ; twelve actors
  push 1
  load_room       ; enter the hall
  push 100
  push 0
  pickup          ; the key goes into the ego's inventory
  push 100
  get_owner
  set v80         ; 1: the ego holds the key
  push 2
  delay
  push 103
  push 2
  push 0
  push 0
  load_room_with_ego  ; through the door: the ego arrives at the gate
  end_script
end
entry room=1
  push 1
  set v81         ; the hall's entry code ran
  end_script
end
exit room=1
  push 1
  set v82         ; the hall's exit code ran
  end_script
end
entry room=2
  push 1
  set v83         ; the garden's entry code ran
  end_script
end
