// Feeds arbitrary bytes to the costume data and limb animation checks; a file
// they accept is walked whole through the reader (every limb, atlas image,
// picture, group, track and frame, and every animation code's group), so that
// any read outside the file shows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/blob_load.h"
#include "scene/costume_data.h"
#include "scene/costume_format.h"

using namespace costume_format;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const uint32_t n = static_cast<uint32_t>(size);
  blob::ValidateBytes(data, n, "fuzz.limbanim", ValidateLimbAnimData, &error);
  if (!blob::ValidateBytes(data, n, "fuzz.costume", ValidateCostumeData, &error)) return 0;
  const CostumeData costume(data, n);
  volatile uint64_t sum = costume.GetName()[0];
  for (uint32_t l = 0; l < costume.GetLimbCount(); ++l) {
    const blob::Ref limb = costume.GetLimb(l);
    for (uint32_t a = 0; a < limb.Count(kLimbAtlases); ++a) {
      const blob::Ref atlas = limb.Element(kLimbAtlases, kAtlasBytes, a);
      const uint8_t* image = atlas.Target(kAtlasImage);
      const uint32_t bytes = atlas.U32(kAtlasSize);
      if (image != nullptr && bytes > 0) sum = sum + image[0] + image[bytes - 1];
    }
    for (uint32_t p = 0; p < limb.Count(kLimbPictures); ++p) {
      const uint32_t atlas = limb.Element(kLimbPictures, kPictureBytes, p).U32(kPictureAtlas);
      sum = sum + limb.Element(kLimbAtlases, kAtlasBytes, atlas).U32(kAtlasWidth);
    }
  }
  for (int32_t code = -8; code < 64; ++code) {
    const blob::Ref group = costume.FindAnimGroup(code);
    for (uint32_t limb = 0; limb <= kMaxLimb; ++limb) {
      const blob::Ref track = CostumeData::FindTrack(group, limb);
      if (track.IsNull()) continue;
      for (uint32_t f = 0; f < track.Count(kTrackFrames); ++f) sum = sum + track.Element(kTrackFrames, kFrameBytes, f).U32(kFramePicture);
    }
  }
  const blob::Ref shadow = costume.GetShadow();
  if (!shadow.IsNull()) sum = sum + shadow.TextOr(kShadowName, "")[0];
  return 0;
}
