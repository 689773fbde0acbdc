/*
 * Turns the line-based source text of a root index into an in-memory description, and that
 * description into the bytes of the binary file. The two halves meet in IndexSource: the parser
 * fills it one statement at a time, remembering the current room so that request lines can attach
 * to it, and the writer lays it out without checking it again. Room and costume numbers are
 * positions in vectors, so a skipped number stays behind as an entry with an empty name, and the
 * writer keeps a record for it so that later positions still match their numbers.
 */
#include "tools/remaster/index_source.h"

#include "runtime/hash_name.h"
#include "scene/index_format.h"
#include "tools/remaster/blob_writer.h"
#include "tools/remaster/condition_assembler.h"
#include "tools/remaster/source_lines.h"

using namespace index_file;

namespace {

// Room and costume numbers are classic numbers: a few hundred at most.
constexpr uint32_t kMaxNumber = 0xFFFF;

// Gives an empty string when from is at or past the end, which happens for a request without a
// condition.
std::string Joined(const std::vector<std::string>& words, size_t from) {
  std::string text;
  for (size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
  return text;
}

}  // namespace

// Stops at the first bad statement. What was parsed before it stays in index, so index should not
// be used after false. It is not cleared on entry either: rooms, costumes and bundles add to what
// it already holds.
bool ParseIndexSource(const std::string& text, IndexSource* index, std::string* error) {
  std::vector<SourceLine> lines;
  std::string ignored;
  std::string* why = error != nullptr ? error : &ignored;
  if (!SplitSourceLines(text, &lines, why)) return false;
  // Points into index->rooms, so it goes stale when that vector grows. The room branch is the one
  // place that resizes it, and it sets the pointer again right after.
  IndexRoomSource* room = nullptr;
  for (const SourceLine& line : lines) {
    const std::vector<std::string>& w = line.words;
    auto fail = [&](const std::string& what) {
      *why = "line " + std::to_string(line.number) + ": " + what;
      return false;
    };
    uint32_t n = 0;
    if (w[0] == "room") {
      if (w.size() < 3 || w.size() > 4 || !ParseU32(w[1], &n) || n > kMaxNumber || (w.size() == 4 && w[3] != "purge")) {
        return fail("room takes a number, a resource name and optionally \"purge\"");
      }
      // Rooms may come in any order: stating room 5 first makes six entries, with 0 to 4 unnamed.
      // A room stated twice takes the later name and purge flag but keeps the requests it already
      // had.
      if (index->rooms.size() <= n) index->rooms.resize(n + 1);
      room = &index->rooms[n];
      room->name = w[2];
      room->purge = w.size() == 4;
    } else if (w[0] == "request") {
      IndexRequestSource request;
      if (room == nullptr) return fail("request before any room");
      // Four words are enough, because the condition may be left out; the assembler then gets an
      // empty string.
      if (w.size() < 4 || (w[1] != "room" && w[1] != "costume") || !ParseU32(w[2], &request.id) ||
          !ParseU32(w[3], &request.priorityOffset)) {
        return fail("request takes room|costume, a number, a priority offset and a condition");
      }
      request.kind = w[1] == "room" ? 0 : 1;
      std::string message;
      if (!AssembleCondition(Joined(w, 4), &request.condition, &message)) return fail(message);
      room->requests.push_back(request);
    } else if (w[0] == "costume") {
      if (w.size() != 3 || !ParseU32(w[1], &n) || n > kMaxNumber) return fail("costume takes a number and a resource name");
      // A costume number stated again replaces the earlier name.
      if (index->costumes.size() <= n) index->costumes.resize(n + 1);
      index->costumes[n] = w[2];
    } else if (w[0] == "bundle") {
      if (w.size() != 3) return fail("bundle takes a name and a resource name");
      // The name itself is not kept, only its hash, and a repeated name adds a second entry.
      index->bundles.push_back({qon::HashName(w[1].c_str()), w[2]});
    } else if (w[0] == "table") {
      int32_t size = 0;
      // The range test comes before the multiplication, so the product is at most 256 x 256 =
      // 65536. For N = 2 the statement has 2 + 4 = 6 words.
      if (w.size() < 2 || !ParseI32(w[1], &size) || size < 0 || size > 256 ||
          w.size() != 2 + static_cast<size_t>(size) * static_cast<size_t>(size)) {
        return fail("table takes N (0-256) and N x N values");
      }
      index->tableSize = size;
      // A later table statement replaces an earlier one instead of adding to it.
      index->table.clear();
      for (size_t i = 2; i < w.size(); ++i) {
        if (!ParseU32(w[i], &n) || n > 0xFFFF) return fail("bad table value " + w[i]);
        index->table.push_back(static_cast<uint16_t>(n));
      }
    } else {
      return fail("unknown statement \"" + w[0] + "\"");
    }
    // A room's requests follow it; anything else ends them.
    if (w[0] != "room" && w[0] != "request") room = nullptr;
  }
  return true;
}

// Works with offsets into the growing blob: Array returns where its elements start, and each field
// is written at that start plus position times record size plus field offset.
std::vector<uint8_t> WriteIndex(const IndexSource& index) {
  blob::Writer w;
  const uint32_t h = w.Record(kHeaderSize);
  const uint32_t rooms = w.Array(h + kRooms, static_cast<uint32_t>(index.rooms.size()), kRoomSize);
  for (size_t r = 0; r < index.rooms.size(); ++r) {
    const IndexRoomSource& room = index.rooms[r];
    const uint32_t at = rooms + static_cast<uint32_t>(r) * kRoomSize;
    // The unnamed room still occupies its record, since a room is found by position; only its
    // fields are left unwritten.
    if (room.name.empty()) continue;
    w.Text(at + kRoomName, room.name);
    w.U32(at + kRoomPurge, room.purge ? 1 : 0);
    const uint32_t requests = w.Array(at + kRoomRequests, static_cast<uint32_t>(room.requests.size()), kRequestSize);
    for (size_t q = 0; q < room.requests.size(); ++q) {
      const uint32_t rq = requests + static_cast<uint32_t>(q) * kRequestSize;
      w.U32(rq + kRequestKind, room.requests[q].kind);
      w.U32(rq + kRequestId, room.requests[q].id);
      w.U32(rq + kRequestPriority, room.requests[q].priorityOffset);
      w.Words(rq + kRequestCondition, room.requests[q].condition);
    }
  }
  const uint32_t costumes = w.Array(h + kCostumes, static_cast<uint32_t>(index.costumes.size()), kCostumeSize);
  for (size_t c = 0; c < index.costumes.size(); ++c) {
    if (!index.costumes[c].empty()) w.Text(costumes + static_cast<uint32_t>(c) * kCostumeSize + kCostumeName, index.costumes[c]);
  }
  const uint32_t bundles = w.Array(h + kBundleNames, static_cast<uint32_t>(index.bundles.size()), kBundleNameSize);
  for (size_t b = 0; b < index.bundles.size(); ++b) {
    const uint32_t at = bundles + static_cast<uint32_t>(b) * kBundleNameSize;
    w.U32(at + kBundleHash, index.bundles[b].hash);
    w.Text(at + kBundleName, index.bundles[b].name);
  }
  w.I32(h + kTableSize, index.tableSize);
  if (index.tableSize > 0) {
    // Two bytes a cell, so a 2 x 2 table takes 8. The length comes from index.table and the stored
    // size from tableSize; the parser keeps the two in step, and an IndexSource filled by other
    // means must do the same.
    const uint32_t table = w.Follow(h + kTable, static_cast<uint32_t>(index.table.size()) * 2);
    for (size_t i = 0; i < index.table.size(); ++i) w.U16(table + static_cast<uint32_t>(i) * 2, index.table[i]);
  }
  return w.Take();
}
