#pragma once
// One description of saved state serves three directions: writing appends the
// fields little-endian to a byte vector, reading takes them back from a byte
// range (never past its end: a short range sets the failure flag and reads
// zeros), counting only adds up the bytes. Every field is moved one by one at
// its stated width; nothing is copied as a struct.

#include <cstdint>
#include <vector>

namespace vrask {

class SaveTransfer {
 public:
  enum Mode { kWrite, kRead, kCount };

  static SaveTransfer Writer(std::vector<uint8_t>* out);
  static SaveTransfer Reader(const uint8_t* data, uint32_t size);
  static SaveTransfer Counter();

  Mode mode() const { return mode_; }
  bool reading() const { return mode_ == kRead; }
  bool failed() const { return failed_; }     // a read ran past the end of its range
  uint32_t position() const { return position_; }  // bytes moved so far

  void u8(uint8_t& value);
  void u16(uint16_t& value);
  void i16(int16_t& value);
  void u32(uint32_t& value);
  void i32(int32_t& value);
  void boolean(bool& value);                  // one byte: 0 or 1 written, any non-zero read as true
  void int8(int& value);                      // an int kept in one unsigned byte
  void int16(int& value);                     // an int kept in 16 signed bits
  void int32(int& value);
  void bytes(uint8_t* data, uint32_t count);
  void chars(char* data, uint32_t count) { bytes(reinterpret_cast<uint8_t*>(data), count); }

 private:
  SaveTransfer(Mode mode, std::vector<uint8_t>* out, const uint8_t* data, uint32_t size)
      : mode_(mode), out_(out), data_(data), size_(size) {}
  void move(uint8_t* bytes, uint32_t count);  // little-endian bytes of one field

  Mode mode_;
  std::vector<uint8_t>* out_ = nullptr;
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t position_ = 0;
  bool failed_ = false;
};

}  // namespace vrask
