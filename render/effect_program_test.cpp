/*
 * Checks EffectProgram and ParseEffectFile against a recording GL, comparing the exact calls,
 * shader texts and uniform values instead of drawing. Well-formed files go from manifest text
 * through the asset builder's encoder, so the tests also show that writer and reader agree, while
 * damaged ones are assembled or edited byte by byte. Exact call lists are compared after a Reset,
 * because Build, Begin and texture uploads are recorded too. The current effect and the matrices
 * outlive a test, so each test that calls Begin finishes with End.
 */
#include "render/effect_program.h"

#include <gtest/gtest.h>

#include "render/effect_parameter_ids.h"
#include "render/recording_gl_scope.h"
#include "render/texture_record.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "tools/assets/effect_manifest.h"

namespace Renderer {
namespace {

using Call = RecordingGlApi;

// Puts the manifest's vertex and fragment entries in front; the shader texts themselves come from
// the arguments. A failed EXPECT does not stop the helper, so a bad manifest is reported here and
// the caller goes on with whatever bytes came out.
std::vector<uint8_t> BuildEffect(const std::string& manifestText, const std::string& vertex = "void main(){}",
                                 const std::string& fragment = "void main(){}") {
  Assets::EffectManifest manifest;
  std::string error;
  EXPECT_TRUE(Assets::ParseEffectManifest("vertex v\nfragment f\n" + manifestText, manifest, error)) << error;
  std::vector<uint8_t> file;
  EXPECT_TRUE(Assets::EncodeEffect(manifest, vertex, fragment, file, error)) << error;
  return file;
}

// Covers the special cases in one effect: two built-ins, a texture that takes no bytes in the
// value block, a uniform of type none, and a float placed last so that its offset shows what the
// others take.
const char* const kSprite =
    "attribute Position\nattribute Color\nsampler repeat clamp linear linear nearest\n"
    "uniform World mat4\nuniform BaseTexture texture 0\nuniform Unused none\nuniform Fade float\n";

TEST(EffectProgram, BuildsDescriptionAndLinksWithAttributesAtTheirIndices) {
  RecordingGlScope scope;
  const std::vector<uint8_t> file = BuildEffect(kSprite, "vertex text", "fragment");
  EffectProgram effect;
  ASSERT_TRUE(effect.Build(file.data(), file.size()));
  EXPECT_EQ(scope.gl.shaderTexts, (std::vector<std::string>{"vertex text", "fragment"})) << "texts are unscrambled";
  EXPECT_EQ(scope.gl.attribNames, (std::vector<std::string>{"0:Position", "1:Color"}));
  EXPECT_EQ(scope.gl.uniformNames, (std::vector<std::string>{"World", "BaseTexture", "Fade"}))
      << "a uniform of type 0 is never looked up";
  ASSERT_EQ(effect.UniformCount(), 4u);
  // Uniform 2 is Unused; -1 is the starting value, which Link leaves alone for type none.
  EXPECT_EQ(effect.Uniform(2).location, -1);
  EXPECT_EQ(effect.Uniform(0).valueSize, 64u);
  // World takes 64 bytes, BaseTexture and Unused none, so Fade starts at 64.
  EXPECT_EQ(effect.Uniform(3).valueOffset, 64u);
  // Bit 0 is World and bit 2 BaseTexture; bit 1 stays clear without a Projection.
  EXPECT_EQ(effect.BuiltInFlags(), 0b101u);
  EXPECT_TRUE(effect.HasParameter(ParameterId("world"))) << "ids fold letter case";
  EXPECT_EQ(ParameterIds().world, qon::HashNameBytes("World", 5));
}

TEST(EffectProgram, CompileFailureLeavesNoProgramButWorkingSetters) {
  RecordingGlScope scope;
  // With no shader compiled, Link never gets as far as creating a program. The uniforms were laid
  // out before that, which is why the setter and HasParameter below still find Fade.
  scope.gl.compileSucceeds = false;
  const std::vector<uint8_t> file = BuildEffect(kSprite);
  EffectProgram effect;
  EXPECT_FALSE(effect.Build(file.data(), file.size()));
  EXPECT_EQ(scope.gl.Count(Call::Text("CreateProgram", 1)), 0u);
  EXPECT_FALSE(effect.Begin());
  effect.SetFloat(ParameterId("Fade"), 2.0f);
  EXPECT_TRUE(effect.HasParameter(ParameterId("Fade")));
  effect.End();
}

TEST(EffectProgram, CommitSendsDirtyUniformsOnceAndSkipsUnknownIds) {
  RecordingGlScope scope;
  const std::vector<uint8_t> file = BuildEffect("uniform Fade float\nuniform Tint vec4\n");
  EffectProgram effect;
  ASSERT_TRUE(effect.Build(file.data(), file.size()));
  ASSERT_TRUE(effect.Begin());
  // Uses up the dirty flags that uniforms start with; without this commit both would be sent again
  // below.
  effect.CommitParameters();
  scope.gl.Reset();
  // Cleared as well, so that index 0 below is the Tint value.
  scope.gl.uniformValues.clear();
  effect.SetFloat(ParameterId("Nothing"), 1.0f);
  effect.CommitParameters();
  // An unknown id must neither send anything nor mark another uniform dirty.
  EXPECT_TRUE(scope.gl.calls.empty());
  const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  effect.SetValue(ParameterId("Tint"), tint);
  effect.CommitParameters();
  // The second commit finds nothing dirty, so the list below holds a single call.
  effect.CommitParameters();
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("Uniform4fv", 1)}));
  EXPECT_EQ(scope.gl.uniformValues.at(0), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  effect.End();
}

