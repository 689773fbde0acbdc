// The UI toolkit against drawing by hand: one frame of a screen of 100
// buttons (a 10 x 10 grid with flat backgrounds and captions, one focused,
// the pointer moving over it) through Context::Update and Context::Draw,
// against adding the same quads and captions straight to a sprite buffer.
// Both on the recording GL layer (adds only; no flush). Prints the ratio of
// their CPU times; the aim is at most 2.
#include <benchmark/benchmark.h>

#include "bench/cpu_time_reporter.h"
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/recording_gl_scope.h"
#include "render/render_resources.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/ftx_file.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/test_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "twodee/ui/ui_input.h"

namespace {

// Both benchmarks place button i at column i % 10, row i / 10: button 37 starts at (420, 180) and
// ends at (470, 230), leaving a gap of 10 before its neighbours. The ten cells span 600 units each
// way, which is also the range the pointer wraps at.
constexpr int kButtons = 100;
constexpr float kCell = 60.0f, kSize = 50.0f;

// A scratch folder holding the test font, loaded through a resource manager.
class UiWorld {
 public:
  // The font and its sheet are written first, then the process enters the folder, because the font
  // is later requested by a relative path. The resource types have to be registered before GetFont
  // can use them.
  UiWorld() {
    char previous[PATH_MAX];
    if (getcwd(previous, sizeof(previous))) previous_ = previous;
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zem-ui-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::create_directory(folder_ / "fonts");
    Write("fonts/ui.font", TwoDee::Testing::TestFontFile());
    std::vector<uint8_t> ftx;
    std::string error;
    Assets::EncodeFtx(Assets::AssetImage::Solid(80, 40, 0xFFFFFFFF), 1, ftx, error);
    Write("fonts/ui.ftx", ftx);
    if (chdir(folder_.c_str()) != 0) std::fprintf(stderr, "cannot enter %s\n", folder_.c_str());
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
    Renderer::Init(&manager_);
    TwoDee::RegisterResourceTypes(&manager_);
    font_ = TwoDee::GetFont("fonts/ui.font");
    // Waits for the load here so that Font() can be tested straight after construction; both
    // benchmarks skip when it gives null.
    manager_.EnsureLoaded(font_);
  }
  // Tears down in roughly the reverse order of setup: the font handle goes before the managers
  // behind it, and the old working directory is restored before the scratch folder is deleted.
  ~UiWorld() {
    font_.Reset();
    TwoDee::ReleaseResourceManager();
    Renderer::ReleaseRenderResources();
    manager_.Update();
    manager_.Shutdown();
    qon::FileSystem::Instance().Shutdown();
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::fprintf(stderr, "cannot go back\n");
    // The error_code overload keeps a failed delete from throwing out of the destructor, which
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const TwoDee::Text::SpriteFont* Font() const { return TwoDee::GetReadyFont(font_); }

  // Declared first so that it is destroyed last, after the manager and the font handle.
  Renderer::RecordingGlScope scope;
  qon::ResourceManager manager_{nullptr};
  qon::ResourceHandle font_;

 private:
  void Write(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path folder_;
  std::string previous_;
};

// The pointer wanders over the grid; no clicks, no pad.
class WanderingPointer final : public TwoDee::UI::InputSource {
 public:
  uint32_t GetHeldButtons() const override { return 0; }
  uint32_t GetPressedButtons() const override { return 0; }
  const TwoDee::UI::PointerEvent* PeekPointerEvent() const override { return nullptr; }
  // The position is handed out only here, as a pointer into this object, so the benchmark can move
  // it by rewriting event before each Update.
  const TwoDee::UI::PointerEvent* PeekSecondPointerEvent() const override { return &event; }
  bool GetGesturePoint(int32_t, TwoDee::UI::GesturePoint*) const override { return false; }
  TwoDee::UI::PointerEvent event;
};

std::string Caption(int i) { return "B" + std::to_string(i); }

void BM_ToolkitScreen(benchmark::State& state) {
  UiWorld world;
  if (!world.Font()) {
    state.SkipWithError("the font did not load");
    return;
  }
  WanderingPointer pointer;
  TwoDee::UI::Context* context = TwoDee::UI::Context::Create(&pointer);
  TwoDee::SpriteBuffer buffer(1024, 0, false, false);
  context->SetSpriteBuffer(&buffer);
  for (int i = 0; i < kButtons; ++i) {
    TwoDee::UI::Button* b = TwoDee::UI::Button::Create();
    b->SetRect(kCell * static_cast<float>(i % 10), kCell * static_cast<float>(i / 10), kSize, kSize);
    b->SetFont(world.font_);
    b->SetText(Caption(i).c_str());
    b->SetTextAlignment(TwoDee::UI::kTextCentre | TwoDee::UI::kTextMiddle);
    b->SetImageColor(0.2f, 0.2f, 0.4f, 1.0f);
    b->SetParent(context->GetRootControl());
  }
  int frame = 0;
  for (auto _ : state) {
    // x advances by 1 and y by 7 each frame, both wrapping at 600. Frame 100 gives (100, 100),
    // inside button 11; frame 55 gives (55, 385), in the gap between two columns.
    pointer.event = {static_cast<float>(frame % 600), static_cast<float>((frame * 7) % 600), 0, 1};
    ++frame;
    context->Update(16);
    context->Draw();
    benchmark::DoNotOptimize(buffer.GetCount());
    // Nothing flushes the buffer, so without this the quads would pile up from frame to frame.
    buffer.Clear();
  }
  // The context holds pointers to the buffer and the input source, both locals, so it goes before
  // they leave scope.
  context->Destroy();
}
BENCHMARK(BM_ToolkitScreen);

void BM_DirectSprites(benchmark::State& state) {
  UiWorld world;
  const TwoDee::Text::SpriteFont* font = world.Font();
  if (!font) {
    state.SkipWithError("the font did not load");
    return;
  }
  TwoDee::SpriteBuffer buffer(1024, 0, false, false);
  std::vector<std::string> captions;
  // Built before the timed loop, as the toolkit's captions are, so string formatting is in neither
  // figure.
  for (int i = 0; i < kButtons; ++i) captions.push_back(Caption(i));
  const qon::ResourceHandle none;
  int frame = 0;
  for (auto _ : state) {
    // The highlight moves on one button per frame and returns to button 0 at frame 100.
    const int focused = frame++ % kButtons;
    for (int i = 0; i < kButtons; ++i) {
      const float x = kCell * static_cast<float>(i % 10), y = kCell * static_cast<float>(i / 10);
      buffer.AddSprite(x - 0.5f, y - 0.5f, x + kSize - 0.5f, y + kSize - 0.5f, 0, 0, 0, 1, 1, 0.2f, 0.2f, 0.4f, 1.0f,
                       none);
      // The focused button gets a second, white quad over its background and a yellow caption, so
      // a frame adds 101 quads besides the text.
      if (i == focused)
        buffer.AddSprite(x - 0.5f, y - 0.5f, x + kSize - 0.5f, y + kSize - 0.5f, 0, 0, 0, 1, 1, 1, 1, 1, 1, none);
      // Measured afresh every frame to centre the caption: a 20 by 10 text would start 15 right of
      // and 20 below the button's corner.
      const qon::Vector2 size = font->MeasureString(captions[i].c_str());
      font->DrawString(&buffer, captions[i].c_str(), {x + (kSize - size.x) * 0.5f, y + (kSize - size.y) * 0.5f}, 0,
                       i == focused ? qon::Colour(1, 1, 0, 1) : qon::Colour(1, 1, 1, 1));
    }
    benchmark::DoNotOptimize(buffer.GetCount());
    buffer.Clear();
  }
}
BENCHMARK(BM_DirectSprites);

}  // namespace

// A hand-written main keeps the reporter alive after the run, so the two times can be read back by
// benchmark name.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto toolkit = reporter.times.find("BM_ToolkitScreen");
  const auto direct = reporter.times.find("BM_DirectSprites");
  // A command-line filter can leave either benchmark out, in which case no ratio is printed; the
  // last test avoids dividing by zero.
  if (toolkit != reporter.times.end() && direct != reporter.times.end() && direct->second > 0)
    std::printf("Toolkit / direct sprites CPU time ratio: %.2fx (aim: at most 2x)\n", toolkit->second / direct->second);
  return 0;
}
