// One frame of a room in the remastered look: the room renderer's queue phase
// (background, four objects, 8 actors of 8 limbs, half of them masked by the
// room's foreground layer) and draw phase into a 1822 x 985 target, against a
// minimal hand-written GL sprite batch that draws the same sprites with the
// same blend and colour-mask changes (one vertex upload, one draw per texture
// run and limb pass). Both finish the frame. Each is measured twice: CPU time
// of the calling thread (what the batch code costs; the aim is a ratio of at
// most 1.5) and of the whole process (the software rasteriser's threads too).
// The ratios are printed at the end. Needs a display; without one both skip.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_gl_window.h"
#include "bench/cpu_time_reporter.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/texture_cache.h"
#include "runtime/thread_manager.h"
#include "scene/remaster_resource_types.h"
#include "scene/scene2d.h"
#include "scene/scene2d_test_support.h"
#include "twodee/twodee_test_world.h"

namespace {

// Draws the same room frame in two ways and compares their CPU time. BM_SceneFrame drives Scene2d
// through its per-frame calls, while BM_MinimalSpriteBatch replays, with bare GL calls, the
// sprites that CaptureSprites copied out of a Scene2d fed with the same snapshot. SceneWorld
// supplies the room, the costume and that snapshot to both, and both draw into a FrameTarget,
// since the window itself is only 64 x 64. Each function is registered twice, for thread and for
// process time, and main pairs the runs by name.
constexpr int kWidth = 1822;
constexpr int kHeight = 985;
constexpr int kActors = 8;
constexpr int kLimbs = 8;
constexpr float kView[2] = {1822.0f, 985.0f};

// The four background parts tile the picture exactly: 911 + 911 = 1822 across and 492 + 493 = 985
// down. Layer 1 holds the table over the bottom 285 rows, from 700 to 985. The room number 7 and
// the objects 5 to 8 are the ones FillSnapshot refers to.
constexpr const char* kRoom = R"(
room 7 hall
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tiles.png 0 0 911 492
part 911 0 textures/tiles.png 0 0 911 492
part 0 492 textures/tiles.png 0 0 911 493
part 911 492 textures/tiles.png 0 0 911 493
layer 1 1822 985
part 0 700 textures/table.png 0 0 1822 285
object 5
image textures/objects.png 0 0 100 80 0 0
object 6
image textures/objects.png 0 0 60 60 0 0
object 7
image textures/objects.png 0 0 80 40 0 0
object 8
image textures/objects.png 0 0 120 90 0 0
)";

std::string CostumeSource() {
  std::string text = "costume ego\nscale 5.7002 6.8403\n";
  for (int limb = 0; limb < kLimbs; ++limb) {
    text += "limb " + std::to_string(limb) + "\natlas atlas.png\npicture 0 " + std::to_string(limb * 32) + " 0 32 32\n";
  }
  text += "group 3 15\n";
  // Each limb sits 30 higher than the one before, from -40 for limb 0 to -250 for limb 7, so the
  // actor is a column of limbs.
  for (int limb = 0; limb < kLimbs; ++limb) {
    text += "track " + std::to_string(limb) + "\nframe 0 -16 " + std::to_string(-40 - limb * 30) + "\n";
  }
  return text;
}

// An RGBA texture of the frame's size bound as the framebuffer.
struct FrameTarget {
  GLuint texture = 0, framebuffer = 0;
  // Leaves the framebuffer bound, so all later drawing lands in it for as long as the object
  // lives. It needs a current GL context.
  FrameTarget() {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // No filter is set because the texture is drawn into and not sampled; level 0 alone is enough
    // for an attachment.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // A context starts with a viewport of the window's size, here 64 x 64, which would shrink the
    // frame to a corner.
    glViewport(0, 0, kWidth, kHeight);
  }
  ~FrameTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
  }
};

