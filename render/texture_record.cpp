/*
 * Keeps one GL texture in step with a description of its size, format and kind. Pixels reach GL
 * through SetData: file loading collects a reader's rows and hands them over, and pixel updates
 * first fit a picture to the record's size. The GL name is made by the first non-empty SetData,
 * reused by later ones, and given up on a zero size or on Release.
 */
#include "render/texture_record.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/effect_parameter_ids.h"
#include "render/effect_program.h"
#include "render/gl_api.h"
#include "render/imaging/image_reader.h"
#include "render/pixel_format.h"
#include "runtime/debug_log.h"

namespace Renderer {

// A record that still has a GL name calls GL here, so the GL interface must outlive it; an empty
// record makes no call.
TextureRecord::~TextureRecord() { Release(); }

bool TextureRecord::SetData(uint32_t w, uint32_t h, uint32_t levelCount, uint32_t formatCode, uint32_t kindCode,
                            const void* pixels, size_t pixelBytes) {
  width = w;
  height = h;
  levels = levelCount;
  format = formatCode;
  kind = kindCode;
  opaque = false;
  GlApi& gl = Gl();
  if (w == 0 || h == 0) {
    if (glName) gl.DeleteTexture(glName);
    glName = 0;
    return true;
  }
  const UploadFormat upload = UploadFormatFor(formatCode);
  bool ok = true;
  if (kindCode != kTextureRenderTarget && upload.uploads) {
    // Check the whole chain against the caller's buffer before GL sees a byte.
    uint64_t needed = 0;
    uint32_t lw = w, lh = h;
    for (uint32_t i = 0; i < levelCount; ++i) {
      needed += LevelByteSize(formatCode, lw, lh);
      // The floor of 1 keeps long, thin chains going: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1,
      // where plain halving would reach a height of 0.
      lw = std::max(1u, lw / 2);
      lh = std::max(1u, lh / 2);
    }
    // No pixels: uncompressed levels get storage of undefined content (a dynamic surface before its first update).
    if (pixels ? needed > pixelBytes : upload.compressed) {
      qon::DebugLog("Renderer::TextureRecord::SetData: %ux%u format %u with %u levels needs %llu bytes, has %zu\n", w,
                    h, formatCode, levelCount, static_cast<unsigned long long>(needed), pixelBytes);
      ok = false;
    }
  }
  if (!glName) glName = gl.GenTexture();
  gl.BindTexture(GL_TEXTURE_2D, glName);
  // The storage is RGBA8 whatever `formatCode` says; `format` still records the caller's code.
  if (kindCode == kTextureRenderTarget) {
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA,
                  GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    return true;
  }
  if (ok && upload.uploads) {
    // Rows in the buffer have no gaps. GL's default alignment of 4 would read a 3-pixel RGB888 row
    // as 12 bytes instead of 9 and skew the picture.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto* read = static_cast<const uint8_t*>(pixels);
    std::vector<uint8_t> padded;  // a compressed level widened to the blocks GL needs
    // Starts true for static pixels; the loop can only lower it, so one level that fails settles
    // the answer.
    opaque = kindCode == kTextureStatic && read != nullptr;
    uint32_t lw = w, lh = h;
    for (uint32_t i = 0; i < levelCount; ++i) {
      const uint64_t bytes = LevelByteSize(formatCode, lw, lh);
      if (upload.compressed) {
        // The buffer holds the level's own blocks; GL reads whole blocks over
        // every pixel, so a side that is not a multiple of 4 is padded first.
        const uint64_t uploadBytes = UploadLevelByteSize(formatCode, lw, lh);
        const uint8_t* source = read;
        // A 6 x 6 DXT1 level has one block (8 bytes) in the buffer, but GL wants 2 x 2 blocks (32
        // bytes).
        if (uploadBytes != bytes && read) {
          padded.resize(static_cast<size_t>(uploadBytes));
          PadCompressedLevel(formatCode, lw, lh, read, padded.data());
          source = padded.data();
        }
        gl.CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLenum>(upload.internalFormat),
                                static_cast<GLsizei>(lw), static_cast<GLsizei>(lh), static_cast<GLsizei>(uploadBytes),
                                source);
      } else {
        gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), upload.internalFormat, static_cast<GLsizei>(lw),
                      static_cast<GLsizei>(lh), upload.format, upload.type, read);
      }
      if (opaque) opaque = AllTexelsOpaque(formatCode, lw, lh, read);
      // Advances by the size in the buffer, not the padded size sent to GL, or the next level
      // would start too far on. The opacity check above must run first, as it reads this level.
      if (read) read += bytes;
      lw = std::max(1u, lw / 2);
      lh = std::max(1u, lh / 2);
    }
  }
  // GL otherwise expects a chain down to 1 x 1 and treats a shorter one as incomplete when a
  // mipmap filter is used.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelCount) - 1);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  return ok;
}

