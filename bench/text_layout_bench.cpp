// Text layout against a plain run: DrawLayout of a 2,000-byte paragraph
// (wrapped, centred, with a shadow and colour spans) against one DrawRun of
// the same bytes, both into a sprite buffer on the recording GL layer (adds
// only; no flush). Prints the ratio of their CPU times; the aim is at most 3.
#include <benchmark/benchmark.h>

#include "bench/cpu_time_reporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/recording_gl_scope.h"
#include "render/render_resources.h"
#include "runtime/resource_manager.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/test_font.h"
#include "twodee/text/text_layout.h"

namespace {

class TextWorld {
 public:
  TextWorld() {
    Renderer::Init(&manager_);
    const std::vector<uint8_t> pixels(80 * 40, 0xFF);
    sheet_ = Renderer::CreateSurfaceResource(80, 40, 1, 13, pixels.data(), pixels.size());
    const std::vector<uint8_t> file = TwoDee::Testing::TestFontFile();
    font_.reset(TwoDee::Text::SpriteFont::Create(sheet_, file.data(), file.size()));
    // Words of 2 to 9 letters: a paragraph of exactly 2,000 bytes.
    uint32_t seed = 12345;
    while (text_.size() < 2000) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t length = 2 + (seed >> 16) % 8;
      for (uint32_t i = 0; i < length; ++i) text_ += static_cast<char>('a' + (seed >> (i + 8)) % 26);
      text_ += ' ';
    }
    text_.resize(2000);
  }
  ~TextWorld() {
    font_.reset();
    sheet_.Reset();
    Renderer::ReleaseRenderResources();
    manager_.Update();
    manager_.Shutdown();
  }

  Renderer::RecordingGlScope scope;
  qon::ResourceManager manager_{nullptr};
  qon::ResourceHandle sheet_;
  std::unique_ptr<TwoDee::Text::SpriteFont> font_;
  std::string text_;
};

void BM_DrawRun(benchmark::State& state) {
  TextWorld world;
  TwoDee::SpriteBuffer buffer(4096, 0, false, false);
  for (auto _ : state) {
    world.font_->DrawRun(&buffer, world.text_.data(), 2000, {10, 10}, {1, 1}, 0, qon::Colour(1, 1, 1, 1), 0,
                         nullptr, 0);
    benchmark::DoNotOptimize(buffer.GetCount());
    buffer.Clear();
  }
  state.SetBytesProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_DrawRun);

void BM_DrawLayout(benchmark::State& state) {
  TextWorld world;
  TwoDee::SpriteBuffer buffer(4096, 0, false, false);
  TwoDee::Text::TextLayout layout;
  layout.position = {10, 10};
  layout.wrapWidth = 600;
  layout.hAlign = TwoDee::Text::kAlignCentre;
  layout.shadow = true;
  layout.spans.PushBack({qon::Colour(1, 0, 0, 1), 2, 10});
  layout.spans.PushBack({qon::Colour(0, 1, 0, 1), 9, 0});
  layout.spans.PushBack({qon::Colour(1, 1, 1, 1), 20, 30});
  for (auto _ : state) {
    TwoDee::Text::DrawLayout(&buffer, world.text_.c_str(), *world.font_, layout);
    benchmark::DoNotOptimize(buffer.GetCount());
    buffer.Clear();
  }
  state.SetBytesProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_DrawLayout);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto layout = reporter.times.find("BM_DrawLayout");
  const auto run = reporter.times.find("BM_DrawRun");
  if (layout != reporter.times.end() && run != reporter.times.end() && run->second > 0)
    std::printf("DrawLayout / DrawRun CPU time ratio: %.2fx (aim: at most 3x)\n", layout->second / run->second);
  return 0;
}
