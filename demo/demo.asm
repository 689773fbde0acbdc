; The demo game's scripts. Script 2 is the input script (variable 32) and
; script 3 the sentence script (variable 33). The verbs are the classic nine,
; numbered as the overlay's verb wheel has them (2 + its slot): 2 "Go through"
; (key g), 3 "Close", 4 "Give", 5 "Push", 6 "Pull", 7 "Use" (u), 8 "Look at"
; (l), 9 "Pick up" (p), 10 "Talk to" (t); 11 is walk-to (not in the grid; the
; sentence line names it), 29 the preposition "with". The boot script sets the
; game up and enters the hall; the player (or the runner) picks up the key
; with "p" and a click on it, and goes through the door with "g" and a click
; on it (or uses the key on the door): the door is locked until the ego holds
; the key. In the garden "g" on the gate leads back into the hall, by the
; door. The ego says a two-part line on taking
; the key; the butler offers three questions on "talk to" and answers the one
; the ego asks; "h" shows the keys in a system message; F5 opens the options
; screen (its result goes to variable 84 through script 4).
; The classic inventory is one picture verb (60) that shows the key's item
; picture (object 700) while the ego carries it, with the two arrows 103 and
; 104 beside it, text verbs of one arrow glyph each (script 6 keeps it, as
; the inventory script of variable 34). The verb grid's captions are in charset
; 3, a narrower face than talk's charset 2, so that a gap parts them.
; A verb switched on is drawn by "verb 255" at once: the engine itself draws
; switched-on verbs only on a full redraw, and the snapshot finds the dialogue
; choices by the lines drawn.
script 1 room=1
  push 1
  set v1          ; the ego is actor 1
  push 12
  set v8          ; twelve actors
  push 2
  set v32         ; the input script
  push 3
  set v33         ; the sentence script
  push 11
  set v139        ; walk to: the verb in force while no other is chosen
  push 0
  push 144
  room 174        ; the room's 144 rows from the top of the screen, the verbs below
                  ; (the remastered look draws the room there and maps the pointer so)
  push 2
  cursor 156      ; charset 2 for talk and the sentence line: before they are made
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
  push 100
  verb 196        ; verb 100: the sentence line, "<verb v139> <object v140> <with v142> <object v141>",
  verb 132        ; centred under the room (first: a dialogue's choices must come after every verb)
  verb 125 "\xFF\x05\x8B\x00 \xFF\x06\x8C\x00 \xFF\x05\x8E\x00 \xFF\x06\x8D\x00"
  push 1
  verb 126
  push 160
  push 144
  verb 128
  verb 136
  verb 129
  verb 255        ; drawn at once
  push 3
  cursor 156      ; charset 3 for the verb grid's captions
  push 2
  verb 196        ; verb 2: "Go through", key g
  verb 132
  verb 125 "Go through"
  push 103
  verb 135
  push 1
  verb 126
  push 3
  verb 127        ; lit in colour 3
  push 20
  push 160
  verb 128        ; the engine puts verbs 2-10 in its 3 x 3 grid
  verb 129
  verb 255        ; drawn at once
  push 3
  verb 196        ; verb 3: "Close"
  verb 132
  verb 125 "Close"
  push 1
  verb 126
  push 3
  verb 127        ; lit in colour 3
  push 20
  push 160
  verb 128        ; the engine puts verbs 2-10 in its 3 x 3 grid
  verb 129
  verb 255        ; drawn at once
  push 4
  verb 196        ; verb 4: "Give"
  verb 132
  verb 125 "Give"
  push 1
  verb 126
  push 3
  verb 127        ; lit in colour 3
  push 20
  push 160
  verb 128        ; the engine puts verbs 2-10 in its 3 x 3 grid
  verb 129
  verb 255        ; drawn at once
  push 5
  verb 196        ; verb 5: "Push"
  verb 132
  verb 125 "Push"
  push 1
  verb 126
  push 3
  verb 127        ; lit in colour 3
  push 20
  push 160
  verb 128        ; the engine puts verbs 2-10 in its 3 x 3 grid
  verb 129
  verb 255        ; drawn at once
  push 6
  verb 196        ; verb 6: "Pull"
  verb 132
  verb 125 "Pull"
  push 1
  verb 126
  push 3
  verb 127        ; lit in colour 3
  push 20
  push 160
  verb 128        ; the engine puts verbs 2-10 in its 3 x 3 grid
  verb 129
  verb 255        ; drawn at once
  push 7
  verb 196        ; verb 7: "Use", key u
  verb 132
  verb 125 "Use"
  push 117
  verb 135
  push 1
  verb 126
  push 3
  verb 127        ; lit in colour 3
  push 20
  push 160
  verb 128        ; the engine puts verbs 2-10 in its 3 x 3 grid
  verb 129
  verb 255        ; drawn at once
  push 8
  verb 196        ; verb 8: "Look at", key l
  verb 132
  verb 125 "Look at"
  push 108
  verb 135
  push 1
  verb 126
  push 3
  verb 127        ; lit in colour 3
  push 20
  push 160
  verb 128        ; the engine puts verbs 2-10 in its 3 x 3 grid
  verb 129
  verb 255        ; drawn at once
  push 9
  verb 196        ; verb 9: "Pick up", key p
  verb 132
  verb 125 "Pick up"
  push 112
  verb 135
  push 1
  verb 126
  push 3
  verb 127        ; lit in colour 3
  push 20
  push 160
  verb 128        ; the engine puts verbs 2-10 in its 3 x 3 grid
  verb 129
  verb 255        ; drawn at once
  push 10
  verb 196        ; verb 10: "Talk to", key t
  verb 132
  verb 125 "Talk to"
  push 116
  verb 135
  push 1
  verb 126
  push 3
  verb 127        ; lit in colour 3
  push 20
  push 160
  verb 128        ; the engine puts verbs 2-10 in its 3 x 3 grid
  verb 129
  verb 255        ; drawn at once
  push 11
  verb 196        ; verb 11: walk to, which clears the sentence (off: only the sentence line names it)
  verb 132
  verb 125 "Walk to"
  push 29
  verb 196        ; verb 29: the preposition (off: only the sentence line names it)
  verb 132
  verb 125 "with"
  push 2
  cursor 156      ; charset 2 again for talk, and for the inventory's arrows
  push 103
  verb 196        ; verb 103: the classic inventory's up arrow, one glyph of
  verb 132        ; charset 2 (16 x 24) filling the inventory's upper row (152-175)
  verb 125 "\x1E"
  push 1
  verb 126        ; white, as the captions
  push 156        ; right of the grid's widest right-hand caption ("Rede mit")
  push 152
  verb 128
  verb 129
  verb 255        ; drawn at once
  push 104
  verb 196        ; verb 104: its down arrow, filling the lower row (176-199):
  verb 132        ; the engine knows the arrows by these rows. Text verbs both,
  verb 125 "\x1F"  ; and the last made: the snapshot takes the verbs for a
  push 1          ; dialog's choices when the last text verb stands at x 50 or
  verb 126        ; less, as the French and Spanish grids' last caption does
  push 156
  push 176
  verb 128
  verb 129
  verb 255        ; drawn at once
  push 1
  set v122        ; the data's save version (kept through loads): a savegame
                  ; of the earlier data, whose arrows were pictures and whose
                  ; rooms lie elsewhere in the data files, is refused, never loaded
  push 6
  set v34         ; the inventory script: the key's picture verb
  cursor 144      ; the cursor shows
  cursor 146      ; and the player's keys and clicks reach the input script
  push 0
  push 10
  push 0
  start_script    ; the sentence line follows the pointer
  push 1
  load_room       ; enter the hall
  push 1
  actor 197       ; the ego
  push 1
  actor 76        ; wears the figure costume
  push 1
  actor 87        ; talks in white
  push 0
  push -80
  actor 99        ; his lines begin 80 rows above his feet: two lines of
                  ; talk end over the remastered look's ego (48 rows, the
                  ; butler's scale), well clear of the classic figure (24 rows)
  push 1
  push 60
  push 125
  push 1
  put_actor       ; stands on the hall floor
  push 1
  push 150
  push 138
  walk_to         ; and walks in past the key, to the front of the table
  end_script
end

; Input script: l0 kind (1 verb, 2 room click, 4 key), l1 id, l2 button.
; A verb of the demo's (2-10, or 11, walk to), clicked or by its key, is
; selected (v139) and the sentence starts again with the object under the
; pointer; any other verb id (a load clicks verb 103, the inventory's arrow)
; leaves the sentence alone. The inventory's key picture (verb 60) is the
; sentence's first object: with "use" it waits for a second one ("with",
; v142), else the sentence runs at once. A room click on an object queues a
; sentence of the selected verb and that object (after a held item: the item,
; then the object); walk to on a bare spot walks the ego there. A choice of
; the butler's questions (verbs 120-122) goes to the dialogue script. The
; first input after a load (the load itself sends one) brings the room's theme
; back (script 12). Walk to (11) is the verb in force whenever no other is
; chosen: at the start, after a sentence, and after loading a game saved with
; no verb at all.
script 2 room=1
  push 0
  push 12
  push 0
  start_script    ; after a load, the room's theme again
  push v139
  jnz has_verb
  push 11
  set v139        ; no verb: walk to
has_verb:
  push l0
  push 1
  eq
  jz room_click
  push l1
  push 60
  eq
  jz not_item
  push v139
  jz done
  push v139
  push 11
  eq
  jnz done        ; walking to an item in the pocket: nothing to do
  push 100
  set v140        ; the key
  push v139
  push 7
  eq
  jz item_now
  push 29
  set v142        ; "use key with": the key waits for a second object
  push 0
  set v141
  jmp redraw
item_now:
  push v139
  push 100
  push 0
  push 0
  do_sentence
  jmp clear
not_item:
  push l1
  push 120
  ge
  push l1
  push 122
  le
  and
  jz not_choice
  push 0
  push 8
  push l1
  push 1
  start_script    ; the dialogue answers the choice
  end_script
not_choice:
  push l1
  push 2
  ge
  push l1
  push 11
  le
  and
  jz done         ; not one of the demo's verbs
  push l1
  set v139
  push 0
  set v142
  push 0
  set v141
  push v20
  push v21
  object_at
  set v140        ; the object under the pointer, if any
redraw:
  push 0
  push 9
  push 0
  start_script    ; the sentence line is drawn again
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
  print_system 75 "Keys: p pick up, g go through, l look at, t talk to, u use, F5 options, space pause."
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
  jnz on_object
  push v139
  push 11
  eq
  jz done         ; without walk to a click on a bare spot does nothing
  push 1
  push v20
  push v21
  walk_to
  end_script
on_object:
  push v139
  jz done
  push v142
  jz one_object
  push v139       ; the held item with the object clicked
  push v140
  push 0
  push l3
  do_sentence
  jmp clear
one_object:
  push l3
  set v140
  push 0
  push 9
  push 0
  start_script    ; the sentence line: the verb and the object
  push v139
  push l3
  push 0
  push 0
  do_sentence
  end_script
clear:
  push 0
  set v140
  push 0
  set v141
  push 0
  set v142
  push 0
  push 9
  push 0
  start_script
done:
  end_script
end

; The sentence line (verb 100) drawn again: the verb (v139), the first object
; (v140), "with" (v142) and the second object (v141), each when set.
script 9 room=1
  push 100
  verb 196
  verb 125 "\xFF\x05\x8B\x00 \xFF\x06\x8C\x00 \xFF\x05\x8E\x00 \xFF\x06\x8D\x00"
  verb 255
  end_script
end

; The sentence line follows the pointer, as in the classic games: the object
; under it is the sentence's object (the second one while "with" waits for
; it, the held item itself excepted), and the line is drawn again when that
; changes. The key's picture in the inventory (verb 60) stands for the key:
; the remastered look's open inventory puts the pointer there to name it.
; While a sentence runs its line stays. It is drawn once first: the boot
; script drew it before the verbs it names were made.
script 10 room=1
  push 0
  push 9
  push 0
  start_script
