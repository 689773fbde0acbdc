#include "game/tasks/message_box.h"

qon::CriticalSection& GetMessageBoxLock() {
  // Never destroyed: a box may still be closed while the process winds down.
  static qon::CriticalSection* lock = new qon::CriticalSection();
  return *lock;
}
