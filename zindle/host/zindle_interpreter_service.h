#pragma once
// The Zindle interpreter behind the shell's seams: the Game's ZindleService
// (start and stop, the tick and its rate, variable 25 as the speed, one
// scheduler pass with the frame copied out, the three pending-request words,
// the cut-scene flag) and the save manager's ZindleSaveHooks (a save or load
// request, one frame run at once that tells whether the save was written, the
// interpreter's own autosave request). Main thread only; one interpreter per
// process, so one instance at a time.

#include "game/saves/zindle_save_hooks.h"
#include "game/services/shell_services.h"

class SaveManager;

class ZindleInterpreterSaveHooks : public ZindleSaveHooks {
 public:
  void RequestSave(int32_t slot) override;
  bool RunFrame() override;
  bool HasAutosaveRequest() override;
  void ClearAutosaveRequest() override;
  void RequestLoad(int32_t slot) override;
  bool CheckImage(const uint8_t* image, size_t size, std::string* why) override;
};

class ZindleInterpreterService : public ZindleService {
 public:
  ~ZindleInterpreterService() override;  // stops a game still running

  bool IsRunning() override;
  bool IsGameOver() override;
  void Start() override;
  void Stop() override;
  void (*GetTickCallback())() override;
  int32_t GetTickRate() override;
  int16_t GetSpeed() override;
  void StepAndCopyFrame(ZindleFrame* frame) override;
  void ClearPendingRequests() override;
  bool IsInCutScene() override;
  void CopyFrame(ZindleFrame* frame);  // the frame as it stands, without a pass

  // The save manager asks the interpreter for its saves through these hooks
  // until this service goes.
  void RegisterSaveHooks(SaveManager* saves);

 private:
  static void MaskPalette(ZindleFrame* frame);

  ZindleInterpreterSaveHooks saveHooks_;
  SaveManager* registeredWith_ = nullptr;
};
