script 19 room=3
loop:
  inc v90
  push 0
  array 205 v100 "Hello"
  print_system 75 "\xFF\x07\x64\x00 \xFF\x04\x5A\x00"
  break
  push v90
  push 6
  lt
  jnz loop
  end_script
end
