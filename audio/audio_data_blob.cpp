/*
 * Checks an audio data blob against the layouts in kRecords, then gives field-by-field access to
 * the same unmodified bytes. ValidateAudioData walks recursively from the header through each
 * non-empty array and stops at the first fault. AudioDataHeader gives the starting record, and
 * Element steps from there into nested records. The accessors do almost no range checking of their
 * own and lean on the earlier validation, so it has to succeed first.
 */
#include "audio/audio_data_blob.h"

#include <cassert>
#include <cstring>

#include "runtime/byte_order.h"
#include "runtime/resource_blob.h"

using audiodata::Field;
using audiodata::kRecords;
using audiodata::Record;

namespace {

// Walks the records in the blob's relocation order: a record's fields in
// order, an array's records in index order, each one's own arrays before the
// next record.
class Checker {
 public:
  Checker(const uint8_t* data, uint32_t size, std::string* error) : data_(data), size_(size), error_(error) {}

  bool Check(Record header) {
    if (size_ < kRecords[header].size) return Fail("the header", 0, "does not fit in the blob");
    // The header counts too, so an array laid over it uses up the budget a second time.
    used_ = kRecords[header].size;
    return Visit(header, 0);
  }

 private:
  bool Visit(Record record, uint32_t position) {
    const audiodata::RecordSpec& spec = kRecords[record];
    for (int field = 0; field < spec.fieldCount; ++field) {
      const uint32_t at = position + audiodata::FieldPosition(record, field);
      const Field kind = spec.fields[field].kind;
      if (kind == Field::kValue) continue;
      // An empty array is not visited: its offset is never followed, so it is not checked either.
      if (kind == Field::kArray && qon::LoadLE32(data_ + at) == 0) continue;
      const uint32_t offsetAt = kind == Field::kArray ? at + 4 : at;
      const int32_t offset = static_cast<int32_t>(qon::LoadLE32(data_ + offsetAt));
      // Offsets are signed and relative to the offset field itself, not to the blob's start or the
      // record. With a count at byte 4, the offset sits at byte 8, and an offset of 4 gives target
      // 12. The 64-bit sum keeps a negative or huge result from wrapping back into range.
      const int64_t target = static_cast<int64_t>(offsetAt) + offset;
      if (offset != 0 && (target < 0 || target > static_cast<int64_t>(size_) ||
                          (kind == Field::kOffset && target == static_cast<int64_t>(size_)))) {
        return Fail(spec.keyword, offsetAt, "points outside the blob");
      }
      if (kind == Field::kOffset) continue;

      const uint32_t count = qon::LoadLE32(data_ + at);
      if (offset == 0) return Fail(spec.keyword, at, "has records but no offset");
      const Record element = spec.fields[field].element;
      // Widened before multiplying, so a count like 0xFFFFFFFF cannot wrap to a small size and
      // pass the next test.
      const uint64_t bytes = static_cast<uint64_t>(count) * kRecords[element].size;
      if (static_cast<uint64_t>(target) + bytes > size_) return Fail(spec.keyword, at, "has more records than fit");
      used_ += bytes;
      if (used_ > size_) return Fail(spec.keyword, at, "takes the records of all arrays past the size of the blob");
      for (uint32_t i = 0; i < count; ++i) {
        // The narrowing is lossless: the whole array was just shown to end within size_, which is
        // 32-bit.
        if (!Visit(element, static_cast<uint32_t>(target) + i * kRecords[element].size)) return false;
      }
    }
    return true;
  }

  bool Fail(const char* record, uint32_t at, const char* what) {
    // Returns false so that callers can report and leave in one statement; a null error_ just
    // drops the message.
    if (error_ != nullptr) *error_ = std::string(record) + " field at byte " + std::to_string(at) + " " + what;
    return false;
  }

  const uint8_t* data_;
  uint32_t size_;
  std::string* error_;
  uint64_t used_ = 0;  // bytes of all records visited so far
};

}  // namespace

bool ValidateAudioData(audiodata::Kind kind, const uint8_t* data, uint32_t size, std::string* error) {
  return Checker(data, size, error).Check(audiodata::HeaderOf(kind));
}

AudioDataRecord AudioDataHeader(const qon::ResourceBlob& blob, audiodata::Kind kind) {
  // The record borrows the blob's bytes, so they must outlive it and everything reached through
  // Element.
  return AudioDataRecord(blob.Data(), blob.Size(), audiodata::HeaderOf(kind), 0);
}

uint32_t AudioDataRecord::FieldAt(int field, Field kind) const {
  assert(data_ != nullptr && field >= 0 && field < kRecords[type_].fieldCount);
  assert(kRecords[type_].fields[field].kind == kind);
  (void)kind;
  return position_ + audiodata::FieldPosition(type_, field);
}

uint32_t AudioDataRecord::Value(int field) const { return qon::LoadLE32(data_ + FieldAt(field, Field::kValue)); }

int64_t AudioDataRecord::Target(int field) const {
  const uint32_t at = FieldAt(field, Field::kOffset);
  const int32_t offset = static_cast<int32_t>(qon::LoadLE32(data_ + at));
  return offset == 0 ? -1 : static_cast<int64_t>(at) + offset;
}

const char* AudioDataRecord::Text(int field) const {
  const int64_t target = Target(field);
  if (target < 0) return nullptr;
  const char* text = reinterpret_cast<const char*>(data_) + target;
  // Validation doesn't look for terminators, so the search stops at the blob's end: an
  // unterminated "abc" at byte 12 of a 15-byte blob gives null.
  return std::memchr(text, 0, size_ - static_cast<uint32_t>(target)) != nullptr ? text : nullptr;
}

uint32_t AudioDataRecord::Count(int field) const { return qon::LoadLE32(data_ + FieldAt(field, Field::kArray)); }

AudioDataRecord AudioDataRecord::Element(int field, uint32_t index) const {
  const uint32_t at = FieldAt(field, Field::kArray);
  if (index >= qon::LoadLE32(data_ + at)) {
    assert(false && "element index past the count");
    return AudioDataRecord();
  }
  const int32_t offset = static_cast<int32_t>(qon::LoadLE32(data_ + at + 4));
  const Record element = kRecords[type_].fields[field].element;
  // The offset follows the 4-byte count, and targets are measured from there.
  const int64_t target = static_cast<int64_t>(at) + 4 + offset;
  return AudioDataRecord(data_, size_, element, static_cast<uint32_t>(target) + index * kRecords[element].size);
}
