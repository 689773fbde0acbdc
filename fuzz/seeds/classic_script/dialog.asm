script 19 room=3
  push 109
  verb 196
  verb 132
  verb 125 "Up"
  push 300
  push 110
  verb 128
  push 120
  verb 196
  verb 132
  verb 125 "First line"
  push 10
  push 150
  verb 128
  verb 129
  verb 255
  push 121
  verb 196
  verb 132
  verb 125 "Second \xFF\x06\x01\x00"
  push 10
  push 164
  verb 128
  verb 129
  verb 255
  push 110
  verb 196
  verb 132
  verb 125 "Down"
  push 300
  push 180
  verb 128
  verb 129
  verb 255
  end_script
end
