#pragma once
// CostumeData: the reading of a checked costume data file (costume_format.h).
// The checks at load make every index the costume follows safe: limb numbers
// are 0 to 15, a picture's atlas and a frame's picture are inside their
// limb's arrays, every atlas image lies inside the file, and every track's
// pair list meets its end mark.

#include <cstdint>

#include "scene/blob_checker.h"
#include "scene/blob_ref.h"

namespace qon {
class ResourceBlob;
class ResourceLoadContext;
class ResourceManager;
class String;
class TypeDescriptor;
}  // namespace qon

// The validators of the two files (blob::Validator).
bool ValidateCostumeData(blob::Checker& checker);
bool ValidateLimbAnimData(blob::Checker& checker);

class CostumeData {
 public:
  explicit CostumeData(const qon::ResourceBlob& blob);  // a block that passed ValidateCostumeData
  CostumeData(const uint8_t* data, uint32_t size);      // the same over bytes (tests, tools)

  blob::Ref Header() const { return header_; }
  const char* GetName() const;             // "" when none
  float GetScaleX() const;
  float GetScaleY() const;
  uint32_t GetLimbCount() const;
  blob::Ref GetLimb(uint32_t i) const;     // i < GetLimbCount
  uint32_t GetGroupCount() const;
  blob::Ref GetGroup(uint32_t i) const;    // i < GetGroupCount
  blob::Ref GetShadow() const;             // null when none

  // The first group whose animation number is code / 4 (toward zero) and whose
  // direction mask has bit (code & 3); the first group when none matches
  // (null when the costume has no groups).
  blob::Ref FindAnimGroup(int32_t code) const;
  uint32_t FindAnimGroupIndex(int32_t code) const;  // the group count when none matches
  // The group's first track for the limb; null when it has none.
  static blob::Ref FindTrack(blob::Ref group, uint32_t limb);

 private:
  blob::Ref header_;
};

// Load callbacks: the whole file read and checked (a qon::ResourceBlob, freed
// with qon::FreeResourceBlob); null on any failure.
void* LoadCostumeDataResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
void* LoadLimbAnimDataResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
qon::TypeDescriptor& CostumeDataType();   // "CostumeData", the 36-byte header
qon::TypeDescriptor& LimbAnimDataType();  // "LimbAnimData", the 20-byte header
