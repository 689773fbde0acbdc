/*
 * Decides whether a byte stream can be loaded as a savegame, walking its chunks front to back
 * without changing the engine. savegameLimits() takes a snapshot of the running engine's tables
 * and heap, and validateSaveStream() compares the stream with that snapshot alone, while
 * checkSaveStreamIntegrity() needs no engine at all. Both checks begin with locateVars(), whose
 * end of the SAVE chunk bounds the later reads, and both recompute the checksum. A failed test
 * goes through refuse(), which formats the message and hands back the verdict, so the first fault
 * ends the check.
 */
#include "classic/engine/savegame_validation.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdio>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/savegame_format.h"
#include "classic/engine/savegame_state.h"
#include "classic/engine/vrask_state.h"
#include "classic/sound/sound_ops.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

using namespace savefmt;

// The attribute has the compiler check the arguments against the format: parameter 4 is the
// format, the values start at parameter 5.
SaveCheck refuse(SaveCheck kind, char* message, int size, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Passes kind back so that a caller can report and return in one statement. A null message or a
// size of 0 skips the text but keeps the verdict; text that is too long is cut to fit, terminator
// included.
SaveCheck refuse(SaveCheck kind, char* message, int size, const char* format, ...) {
  if (message && size > 0) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, static_cast<size_t>(size), format, args);
    va_end(args);
  }
  return kind;
}

// The tag as text for messages: printable characters only.
struct TagText {
  char text[5];
  explicit TagText(const uint8_t* p) {
    for (int i = 0; i < 4; ++i) text[i] = p[i] >= 32 && p[i] < 127 ? static_cast<char>(p[i]) : '?';
    text[4] = 0;
  }
};

// A chunk header at `at` whose length stays inside [at, end); 0 when it does not.
uint32_t chunkLength(const uint8_t* data, uint32_t at, uint32_t end) {
  // Callers keep at <= end, so the unsigned difference cannot wrap. Comparing the length with end
  // - at, not at + length with end, also avoids an overflow for a huge stored length.
  if (end - at < kChunkHeader) return 0;
  // The length is big-endian, unlike the other fields, and counts the chunk's own header. A valid
  // length is therefore never 0, which leaves 0 free to mean failure.
  const uint32_t length = qon::LoadBE32(data + at + 4);
  if (length < kChunkHeader || length > end - at) return 0;
  return length;
}

bool savableType(const SaveLimits& limits, int type, int number) {
  // The range test must come before the table lookup. Directory types are refused because the USED
  // record lists them instead of storing their bytes.
  if (type < 1 || type >= kResourceTypeLimit) return false;
  const SaveLimits::Type& t = limits.types[type];
  if (!t.registered || t.directory || type == kResFlobject || type == kResBuffer) return false;
  if (type == kResTemp && number != kMessageStackTemp) return false;
  return number >= 1 && number < t.count;
}

// Where the SAVE chunk ends and how long its first chunk, VARS, is; kOk or
// the refusal with its message.
SaveCheck locateVars(const uint8_t* data, uint32_t size, uint32_t* end, uint32_t* varsLength, char* message,
                     int messageSize) {
  const SaveCheck notASave = SaveCheck::kNotASave;
  if (!data || size < kChunkHeader || qon::LoadLE32(data) != kTagSAVE) {
    return refuse(notASave, message, messageSize, "no savegame");
  }
  *end = chunkLength(data, 0, size);
  if (*end == 0) {
    return refuse(notASave, message, messageSize, "savegame length %u past its %u bytes", qon::LoadBE32(data + 4),
                  size);
  }
  if (*end - kChunkHeader < kChunkHeader || qon::LoadLE32(data + kChunkHeader) != kTagVARS) {
    return refuse(notASave, message, messageSize, "no VARS chunk first in the savegame");
  }
  *varsLength = chunkLength(data, kChunkHeader, *end);
  // A bad length arrives here as 0, so this one comparison catches both that and a VARS chunk too
  // short for its version word.
  if (*varsLength < kChunkHeader + 2) {
    return refuse(notASave, message, messageSize, "VARS chunk length runs past the savegame");
  }
  return SaveCheck::kOk;
}

}  // namespace

