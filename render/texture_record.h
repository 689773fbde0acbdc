#pragma once
// The GL texture behind one surface, with the sampler parameters last sent for
// it (so effects send only changes). Main thread only.

#include <cstddef>
#include <cstdint>

namespace qon {
class ResourceLoadContext;
}

namespace Renderer {

namespace Imaging {
class ImageReader;
}

enum TextureKind : uint32_t {
  kTextureStatic = 0,        // pixels supplied at creation
  kTextureDynamic = 1,       // re-uploaded by UpdatePixels
  kTextureRenderTarget = 2,  // RGBA8 storage, no pixels
};

class TextureRecord {
 public:
  TextureRecord() = default;
  ~TextureRecord();
  TextureRecord(const TextureRecord&) = delete;
  TextureRecord& operator=(const TextureRecord&) = delete;

  // Stores the description and uploads `levels` levels read one after another
  // from `pixels` (halving the size per level). `pixelBytes` is how many bytes
  // `pixels` holds: a chain that needs more uploads nothing and returns false.
  // A zero width or height deletes the texture.
  bool SetData(uint32_t width, uint32_t height, uint32_t levels, uint32_t format, uint32_t kind,
               const void* pixels, size_t pixelBytes);
  // Re-uploads a picture of width x height in the record's format; another size
  // is cropped or padded with zeros to the record's size. Block-compressed
  // records refuse a new size (false).
  bool UpdatePixels(const void* pixels, uint32_t width, uint32_t height);
  // Reads the picture file `name` with the reader its extension selects and
  // uploads level 0 as a static texture. False (the record stays empty) when no
  // reader fits, the file does not open or it does not decode.
  bool LoadFromFile(const char* name, qon::ResourceLoadContext* context);
  // Uploads level 0 of an opened reader's picture as a static texture.
  bool LoadFromReader(Imaging::ImageReader& reader);
  bool HasMipmaps() const { return levels > 1; }
  void Bind();     // unit 0; tells the current effect (its "BaseTexture")
  void Release();  // zeroes the description and deletes the GL texture

  uint32_t width = 0, height = 0, levels = 0, format = 0, kind = 0;
  uint32_t glName = 0;  // 0: no texture
  // Every level of a static picture shows full alpha through the sprite
  // effects (AllTexelsOpaque): what it covers needs nothing under it.
  // False for dynamic pictures and render targets.
  bool opaque = false;
  // Last sampler parameters sent for this texture (GL enums; 0 = never sent).
  uint32_t minFilter = 0, magFilter = 0, mipFilter = 0, wrapS = 0, wrapT = 0;
};

void UnbindTexture();  // binds texture 0 on unit 0 and disables texturing

}  // namespace Renderer
