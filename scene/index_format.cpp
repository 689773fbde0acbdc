#include "scene/index_format.h"

#include <string>
#include <vector>

#include "scene/blob_ref.h"
#include "scene/condition_program.h"

namespace index_file {
namespace {

using blob::Field;
using blob::FieldSpec;
using blob::MakeRecord;
using blob::RecordSpec;

// The N x N table: N <= 0 has none (its offset must still land inside).
bool CheckTable(blob::Checker& checker, int64_t record, int64_t) {
  const int32_t n = checker.I32(record + kTableSize);
  if (n <= 0) return checker.UnreadOffset(record + kTable, "Index.table");
  const uint64_t bytes = static_cast<uint64_t>(n) * static_cast<uint64_t>(n) * 2;
  if (bytes > checker.Size()) {
    return checker.Fail("Index.table", record + kTableSize,
                        "a " + std::to_string(n) + " x " + std::to_string(n) + " table is larger than the file");
  }
  int64_t target = blob::kNull;
  if (!checker.Offset(record + kTable, bytes, "Index.table", &target)) return false;
  if (target == blob::kNull) return checker.Fail("Index.table", record + kTable, "a table of size N > 0 without an offset");
  return true;
}

constexpr FieldSpec kRequestFields[] = {{Field::kWords, kRequestCondition, "RequestRecord.condition"}};
constexpr RecordSpec kRequest = MakeRecord("RequestRecord", kRequestSize, kRequestFields);

constexpr FieldSpec kRoomFields[] = {
    {Field::kText, kRoomName, "RoomRecord.name"},
    {Field::kArray, kRoomRequests, "RoomRecord.requests", &kRequest},
};
constexpr RecordSpec kRoom = MakeRecord("RoomRecord", kRoomSize, kRoomFields);

constexpr FieldSpec kCostumeFields[] = {{Field::kText, kCostumeName, "CostumeRecord.name"}};
constexpr RecordSpec kCostume = MakeRecord("CostumeRecord", kCostumeSize, kCostumeFields);

constexpr FieldSpec kBundleFields[] = {{Field::kText, kBundleName, "BundleNameRecord.name"}};
constexpr RecordSpec kBundle = MakeRecord("BundleNameRecord", kBundleNameSize, kBundleFields);

constexpr FieldSpec kHeaderFields[] = {
    {Field::kArray, kRooms, "Index.rooms", &kRoom},
    {Field::kArray, kCostumes, "Index.costumes", &kCostume},
    {Field::kArray, kBundleNames, "Index.bundleNames", &kBundle},
    {Field::kCustom, kTable, "Index.table", nullptr, CheckTable},
};

}  // namespace

const RecordSpec kIndexRecord = MakeRecord("Index", kHeaderSize, kHeaderFields);

bool ValidateIndex(blob::Checker& checker) {
  if (!blob::Validate(checker, kIndexRecord)) return false;
  const blob::Ref header(checker.Data(), checker.Size(), 0);
  if (header.Count(kBundleNames) > kMaxBundleNames) {
    return checker.Fail("Index.bundleNames", kBundleNames, "more than 65,535 bundle names");
  }
  std::vector<uint32_t> words;
  for (uint32_t r = 0; r < header.Count(kRooms); ++r) {
    const blob::Ref room = header.Element(kRooms, kRoomSize, r);
    for (uint32_t q = 0; q < room.Count(kRoomRequests); ++q) {
      const blob::Ref request = room.Element(kRoomRequests, kRequestSize, q);
      words.resize(request.Count(kRequestCondition));
      for (uint32_t w = 0; w < words.size(); ++w) words[w] = request.Word(kRequestCondition, w);
      std::string error;
      if (!CheckConditionProgram(words.data(), static_cast<uint32_t>(words.size()), &error)) {
        return checker.Fail("RequestRecord.condition", request.Position() + kRequestCondition,
                            "room " + std::to_string(r) + " request " + std::to_string(q) + ": " + error);
      }
    }
  }
  return true;
}

}  // namespace index_file
