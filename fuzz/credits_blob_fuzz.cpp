// Feeds arbitrary bytes to the credits file's validation; a file it accepts
// becomes the credits object, which is laid out, started, run through every
// section state (long and short steps, a resize, a stop) and drawn, and the
// classic credit script block, so that any offset, count or text read outside
// the file, and any block written past its buffer, shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "scene/blob_ref.h"
#include "scene/classic_credit_script.h"
#include "scene/credits.h"

namespace {

bool FuzzMaker(uint8_t* out) {
  std::memset(out, 0x5A, Credits::ClassicCreditScript::kMakerBytes);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  const uint32_t bytes = static_cast<uint32_t>(size);
  std::string error;
  std::unique_ptr<Credits::Credits> credits = Credits::Credits::FromBytes(data, bytes, "fuzz", &error);
  if (!credits) return 0;
  credits->SetArea(0.0f, 0.0f, 1280.0f, 720.0f);
  credits->Start();
  const float steps[] = {0.0f, 0.5f, 5.0f, 1.0f, 0.25f, 2.0f, 1.0f};
  for (int round = 0; round < 40 && credits->GetCurrentSection() != -1; ++round) {
    credits->Update(steps[round % 7]);
    credits->Draw(nullptr);
    if (round == 3) credits->SetArea(10.0f, 20.0f, 640.0f, 100.0f);
  }
  volatile float sum = 0.0f;
  for (uint32_t s = 0; s < credits->GetSectionCount(); ++s) sum = sum + credits->GetSection(s).contentHeight;
  credits->Stop();
  std::unique_ptr<Credits::ClassicCreditScript> script =
      Credits::ClassicCreditScript::Build(blob::Ref(data, bytes, 0), &FuzzMaker, &error);
  if (script && script->Size() > Credits::ClassicCreditScript::kCapacity) __builtin_trap();
  return 0;
}
