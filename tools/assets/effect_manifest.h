#pragma once
// The builder's description of one effect, read from a small text manifest:
//   vertex <file>                 GLSL vertex text (relative to the manifest)
//   fragment <file>               GLSL fragment text
//   attribute <name>              bound to locations 0, 1, 2... in order
//   sampler <wrapS> <wrapT> <min> <mag> <mip>   repeat|clamp, linear|nearest
//   uniform <name> <type> [<sampler index>]     float vec2 vec3 vec4 mat2 mat3 mat4 texture
//   define <name> <value>         a preprocessor name both texts see (one GLSL
//                                 file serves a family of effects)
// Blank lines and lines starting with '#' are ignored.

#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

struct EffectManifest {
  std::string vertexFile, fragmentFile;
  std::vector<std::string> attributes;
  struct Sampler {
    uint8_t wrapS, wrapT, minFilter, magFilter, mipFilter;  // the file's byte codes
  };
  std::vector<Sampler> samplers;
  struct Uniform {
    std::string name;
    uint8_t type;
    uint8_t samplerIndex;  // texture uniforms; 0xFF for none
  };
  std::vector<Uniform> uniforms;
  struct Define {
    std::string name, value;
  };
  std::vector<Define> defines;
};

bool ParseEffectManifest(const std::string& text, EffectManifest& out, std::string& error);
// `text` with a "#define <name> <value>" line per define of the manifest,
// placed after its "#version" line (GLSL wants that line first) or, without
// one, at the start.
std::string WithDefines(const EffectManifest& manifest, const std::string& text);
// The whole effect file. Refuses tables longer than the reader accepts and names
// of 48 bytes or more.
bool EncodeEffect(const EffectManifest& manifest, const std::string& vertexText, const std::string& fragmentText,
                  std::vector<uint8_t>& out, std::string& error);

}  // namespace Assets
