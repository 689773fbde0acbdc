/*
 * Checks an index file so that its records can afterwards be read by offset without further bounds
 * tests. Nested record specs describe rooms with their requests, costumes and bundle names, while
 * CheckTable and CheckRequestCondition handle the two custom fields. ValidateIndex runs the specs
 * from the header down and then applies the limit on bundle names.
 */
#include "scene/index_format.h"

#include <string>

#include "scene/blob_condition_words.h"
#include "scene/blob_ref.h"

namespace index_file {
namespace {

using blob::Field;
using blob::FieldSpec;
using blob::MakeRecord;
using blob::RecordSpec;

// The N x N table. N <= 0 has none: its offset is never followed, so
// whatever it holds cannot make the file unreadable.
bool CheckTable(blob::Checker& checker, int64_t record, int64_t) {
  const int32_t n = checker.I32(record + kTableSize);
  if (n <= 0) return true;
  // With N at most 2^31 - 1 the product stays below 2^63, so it cannot wrap. N = 3 needs 18 bytes.
  const uint64_t bytes = static_cast<uint64_t>(n) * static_cast<uint64_t>(n) * 2;
  if (bytes > checker.Size()) {
    return checker.Fail("Index.table", record + kTableSize,
                        "a " + std::to_string(n) + " x " + std::to_string(n) + " table is larger than the file");
  }
  int64_t target = blob::kNull;
  if (!checker.Offset(record + kTable, bytes, "Index.table", &target)) return false;
  // A null offset gets past the Offset check, so it is refused here: the Index constructor copies
  // the cells without testing the pointer.
  if (target == blob::kNull) return checker.Fail("Index.table", record + kTable, "a table of size N > 0 without an offset");
  return true;
}

bool CheckRequestCondition(blob::Checker& checker, int64_t, int64_t at) {
  return blob::CheckConditionWords(checker, at, "RequestRecord.condition");
}

// Inner records come first, because each array field takes the address of its element's record.
constexpr FieldSpec kRequestFields[] = {
    {Field::kCustom, kRequestCondition, "RequestRecord.condition", nullptr, CheckRequestCondition}};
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
  // The count can be read only now that Validate has accepted the header. The limit matters
  // because Index keeps the names in a map with a 16-bit count.
  if (header.Count(kBundleNames) > kMaxBundleNames) {
    return checker.Fail("Index.bundleNames", kBundleNames, "more than 65,535 bundle names");
  }
  return true;
}

}  // namespace index_file
