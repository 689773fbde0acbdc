// Feeds arbitrary bytes to the classic engine's index passes (as the index file,
// through the read scramble), loads the rooms and the resources the index
// places in them from the disk file, and feeds the bytes to the chunk search
// (as a resource held in memory). An input holding kDiskMarker is the index up
// to the marker and disk file 1 after it. Every input must end in a clean
// return or a fatal engine exit: never a crash, a hang or an access outside
// the data.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/data_files.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace {

constexpr char kDiskMarker[] = "DISK-001";

// A missing or unreadable file asks the player for it; nobody answers here.
int giveUp(const char*, int, int) {
  vrask::vraskState().quit = true;
  return 0;
}

// Every room and every resource of the types kept in rooms that the index
// names, loaded from their files as a scene start would load them.
void loadWhatTheIndexNames() {
  for (const int type : {vrask::kResRoom, vrask::kResScript, vrask::kResSound, vrask::kResCostume,
                         vrask::kResCharset}) {
    const vrask::ResourceTypeTable& table = vrask::vraskState().resources.types[type];
    for (int number = 1; number < table.count && number < 8; ++number) {
      // A room's entry names its disk, any other resource's its room; 0 is none.
      if (table.directory && table.rooms[number] != 0) vrask::ensureLoaded(type, number);
    }
  }
}

void enterScratchFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/zem_classic_fuzz_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  std::filesystem::current_path(pattern);
  std::filesystem::create_directories("classic/en");
  // bail_out prints every fatal text; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

void searchChunks(const uint8_t* data, size_t size) {
  // The engine only searches blocks it loaded whole: the outer length must fit.
  if (size < 8) return;
  const uint32_t length = qon::LoadBE32(data + 4);
  if (length < 8 || length > size) return;
  vrask::runEngineJob([&] {
    const uint32_t tag = size >= 12 ? qon::LoadLE32(data + 8) : 0;
    for (const uint8_t* child = vrask::findChunk(tag, data); child; child = vrask::findChunk(tag, nullptr)) {
      if (qon::LoadBE32(child + 4) >= 16) vrask::findChunkB(tag, child);
    }
    for (int n = 0; n < 4; ++n) vrask::findOffsetEntry(data, n);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enterScratchFolder();
  const uint8_t* marker = static_cast<const uint8_t*>(memmem(data, size, kDiskMarker, sizeof(kDiskMarker) - 1));
  const size_t indexSize = marker ? static_cast<size_t>(marker - data) : size;
  {
    std::ofstream index("classic/en/quorbant.000", std::ios::binary | std::ios::trunc);
    index.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(indexSize));
    std::ofstream disk("classic/en/quorbant.001", std::ios::binary | std::ios::trunc);
    if (marker) {
      const uint8_t* bytes = marker + sizeof(kDiskMarker) - 1;
      disk.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(data + size - bytes));
    }
  }
  vrask::resetVraskState();
  vrask::vraskState().queries.showMessageBox = giveUp;
  vrask::runEngineJob([] {
    vrask::readMaxsBlock();
    vrask::initHeap(64);
    vrask::readRoomNames();
    vrask::readIndex();
    loadWhatTheIndexNames();
    // Last: asking for a room the names do not hold is a fatal exit.
    for (int room = 1; room < 4; ++room) {
      if (vrask::isGlobLoaded(vrask::kResTemp, 7)) vrask::getRoomName(room);
    }
  });
  vrask::resetVraskState();
  searchChunks(data, size);
  // The same bytes descrambled, as a room read from a disk file would be.
  std::vector<uint8_t> plain(data, data + size);
  for (uint8_t& b : plain) b ^= vrask::format::kDataFileKey;
  searchChunks(plain.data(), plain.size());
  vrask::resetVraskState();
  return 0;
}
