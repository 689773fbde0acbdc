#pragma once
// The music-cue table: one row per classic music sound number 1-102 (row 0
// stays empty), each with its parts (variants) and their layers, and the
// records behind the eight music players. Cue rows hold the channels that play
// their parts; the client reads and writes them under the main audio lock.

#include <array>
#include <cstdint>
#include <vector>

#include "audio/backend/channel.h"

struct MusicCueLayer {
  mixer::Channel channels[2];  // 0 "Classic", 1 "HQ"
  float volume = 1.0f;
  uint8_t on = 0;
};

struct MusicCuePart {
  mixer::Channel channels[2];
  std::vector<MusicCueLayer> layers;
  std::vector<int32_t> layerIds;  // parallel to layers
  int32_t cue = 0;
  int32_t part = 0;
  uint8_t speedPending = 0;
  uint8_t layerChangePending = 0;
  float pendingSpeed = 1.0f;
  int32_t pendingLayerId = 0;
  int32_t pendingLayerValue = 0;
};

struct MusicCue {
  std::vector<MusicCuePart> parts;  // empty for row 0
  char name[256] = {};
  uint32_t partCount = 0;
  int32_t currentPart = 0;
  float speedCompensation = 1.0f;
  float speed = 1.0f;  // the ratio the classic player last asked for; a jump carries it to the new part
  float transpose = 1.0f;
  float detune = 1.0f;
};

struct MusicPlayer {
  int64_t player = 0;  // 0 = free
  int32_t cue = 0;
  int32_t part = 0;
};

inline constexpr int kMusicCueRows = 103;   // rows 0-102
inline constexpr int kMusicPlayers = 8;
inline constexpr int kAllLayers = 16;       // layer id that means every layer

// Fills the table: variant counts, names (rows the game does not name are
// "CUE" + three digits) and the layer sets.
void BuildMusicCueTable(std::array<MusicCue, kMusicCueRows>* table);

// Channel user data that names a part: (cue << 8) | part, with bit 40 set so
// that 0 never names one.
uint64_t PartUserData(int cue, int part);
bool DecodePartUserData(uint64_t data, int* cue, int* part);
