/*
 * Turns a request's kind into button labels and callbacks, and hands out the one lock shared by
 * all boxes.
 */
#include "game/tasks/message_box.h"

int32_t MessageBoxRequest::ResolveButtons(const char* keys[kMaxButtons],
                                          MessageBoxCallback callbacks[kMaxButtons]) const {
  switch (kind) {
    case kOk:
      keys[0] = "MENU_OK";
      callbacks[0] = first;
      return 1;
    case kYesNo:
      keys[0] = "MENU_YES";
      callbacks[0] = first;
      keys[1] = "MENU_NO";
      callbacks[1] = second;
      return 2;
    case kCustom: {
      // Clamped to the arrays' size: -1 gives 0, 6 gives 4.
      const int32_t count = buttonCount < 0 ? 0 : (buttonCount > kMaxButtons ? kMaxButtons : buttonCount);
      for (int32_t i = 0; i < count; ++i) {
        keys[i] = buttonKeys[i] != nullptr ? buttonKeys[i] : "";
        callbacks[i] = buttonCallbacks[i];
      }
      return count;
    }
    // kNoButtons ends here too; the arrays stay untouched, so callers may read only the returned
    // count of entries.
    default:
      return 0;
  }
}

qon::CriticalSection& GetMessageBoxLock() {
  // Never destroyed: a box may still be closed while the process winds down.
  static qon::CriticalSection* lock = new qon::CriticalSection();
  return *lock;
}
