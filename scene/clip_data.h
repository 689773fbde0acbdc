#pragma once
// ClipData: the user interface's clip data ("clipdata" resource): a 96-byte
// header with five counted arrays of records (12, 28, 32, 20 and 76 bytes),
// whose nested records hold further lists. The loader validates the whole
// block, then lists every record of the five arrays, in array order, sorted
// by each record's first word (signed). The page is docs/formats/clip-data.md.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/blob_schema.h"

namespace qon {
class ResourceBlob;
class ResourceLoadContext;
class ResourceManager;
class String;
}  // namespace qon

namespace clip_data {

inline constexpr uint32_t kHeaderSize = 96;
inline constexpr uint32_t kTopRecord = 44;  // offset: one 20-byte record, or 0
inline constexpr uint32_t kRecordList = 48; // a word the loader's list takes the place of; not read
// The five arrays: count, then offset.
inline constexpr uint32_t kArrays[5] = {52, 60, 68, 76, 84};
inline constexpr uint32_t kRecordSizes[5] = {12, 28, 32, 20, 76};
inline constexpr uint32_t kLastOffset = 92;  // an offset nothing reads

extern const blob::RecordSpec kClipDataRecord;

}  // namespace clip_data

class ClipData {
 public:
  // Takes a validated block over.
  explicit ClipData(std::unique_ptr<qon::ResourceBlob> blob);
  // Validates a copy of the bytes first: null with the fault in error.
  static std::unique_ptr<ClipData> FromBytes(const uint8_t* data, uint32_t size, const char* file, std::string* error);
  ~ClipData();

  uint32_t GetRecordCount() const { return static_cast<uint32_t>(records_.size()); }
  uint32_t GetRecordPosition(uint32_t index) const { return records_[index]; }  // byte position in the block
  int32_t GetRecordKey(uint32_t index) const;                                   // the record's first word
  const qon::ResourceBlob& GetBlob() const { return *blob_; }

 private:
  std::unique_ptr<qon::ResourceBlob> blob_;
  std::vector<uint32_t> records_;  // record positions, sorted by first word
};

void* LoadClipDataResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
void FreeClipDataResource(void* object);