SaveCheck checkSaveStreamIntegrity(const uint8_t* data, uint32_t size, char* message, int messageSize) {
  uint32_t end = 0, varsLength = 0;
  const SaveCheck located = locateVars(data, size, &end, &varsLength, message, messageSize);
  if (located != SaveCheck::kOk) return located;
  // The version word and the checksum both lie inside VARS.
  if (varsLength < kChunkHeader + 2 + 4) {
    return refuse(SaveCheck::kDamaged, message, messageSize, "VARS chunk of %u bytes", varsLength);
  }
  // varsLength counts from the VARS header, which itself follows the SAVE header: a VARS chunk of
  // 100 bytes has its checksum 96 bytes after the SAVE header.
  const uint32_t checksumAt = kChunkHeader + varsLength - 4;
  if (qon::LoadLE32(data + checksumAt) != saveStreamChecksum(data, end, checksumAt)) {
    return refuse(SaveCheck::kDamaged, message, messageSize, "savegame checksum does not match (damaged data)");
  }
  return SaveCheck::kOk;
}

uint32_t saveStreamChecksum(const uint8_t* data, uint32_t size, uint32_t checksumAt) {
  static const uint8_t kZero[4] = {};
  uLong crc = crc32(0L, Z_NULL, 0);
  // The first half keeps size - checksumAt from wrapping in the second.
  if (checksumAt > size || size - checksumAt < 4) return 0;
  crc = crc32(crc, data, checksumAt);
  // Four zero bytes are fed in place of the stored field, so the stream need not be copied or
  // altered to leave the checksum out of itself.
  crc = crc32(crc, kZero, 4);
  crc = crc32(crc, data + checksumAt + 4, size - checksumAt - 4);
  return static_cast<uint32_t>(crc);
}

// The result is a copy and describes the engine only at the moment of the call; take a new one
// after the tables or the heap have changed.
SaveLimits savegameLimits() {
  SaveLimits limits;
  limits.version = currentSaveVersion();
  limits.varsSize = varsContentSize();
  limits.digitalSoundFileSize = digitalSoundFileSize();
  const VraskState& v = vraskState();
  // Buffers and temporary resources stay in the heap through a load; the saved
  // resources share the rest with the resources the load fetches again.
  uint32_t kept = 0;
  for (int type : {kResBuffer, kResTemp}) {
    const ResourceTypeTable& table = v.resources.types[type];
    for (size_t n = 0; n < table.address.size(); ++n) {
      if (table.address[n]) kept += heapBlockSize(table.address[n]);
    }
  }
  // Clamped, because an unsigned difference below 0 would turn into a huge allowance. A heap of
  // 1000 bytes with 200 kept leaves 800.
  limits.heapBytes = v.heap.size > kept ? v.heap.size - kept : 0;
  for (int type = 1; type < kResourceTypeLimit; ++type) {
    const ResourceTypeTable& table = v.resources.types[type];
    limits.types[type].count = table.count;
    limits.types[type].directory = table.directory;
    limits.types[type].registered = table.count > 0;
    if (!table.directory) continue;
    limits.loadable[type].assign(table.count, 0);
    for (int n = 1; n < table.count; ++n) {
      // Rooms and digital effects count as known whatever the directory says. For other types a
      // room of 0, or a number past the end of the rooms table, means there is nothing to fetch.
      const bool known = type == kResRoom || type == kResDigitalFx || (n < static_cast<int>(table.rooms.size()) && table.rooms[n] != 0);
      limits.loadable[type][n] = known ? 1 : 0;
    }
  }
  return limits;
}

