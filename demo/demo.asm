; The demo game's scripts. Script 2 is the input script (variable 32) and
; script 3 the sentence script (variable 33): verb 1 "Pick up" (key p) picks
; an object up, verb 2 "Go through" (key g) goes through a door. The boot
; script sets the game up and enters the hall; the player (or the runner)
; picks up the key with "p" and a click on it, and goes through the door with
; "g" and a click on it. The ego says a two-part line on taking the key; "h"
; shows the keys in a system message; F5 opens the options screen (its
; result goes to variable 84 through script 4).
script 1 room=1
  push 1
  set v1          ; the ego is actor 1
  push 12
  set v8          ; twelve actors
  push 2
  set v32         ; the input script
  push 3
  set v33         ; the sentence script
  push 0
  push 144
  room 174        ; the room's 144 rows from the top of the screen, the verbs below
                  ; (the remastered look draws the room there and maps the pointer so)
  push 2
  cursor 156      ; charset 2 for talk and verbs: before the verbs are made
  print_talk 69   ; talk is centred over the talking actor
  print_talk 72
  print_talk 255
  push 1
  push 0
  push 6
  push 0
  push 2
  push 1
  push 6
  push 3
  push 0
  push 7
  push 1
  push 6
  push 0
  push 4
  push 1
  push 0
  push 6
  push 6
  push 2
  push 6
  push 2
  push 6
  push 2
  push 6
  push 2
  push 7
  push 1
  push 6
  push 2
  push 6
  push 2
  push 2
  push 1
  push 6
  push 0
  push 6
  push 0
  push 4
  push 1
  push 6
  push 2
  push 6
  push 2
  push 43
  push 0
  array 208 v110  ; the interface colours, elements 0-42 in the hall's palette:
                  ; 0 labels, 2 lines, 4-7 and 21-24 bars, 9-12 frames, 13-20 buttons,
                  ; 25-42 the boxes of messages, errors and system messages
  push 0
  array 205 v96 "Save"
  push 0
  array 205 v97 "Load"
  push 0
  array 205 v98 "Play"
  push 0
  array 205 v99 "Cancel"
  push 0
  array 205 v100 "Quit"
  push 0
  array 205 v101 "Save"
  push 0
  array 205 v102 "Options"
  push 0
  array 205 v103 "Type a name first"
  push 0
  array 205 v104 "Could not save"
  push 0
  array 205 v105 "Could not load"
  push 0
  array 205 v106 "Saving %s"
  push 0
  array 205 v107 "Loading %s"
  push 0
  array 205 v108 "Save into which slot?"
  push 0
  array 205 v109 "Load which slot?"
  push 0
  array 205 v117 "Zembrolia demo"
  push 0
  array 205 v93 "Paused. Press a key."
  push 0
  array 205 v95 "Quit the demo? Y"
  push 1
  set v60         ; voice and text
  push 1
  set v73         ; and so it stays across loads (the display-text flag)
  push 319
  set v50         ; F5 opens the options screen
  push 32
  set v43         ; space pauses
  push 4
  set v62         ; script 4 runs when the options screen closes
  push 27
  set v24         ; Escape skips a cutscene
  push 1
  verb 196        ; verb 1: "Pick up", key p
  verb 132
  verb 125 "Pick up"
  push 112
  verb 135
  push 1
  verb 126
  push 6
  verb 127
  push 20
  push 160
  verb 128
  verb 129
  push 2
  verb 196        ; verb 2: "Go through", key g
  verb 132
  verb 125 "Go through"
  push 103
  verb 135
  push 1
  verb 126
  push 6
  verb 127
  push 80
  push 160
  verb 128
  verb 129
  push 100
  verb 196        ; verb 100: the sentence line, "<verb v139> <object v140>"
  verb 132
  verb 125 "\xFF\x05\x8B\x00 \xFF\x06\x8C\x00"
  push 1
  verb 126
  push 20
  push 148
  verb 128
  verb 129
  cursor 144      ; the cursor shows
  cursor 146      ; and the player's keys and clicks reach the input script
  push 1
  load_room       ; enter the hall
  push 1
  actor 197       ; the ego
  push 1
  actor 76        ; wears the figure costume
  push 1
  actor 87        ; talks in white
  push 0
  push -48
  actor 99        ; his lines begin 48 rows above his feet, just over his
                  ; head (the engine's own -80 suits a figure three times as tall)
  push 1
  push 60
  push 125
  push 1
  put_actor       ; stands on the hall floor
  push 1
  push 150
  push 130
  walk_to         ; and walks towards the key
  end_script
end

; Input script: l0 kind (1 verb, 2 room click, 4 key), l1 id, l2 button.
; A verb (clicked or by its key) is selected (v139); a room click on an object
; queues a sentence of the selected verb and that object.
script 2 room=1
  push l0
  push 1
  eq
  jz room_click
  push l1
  set v139
  push l1
  push 1
  eq
  push l1
  push 2
  eq
  or
  jz done         ; the sentence line shows the demo's own verbs (a load clicks verb 103)
  push 0
  set v140
  push 100
  verb 196        ; the sentence line is drawn again: the verb
  verb 125 "\xFF\x05\x8B\x00 \xFF\x06\x8C\x00"
  verb 255
  end_script
room_click:
  push l0
  push 4
  eq
  jz not_key
  push l1
  push 104
  eq
  jz done
  print_system 75 "Keys: p pick up, g go through, F5 options, space pause."
  end_script
not_key:
  push l0
  push 2
  eq
  jz done
  push v20
  push v21
  object_at
  set l3
  push l3
  jz done
  push v139
  jz done
  push l3
  set v140
  push 100
  verb 196        ; the sentence line is drawn again: the verb and the object
  verb 125 "\xFF\x05\x8B\x00 \xFF\x06\x8C\x00"
  verb 255
  push v139
  push l3
  push 0
  push 0
  do_sentence
done:
  end_script
end

; Sentence script: l0 verb, l1 object, l2 second object.
script 3 room=1
  push l0
  push 1
  eq
  jz not_pickup
  push l1
  push 0
  pickup          ; into the ego's inventory
  push 3
  start_sound     ; the key's digital effect
  push l1
  get_owner
  set v80         ; 1: the ego holds it
  push 1          ; a two-part line, voiced as sound 1
  talk "\xFF\x0A\x01\x00\xFF\x0A\x00\x00\xFF\x0A\x00\x00\xFF\x0A\x00\x00A brass key!\xFF\x03It might open that door."
  end_script
not_pickup:
  push l0
  push 2
  eq
  jz done
  push l1
  push 101
  eq
  jz done
  push 101
  push 1
  set_state       ; the door opens (its one picture stays: the ego goes through at once)
  push 26
  start_sound     ; the door's creak, a MIDI effect
  push 103
  push 2
  push 0
  push 0
  load_room_with_ego  ; through the door: the ego arrives at the gate
done:
  end_script
end

; The options screen closed: local 0 is its result (0 play, 201 saved, 203 loaded).
script 4 room=1
  push l0
  set v84
  end_script
end

; The garden's welcome, a short cutscene: the ego admires the garden for four
; seconds while the light fails: after a second the garden darkens (entries
; 16-191 at intensity 0: the room goes black behind the ego), a second later
; everything does (16-255), and a second after that the light comes back.
; Escape skips it (in the window: hold the pad's B to see the skip prompt,
; Backspace skips); the light comes back then too.
script 5 room=1
  push 0
  begin_cutscene
  begin_override
  jmp over
  push 1
  talk "What a lovely garden!"
  push 1
  delay_seconds
  push 0
  push 16
  push 191
  room 179        ; intensity 0 over entries 16-191
  push 1
  delay_seconds
  push 0
  push 16
  push 255
  room 179        ; and over 16-255
  push 1
  delay_seconds
  push 255
  push 16
  push 255
  room 179        ; the room's own colours again
  push 1
  delay_seconds
  push 1
  set v85         ; the welcome was watched to its end (it stays 0 when skipped)
over:
  push 255
  push 16
  push 255
  room 179
  end_override
  end_cutscene
  end_script
end

; Each room plays its looping theme. A command deferred to the theme's marker
; runs when the track reaches it: a trigger (music command 14: sound, marker),
; the command (15: sound command and its arguments), the close (15 with -1).
entry room=1
  push 100
  push 1
  set_state       ; the key lies on the floor
  push 1
  set v81         ; the hall's entry code ran
  push 29
  start_sound     ; the hall's theme
  push 270
  push 29
  push 1
  push 3
  sound_queue     ; trigger: sound 29, marker 1
  push 271
  push 258
  push 29
  push 90
  push 4
  sound_queue     ; then: music command 2, sound 29's volume to 90
  push 271
  push -1
  push 2
  sound_queue     ; close
  end_script
end
exit room=1
  push 1
  set v82         ; the hall's exit code ran
  push 29
  stop_sound      ; the hall's theme ends with the hall
  end_script
end
entry room=2
  push 1
  set v83         ; the garden's entry code ran
  push 0
  push 5
  push 0
  start_script    ; the garden's welcome
  push 21
  start_sound     ; the garden's theme
  push 270
  push 21
  push 2
  push 3
  sound_queue     ; trigger: sound 21, marker 2
  push 271
  push 262
  push 21
  push 96
  push 4
  sound_queue     ; then: music command 6, sound 21's speed to 96 (three quarters)
  push 271
  push -1
  push 2
  sound_queue     ; close
  end_script
end
