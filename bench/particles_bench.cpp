// Free-motion particles against hand-written arithmetic: 20,000 living
// particles with acceleration, ageing drag and the flow field, stepped once
// per iteration (1/60 s), with and without the vertex stream upload. The
// plain versions do the same sums over plain arrays (the same flow-field
// cells, copied) and hand the same bytes to the same GL layer (the recording
// layer, reset every iteration in both). Prints the ratios of CPU times; the
// aim is at most 2 for update and upload.
#include <benchmark/benchmark.h>

#include "bench/cpu_time_reporter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/gl_api.h"
#include "render/recording_gl_scope.h"
#include "render/render_resources.h"
#include "runtime/random.h"
#include "runtime/resource_manager.h"
#include "twodee/particles/flow_field.h"
#include "twodee/particles/particle_system_free_motion.h"

namespace {

using TwoDee::Particles::FlowField;
using TwoDee::Particles::ParticleSystemFreeMotion;

constexpr float kStep = 1.0f / 60.0f;
// Used for the items-per-second figures, so it has to agree with the 20 bursts of 1,000 particles
// that ParticleWorld spawns.
constexpr uint32_t kParticles = 20000;

class ParticleWorld {
 public:
  ParticleWorld() {
    Renderer::Init(&manager_);
    // A fixed seed, set before anything is spawned, gives the world of each benchmark the same
    // starting particles.
    qon::Random::Seed(99);
    // One burst every 50 s of 1,000 particles living 1,000 s: 20,000 slots
    // that stay alive for the whole run once spawned.
    system_ = std::make_unique<ParticleSystemFreeMotion>(1000.0f, 0.02f, 0.0f, 1000u);
    system_->emitterPosition = {640, 360};
    system_->boxSize = {400, 200};
    system_->speed = 40;
    system_->minSpeedFraction = 0.5f;
    system_->acceleration = {0, 30};
    system_->drag = 0.5f;
    system_->fieldStrength = 25;
    system_->cellSize = 300;
    system_->CreateResources();
    // Fills the 20 x 1,000 slots at once, without stepping through 1,000 seconds of bursts.
    for (int i = 0; i < 20; ++i) system_->SpawnBurst();
    system_->UpdateParticles(kStep);  // builds the flow field
  }
  // The system is reset by hand because members are destroyed only after this body, by which time
  // the manager has already been shut down.
  ~ParticleWorld() {
    system_.reset();
    Renderer::ReleaseRenderResources();
    manager_.Update();
    manager_.Shutdown();
  }

  // Members are built in this order and destroyed in reverse, so the GL scope and the manager
  // exist before the constructor body calls Renderer::Init, and both outlast system_.
  Renderer::RecordingGlScope scope;
  qon::ResourceManager manager_{nullptr};
  std::unique_ptr<ParticleSystemFreeMotion> system_;
};

// The same particles as plain arrays, moved by the same sums.
struct PlainParticles {
  std::vector<float> px, py, vx, vy, age, inverseLife, ageRatio;
  std::vector<float> fieldX, fieldY;  // the system's flow field, 128 x 128
  std::vector<float> vertices;        // 6 vertices of 6 floats per particle
  float accelerationX, accelerationY, drag, fieldStrength, cellSize;

  // Takes a snapshot of the system's particles and settings; later changes to the system are not
  // followed. The system must have been updated once already, since its flow field is dereferenced
  // here.
  explicit PlainParticles(const ParticleSystemFreeMotion& system) {
    for (uint32_t i = 0; i < system.capacity; ++i) {
      const auto& p = system.GetParticle(i);
      px.push_back(p.position.x);
      py.push_back(p.position.y);
      vx.push_back(p.velocity.x);
      vy.push_back(p.velocity.y);
      age.push_back(p.age);
      inverseLife.push_back(p.inverseLife);
      ageRatio.push_back(p.ageRatio);
    }
    const FlowField& field = *system.GetFlowField();
    // Rows form the outer loop, so a cell lands at row * 128 + column, the layout Update indexes:
    // column 5 of row 2 is element 261.
    for (uint32_t row = 0; row < FlowField::kWidth; ++row) {
      for (uint32_t column = 0; column < FlowField::kWidth; ++column) {
        fieldX.push_back(field.At(column, row).x);
        fieldY.push_back(field.At(column, row).y);
      }
    }
    // The capacity is widened to size_t before the multiplication. 20,000 particles take 720,000
    // floats, all zero at first.
    vertices.assign(size_t{system.capacity} * 36, 0.0f);
    accelerationX = system.acceleration.x;
    accelerationY = system.acceleration.y;
    drag = system.drag;
    fieldStrength = system.fieldStrength;
    cellSize = system.cellSize;
  }

