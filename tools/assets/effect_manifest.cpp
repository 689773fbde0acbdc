/*
 * Reads an effect's text manifest and builds the binary effect file from it. ParseEffectManifest
 * fills the structure and stops at the first bad line; WithDefines inserts the defines into a
 * shader text; EncodeEffect checks and writes the tables, then appends both texts scrambled.
 * EncodeEffect does not look at the defines, so pass each text through WithDefines first if they
 * are to take effect.
 */
#include "tools/assets/effect_manifest.h"

#include <sstream>

#include "render/effect_file.h"
#include "runtime/byte_order.h"

namespace Assets {

using namespace Renderer;

namespace {

// Stores 1 for the first word and 0 for the second; any other word returns false and leaves `out`
// alone.
bool Code(const std::string& word, const char* one, const char* other, uint8_t& out) {
  if (word == one) out = 1;
  else if (word == other) out = 0;
  else return false;
  return true;
}

// A name's position in the table is its byte code, so the order must match the reader's codes, and
// kUniformTypeCount must not exceed the names listed. Returns -1 for an unknown word.
int UniformTypeCode(const std::string& word) {
  static const char* const kNames[] = {"none", "float", "vec2", "vec3", "vec4", "mat2", "mat3", "mat4", "texture"};
  for (int i = 0; i < static_cast<int>(kUniformTypeCount); ++i)
    if (word == kNames[i]) return i;
  return -1;
}

// A 16-bit length followed by the characters, without a terminator. EncodeEffect limits the length
// beforehand, so the cast loses nothing.
void PutName(std::vector<uint8_t>& out, const std::string& name) {
  uint8_t length[2];
  qon::StoreLE16(length, static_cast<uint16_t>(name.size()));
  out.insert(out.end(), length, length + 2);
  out.insert(out.end(), name.begin(), name.end());
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  qon::StoreLE32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

bool ParseEffectManifest(const std::string& text, EffectManifest& out, std::string& error) {
  // Clears results of an earlier call. After a failure `out` holds whatever was read before the
  // bad line.
  out = EffectManifest{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string keyword;
    // Extraction fails on a blank line. The number is raised before this test, so error messages
    // count skipped lines too.
    if (!(words >> keyword) || keyword[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    // A missing file name is not reported here but by the check after the loop. A later line of
    // the same kind replaces the earlier name.
    if (keyword == "vertex") {
      words >> out.vertexFile;
    } else if (keyword == "fragment") {
      words >> out.fragmentFile;
    } else if (keyword == "attribute") {
      std::string name;
      // The comma operator sets the message and then returns false, in one statement.
      if (!(words >> name)) return error = where + "attribute without a name", false;
      out.attributes.push_back(name);
    } else if (keyword == "sampler") {
      std::string w[5];
      EffectManifest::Sampler s{};
      if (!(words >> w[0] >> w[1] >> w[2] >> w[3] >> w[4]) || !Code(w[0], "repeat", "clamp", s.wrapS) ||
          !Code(w[1], "repeat", "clamp", s.wrapT) || !Code(w[2], "linear", "nearest", s.minFilter) ||
          !Code(w[3], "linear", "nearest", s.magFilter) || !Code(w[4], "linear", "nearest", s.mipFilter))
        return error = where + "sampler needs wrapS wrapT min mag mip", false;
      out.samplers.push_back(s);
    } else if (keyword == "uniform") {
      std::string name, type;
      if (!(words >> name >> type)) return error = where + "uniform needs a name and a type", false;
      const int code = UniformTypeCode(type);
      if (code < 0) return error = where + "unknown uniform type " + type, false;
      EffectManifest::Uniform u{name, static_cast<uint8_t>(code), kNoSamplerState};
      int index = kNoSamplerState;
      // On a texture line that ends after the type, the extraction fails without storing, and the
      // index keeps kNoSamplerState. Other types do not read an index at all.
      if (code == kUniformTexture && (words >> index) && (index < 0 || index > 255))
        return error = where + "sampler index out of range", false;
      u.samplerIndex = static_cast<uint8_t>(index);
      out.uniforms.push_back(u);
    } else if (keyword == "define") {
      EffectManifest::Define define;
      // The value is a single word; the rest of the line is not read.
      if (!(words >> define.name >> define.value)) return error = where + "define needs a name and a value", false;
      out.defines.push_back(define);
    } else {
      return error = where + "unknown keyword " + keyword, false;
    }
  }
  if (out.vertexFile.empty() || out.fragmentFile.empty()) return error = "manifest names no vertex or fragment file", false;
  return true;
}

std::string WithDefines(const EffectManifest& manifest, const std::string& text) {
  if (manifest.defines.empty()) return text;
  std::string lines;
  for (const EffectManifest::Define& define : manifest.defines) {
    lines += "#define " + define.name + " " + define.value + "\n";
  }
  size_t at = 0;
  // Recognised only at the very start of the text. The defines then go after its line break, or at
  // position 0 if there is no such line.
  if (text.compare(0, 8, "#version") == 0) {
    const size_t end = text.find('\n');
    // The version line is the whole text here, so it needs a line break before the defines can
    // follow.
    if (end == std::string::npos) return text + "\n" + lines;
    at = end + 1;
  }
  return text.substr(0, at) + lines + text.substr(at);
}

bool EncodeEffect(const EffectManifest& manifest, const std::string& vertexText, const std::string& fragmentText,
                  std::vector<uint8_t>& out, std::string& error) {
  // Checked first because each count is written as a single byte.
  if (manifest.attributes.size() > kMaxEffectAttributes || manifest.samplers.size() > kMaxEffectSamplerStates ||
      manifest.uniforms.size() > kMaxEffectUniforms)
    return error = "more than 8 attributes, 4 samplers or 40 uniforms", false;
  std::vector<uint8_t> payload;
  payload.push_back(static_cast<uint8_t>(manifest.attributes.size()));
  for (const std::string& name : manifest.attributes) {
    if (name.size() >= kEffectNameCapacity) return error = "attribute name too long: " + name, false;
    PutName(payload, name);
  }
  payload.push_back(static_cast<uint8_t>(manifest.samplers.size()));
  for (const EffectManifest::Sampler& s : manifest.samplers)
    payload.insert(payload.end(), {s.wrapS, s.wrapT, s.minFilter, s.magFilter, s.mipFilter});
  payload.push_back(static_cast<uint8_t>(manifest.uniforms.size()));
  for (const EffectManifest::Uniform& u : manifest.uniforms) {
    if (u.name.size() >= kEffectNameCapacity) return error = "uniform name too long: " + u.name, false;
    PutName(payload, u.name);
    payload.push_back(u.type);
    // Entries vary in length: only a texture has this extra byte, so a reader must look at the
    // type before moving on.
    if (u.type == kUniformTexture) payload.push_back(u.samplerIndex);
  }
  PutU32(payload, 0);
  // The two texts follow each other without a separator, so these sizes are what tells them apart.
  PutU32(payload, static_cast<uint32_t>(vertexText.size()));
  PutU32(payload, 0);
  PutU32(payload, static_cast<uint32_t>(fragmentText.size()));

  // The payload is built first because its size precedes it, and every refusal comes earlier, so a
  // failed call leaves `out` unchanged.
  out.clear();
  PutU32(out, kEffectFileTag);
  PutU32(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  for (const std::string* text : {&vertexText, &fragmentText}) {
    // Remembers where this text begins, so that scrambling touches neither the tables nor the
    // other text.
    const size_t at = out.size();
    out.insert(out.end(), text->begin(), text->end());
    ScrambleEffectText(&out[at], text->size());
  }
  return true;
}

}  // namespace Assets
