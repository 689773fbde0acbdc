#pragma once
// The engine's posting hooks: each builds one message payload (32-bit
// little-endian integers unless a line says otherwise) and posts it to the
// staging ring. Room-change messages are published at once; everything else
// waits for the end of the pass (endClassicPass).

#include <cstdint>

namespace vrask {

void postInventoryOrVerbsChanged();
void postRoomChangeAndWait(int room);          // publishes, then yields until the host reports speech idle
void postPaletteIntensity(int first, int last, int red, int green, int blue);
void postScriptStarted(int number, const int16_t* locals);  // u16 number, u16 locals 0-14, u16 camera x at byte 32
void postEnterEffect(int effect);              // published at once
void postExitEffect(int effect);               // published at once
void postObjectPickedUp(int object);
void postNameChanged(int number);
// byte actor, byte print kind, bytes 2-3 zero, then the text itself from byte 4,
// cut to fit and always zero-terminated. The host never reads engine memory.
void postTalkText(int actor, int kind, const uint8_t* text, uint32_t length);
void postObjectStateChanged(int object, int state);
void postVerbEvent(int first, int second);
void postZindleEvent(int first, int second);

// Pass end: fills the frame snapshot being filled and publishes the staged messages.
void endClassicPass();
void syncClassicFrame();
// The end of a room change: one frame published with the room-change flag set,
// then one tick for the host to swap its room presentation.
void syncRoomChange();
// After a savegame load: the snapshot is no longer held, one frame is filled
// and published, then the job yields until the run gate lets it go on.
void syncAfterLoad();
// After a refused savegame load: the snapshot is no longer held, and the game
// as it was is filled and published at once.
void syncAfterRefusedLoad();

}  // namespace vrask
