#pragma once
// Credits::ClassicCreditScript: the "classiccreditscript" resource, a byte
// block tagged "SCRP" made from a credits file (scene/credits_format.h): text
// items and hold items, and once the line "MIRALDYNE" is reached, the maker's
// block of 317 bytes copied from the classic engine. Nothing in the program
// asks for one; the bytes are in docs/formats/credits.md.
//
// The block must fit its 32,768-byte buffer: a file whose block would pass it
// fails to load, as does one that reaches the maker's block while the classic
// engine does not hold it whole.

#include <cstdint>
#include <memory>
#include <string>

namespace blob {
class Ref;
}
namespace qon {
class ResourceLoadContext;
class ResourceManager;
class String;
}  // namespace qon

namespace Credits {

class ClassicCreditScript {
 public:
  static constexpr uint32_t kCapacity = 32768;
  static constexpr uint32_t kMakerBytes = 317;
  static constexpr const char* kMakerLine = "MIRALDYNE";

  // Fills the 317 maker bytes; false when their block is missing or short.
  using MakerSource = bool (*)(uint8_t* out);

  // From a block that passed credits_format::kCreditsRecord's validation.
  // Null with the reason in error when the block would not fit, or the maker's
  // block is needed and the source has none.
  static std::unique_ptr<ClassicCreditScript> Build(const blob::Ref& header, MakerSource maker, std::string* error);

  const uint8_t* Data() const { return buffer_; }
  uint32_t Size() const { return position_; }

 private:
  uint8_t buffer_[kCapacity] = {};
  uint32_t position_ = 0;
};

// The maker's bytes as the classic engine holds them: 317 bytes from offset
// 2,014 of the engine's charset 1 (vrask::getGlob), only when that block is
// already in memory (nothing is loaded for it). The engine's tables are only
// read.
inline constexpr int32_t kClassicMakerCharset = 1;
inline constexpr uint32_t kClassicMakerOffset = 2014;
bool ReadClassicMakerBlock(uint8_t* out);

}  // namespace Credits

// The "classiccreditscript" type's callbacks (the maker's bytes from the classic engine).
void* LoadClassicCreditScriptResource(qon::ResourceManager* manager, const qon::String* name,
                                      qon::ResourceLoadContext* context);
void FreeClassicCreditScriptResource(void* script);
