#!/usr/bin/env bash
# Installs what the build needs, builds, writes the demo game's data and plays
# it headless: every message the engine posts to the host and the demo's
# variables are printed pass by pass.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/play -j "$(nproc)" --target vrask_runner demo_data

cat <<'TEXT'
Demo tour: the boot script defines the verbs "Pick up" (key p) and "Go through"
(key g), enters the hall (room 1) and queues two sentences that the game's
sentence script carries out: pick up the key (object 100), then go through the
door (object 101) into the garden (room 2). At frame 8 the runner presses "g",
which the input script turns into the selected verb (v139 = 2).
Variables: v4 current room, v80 owner of the key (1 = the ego),
v81 hall entry code ran, v82 hall exit code ran, v83 garden entry code ran.
Messages: 0 verbs changed, 6 script started, 7 entry effect, 4 room change,
9 object picked up, 12 object state changed.
TEXT
build/play/tools/vrask_runner/vrask_runner build/play/demo-data --frames 10 --key 8:103 --vars 4,80,81,82,83,139
