#pragma once
// What the save manager asks of the Zindle interpreter (the earlier game) for
// its saves. The interpreter writes and reads its 8,192-byte image itself
// through the save streams "SAVE_ZL:%d" (slot n is Zindle slot n, the file
// savegame.(100 + n)); the save manager keeps the records and the files.
// Every call is made on the main thread, where the interpreter runs.

#include <cstddef>
#include <cstdint>
#include <string>

class ZindleSaveHooks {
 public:
  virtual ~ZindleSaveHooks() = default;
  // The player chose Zindle slot n: the interpreter saves into it on its next frame.
  virtual void RequestSave(int32_t slot) = 0;
  // One frame of the interpreter, so that a requested save happens at once.
  // True when the requested save was written whole in it; false when it did
  // not run (a cut-scene, a game too large for the slot): the request is
  // dropped then and nothing reached the slot.
  virtual bool RunFrame() = 0;
  // The interpreter's own save (its autosave into Zindle slot 0), raised
  // after it wrote its image through "SAVE_ZL:0".
  virtual bool HasAutosaveRequest() = 0;
  virtual void ClearAutosaveRequest() = 0;
  // The player chose Zindle slot n to load: the interpreter reads it on its next frame.
  virtual void RequestLoad(int32_t slot) = 0;
  // Any thread, no interpreter state: whether an in-use slot's image is one
  // the interpreter could load as far as can be told without its data files.
  // False, with the reason in why, for a damaged image.
  virtual bool CheckImage(const uint8_t* /*image*/, size_t /*size*/, std::string* /*why*/) { return true; }
};
