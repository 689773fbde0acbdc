#pragma once
// The overlay's verb sprite table "ui/vraskoverlay.config.csv": one
// "Verb_<n>,<base name>" line per wheel verb n = 2 to 10 (keys compared
// without regard to letter case). Lines are read through the runtime's CSV
// key-value reader, so a line holds at most 15 characters.

#include <cstdint>

#include "runtime/string.h"

namespace qon {
class IStream;
}

namespace UI {

inline constexpr const char* kOverlayConfigFile = "ui/vraskoverlay.config.csv";

struct VerbSpriteNames {
  qon::String names[9];  // slot k: the base name of verb 2 + k; empty when the file lacks the key
};

// Reads a configuration stream (null: no file, every name empty).
VerbSpriteNames ReadVerbSpriteNames(qon::IStream* stream);
// Opens kOverlayConfigFile through the file system and reads it.
VerbSpriteNames LoadVerbSpriteNames();

}  // namespace UI