// Builds the layout in a local and moves it out only at the end, so a refused stream leaves
// *layout untouched; a null layout asks for the verdict alone. Each chunk's length is checked
// before the cursor moves over it, which keeps at <= end and the differences below from wrapping.
SaveCheck validateSaveStream(const uint8_t* data, uint32_t size, const SaveLimits& limits, SaveLayout* layout,
                             char* message, int messageSize) {
  SaveLayout out;
  const SaveCheck damaged = SaveCheck::kDamaged;
  uint32_t end = 0, varsLength = 0;
  const SaveCheck located = locateVars(data, size, &end, &varsLength, message, messageSize);
  if (located != SaveCheck::kOk) return located;
  out.streamSize = end;
  uint32_t at = kChunkHeader;
  out.version = qon::LoadLE16(data + at + kChunkHeader);
  // Tested before the size and the checksum, so that a savegame of another version is reported as
  // such and not as damaged.
  if (out.version != limits.version) {
    return refuse(SaveCheck::kVersionMismatch, message, messageSize, "Invalid Saved Game (%d, %d)", limits.version,
                  out.version);
  }
  out.varsAt = at + kChunkHeader;
  out.varsSize = varsLength - kChunkHeader;
  if (out.varsSize != limits.varsSize) {
    return refuse(damaged, message, messageSize, "VARS holds %u bytes, this game's savegames %u", out.varsSize, limits.varsSize);
  }
  const uint32_t checksumAt = out.varsAt + out.varsSize - 4;
  if (qon::LoadLE32(data + checksumAt) != saveStreamChecksum(data, end, checksumAt)) {
    return refuse(damaged, message, messageSize, "savegame checksum does not match (damaged data)");
  }
  at += varsLength;

  // The sound chunk is optional: with another tag here hasSound stays false and the cursor stays
  // put for the GLOB loop.
  if (end - at >= kChunkHeader && qon::LoadLE32(data + at) == kTagSNDD) {
    const uint32_t length = chunkLength(data, at, end);
    if (length < kChunkHeader + 2) return refuse(damaged, message, messageSize, "SNDD chunk length runs past the savegame");
    const uint32_t n = qon::LoadLE16(data + at + kChunkHeader);
    if (n > kMaxSoundState) return refuse(damaged, message, messageSize, "sound state of %u bytes (at most %u)", n, kMaxSoundState);
    // The data must fill the chunk exactly: n = 100 needs a length of kChunkHeader + 102, the 2
    // being the size word.
    if (n != length - kChunkHeader - 2) return refuse(damaged, message, messageSize, "SNDD size %u in a chunk of %u", n, length);
    out.hasSound = true;
    out.soundAt = at + kChunkHeader + 2;
    out.soundSize = n;
    at += length;
  }

  // Summed in 64 bits so that many large blocks cannot wrap to a total that seems to fit.
  uint64_t heapBytes = 0;
  while (end - at >= kChunkHeader && qon::LoadLE32(data + at) == kTagGLOB) {
    const uint32_t length = chunkLength(data, at, end);
    // This also refuses the 0 of a bad length, so the cursor moves forward on every round of the
    // loop.
    if (length < kChunkHeader + kGlobHeader) return refuse(damaged, message, messageSize, "GLOB chunk length runs past the savegame");
    SaveGlobRef glob;
    glob.blockSize = qon::LoadLE32(data + at + 8);
    glob.type = qon::LoadLE16(data + at + 12);
    glob.number = qon::LoadLE16(data + at + 14);
    if (!savableType(limits, glob.type, glob.number)) {
      return refuse(damaged, message, messageSize, "Loading unknown globtype %d from saveload", glob.type);
    }
    // blockSize is 8 more than the resource's bytes, so the lower bound has to hold before 8 is
    // taken off. Blocks are multiples of 8: a size of 20 is refused.
    if (glob.blockSize < kChunkHeader || glob.blockSize % 8 != 0 || glob.blockSize - 8 > format::kMaxResourceSize) {
      return refuse(damaged, message, messageSize, "resource block of %u bytes", glob.blockSize);
    }
    // An inventory resource has one more word after its bytes. A block of 24 then means 16 bytes
    // of data plus 2 behind the two headers.
    const uint32_t extra = glob.type == kResInventory ? 2 : 0;
    if (static_cast<uint64_t>(length) != uint64_t{kChunkHeader} + kGlobHeader + (glob.blockSize - 8) + extra) {
      return refuse(damaged, message, messageSize, "GLOB chunk of %u bytes for a block of %u", length, glob.blockSize);
    }
    glob.dataAt = at + kChunkHeader + kGlobHeader;
    if (extra) glob.inventoryEntry = qon::LoadLE16(data + glob.dataAt + glob.blockSize - 8);
    heapBytes += glob.blockSize;
    out.globs.push_back(glob);
    at += length;
  }
  if (heapBytes > limits.heapBytes) {
    return refuse(damaged, message, messageSize, "saved resources need %lu bytes, the heap holds %u",
                  static_cast<unsigned long>(heapBytes), limits.heapBytes);
  }

  if (end - at < kChunkHeader || qon::LoadLE32(data + at) != kTagUSED) {
    // The four spaces stand in when fewer than 4 bytes are left, because TagText reads 4 bytes
    // regardless.
    const TagText found(end - at >= 4 ? data + at : reinterpret_cast<const uint8_t*>("    "));
    return refuse(damaged, message, messageSize, "Illegal ID (%s) in savegame", found.text);
  }
  const uint32_t usedLength = chunkLength(data, at, end);
  if (usedLength < kChunkHeader + kUsedHeader + 2 || at + usedLength != end) {
    return refuse(damaged, message, messageSize, "USED chunk does not end the savegame");
  }
  const uint32_t recordAt = at + kChunkHeader;
  const uint32_t recordEnd = at + usedLength;
  // The record's length word counts itself and everything up to the end of the chunk.
  if (qon::LoadLE32(data + recordAt) != usedLength - kChunkHeader || qon::LoadLE16(data + recordAt + 4) != kUsedRecordType ||
      qon::LoadLE16(data + recordAt + 6) != kUsedRecordNumber) {
    return refuse(damaged, message, messageSize, "USED record header");
  }
  int lockedSounds = 0;
  uint32_t p = recordAt + kUsedHeader;
  // Entries differ in length: 5 bytes with the type word, or 9 for a digital effect, which adds
  // its source offset. The bytes left are tested before each read, so p never passes recordEnd.
  for (;;) {
    if (recordEnd - p < 2) return refuse(damaged, message, messageSize, "USED record without its end mark");
    SaveUsedEntry entry;
    entry.type = qon::LoadLE16(data + p);
    p += 2;
    if (entry.type == 0) break;
    // The reverse of savableType(): here only directory types are accepted. The range test comes
    // first because the type is then used as an index.
    if (entry.type >= kResourceTypeLimit || !limits.types[entry.type].registered || !limits.types[entry.type].directory) {
      return refuse(damaged, message, messageSize, "Loading unknown globtype %d from saveload", entry.type);
    }
    const uint32_t entryBytes = entry.type == kResDigitalFx ? 7 : 3;
    if (recordEnd - p < entryBytes) return refuse(damaged, message, messageSize, "USED entry cut by the record's end");
    entry.number = qon::LoadLE16(data + p);
    entry.flags = data[p + 2];
    if (entry.type == kResDigitalFx) entry.source = qon::LoadLE32(data + p + 3);
    p += entryBytes;
    if (entry.number < 1 || entry.number >= limits.types[entry.type].count) {
      return refuse(damaged, message, messageSize, "USED entry %d of type %d", entry.number, entry.type);
    }
    // Only an age of exactly 1 requires a loadable resource; the lock bit plays no part, so flags
    // of 0x81 count as well.
    const bool reload = (entry.flags & kGlobAgeMask) == 1;
    if (reload && !limits.loadable[entry.type][entry.number]) {
      return refuse(damaged, message, messageSize, "USED entry %d of type %d names no resource", entry.number, entry.type);
    }
    // At least 32 bytes must lie between the offset and the end of the file: in a file of 1000
    // bytes, 968 is the last offset accepted.
    if (entry.type == kResDigitalFx && limits.digitalSoundFileSize != 0 &&
        (entry.source >= limits.digitalSoundFileSize || limits.digitalSoundFileSize - entry.source < 32)) {
      return refuse(damaged, message, messageSize, "digital effect at %u outside the sound file", entry.source);
    }
    // The increment sits last in the condition, so only sounds whose lock bit is clear are
    // counted.
    if (entry.type == kResSound && !(entry.flags & kGlobLocked) && ++lockedSounds > kMaxLockedSounds) {
      return refuse(damaged, message, messageSize, "Preserving too many locked sounds");
    }
    out.used.push_back(entry);
  }
  if (p != recordEnd) return refuse(damaged, message, messageSize, "bytes after the USED record's end mark");
  if (layout) *layout = std::move(out);
  return SaveCheck::kOk;
}

}  // namespace vrask
