#include "zindle/host/zindle_interpreter_service.h"

#include "game/saves/save_manager.h"
#include "zindle/host_interface.h"
#include "zindle/saved_games.h"

// --- Save hooks ---

void ZindleInterpreterSaveHooks::RequestSave(int32_t slot) { zindle::ZindleRequestSave(slot); }

// One frame outside the interpreter's job. The save counts only when the
// interpreter reported it written; a request it held back (a cut-scene) is
// dropped, so that it cannot run later into a slot nobody writes out.
bool ZindleInterpreterSaveHooks::RunFrame() {
  const uint32_t before = zindle::ZindleSavesWritten();
  zindle::ZindleFrame();
  if (zindle::ZindleSavesWritten() != before) return true;
  zindle::ZindleCancelSaveRequest();
  return false;
}

bool ZindleInterpreterSaveHooks::HasAutosaveRequest() { return zindle::ZindleHasSaveRequest(); }

void ZindleInterpreterSaveHooks::ClearAutosaveRequest() { zindle::ZindleClearSaveRequest(); }

void ZindleInterpreterSaveHooks::RequestLoad(int32_t slot) { zindle::ZindleRequestLoad(slot); }

bool ZindleInterpreterSaveHooks::CheckImage(const uint8_t* image, size_t size, std::string* why) {
  return zindle::ZindleCheckSavedImage(image, size, why);
}

// --- The shell's service ---

ZindleInterpreterService::~ZindleInterpreterService() {
  if (registeredWith_ != nullptr && SaveManager::Get() == registeredWith_) registeredWith_->SetZindleHooks(nullptr);
  if (zindle::ZindleIsRunning()) zindle::ZindleStop();
}

void ZindleInterpreterService::RegisterSaveHooks(SaveManager* saves) {
  registeredWith_ = saves;
  if (saves != nullptr) saves->SetZindleHooks(&saveHooks_);
}

bool ZindleInterpreterService::IsRunning() { return zindle::ZindleIsRunning(); }

bool ZindleInterpreterService::IsGameOver() { return zindle::ZindleIsGameOver(); }

void ZindleInterpreterService::Start() { zindle::ZindleStart(); }

void ZindleInterpreterService::Stop() {
  if (zindle::ZindleIsRunning()) zindle::ZindleStop();
}

void (*ZindleInterpreterService::GetTickCallback())() { return zindle::ZindleGetTimerHooks().callback; }

int32_t ZindleInterpreterService::GetTickRate() { return zindle::ZindleGetTimerHooks().rate; }

int16_t ZindleInterpreterService::GetSpeed() { return zindle::ZindleGetTimerHooks().speed; }

void ZindleInterpreterService::StepAndCopyFrame(ZindleFrame* frame) {
  zindle::ZindleStepAndCopyFrame(frame->words, &frame->flag, frame->screen, frame->palette);
  MaskPalette(frame);
}

void ZindleInterpreterService::CopyFrame(ZindleFrame* frame) {
  zindle::ZindleCopyFrame(frame->words, &frame->flag, frame->screen, frame->palette);
  MaskPalette(frame);
}

// The shell's palette words are 0x00RRGGBB; the interpreter sets the top byte.
void ZindleInterpreterService::MaskPalette(ZindleFrame* frame) {
  for (uint32_t& colour : frame->palette) colour &= 0x00FFFFFFu;
}

void ZindleInterpreterService::ClearPendingRequests() { zindle::ZindleClearPendingRequests(); }

bool ZindleInterpreterService::IsInCutScene() { return zindle::ZindleIsInCutscene(); }