again:
  push 3
  is_script_running
  jnz later
  push v20
  push v21
  object_at
  set l0
  push v44
  push v45
  verb_at
  push 60
  eq
  jz pointed
  push 100
  set l0          ; the key in the pocket
pointed:
  push v142
  jz first
  push l0
  push v140
  eq
  jz second
  push 0
  set l0          ; the held item is not its own second object
second:
  push l0
  push v141
  eq
  jnz later
  push l0
  set v141
  jmp changed
first:
  push l0
  push v140
  eq
  jnz later
  push l0
  set v140
changed:
  push 0
  push 9
  push 0
  start_script
later:
  break
  jmp again
end

; Sentence script: l0 verb, l1 object, l2 second object. The ego first walks
; to the object the sentence acts on (the second one when there is one) while
; it lies in the room, for every verb but "look at"; the sentence line shows
; the sentence until he is there. Then the line goes back to the pointer (walk
; to, unless the player chose another verb on the way) and the verb runs; walk
; to itself ends with the walk. The arcade cabinet (105) answers every other
; verb with its own code. "Go through" opens the door only while the ego
; holds the key (else he says it is locked), and takes him through the gate
; back to the hall.
script 3 room=1
  push l0
  push 8
  eq
  jnz arrived
  push l1
  set l3
  push l2
  jz walk
  push l2
  set l3