// The scene's world: the 2D toolkit's scratch world on the real context
// (the default shaders and textures, the renderer on a manager of its own)
// with the remastered types, the room and costume files.
class SceneWorld {
 public:
  // The types are registered and the images and the costume are written before anything loads
  // them. A failed step stores its text in error_ and Ready() then returns false, so callers have
  // to ask it before using the room or costumes_.
  SceneWorld() {
    if (!world_.Ready()) {
      error_ = "the renderer's default resources did not load";
      return;
    }
    if (!qon::ThreadManager::Instance().IsInitialized()) qon::ThreadManager::Instance().Initialize();
    RegisterRemasterResourceTypes(&world_.Manager());
    scene_test::WriteSolidPng("textures/tiles.png", 16, 16, 0x806040FFu);
    scene_test::WriteSolidPng("textures/table.png", 16, 16, 0x402010FFu);
    scene_test::WriteSolidPng("textures/objects.png", 16, 16, 0xFF00FFFFu);
    scene_test::WriteSolidPng("costumes/atlas.png", 32, 32 * kLimbs, 0xE0E0E0FFu);
    std::string error;
    if (!scene_test::WriteCostume("ego", CostumeSource(), &error)) {
      error_ = error;
      return;
    }
    costumes_ = std::make_unique<scene_test::CostumeFiles>(&world_.Manager());
    costumes_->Add(1, "ego");
    room_ = scene_test::LoadRoom(world_.Manager(), "hall", kRoom, &error);
    if (!room_.IsReady()) error_ = "room: " + error;
  }
  // The handles are dropped first so that the update can release what they held, and the texture
  // cache is destroyed only after that.
  ~SceneWorld() {
    room_ = qon::ResourceHandle();
    costumes_.reset();
    world_.Manager().Update();  // the costumes go, and take their textures out of the cache
    Renderer::TextureCache::DestroyInstance();
  }
  bool Ready() const { return error_.empty() && room_.IsReady(); }

  // The hall's snapshot: four objects and 8 actors of 8 limbs, the first four behind the table.
  void FillSnapshot(vrask::ClassicFrameSnapshot* snapshot) const {
    snapshot->presentationRoom = 7;
    for (int16_t i = 0; i < 4; ++i) {
      // Gives objects 5, 6, 7 and 8 at x 30, 100, 170 and 240, in the classic 320-wide
      // coordinates.
      snapshot->roomObjects.PushBack(scene_test::MakeObject(static_cast<int16_t>(5 + i), 30 + 70 * i, 20));
    }
    for (int i = 0; i < kActors; ++i) {
      // Actors stand 36 apart, from x 20 to 272. All wear costume 1, which the constructor added
      // as ego, and the last argument is 1 for the first four, the number of the table's layer.
      snapshot->actors.PushBack(scene_test::MakeActor(static_cast<uint16_t>(i + 1), 1,
                                                      static_cast<int16_t>(20 + 36 * i), 130, 12, kLimbs,
                                                      i < 4 ? 1 : 0));
    }
  }

  TwoDee::Testing::TestWorld world_{true};
  std::string error_;
  std::unique_ptr<scene_test::CostumeFiles> costumes_;
  qon::ResourceHandle room_;
};

