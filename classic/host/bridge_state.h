#pragma once
// What the bridge keeps between passes: the sentence record captured when the
// sentence line (verb 100) is drawn, its expanded text and colour flag, and
// the save names by slot. Part of the engine's state record (VraskState::bridge).

#include <cstdint>

namespace vrask {

inline constexpr int kSentenceNameBytes = 64;     // names keep at most 63 characters
inline constexpr int kSentenceTextBytes = 256;
inline constexpr int kSaveNameBytes = 40;         // 39 characters and the zero
inline constexpr int kSaveNameSlots = 128;        // save names for slots 0..127

// The current sentence, every text in the first language.
struct ClassicSentence {
  int32_t verb = 0;
  char verbName[kSentenceNameBytes] = {};
  int32_t objectA = 0;
  int32_t objectADefaultVerb = 0;   // object A itself when it has none
  char objectAName[kSentenceNameBytes] = {};
  int32_t objectB = 0;
  int32_t objectBDefaultVerb = 0;
  char objectBName[kSentenceNameBytes] = {};
  int32_t preposition = 0;
  char prepositionText[kSentenceNameBytes] = {};
};

struct BridgeState {
  ClassicSentence sentence;
  char sentenceText[kSentenceTextBytes] = {};  // the sentence line as drawn, first language
  bool sentenceHighlighted = false;             // the sentence line shows in colour 3
  char saveNames[kSaveNameSlots][kSaveNameBytes] = {};
};

}  // namespace vrask
