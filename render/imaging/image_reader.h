#pragma once
// Image readers: each decodes one file kind into memory and then hands out the
// picture as rows of bytes with width, height, pitch and pixel-format code.
// A reader decodes from bytes it was given; corrupt or truncated input makes
// Decode fail cleanly and leaves the reader empty (no rows).
//
// Decoding touches no GL, so it may run on any thread; one reader belongs to one
// caller at a time.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qon {
class IStream;
class ResourceLoadContext;
}  // namespace qon

namespace Renderer::Imaging {

class ImageReader {
 public:
  virtual ~ImageReader() = default;

  bool CanRead(std::string_view name) const;  // the extension begins with Extension()
  virtual const char* Extension() const = 0;   // three lower-case letters
  virtual uint32_t GetWidth() const = 0;
  virtual uint32_t GetHeight() const = 0;
  virtual uint32_t GetFormat() const = 0;     // pixel-format code
  virtual uint32_t GetPitch() const = 0;      // bytes per row handed out by NextRow
  virtual const uint8_t* NextRow() = 0;       // row 0 first; null past the last row or when empty
  virtual bool IsReady() const { return true; }
  // Decodes a whole file image; false (and an empty reader) on bad input.
  virtual bool Decode(const uint8_t* file, size_t size) = 0;
  virtual bool Release() = 0;                 // frees the decoded data

  // Opens the file `name` for reading and decodes it; false when a stream is
  // already set, the file does not open, or it does not decode.
  bool Open(const char* name, qon::ResourceLoadContext* context);
  // Takes the stream (owned unless SetOwnsStream(false)) and decodes it.
  bool SetStream(qon::IStream* stream);
  void SetOwnsStream(bool owns) { ownsStream_ = owns; }
  // Reads the whole stream into memory and decodes it.
  virtual bool Read();
  // Releases the decoded data and the stream (deleting it when owned); false
  // without a stream. A reader must be closed before it is destroyed.
  bool Close();

  // Largest side any reader accepts; bigger pictures are refused as corrupt.
  static constexpr uint32_t kMaxSide = 16384;

 protected:
  qon::IStream* stream_ = nullptr;
  bool ownsStream_ = true;
  qon::ResourceLoadContext* context_ = nullptr;
};

// The reader for a file name's extension ("png", "dxt" or "ftx", compared
// exactly), or null for any other extension.
ImageReader* CreateImageReader(std::string_view name);
std::string_view FileExtension(std::string_view name);  // after the last '.' of the last path part

}  // namespace Renderer::Imaging
