#pragma once
// The sound start queue and what the host hears of sounds: scripts queue
// sounds, the frame starts them (last queued first) and every start is posted
// to the host as message type 14 (sound, room) through the classic message
// ring. The sequencer and the tone generator that play them are not here yet:
// a started sound is only remembered as the one playing.

#include <cstdint>

namespace zindle {

void ZindleQueueSound(int n);          // raises its use count; skipped when 10 are queued
void ZindleStartQueuedSounds();        // the frame's step: last queued first, entries of 255 skipped
void ZindleStartQueuedSound(int n);
void ZindleStartSound(int n);
void ZindleStopSound(int n);           // also removes every queued entry of n
void ZindleStopAllSounds();
void ZindleEmptySoundQueue();
void ZindleTimerTick();                // the 240 Hz tick the host calls
void ZindleSetTickCallback(void (*callback)(), int rate);

}  // namespace zindle
