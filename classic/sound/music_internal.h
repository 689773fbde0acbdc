#pragma once
// Shared between the music driver's files: the queue, the fades and the saved
// block. Everything here runs with the sound lock held.

#include <cstdint>

namespace vrask {

// Deferred command queue.
void clearCommandQueue();
int setTrigger(int sound, int marker);
int deferCommand(int command, const int* args);      // args: six values
int queueQuery(int kind);
bool queueHoldsStartOf(int sound);                   // a deferred start of the sound waits for its marker

// Fades.
int startFade(int player, int target, int duration);
void removePlayerFades(int player);
void fadeStep();

// Player values.
int setPlayerVolume(int player, int volume);         // 0 / -1 from 128 up
void reapplyPlayerVolume(int player);

// The saved block.
int saveMusicState(uint8_t* destination, int size);
int checkMusicState(const uint8_t* source, int size);
int restoreMusicState(const uint8_t* source, int size);

}  // namespace vrask
