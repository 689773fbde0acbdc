#!/usr/bin/env bash
# Installs what the build needs, builds, writes the demo game's data and plays
# it: in a window (zembrolia) when a display exists, else headless through the
# classic engine, printing every message the engine posts to the host and the
# demo's variables pass by pass. "./play.sh twodee" opens the 2D toolkit demo
# window instead; "./play.sh zindle" plays the Zindle demo headless.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh

# ./play.sh twodee [--frames N] [--screenshot <file.png>]: the 2D toolkit demo window.
if [ "${1:-}" = "twodee" ]; then
  cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build/play -j "$(nproc)" --target zem_twodee_demo
  exec build/play/demo/twodee/zem_twodee_demo "${@:2}"
fi

# ./play.sh zindle: the Zindle interpreter plays its demo headless, start to
# end, printing each pass and writing screenshots and the tone output (WAV)
# into build/play/zindle-screens/.
if [ "${1:-}" = "zindle" ]; then
  cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build/play -j "$(nproc)" --target zindle_runner zindle_demo_data
  mkdir -p build/play/zindle-screens
  cat <<'TEXT'
Zindle demo, headless: the ego wakes in the cottage (room 1), says good
morning, walks to the door and opens it (the door's tune, sound 5, is reported
as message 14 and heard in tones.wav), goes out into the meadow (room 2, 120
columns wide) and walks along the path behind the big tree to the far end
while the camera follows, then back. Frame 40 presses "w": the input script
names the key. Then the player: "e" (Pick up) at 380 and a click on the flower
at 390: the ego walks there and the flower goes into the inventory. Frame 470
saves into slot 2; "r" (Look at) and a click on the inventory's flower at 480
and 490; frame 540 loads slot 2 back (v250 = 3) and the saved room is entered
afresh; "q" (Open) and a click on the flower at 550 and 560 end the game.
Variables: v4 current room, v200 the tour is over, v26 the sentence's verb,
v32 what the player did (1 verb, 2 room, 3 inventory, 4 key), v250 the last
save's or load's result. "line" shows the message line.
TEXT
  exec build/play/tools/zindle/zindle_runner build/play/demo-data --frames 700 --vars 4,200,26,32,250 --key 40:119 \
    --key 380:101 --click 390:220,114 --save 470:2 --key 480:114 --click 490:20,170 --load 540:2 --key 550:113 \
    --click 560:20,170 --wav build/play/zindle-screens/tones.wav \
    --screenshot 30:build/play/zindle-screens/cottage.png --screenshot 150:build/play/zindle-screens/door.png \
    --screenshot 224:build/play/zindle-screens/behind-the-tree.png --screenshot 300:build/play/zindle-screens/meadow.png \
    --screenshot 420:build/play/zindle-screens/back.png --screenshot 460:build/play/zindle-screens/picked-up.png \
    --screenshot 600:build/play/zindle-screens/loaded.png "${@:2}"
fi

cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/play -j "$(nproc)" --target zembrolia vrask_runner demo_data zem_demo_assets zem_demo_font demo_archive zem_demo_audio zindle_demo_data

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cat <<'TEXT'
Demo: a splash, the title, then the title menu: a room whose objects glow when
focused. Return chooses the focused one (the new-game door at first); the
commentary question shows as a parchment panel (Return: the focused button, "No" at first). The game
starts in the hall (room 1), composed letterboxed in the window; Escape there
opens the pause menu (Escape again resumes). On the title the first poster
(right twice) opens the options: how to play, controls, settings (three pages:
look and music, languages and full screen, volumes; kept at the next start)
and the credits. The computer (the
right-most object) opens the load menu, in the pause menu beside it the save
menu: three slot rows over the eleven slots (arrows or the pad's d-pad move and
scroll, Return or A or a click chooses, Escape or B goes back); the second door
opens the bonus menu: the concept art (its viewer pages through the art the
visited rooms unlocked), the sticky note (developer commentary on or off) and
back. In the remastered look the overlay
draws its cursor (orange over a hotspot): a right click (pad: X) on the key or
the door opens the verb wheel, a click on a verb (pad: stick and A) does it;
"pick up" on the key puts it in the inventory, whose tab shows at the bottom
(middle click or pad to open it). "Talk to" the butler brings three questions as
lines under the room; he answers the one the ego asks. The keys still work:
"p" and a click on the key take it; with the key, "g" and a click on the door
lead into the garden (without it the
door is locked), and "g" and a click on the garden's gate lead back; "l" look
at, "t" talk to, "u" use. F1 switches between the classic and the remastered look, Alt+Return
between fullscreen and a window.
"u" and a click on the arcade cabinet by the hall's left wall open the earlier
game's menu: Return on "Start" starts the Zindle demo in the window (its keys
and clicks go to it, its tunes play); Escape there opens that menu again
(resume, save, load, exit): save and load list the autosave and slots a-j,
exit goes back to the hall.
The demo's "h" (its keys) and F5 (its options screen) are not among the keys
the game passes on to the engine. Close the window to leave.
TEXT
  cd build/play/demo-data
  exec ../app/zembrolia "$@"
fi

cat <<'TEXT'
No display: the demo plays headless. The boot script defines the classic verbs
2-10 ("Go through" is 2, key g; "Pick up" is 9, key p) and enters the hall (room 1). The
runner then plays as a player would: frame 4 presses "g", frame 5 clicks on the
door (object 101); frame 35 presses "p", frame 36 clicks on the key (object
100); frame 70 presses "g", frame 71 clicks on the door again; frame 105
presses Escape; frame 110 presses "g", frame 111 clicks on the gate (object
103). The game's input script turns each verb and click into a sentence, and
its sentence script walks the ego to the object first: the door is locked
while he has no key (he says so), he picks the key up (it leaves the floor),
and with it he goes through the door into the garden (room 2); Escape skips
the garden's welcome (a cutscene), and the gate takes him back into the hall,
by the door.
Variables: v4 current room, v80 owner of the key (1 = the ego), v139 selected
verb, v81 hall entry code ran, v82 hall exit code ran, v83 garden entry code ran.
Messages: 0 verbs changed, 6 script started (script 2 input, 3 sentence),
7 entry effect, 4 room change, 9 object picked up, 12 object state changed.
Sound: each room plays its looping theme (sounds 29 and 21, the music cues
"CONVHALL" and "JUNGBEAT"; it stops as the ego leaves the room) through the
audio client ("audio" lines: cue
starts, jumps into the cue's parts, stops, speed and volume reports); the
theme's marker releases a command the room deferred to it (the hall's volume
to 90, the garden's speed to three quarters). The key plays a digital effect
(sound 3, which the audio client never hears of: the "sound ... plays" lines
watch the sound system itself), the door a MIDI effect (sound 26, a cue that
plays an effect in the remastered sound).
Sentence line: "sentence" lines show the verb chosen and the object under the
pointer (the sentence's object follows the pointer; walk to is the verb while
no other is chosen, and once a sentence has run its verb is walk to again).
Talk and saves: "talk" lines show what the ego says at the locked door and on
taking the key; frame 65 saves slot 3 while the key's line shows (command 0,
result 201, written to a file), frame 135 loads it back (command 1, result
203): the ego stands by the key again, holding it, before the garden.
TEXT
saves=$(mktemp -d)
trap 'rm -rf "$saves"' EXIT
build/play/tools/vrask_runner/vrask_runner build/play/demo-data --frames 145 \
  --key 4:103 --click 5:296,116 --key 35:112 --click 36:104,116 --key 70:103 --click 71:296,116 \
  --key 105:27 --key 110:103 --click 111:32,100 --vars 4,80,139,81,82,83 \
  --command 65:0,3 --command 135:1,3 --saves "$saves"
