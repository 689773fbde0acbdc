// The audio design-data blobs from arbitrary bytes: the first byte picks the
// kind, the rest is the blob. A blob that passes validation is walked whole
// through the record accessors.
#include <cstdint>
#include <cstring>
#include <string>

#include "audio/audio_data_blob.h"

namespace {

void walk(const AudioDataRecord& record, uint32_t size) {
  const audiodata::RecordSpec& spec = audiodata::kRecords[record.Type()];
  for (int i = 0; i < spec.fieldCount; ++i) {
    switch (spec.fields[i].kind) {
      case audiodata::Field::kValue:
        record.Value(i);
        break;
      case audiodata::Field::kOffset:
        if (record.Target(i) >= static_cast<int64_t>(size)) __builtin_trap();
        if (const char* text = record.Text(i)) (void)std::strlen(text);
        break;
      case audiodata::Field::kArray:
        for (uint32_t n = 0; n < record.Count(i); ++n) walk(record.Element(i, n), size);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const auto kind = static_cast<audiodata::Kind>(data[0] % 3);
  const uint32_t blobSize = static_cast<uint32_t>(size - 1);
  // A copy of exactly the blob's size, so reads past it are caught.
  uint8_t* blob = new uint8_t[blobSize > 0 ? blobSize : 1];
  if (blobSize > 0) std::memcpy(blob, data + 1, blobSize);
  std::string error;
  if (ValidateAudioData(kind, blob, blobSize, &error)) {
    walk(AudioDataRecord(blob, blobSize, audiodata::HeaderOf(kind), 0), blobSize);
  }
  delete[] blob;
  return 0;
}
