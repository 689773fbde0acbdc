script 19 room=3
  push 1
  actor 197
  actor 88 "Zed"
  push 1
  talk "Hello \xFF\x06\x01\x00!\xFF\x03I am here."
  push 1
  break
  print_system 75 "Number \xFF\x04\x01\x00 and verb \xFF\x05\x8B\x00"
  end_script
end