void BM_SceneFrame(benchmark::State& state) {
  if (BenchGlWindow::Open(state, 64, 64, false, true) == nullptr) return;
  {
    SceneWorld world;
    if (!world.Ready()) {
      state.SkipWithError(world.error_.c_str());
      return;
    }
    FrameTarget target;
    Renderer::SetWindowedViewport({static_cast<uint32_t>(kWidth), static_cast<uint32_t>(kHeight), 4, 0});
    Renderer::SetRenderState(Renderer::kStateDepthTest, 0);
    Renderer::ApplyRenderState(true);
    Renderer::SetMatrix(Renderer::kMatrixWorld, Renderer::IdentityMatrix());
    Renderer::SetClearColor(0, 0, 0, 1);
    vrask::ClassicFrameSnapshot snapshot;
    world.FillSnapshot(&snapshot);
    // Done before each Scene2d is built, here and in CaptureSprites, so that neither starts from
    // what an earlier scene left.
    Scene2d::ResetSharedRoom();
    Scene2d scene(world.room_, world.costumes_.get());
    // The snapshot is applied once, outside the timed loop; the loop measures repeated frames of
    // an unchanged room.
    scene.Update(snapshot);
    uint32_t elapsed = 0;
    for (auto _ : state) {
      // Runs 16, 32, 48, 64, 80, 96, 12 and on, so the actors get a different time in each frame
      // and it stays below the 100 passed as the second argument.
      elapsed = (elapsed + 16) % 100;
      scene.AdvanceActors(elapsed, 100);
      // Once this returns, the scene's buffers hold the frame's sprites, which CaptureSprites
      // relies on; Draw then sends them out.
      scene.SetupProjection(kView, 1.0f / 60.0f, snapshot, nullptr);
      Renderer::Clear();
      scene.Draw(nullptr, nullptr);
      Renderer::Finish();
    }
    state.counters["limb_pairs"] = static_cast<double>(scene.GetBuffers().pairsUsed);
  }
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond)->Name("BM_SceneFrame/thread");
BENCHMARK(BM_SceneFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond)->Name("BM_SceneFrame/process");

// --- The minimal batch ---

struct Quad {
  // Corners go round the quad: 0 has (u0, v0), 1 has (u1, v0), 2 has (u1, v1) and 3 has (u0, v1).
  // One colour serves all four.
  float x[4], y[4];
  float u0, v0, u1, v1;
  float r, g, b, a;
  int texture;  // index into the batch's textures
};

struct DrawList {
  std::vector<Quad> layer, objects;
  // Parallel lists: masks[i] belongs to limbs[i], and both have the same length even where a mask
  // list is empty.
  std::vector<std::vector<Quad>> masks, limbs;
  int textureCount = 0;
  Renderer::Matrix16 projection{};
};

// The sprites one scene frame queued, with their textures numbered.
DrawList CaptureSprites(SceneWorld& world) {
  // Runs the scene's per-frame calls once but not Draw, then copies the buffers as plain numbers.
  // The result holds no handles, so it can outlive the world.
  DrawList list;
  vrask::ClassicFrameSnapshot snapshot;
  world.FillSnapshot(&snapshot);
  Scene2d::ResetSharedRoom();
  Scene2d scene(world.room_, world.costumes_.get());
  scene.Update(snapshot);
  scene.AdvanceActors(0, 100);
  scene.SetupProjection(kView, 1.0f / 60.0f, snapshot, nullptr);
  std::map<const void*, int> textures;
  const auto copy = [&](const TwoDee::SpriteBuffer& buffer, std::vector<Quad>* out) {
    for (uint32_t i = 0; i < buffer.GetCount(); ++i) {
      const TwoDee::SpriteRecord& r = buffer.GetRecord(i);
      Quad q{};
      for (int c = 0; c < 4; ++c) {
        q.x[c] = r.corners[c].x;
        q.y[c] = r.corners[c].y;
      }
      q.u0 = r.u0, q.v0 = r.v0, q.u1 = r.u1, q.v1 = r.v1;
      q.r = r.colours[0].r, q.g = r.colours[0].g, q.b = r.colours[0].b, q.a = r.colours[0].a;
      // A texture gets the next free number when first met and keeps it: textures A, B, A become
      // 0, 1, 0. The size is read before the insertion, so numbering starts at 0.
      const auto found = textures.emplace(r.texture.Get(), static_cast<int>(textures.size())).first;
      q.texture = found->second;
      out->push_back(q);
    }
  };
  scene::SceneSpriteBuffers& buffers = scene.GetBuffers();
  copy(*buffers.layer, &list.layer);
  copy(*buffers.object, &list.objects);
  // Only the pairs this frame used are copied. Both lists grow before the copying, so their
  // indices stay in step.
  for (uint32_t i = 0; i < buffers.pairsUsed; ++i) {
    list.masks.emplace_back();
    list.limbs.emplace_back();
    copy(*buffers.pairs[i].mask, &list.masks.back());
    copy(*buffers.pairs[i].limb, &list.limbs.back());
  }
  list.textureCount = static_cast<int>(textures.size());
  list.projection = Renderer::ToMatrix16(scene.GetProjection());
  return list;
}

