// A credits frame against the sprite batch: one section of 300 rows (text
// lines and pairs in the test font, every row on screen) drawn by the credits
// object, against the same glyph quads added to the sprite buffer directly.
// Both add only (no flush) on the recording GL layer. Prints the ratio of
// their CPU times; the aim is under 2.
#include <benchmark/benchmark.h>

#include "bench/cpu_time_reporter.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "scene/credits.h"
#include "scene/credits_test_support.h"
#include "twodee/sprite_buffer.h"
#include "twodee/sprite_record.h"

namespace {

constexpr uint32_t kRows = 300;
constexpr uint32_t kCapacity = 8192;

std::string CreditsSource() {
  std::string source = "font 0 20 0\nfont 1 20 0\ncolour ffffffff\ncolour ffe8c070\nsection align=top hold=100\n";
  for (uint32_t row = 0; row < kRows; ++row) {
    if (row % 2 == 0) {
      source += "line \"Heading number " + std::to_string(row) + "\" font=1 colour=1\n";
    } else {
      source += "pair \"Role " + std::to_string(row) + "\" \"A. Person\" gap=40 leftcolour=1\n";
    }
  }
  return source;
}

class CreditsFrameWorld {
 public:
  CreditsFrameWorld() {
    const std::vector<uint8_t> file = credits_testing::CreditsBytes(CreditsSource());
    std::string error;
    credits = Credits::Credits::FromBytes(file.data(), static_cast<uint32_t>(file.size()), "bench", &error);
    if (!credits) {
      std::fprintf(stderr, "credits_frame_bench: %s\n", error.c_str());
      return;
    }
    credits->SetArea(0.0f, 0.0f, 1280.0f, 20.0f * kRows + 20.0f);  // every row on screen
    credits->Start();
    credits->Update(1.0f);
  }

  credits_testing::CreditsWorld world;
  std::unique_ptr<Credits::Credits> credits;
};

CreditsFrameWorld* g_world = nullptr;

void BM_CreditsFrame(benchmark::State& state) {
  TwoDee::SpriteBuffer buffer(kCapacity, 0, false, false);
  for (auto _ : state) {
    g_world->credits->Draw(&buffer);
    benchmark::DoNotOptimize(buffer.GetCount());
    buffer.Clear();
  }
  g_world->credits->Draw(&buffer);
  state.counters["glyphs"] = buffer.GetCount();
  buffer.Clear();
}
BENCHMARK(BM_CreditsFrame);

void BM_SpriteBatchSameGlyphs(benchmark::State& state) {
  // The quads the credits frame makes, added one by one as the text drawing adds them.
  TwoDee::SpriteBuffer recorded(kCapacity, 0, false, false);
  g_world->credits->Draw(&recorded);
  std::vector<TwoDee::SpriteRecord> quads;
  for (uint32_t i = 0; i < recorded.GetCount(); ++i) quads.push_back(recorded.GetRecord(i));
  recorded.Clear();
  TwoDee::SpriteBuffer buffer(kCapacity, 0, false, false);
  for (auto _ : state) {
    for (const TwoDee::SpriteRecord& q : quads) {
      buffer.AddSprite(q.corners[0].x, q.corners[0].y, q.corners[2].x, q.corners[2].y, q.depth, q.u0, q.v0, q.u1,
                       q.v1, q.colours[0].r, q.colours[0].g, q.colours[0].b, q.colours[0].a, q.texture);
    }
    benchmark::DoNotOptimize(buffer.GetCount());
    buffer.Clear();
  }
  state.counters["glyphs"] = static_cast<double>(quads.size());
}
BENCHMARK(BM_SpriteBatchSameGlyphs);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CreditsFrameWorld world;
  if (!world.credits) return 1;
  g_world = &world;
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ratio = 0.0;
  if (reporter.Ratio("BM_CreditsFrame", "BM_SpriteBatchSameGlyphs", &ratio)) {
    std::printf("credits frame / sprite batch CPU time ratio: %.2fx (aim: under 2x)\n", ratio);
  }
  g_world = nullptr;
  return 0;
}
