script 19 room=3
  push 0
  begin_cutscene
  begin_override
  jmp over
  push 1
  talk "Wait for me."
  push 1
  delay_seconds
over:
  end_override
  end_cutscene
  push 2
  load_room
  break
  push 1
  load_room
  end_script
end
