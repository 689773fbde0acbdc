#pragma once
// The message printer: a text spoken by an actor (or shown by the interpreter
// as actor 255) is expanded into the 256-byte message buffer and shown on the
// two message lines a screen at a time, each screen for 60 + 6 x characters
// timing steps at the default speed. Codes in a text: a byte with bit 7 is
// that character and a blank; 4 n variable n in decimal; 7 n the low bytes of
// variables n, n + 1, ... up to a 0; 6 n the name of the object in variable n;
// in the buffer 1 starts the second line, 2 stops at once, 3 ends a screen,
// 0 ends the message. Printing either game-over text shows nothing and ends
// the game.

#include <cstdint>

namespace zindle {

void ZindlePrintFromScript(int actor);             // the text follows in the script
void ZindlePrint(int actor, const uint8_t* text);  // 0-terminated
void ZindleMessageStep();                          // once a frame and when a message starts
void ZindleEndMessage();
void ZindleShowNotice(const uint8_t* text, uint8_t colour);

}  // namespace zindle
