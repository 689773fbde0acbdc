// Runs arbitrary bytes as a global script of a small game, in the engine job
// as the game shell runs it. The game (built once into a scratch folder) has
// two rooms with pictures, walk boxes and objects, the ego with a costume, a
// charset, a digital effect and verbs; its boot script sets all of this up,
// makes script 19 the input script and starts it. Script 19 is the input: it
// lives in a loose room file whose script block is rewritten for each input
// (padded with end-script opcodes). The engine then runs a few passes while a
// key, a click and bridge commands arrive, with the frame snapshot filled at
// each pass end. Every input must end in a clean stop or a fatal engine exit:
// never a crash, a hang or a read outside the engine's data (under the fuzzers
// a script that loops without a break ends as a fatal error). The seeds are
// small assembled scripts: fuzz/seeds/classic_script/make_seeds.sh.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classic/engine/main_loop.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/host_hooks.h"
#include "classic/host/vrask_job_driver.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_data_builder.h"
#include "tools/classic_asm/engine_test_data.h"

namespace {

constexpr uint32_t kScriptBytes = 4096;   // the input script's block: longer inputs are cut
constexpr uint8_t kEndScript = 0x65;
constexpr int kFrames = 12;

const char kSource[] = R"(maxs variables=200 bit-variables=256 room-objects=10 arrays=30 verbs=30 flobjects=4 inventory=20
maxs rooms=10 scripts=20 sounds=10 charsets=6 costumes=4 objects=100
room 1 name=first disk=1 width=320 height=144
room 2 name=second disk=1 width=640 height=144
room 3 name=fuzz loose width=320 height=144
room-image 1 fill=3
room-image 2 fill=4
palette room=1 index=0 colors=000000,fcfcfc,603010,804020,a05830,c07840,e0a060,302010
color-cycle room=1 slot=1 delay=0x1000 first=2 last=6
walk-box room=1 box=0 ul=0,0 ur=0,0 lr=0,0 ll=0,0
walk-box room=1 box=1 ul=16,110 ur=180,110 lr=180,140 ll=8,140
walk-box room=1 box=2 ul=180,110 ur=300,110 lr=312,140 ll=180,140 scale-table=1
scale-slot 1 room=1 s1=120 y1=40 s2=255 y2=140
charset 1 room=1 glyphs=demo.glyphs font=plain
charset 2 room=1 glyphs=demo.glyphs font=shadow
costume 1 room=1 figure=8x24 colour=1
costume 2 room=1 figure=16x32 colour=5
sound 3 room=1 effect-hex=8090a0b0c0d0e0f0e0d0c0b0a090 rate=0xA5 priority=5
object 50 owner=15 state=1
object 51 owner=1 state=0
room-object 50 room=1 x=96 y=112 width=16 height=8 name="key" verb=91:000742BA66 image-fill=14
room-object 51 room=1 x=280 y=40 width=32 height=96 name="door" direction=1 hotspot-x=-8 hotspot-y=100
array 20 a=0 b=15 kind=byte
array 21 a=2 b=7 kind=word
text "Hello" fr="Bonjour"
script 19 room=3 size=4096
)";

// The boot script: charset 2 for talk and verbs, the interface colours of the
// engine's message boxes (as the demo sets them), the ego in room 1, a verb
// and a sentence line, then script 19 as the input and sentence script and
// started once.
const char kBoot[] = R"(
script 1 room=1
  push 1
  set v1
  push 1
  set v19
  push 12
  set v8
  push 19
  set v32
  push 19
  set v33
  push 2
  cursor 156
  print_talk 69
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
  array 208 v110
  push 1
  set v60
  cursor 144
  cursor 146
  push 1
  load_room
  push 1
  actor 197
  push 1
  actor 76
  push 1
  push 100
  push 120
  push 1
  put_actor
  push 3
  verb 196
  verb 132
  verb 125 "Use"
  push 10
  push 160
  verb 128
  verb 129
  verb 255
  push 100
  verb 196
  verb 132
  verb 125 "Use key"
  push 10
  push 185
  verb 128
  verb 129
  verb 255
  push 0
  push 19
  push 0
  start_script
  end_script
end
)";

std::vector<uint8_t>& looseRoom() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

size_t& scriptAt() {
  static size_t at = 0;
  return at;
}

// The game in a scratch folder, written once; remembers where script 19's
// bytes lie in the loose room file.
void enterGameFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string scripts(kBoot);
  classic_builder::ClassicData data = classic_asm::BuildScriptData(scripts, kSource, ZEM_DEMO_DIR);
  char pattern[] = "/tmp/zem_script_fuzz_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  std::filesystem::current_path(pattern);
  std::string error;
  if (!classic_builder::WriteClassicData(data, ".", &error)) std::abort();
  looseRoom() = data.looseRooms.at("fuzz");
  const uint8_t header[8] = {'S', 'C', 'R', 'P', 0, 0, (kScriptBytes + 8) >> 8, (kScriptBytes + 8) & 0xFF};
  const auto found = std::search(looseRoom().begin(), looseRoom().end(), header, header + 8);
  if (found == looseRoom().end()) std::abort();
  scriptAt() = static_cast<size_t>(found - looseRoom().begin()) + 8;
  // Prints and fatal texts go to stdout; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

void writeScript(const uint8_t* data, size_t size) {
  std::vector<uint8_t> room = looseRoom();
  const size_t n = std::min<size_t>(size, kScriptBytes);
  std::memset(room.data() + scriptAt(), kEndScript, kScriptBytes);
  if (n > 0) std::memcpy(room.data() + scriptAt(), data, n);
  std::ofstream file(classic_builder::LooseRoomFileName("fuzz"), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(room.data()), static_cast<std::streamsize>(room.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enterGameFolder();
  writeScript(data, size);
  const uint8_t first = size > 0 ? data[0] : 0;
  const uint8_t last = size > 0 ? data[size - 1] : 0;
  vrask::resetWholeEngine();
  vrask::ClassicFrameSnapshot::Create();
  {
    vrask::VraskJobDriver driver;
    if (!driver.Start(512)) std::abort();
    for (int frame = 0; frame < kFrames && !driver.Finished(); ++frame) {
      switch (frame) {
        case 3: vrask::hostPostKey(first); break;
        case 4:
          vrask::hostSetMousePos(first % 320, last % 200);
          vrask::vraskState().host.latchedButtons |= 1 + (last & 1);
          break;
        case 5: vrask::ClassicCommandRing::Post(vrask::kCmdClickVerbSlot, 1 + first % 4, nullptr); break;
        case 6: vrask::ClassicCommandRing::Post(vrask::kCmdClickObject, 50 + (last & 1), nullptr); break;
        case 7: vrask::ClassicCommandRing::Post(vrask::kCmdSelectDialogChoice, 1000 + last, nullptr); break;
        case 8: vrask::hostPostKey(last); break;
        default: break;
      }
      driver.Frame(4);
    }
    // A message box left open waits for a key.
    vrask::hostPostKey(0);
    driver.Stop();
  }
  vrask::ClassicMessageRing::DestroyAll();
  vrask::ClassicCommandRing::Destroy();
  vrask::ClassicFrameSnapshot::DestroyAll();
  vrask::resetWholeEngine();
  return 0;
}
