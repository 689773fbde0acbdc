#!/usr/bin/env bash
# Writes the seed corpus of classic_script_fuzz from the scripts beside this
# file: each is assembled as script 19 of a loose room, and the contents of its
# "SCRP" block (the bytecode) become one seed.
# Usage: make_seeds.sh <classic_asm program> <corpus folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
asm=$1
corpus=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$corpus"
for source in "$here"/*.asm; do
  name=$(basename "$source" .asm)
  "$asm" "$here/seeds.source" "$source" "$work/$name" >/dev/null
  python3 - "$work/$name/fuzz.lfl" "$corpus/$name" <<'PY'
import struct, sys
room = open(sys.argv[1], 'rb').read()
at = room.find(b'SCRP')
size = struct.unpack('>I', room[at + 4:at + 8])[0]
open(sys.argv[2], 'wb').write(room[at + 8:at + size])
PY
done
