#pragma once
// Text output entry points of the print and talk commands: actor talk, string
// printing, the sound-escape-only text and the system message box, and the
// talk state the main loop copies into variable 3. Until the text parts are
// built, output only records the talk state; the text itself reaches the host
// through the talk-text message.

#include <cstdint>

namespace vrask {

void actorTalk(int actor, const uint8_t* text, uint32_t length);   // string slot 0
void printString(const uint8_t* text, uint32_t length);            // string slot 1
void printSoundEscapes(const uint8_t* text, uint32_t length);      // string slot 2
void showSystemMessage(const uint8_t* text, uint32_t length);      // string slot 3
void stopTalking();
int talkStateByte();                                               // variable 3's source: non-zero while a message shows
void updateTalk();                                                 // once per pass
uint32_t engineTextLength(const uint8_t* text, uint32_t available); // bytes before the 0, 0xFF escapes 4 bytes long

}  // namespace vrask