GLuint Program(const char* fragment) {
  static constexpr const char* kVertex =
      "#version 130\nuniform mat4 projection; in vec2 p; in vec4 c; in vec2 t;\n"
      "out vec4 vc; out vec2 vt;\n"
      "void main() { vc = c; vt = t; gl_Position = projection * vec4(p, 0.0, 1.0); }\n";
  const GLuint program = glCreateProgram();
  glAttachShader(program, CompileBenchShader(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, CompileBenchShader(GL_FRAGMENT_SHADER, fragment));
  // Locations take effect at link time, so they are bound before glLinkProgram. They match the
  // three attribute pointers set in BM_MinimalSpriteBatch.
  glBindAttribLocation(program, 0, "p");
  glBindAttribLocation(program, 1, "c");
  glBindAttribLocation(program, 2, "t");
  glLinkProgram(program);
  return program;
}

// Eight floats, 32 bytes, with the colour at byte 8 and the texture coordinates at byte 24. The
// attribute pointers spell out these offsets, so a reordered field has to be changed there too.
struct Vertex {
  float x, y, r, g, b, a, u, v;
};

void BM_MinimalSpriteBatch(benchmark::State& state) {
  if (BenchGlWindow::Open(state, 64, 64, false, true) == nullptr) return;
  DrawList list;
  {
    // The inner block ends the world, with its renderer resources, before the batch makes its own
    // GL objects.
    SceneWorld world;
    if (!world.Ready()) {
      state.SkipWithError(world.error_.c_str());
      return;
    }
    list = CaptureSprites(world);
  }
  FrameTarget target;
  const GLuint sprite = Program(
      "#version 130\nuniform sampler2D s; in vec4 vc; in vec2 vt; out vec4 o;\n"
      "void main() { o = texture(s, vt) * vc; }\n");
  // Writes into alpha how much of the limb may show. A mask of alpha 0.75 leaves 0.25, and one
  // below 1/255 is discarded and leaves the target as it was. A quad whose texture coordinates do
  // not change across it has zero fwidth and writes 1, which shows everything.
  const GLuint mask = Program(
      "#version 130\nuniform sampler2D s; in vec4 vc; in vec2 vt; out vec4 o;\n"
      "void main() { vec2 d = fwidth(vt); float a = (texture(s, vt) * vc).a;\n"
      "  if (d.x + d.y == 0.0) { o = vec4(1.0); return; } if (a < 1.0 / 255.0) discard; o = vec4(0.0, 0.0, 0.0, 1.0 - a); }\n");
  std::vector<GLuint> textures(static_cast<size_t>(list.textureCount));
  glGenTextures(list.textureCount, textures.data());
  // Every texture gets this one image, 224 in all four channels, alpha included. The separate
  // texture names keep the number of binds the same as the captured sprites call for.
  const std::vector<uint8_t> white(32 * 32 * 4, 0xE0);
  for (GLuint texture : textures) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    // The default minifying filter wants mipmaps; with level 0 alone the texture would be
    // incomplete and would not sample its image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
  // A uniform belongs to its program and keeps its value, so setting it once here covers every
  // frame, but each program must be in use while it is set.
  for (GLuint program : {sprite, mask}) {
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, list.projection.data());
  }
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  std::vector<Vertex> vertices;
  const auto append = [&](const std::vector<Quad>& quads) {
    for (const Quad& q : quads) {
      const float u[4] = {q.u0, q.u1, q.u1, q.u0}, v[4] = {q.v0, q.v0, q.v1, q.v1};
      // Two triangles, corners 0, 1, 2 and 0, 2, 3, make six vertices per quad; the factor 6 in
      // draw depends on it.
      for (int c : {0, 1, 2, 0, 2, 3}) vertices.push_back({q.x[c], q.y[c], q.r, q.g, q.b, q.a, u[c], v[c]});
    }
  };
  // One draw per run of one texture, from `first` (in quads).
  const auto draw = [&](const std::vector<Quad>& quads, size_t first) {
    size_t start = 0;
    // The loop goes one past the last quad so that the final run is drawn too. Textures 0, 0, 1
    // give a draw of 12 vertices and one of 6. An empty list never enters the loop, so quads[0] is
    // not touched.
    for (size_t i = 1; i <= quads.size(); ++i) {
      if (i < quads.size() && quads[i].texture == quads[start].texture) continue;
      glBindTexture(GL_TEXTURE_2D, textures[static_cast<size_t>(quads[start].texture)]);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>((first + start) * 6), static_cast<GLsizei>((i - start) * 6));
      start = i;
    }
  };
  for (auto _ : state) {
    // The append order fixes where each list starts in the buffer: layer, objects, then mask and
    // limbs pair by pair. The drawing below advances first in that same order.
    vertices.clear();
    append(list.layer);
    append(list.objects);
    for (size_t i = 0; i < list.masks.size(); ++i) {
      append(list.masks[i]);
      append(list.limbs[i]);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glUseProgram(sprite);
    glColorMask(1, 1, 1, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw(list.layer, 0);
    draw(list.objects, list.layer.size());
    size_t first = list.layer.size() + list.objects.size();
    for (size_t i = 0; i < list.masks.size(); ++i) {
      // Alpha only, with the blend replacing the old value, so the target's alpha becomes the
      // mask's result and the picture's colours stay.
      glColorMask(0, 0, 0, 1);
      glBlendFunc(GL_ONE, GL_ZERO);
      glUseProgram(mask);
      draw(list.masks[i], first);
      first += list.masks[i].size();
      // Still alpha only: the limb's alpha is multiplied by what the mask left. With 0.25 in the
      // target and a limb alpha of 0.8, the target then holds 0.2.
      glBlendFunc(GL_DST_ALPHA, GL_ZERO);
      glUseProgram(sprite);
      draw(list.limbs[i], first);
      glColorMask(1, 1, 1, 0);
      // The colour pass weighs by that stored alpha: 0.2 takes a fifth of the limb's colour and
      // four fifths of the background. It draws the same vertices again, so first moves on only
      // afterwards.
      glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
      draw(list.limbs[i], first);
      first += list.limbs[i].size();
    }
    // Waiting inside the loop charges each frame's drawing to its own iteration, as
    // Renderer::Finish does in the other run.
    glFinish();
  }
  glUseProgram(0);
  glDeleteTextures(list.textureCount, textures.data());
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(sprite);
  glDeleteProgram(mask);
}
BENCHMARK(BM_MinimalSpriteBatch)->Unit(benchmark::kMicrosecond)->Name("BM_MinimalSpriteBatch/thread");
BENCHMARK(BM_MinimalSpriteBatch)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond)
    ->Name("BM_MinimalSpriteBatch/process");

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A run measured over the process carries the "/process_time" suffix.
  const struct {
    const char* kind;
    const char* run;
  } ratios[] = {{"thread", "thread"}, {"process", "process/process_time"}};
  for (const auto& r : ratios) {
    double ratio = 0.0;
    // The run string completes the registered name, as in BM_SceneFrame/process/process_time,
    // while kind is only for the printed text. Nothing is printed when Ratio returns false.
    if (reporter.Ratio(std::string("BM_SceneFrame/") + r.run, std::string("BM_MinimalSpriteBatch/") + r.run, &ratio)) {
      std::printf("scene frame / minimal batch (%s CPU): %.2f (aim <= 1.5)\n", r.kind, ratio);
    }
  }
  benchmark::Shutdown();
  return 0;
}