bool TextureRecord::UpdatePixels(const void* pixels, uint32_t w, uint32_t h) {
  if (!glName) return true;
  // No length is passed in, so `pixels` must hold a full picture of w x h; the size given to
  // SetData is computed, not measured.
  if (w == width && h == height)
    return SetData(w, h, 1, format, kTextureDynamic, pixels, LevelByteSize(format, w, h));
  if (UploadFormatFor(format).compressed) {
    // Block data cannot be cropped row by row; keep the old picture.
    qon::DebugLog("Renderer::TextureRecord::UpdatePixels: format %u cannot change size %ux%u -> %ux%u\n", format,
                  width, height, w, h);
    return false;
  }
  const size_t bytesPerPixel = BitsPerPixel(format) / 8;
  const size_t destPitch = size_t{width} * bytesPerPixel;
  const size_t sourcePitch = size_t{w} * bytesPerPixel;
  std::vector<uint8_t> buffer(destPitch * height, 0);
  const size_t rows = std::min(h, height);
  // A 640-wide 16-bit picture in a 512-wide record copies 1024 of each 1280-byte row; a narrower
  // one leaves the zeros to its right.
  const size_t rowBytes = std::min(sourcePitch, destPitch);
  const auto* source = static_cast<const uint8_t*>(pixels);
  for (size_t y = 0; y < rows; ++y) std::memcpy(&buffer[y * destPitch], source + y * sourcePitch, rowBytes);
  return SetData(width, height, 1, format, kTextureDynamic, buffer.data(), buffer.size());
}

bool TextureRecord::LoadFromFile(const char* name, qon::ResourceLoadContext* context) {
  Imaging::ImageReader* reader = Imaging::CreateImageReader(name);
  if (!reader) {
    qon::DebugLog("Renderer::TextureRecord::LoadFromFile: no image reader for %s\n", name);
    return false;
  }
  const bool ok = reader->Open(name, context) && LoadFromReader(*reader);
  // Runs after a failed Open as well, so a reader must accept Close in that state.
  reader->Close();
  delete reader;
  return ok;
}

bool TextureRecord::LoadFromReader(Imaging::ImageReader& reader) {
  const uint32_t w = reader.GetWidth();
  const uint32_t h = reader.GetHeight();
  const uint32_t pitch = reader.GetPitch();
  std::vector<uint8_t> buffer(size_t{pitch} * h);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = reader.NextRow();
    // Leaves before SetData, so a picture that breaks off midway does not change the record.
    if (!row) return false;
    std::memcpy(&buffer[size_t{y} * pitch], row, pitch);
  }
  return SetData(w, h, 1, reader.GetFormat(), kTextureStatic, buffer.data(), buffer.size());
}

void TextureRecord::Bind() {
  if (!glName) {
    UnbindTexture();  // an empty record (a file that did not load) draws untextured
    return;
  }
  GlApi& gl = Gl();
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, glName);
  gl.Enable(GL_TEXTURE_2D);
  if (EffectProgram* effect = GetCurrentEffectProgram()) effect->SetTexture(ParameterIds().baseTexture, this);
}

void UnbindTexture() {
  GlApi& gl = Gl();
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  gl.Disable(GL_TEXTURE_2D);
}

void TextureRecord::Release() {
  width = height = levels = format = kind = 0;
  if (glName) Gl().DeleteTexture(glName);
  glName = 0;
  // A new GL texture starts with default parameters, so remembered values would make an effect
  // skip sends that are needed.
  minFilter = magFilter = mipFilter = wrapS = wrapT = 0;
}

}  // namespace Renderer