walk:
  push l3
  get_owner
  push 15
  eq
  jz arrived      ; not lying in the room
  push 1
  push l3
  push 0
  walk_to_thing
walking:
  push 1
  wait 168 walking
arrived:
  push v139
  push l0
  eq
  jz chosen       ; a verb chosen on the way stays
  push 11
  set v139        ; walk to again
  push 0
  set v141
  push 0
  set v142
  push 0
  push 9
  push 0
  start_script    ; the line is the pointer's again
chosen:
  push l0
  push 11
  eq
  jnz done        ; walk to: being there is all
  push l1
  push 105
  eq
  jz not_cabinet
  push 0
  push 105
  push l0
  push 0
  start_object
  end_script
not_cabinet:
  push l0
  push 9
  eq
  jz not_pickup
  push l1
  push 100
  eq
  jz done
  push l1
  push 0
  pickup          ; into the ego's inventory
  push l1
  push 0
  set_state       ; and off the floor: state 0 draws no picture
  push 3
  start_sound     ; the key's digital effect
  push l1
  get_owner
  set v80         ; 1: the ego holds it
  push 0
  push 6
  push 0
  start_script    ; the inventory shows it
  push 1          ; a two-part line, not voiced: the demo's voices are tunes, and
                  ; with the subtitles off (the first start's setting) a voiced
                  ; line shows no words
  talk "A brass key!\xFF\x03It might open that door."
  end_script
not_pickup:
  push l0
  push 8
  eq
  jz not_look
  push 1
  talk "Nothing special."
  end_script
not_look:
  push l0
  push 10
  eq
  jz not_talk
  push l1
  push 104
  eq
  jz done
  push 0
  push 7
  push 0
  start_script    ; the butler's questions
  end_script
not_talk:
  push l0
  push 7
  eq
  jz not_use
  push l1
  push 100
  eq
  push l2
  push 101
  eq
  and
  jz done
  jmp through     ; the key opens the door
not_use:
  push l0
  push 2
  eq
  jz done
  push l1
  push 103
  eq
  jnz gate
  push l1
  push 101
  eq
  jz done
  push 100
  get_owner
  push v1
  eq
  jnz through     ; the key opens the door
  push 1
  talk "It's locked."
  end_script
through:
  push v4
  push 1
  eq
  jz done         ; a second click on the door, run once he is through it: nothing more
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
  end_script
gate:
  push v4
  push 2
  eq
  jz done         ; the same for the gate
  push 101
  push 1
  push -1
  push -1
  load_room_with_ego  ; back through the gate: the ego stands by the hall's door
done:
  end_script
end

; The inventory script (variable 34): the picture verb 60 shows the key's
; item picture (object 700 of the hall) while the ego carries the key.
script 6 room=1
  push 60
  verb 196
  push 100
  get_owner
  push v1
  eq
  jz none
  push 700
  push 1
  verb 139        ; the picture of object 700 in room 1
  push 192
  push 152
  verb 128
  verb 129
  verb 255
  end_script
none:
  verb 130
  end_script
end

; The butler's questions: the verbs make way for three choices under the room.
; A verb switched off stays on the screen until "verb 255" restores what it
; covered, so each is cleared at once.
script 7 room=1
  push 2
  set l0
next_off:
  push l0
  verb 196
  verb 130        ; verbs 2-10 off
  verb 255        ; and cleared
  inc l0
  push l0
  push 11
  lt
  jnz next_off
  push 103
  verb 196
  verb 130
  verb 255
  push 104
  verb 196
  verb 130
  verb 255
  push 60
  verb 196
  verb 130
  verb 255
  push 100
  verb 196
  verb 130
  verb 255
  push 120
  verb 196
  verb 132
  verb 125 "Who are you?"
  push 1
  verb 126
  push 3
  verb 127
  push 8
  push 152
  verb 128
  verb 129
  verb 255        ; drawn at once
  push 121
  verb 196
  verb 132
  verb 125 "What is behind that door?"
  push 1
  verb 126
  push 3
  verb 127
  push 8
  push 164
  verb 128
  verb 129
  verb 255        ; drawn at once
  push 122
  verb 196
  verb 132
  verb 125 "Goodbye."
  push 1
  verb 126
  push 3
  verb 127
  push 8
  push 176
  verb 128
  verb 129
  verb 255        ; drawn at once
  end_script
end

; A choice (local 0: its verb, 120-122): the choices go, the verbs come back,
; the ego asks what was chosen and, once he has said it, the butler answers
; while the ego is still in the hall. The butler is a figure of the room, not
; an actor: his line is printed over his head in his own colour, a red that
; both looks show on the hall's wall (the remastered talk text has no shadow).
script 8 room=1
  push 120
  set l1
next_choice:
  push l1
  verb 196
  verb 131        ; the choice goes
  inc l1
  push l1
  push 123
  lt
  jnz next_choice
  push 2
  set l1
next_on:
  push l1
  verb 196
  verb 129        ; verbs 2-10 on again
  verb 255        ; drawn at once
  inc l1
  push l1
  push 11
  lt
  jnz next_on
  push 103
  verb 196
  verb 129
  verb 255        ; drawn at once
  push 104
  verb 196
  verb 129
  verb 255        ; drawn at once
  push 100
  verb 196
  verb 129
  verb 255        ; drawn at once
  push 0
  push 6
  push 0
  start_script    ; the inventory as it was
  push l0
  push 120
  eq
  jz not_who
  push 1
  talk "Who are you?"
  jmp answer
not_who:
  push l0
  push 121
  eq
  jz bye
  push 1
  talk "What is behind that door?"
  jmp answer
bye:
  push 1
  talk "Goodbye."
answer:
  wait 169        ; the ego's question said
  push v4
  push 1
  eq
  jz gone         ; he left the hall meanwhile: nobody answers
  print_talk 254  ; talk's own settings, and no actor talks
  push 236
  push 48
  print_talk 65   ; over the butler's head (he stands 72-128, 224-248)
  push 107
  print_talk 66   ; in red
  print_talk 69   ; centred there
  push l0
  push 120
  eq
  jz not_who_answer
  print_talk 75 "I am the butler, sir."
  end_script
not_who_answer:
  push l0
  push 121
  eq
  jz bye_answer
  print_talk 75 "The garden, sir. It is lovely at dusk."
  end_script
bye_answer:
  print_talk 75 "Good day, sir."
gone:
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
; Backspace skips); the light comes back then too. Like the classic games'
; cutscenes it takes the cursor and the player's input while it runs and gives
; them back at its end or when skipped: a sentence given meanwhile (the gate)
; would take the ego out of the garden with the welcome still open, and the
; garden's entry would then start it again under itself, which stops the game.
; The program saves only while the cursor shows, so the first visit's autosave
; waits for the end too (the engine's save redraws the screen, which wiped the
; line off the classic look's picture).
script 5 room=1
  cursor 145      ; no cursor
  cursor 147      ; no input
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
  cursor 144      ; the cursor again
  cursor 146      ; and the player's input
  push 0
  push 12
  push 0
  start_script    ; after a load inside the welcome (it sends no input), the theme again
  end_script
end

; Each room plays its looping theme (script 11), started by its entry code
; and again after a load (script 12): a load restores no playing music. A command
; deferred to the theme's marker runs when the track reaches it: a trigger
; (music command 14: sound, marker), the command (15: sound command and its
; arguments), the close (15 with -1).
script 11 room=1
  push v4
  push 1
  eq
  jz not_hall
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
not_hall:
  push v4
  push 2
  eq
  jz no_theme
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
no_theme:
  end_script
end

; After a load (the engine sets v70) the room's theme starts again, once. The
; input script runs this at every input, the load's own event among them; the
; garden's welcome at its end, since a load inside a cutscene sends no event.
script 12 room=1
  push v70
  jz not_loaded
  push 0
  set v70
  push 0
  push 11
  push 0
  start_script    ; the room's theme
not_loaded:
  end_script
end

entry room=1
  push 100
  get_owner
  push 15
  eq
  jz key_taken
  push 100
  push 1
  set_state       ; the key lies on the floor while nobody has taken it
key_taken:
  push 1
  set v81         ; the hall's entry code ran
  push 0
  push 11
  push 0
  start_script    ; the room's theme
  end_script
end
exit room=1
  push 1
  set v82         ; the hall's exit code ran
  push 29
  stop_sound      ; the hall's theme ends with the hall
  stop_sentence   ; what the player asked of the hall stays there (the door's own sentence ends here too)
  end_script
end
entry room=2
  push 1
  set v83         ; the garden's entry code ran
  push 1
  set b12         ; the demo's progress: the garden reached (weight 2 of the progress table)
  push 0
  push 5
  push 0
  start_script    ; the garden's welcome
  push 0
  push 11
  push 0
  start_script    ; the room's theme
  end_script
end
exit room=2
  push 21
  stop_sound      ; the garden's theme ends with the garden
  stop_sentence   ; what the player asked of the garden stays there
  end_script
end