TEST(EffectProgram, TextureUniformSendsSamplerParametersOnlyWhenTheyChange) {
  RecordingGlScope scope;
  // A uses sampler state 0. Index 255 lies outside the one-entry table, so B falls back to the
  // defaults.
  const std::vector<uint8_t> file =
      BuildEffect("sampler repeat clamp linear linear nearest\nuniform A texture 0\nuniform B texture 255\n");
  EffectProgram effect;
  ASSERT_TRUE(effect.Build(file.data(), file.size()));
  TextureRecord texture;
  // One level of 4 x 4 texels at 4 bytes each is 64 bytes.
  std::vector<uint8_t> pixels(64);
  texture.SetData(4, 4, 1, 4, kTextureStatic, pixels.data(), pixels.size());
  ASSERT_TRUE(effect.Begin());
  effect.SetTexture(ParameterId("A"), &texture);
  scope.gl.Reset();
  effect.CommitParameters();
  // A reads unit 0, where the effect itself binds nothing. Its minification filter is plain linear
  // because the texture has a single level, and even the clamped T wrap is sent, since the new
  // record does not hold that value yet.
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{
                                Call::Text("Uniform1i", 0, 0),
                                Call::Text("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR),
                                Call::Text("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
                                Call::Text("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT),
                                Call::Text("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE),
                                // B, the second texture, reads unit 1: nothing bound there yet.
                                Call::Text("Uniform1i", 1, 1),
                                Call::Text("ActiveTexture", GL_TEXTURE1),
                                Call::Text("BindTexture", GL_TEXTURE_2D, 0),
                                Call::Text("ActiveTexture", GL_TEXTURE0),
                            }));
  scope.gl.Reset();
  // Setting the same record again marks A dirty, so its unit goes out once more, but the record
  // already remembers its filters and wraps.
  effect.SetTexture(ParameterId("A"), &texture);
  effect.CommitParameters();
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("Uniform1i", 0, 0), Call::Text("Uniform1i", 1, 1),
                                                      Call::Text("ActiveTexture", GL_TEXTURE1),
                                                      Call::Text("BindTexture", GL_TEXTURE_2D, 0),
                                                      Call::Text("ActiveTexture", GL_TEXTURE0)}));

  // Sampler index 0xFF: nearest filtering and clamped wrapping.
  TextureRecord other;
  other.SetData(4, 4, 1, 4, kTextureStatic, pixels.data(), pixels.size());
  effect.SetTexture(ParameterId("B"), &other);
  scope.gl.Reset();
  effect.CommitParameters();
  // B has a real texture now, so the default sampler state is sent, once, to the texture bound on
  // unit 1.
  EXPECT_EQ(scope.gl.Count(Call::Text("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST)), 1u);
  EXPECT_EQ(scope.gl.Count(Call::Text("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)), 1u);
  EXPECT_EQ(scope.gl.Count(Call::Text("BindTexture", GL_TEXTURE_2D, other.glName)), 1u);
  // A texture on its own unit is bound again on every commit (another effect
  // may have used the unit since); its sampler state is not sent again.
  scope.gl.Reset();
  effect.CommitParameters();
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("Uniform1i", 1, 1),
                                                      Call::Text("ActiveTexture", GL_TEXTURE1),
                                                      Call::Text("BindTexture", GL_TEXTURE_2D, other.glName),
                                                      Call::Text("ActiveTexture", GL_TEXTURE0)}));
  effect.End();
}

TEST(EffectProgram, MipmappedTexturesGetTheMipmapMinificationFilter) {
  RecordingGlScope scope;
  const std::vector<uint8_t> file = BuildEffect("sampler clamp clamp nearest linear linear\nuniform A texture 0\n");
  EffectProgram effect;
  ASSERT_TRUE(effect.Build(file.data(), file.size()));
  TextureRecord texture;
  // Three levels of 4 x 4, 2 x 2 and 1 x 1 texels at 4 bytes each: 64 + 16 + 4 = 84 bytes.
  std::vector<uint8_t> pixels(4 * 4 * 4 + 2 * 2 * 4 + 4);
  texture.SetData(4, 4, 3, 4, kTextureStatic, pixels.data(), pixels.size());
  ASSERT_TRUE(effect.Begin());
  effect.SetTexture(ParameterId("A"), &texture);
  effect.CommitParameters();
  // The sampler line gives wrap S, wrap T, min, mag and mip in that order: nearest within a level
  // and linear between levels combine into this one value.
  EXPECT_EQ(scope.gl.Count(Call::Text("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR)),
            1u);
  effect.End();
}

TEST(EffectProgram, BeginFillsTheMatrixBuiltIns) {
  RecordingGlScope scope;
  const std::vector<uint8_t> file = BuildEffect("uniform World mat4\nuniform Projection mat4\n");
  EffectProgram effect;
  ASSERT_TRUE(effect.Build(file.data(), file.size()));
  Matrix16 world = IdentityMatrix();
  // The identity has 0 here, so a 5 among the sent values proves that Begin copied the matrix set
  // below.
  world[12] = 5.0f;
  SetMatrix(kMatrixWorld, world);
  ASSERT_TRUE(effect.Begin());
  EXPECT_EQ(GetCurrentEffectProgram(), &effect);
  effect.CommitParameters();
  // One value per matrix in the order of declaration, so index 0 is World.
  ASSERT_EQ(scope.gl.uniformValues.size(), 2u);
  EXPECT_EQ(scope.gl.uniformValues[0][12], 5.0f);
  effect.End();
  EXPECT_EQ(GetCurrentEffectProgram(), nullptr);
}

// Corrupt or hostile effect files: each is refused as a whole.
TEST(EffectFile, RefusesFilesThatDisagreeWithTheirTables) {
  // The unchanged file has to parse first, or the refusals below would prove nothing.
  const std::vector<uint8_t> good = BuildEffect(kSprite);
  EffectDescription description;
  std::string error;
  ASSERT_TRUE(ParseEffectFile(good.data(), good.size(), description, error)) << error;

  // Wraps raw tables in a header with the right tag and size, so that a refusal comes from the
  // tables and not from the header.
  auto withPayload = [](const std::vector<uint8_t>& tables) {
    // Tables, then a 16-byte trailer of zero text lengths.
    const size_t payload = tables.size() + 16;
    std::vector<uint8_t> file(8 + payload, 0);
    qon::StoreLE32(&file[0], kEffectFileTag);
    qon::StoreLE32(&file[4], static_cast<uint32_t>(payload));
    for (size_t i = 0; i < tables.size(); ++i) file[8 + i] = tables[i];
    return file;
  };
  // A count of 9, then nine names of one letter, each with its length in two bytes, low byte
  // first. The closing zeros are empty sampler and uniform tables, so only the count breaks a
  // limit.
  std::vector<uint8_t> nineAttributes = {9};
  for (int i = 0; i < 9; ++i) nineAttributes.insert(nineAttributes.end(), {1, 0, 'a'});
  nineAttributes.insert(nineAttributes.end(), {0, 0});
  // One attribute whose name length is 48, one more than fits beside the terminator.
  std::vector<uint8_t> longName = {1, 48, 0};
  longName.insert(longName.end(), 48, 'n');
  longName.insert(longName.end(), {0, 0});
  // No attributes, no samplers and 41 complete float uniforms, one more than the table holds.
  std::vector<uint8_t> fortyOneUniforms = {0, 0, 41};
  for (int i = 0; i < 41; ++i) fortyOneUniforms.insert(fortyOneUniforms.end(), {1, 0, 'u', 1});

  // The fragment text ends the file, so one byte less makes the texts run past the end.
  std::vector<uint8_t> truncated = good;
  truncated.resize(good.size() - 1);
  std::vector<uint8_t> payloadTooLong = good;
  // The parser compares this size with the bytes left after the header instead of adding to it, so
  // a value this close to the 32-bit limit cannot wrap into range.
  qon::StoreLE32(&payloadTooLong[4], 0xFFFFFFF0u);
  std::vector<uint8_t> wrongTag = good;
  wrongTag[0] = 'X';

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"empty", {}},
      {"header only", {'S', 'H', 'B', 'N'}},
      {"wrong tag", wrongTag},
      {"texts past the end", truncated},
      {"payload past the end", payloadTooLong},
      {"nine attributes", withPayload(nineAttributes)},
      {"48-byte name", withPayload(longName)},
      {"five samplers", withPayload({0, 5})},
      {"forty-one uniforms", withPayload(fortyOneUniforms)},
      {"unknown uniform type", withPayload({0, 0, 1, 1, 0, 'u', 9})},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseEffectFile(c.file.data(), c.file.size(), description, error)) << c.name;
    // Created anew for each case, so an empty call list shows that this file was refused before
    // any GL work.
    RecordingGlScope scope;
    EffectProgram effect;
    EXPECT_FALSE(effect.Build(c.file.data(), c.file.size())) << c.name;
    // In the last case the parser has already stored a count of 1 when it meets type 9, and Build
    // must wipe it.
    EXPECT_EQ(effect.UniformCount(), 0u) << c.name;
    EXPECT_TRUE(scope.gl.calls.empty()) << c.name;
  }
}

// The payload is read in order: whatever lies past its end reads as 0 and a
// name takes the bytes that remain; such files still describe their effect.
TEST(EffectFile, FieldsPastThePayloadReadAsZero) {
  // Adds the header only, with no trailer, so the payload ends exactly where the case says.
  auto file = [](const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> bytes(8);
    qon::StoreLE32(&bytes[0], kEffectFileTag);
    qon::StoreLE32(&bytes[4], static_cast<uint32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
  };
  // The name takes both remaining bytes, so the type that should follow reads as 0, which is none.
  std::vector<uint8_t> nameRunsOut = {0, 0, 1, 10, 0, 'a', 'b'};  // a 10-byte name with 2 bytes left
  // The missing index reads as 0, not as kNoSamplerState: once the type says texture, the default
  // is overwritten.
  std::vector<uint8_t> textureWithoutIndex = {0, 0, 1, 1, 0, 'u', 8};
  // Three empty tables, four reserved bytes, then three of the four bytes of V. A field that is
  // cut short is not read in part, so V is 0 and not 5.
  std::vector<uint8_t> lengthsCut = {0, 0, 0, 0, 0, 0, 0, 5, 0, 0};  // V's low bytes only: the field is missing
  struct Case {
    const char* name;
    std::vector<uint8_t> payload;
    uint32_t uniforms;
    const char* firstName;
    uint32_t firstNameLength, firstType;
    uint8_t firstSampler;
  };
  const Case cases[] = {
      {"empty payload", {}, 0, "", 0, 0, kNoSamplerState},
      {"name cut by the payload's end", nameRunsOut, 1, "ab", 2, 0, kNoSamplerState},
      {"texture without its sampler index", textureWithoutIndex, 1, "u", 1, kUniformTexture, 0},
      {"text lengths cut", lengthsCut, 0, "", 0, 0, kNoSamplerState},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = file(c.payload);
    EffectDescription description;
    std::string error;
    ASSERT_TRUE(ParseEffectFile(bytes.data(), bytes.size(), description, error)) << error;
    EXPECT_EQ(description.uniformCount, c.uniforms);
    EXPECT_EQ(description.vertexLength, 0u);
    EXPECT_EQ(description.fragmentLength, 0u);
    if (c.uniforms > 0) {
      EXPECT_STREQ(description.uniforms[0].name, c.firstName);
      EXPECT_EQ(description.uniforms[0].nameLength, c.firstNameLength);
      EXPECT_EQ(description.uniforms[0].type, c.firstType);
      EXPECT_EQ(description.uniforms[0].samplerIndex, c.firstSampler);
    }
  }
}

// A payload that stops right after its uniform table, without the text
// lengths: no program, but every description stays usable.
TEST(EffectFile, PayloadWithoutTextLengthsKeepsItsDescription) {
  RecordingGlScope scope;
  const std::vector<uint8_t> built = BuildEffect(kSprite, "", "");
  const uint32_t payload = qon::LoadLE32(&built[4]);
  // With empty shader texts the file ends with its payload, so dropping the last 16 bytes removes
  // exactly the four 32-bit fields.
  std::vector<uint8_t> file(built.begin(), built.begin() + 8 + payload - 16);  // the 16 length bytes left out
  // The size in the header must shrink as well, or the file would be refused because its payload
  // runs past the end.
  qon::StoreLE32(&file[4], payload - 16);
  EffectProgram effect;
  EXPECT_FALSE(effect.Build(file.data(), file.size()));
  EXPECT_EQ(scope.gl.Count(Call::Text("CreateProgram", 1)), 0u);
  const EffectDescription& d = effect.Description();
  EXPECT_EQ(d.attributeCount, 2u);
  EXPECT_STREQ(d.attributes[1], "Color");
  ASSERT_EQ(d.samplerCount, 1u);
  EXPECT_EQ(d.samplers[0].wrapS, kSamplerWrapRepeat);
  EXPECT_EQ(d.samplers[0].minFilter, kSamplerFilterLinear);
  ASSERT_EQ(effect.UniformCount(), 4u);
  EXPECT_EQ(effect.Uniform(1).samplerIndex, 0);
  EXPECT_EQ(effect.Uniform(3).valueOffset, 64u);
  EXPECT_EQ(effect.BuiltInFlags(), 0b101u);
  effect.SetFloat(ParameterId("Fade"), 0.5f);
  EXPECT_TRUE(effect.HasParameter(ParameterId("Fade")));
}

TEST(EffectFile, UniformValueSizesByType) {
  // none, float, vec2, vec3, vec4, mat2, mat3, mat4; a texture's record is kept
  // beside the block.
  const uint32_t expected[kUniformTypeCount] = {0, 4, 8, 12, 16, 16, 36, 64, 0};
  for (uint32_t type = 0; type < kUniformTypeCount; ++type) EXPECT_EQ(UniformValueBytes(type), expected[type]) << type;
  RecordingGlScope scope;
  const std::vector<uint8_t> file =
      BuildEffect("uniform A vec3\nuniform B mat3\nuniform C texture 0\nuniform D vec2\nuniform E mat2\n");
  EffectProgram effect;
  // The result is not checked, because the offsets are laid out before anything is linked.
  effect.Build(file.data(), file.size());
  ASSERT_EQ(effect.UniformCount(), 5u);
  // A takes 12 bytes and B 36, which puts C at 48. C takes nothing, so D starts at 48 too, and its
  // 8 bytes put E at 56.
  const uint32_t offsets[] = {0, 12, 48, 48, 56};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(effect.Uniform(i).valueOffset, offsets[i]) << i;
}

// Here the length fields are present and hold 0. CompileText makes no shader from an empty text,
// so no program is created, yet Fade can still be found.
TEST(EffectFile, PayloadEndingAfterTheUniformsHasNoTextsAndNoProgram) {
  RecordingGlScope scope;
  const std::vector<uint8_t> file = BuildEffect("uniform Fade float\n", "", "");
  EffectProgram effect;
  EXPECT_FALSE(effect.Build(file.data(), file.size()));
  EXPECT_TRUE(effect.HasParameter(ParameterId("Fade")));
  EXPECT_EQ(scope.gl.Count(Call::Text("CreateProgram", 1)), 0u);
}

}  // namespace
}  // namespace Renderer