  // Works in two passes: the flow field first changes the velocities of living particles, then all
  // particles age and move. The first pass therefore sees the age ratio left by the previous step.
  void Update(float dt) {
    const size_t n = px.size();
    for (size_t i = 0; i < n; ++i) {
      // Written as a negated comparison so that a NaN ratio is skipped as well. Only the field's
      // push is skipped; the second pass still moves the particle.
      if (!(ageRatio[i] < 1.0f)) continue;
      float fx = px[i] / cellSize, fy = py[i] / cellSize;
      // Infinite or NaN coordinates must not reach the conversion to uint32_t below, which would
      // be undefined for them.
      if (!std::isfinite(fx) || !std::isfinite(fy)) continue;
      // Subtracting the floor tiles the field, for negative positions too: x = -75 with cell size
      // 300 gives -0.25, a fraction of 0.75, and 0.75 * 126 = 94.5, so column 94 with tx = 0.5.
      // Scaling by 126 leaves room for the neighbour at c + 1 even if the fraction rounds up to 1.
      fx = (fx - std::floor(fx)) * 126.0f;
      fy = (fy - std::floor(fy)) * 126.0f;
      const auto c = static_cast<uint32_t>(fx), r = static_cast<uint32_t>(fy);
      const float tx = fx - static_cast<float>(c), ty = fy - static_cast<float>(r);
      // a is the cell and b the one a row further on. The largest index is b + 1 = 127 * 128 + 127
      // = 16383, the last of the 16,384 cells.
      const size_t a = r * 128 + c, b = a + 128;
      // Bilinear weights, which add up to 1: tx = 0.5 and ty = 0.25 give 0.375, 0.375, 0.125 and
      // 0.125.
      const float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
      vx[i] += (fieldX[a] * w00 + fieldX[a + 1] * w10 + fieldX[b] * w01 + fieldX[b + 1] * w11) * fieldStrength * dt;
      vy[i] += (fieldY[a] * w00 + fieldY[a + 1] * w10 + fieldY[b] * w01 + fieldY[b + 1] * w11) * fieldStrength * dt;
    }
    const float gx = accelerationX * dt, gy = accelerationY * dt;
    for (size_t i = 0; i < n; ++i) {
      // The ratio uses the age from before this step's increment, so it trails the age by one
      // step.
      ageRatio[i] = inverseLife[i] * age[i];
      age[i] += dt;
      vx[i] += gx;
      vy[i] += gy;
      // Scales the distance moved and leaves the stored velocity alone. With drag 0.5 the factor
      // grows from 1 at ratio 0 to 1.5 at ratio 1.
      const float damping = drag * ageRatio[i] + 1.0f;
      px[i] += vx[i] * damping * dt;
      py[i] += vy[i] * damping * dt;
    }
  }

  // All six vertices of a particle get the same position and age ratio. The last three floats of a
  // vertex keep their initial zeros but are still part of the upload, so the byte count is that of
  // the full vertex.
  void Upload() {
    float* out = vertices.data();
    for (size_t i = 0; i < px.size(); ++i) {
      for (int v = 0; v < 6; ++v, out += 6) {
        out[0] = px[i];
        out[1] = py[i];
        out[2] = ageRatio[i];
      }
    }
    Renderer::Gl().BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                              vertices.data(), GL_STREAM_DRAW);
  }
};

void BM_FreeMotionUpdate(benchmark::State& state) {
  ParticleWorld world;
  for (auto _ : state) benchmark::DoNotOptimize(world.system_->UpdateParticles(kStep));
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_FreeMotionUpdate);

void BM_PlainArrayUpdate(benchmark::State& state) {
  ParticleWorld world;
  // The world serves as the source of the starting state; its own system is not stepped in the
  // loop.
  PlainParticles plain(*world.system_);
  for (auto _ : state) {
    plain.Update(kStep);
    benchmark::DoNotOptimize(plain.px.data());
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PlainArrayUpdate);

void BM_FreeMotionUpdateAndUpload(benchmark::State& state) {
  ParticleWorld world;
  for (auto _ : state) {
    world.system_->UpdateParticles(kStep);
    world.system_->UploadParticles();
    // Drops the recorded GL calls, which would otherwise pile up with each iteration. The plain
    // version resets at the same point, so the cost falls on both sides.
    world.scope.gl.Reset();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_FreeMotionUpdateAndUpload);

void BM_PlainArrayUpdateAndUpload(benchmark::State& state) {
  ParticleWorld world;
  PlainParticles plain(*world.system_);
  for (auto _ : state) {
    plain.Update(kStep);
    plain.Upload();
    world.scope.gl.Reset();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PlainArrayUpdateAndUpload);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ratio = [&](const char* ours, const char* plain, const char* aim) {
    const auto a = reporter.times.find(ours);
    const auto b = reporter.times.find(plain);
    // Prints nothing if a filter left out either benchmark or the plain time is zero.
    if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
      std::printf("%s / %s CPU time ratio: %.2fx%s\n", ours, plain, a->second / b->second, aim);
  };
  ratio("BM_FreeMotionUpdate", "BM_PlainArrayUpdate", "");
  ratio("BM_FreeMotionUpdateAndUpload", "BM_PlainArrayUpdateAndUpload", " (aim: at most 2x)");
  return 0;
}
