#pragma once
// The window's placement as "Settings.ini" in the per-user folder keeps it:
// section "display", keys "window_width", "window_height", "window_x",
// "window_y", "maximized", "fullscreen", each written as a decimal integer in
// that order. Every other line of the file is kept.
//
// Reading: no usable per-user folder gives the built-in record (1280 x 720,
// centred, windowed). A missing file or key takes the key's default, and the
// default of "fullscreen" is 1: the first run starts fullscreen. A value that
// is not a decimal integer takes its key's default too; the other keys stand.
// Before the window opens, CheckWindowPlacement refuses a size below
// 640 x 360 or beyond the largest display and a position on no display: the
// record then becomes the windowed default too. Each fallback is logged.
// Writing replaces the file atomically; a failed write keeps the old file and
// is logged. Main thread only.

#include <cstdint>
#include <string>

namespace platform {
class IniDocument;
}

struct WindowSettings {
  static constexpr int32_t kCentred = 0x2FFF0000;  // SDL's "centred on the first display"
  int32_t width = 1280;
  int32_t height = 720;
  int32_t x = kCentred;
  int32_t y = kCentred;
  uint8_t maximized = 0;
  uint8_t fullscreen = 0;
};

struct DisplayBounds {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

inline constexpr const char* kSettingsFileName = "Settings.ini";
inline constexpr const char* kSettingsSection = "display";
inline constexpr int32_t kMinimumWindowWidth = 640;
inline constexpr int32_t kMinimumWindowHeight = 360;

// The six keys of the section, each on its own: a present value that is not a
// decimal integer fitting 32 bits gives that key's default (as if it were
// missing) and the result false; every other key keeps its value.
bool ReadWindowSettings(const platform::IniDocument& file, WindowSettings* out);
void WriteWindowSettings(const WindowSettings& settings, platform::IniDocument* file);

// The start-up check against the displays: true when the record stands,
// false when it was replaced by the windowed default.
bool CheckWindowPlacement(WindowSettings* settings, const DisplayBounds* displays, int32_t count);

// "Settings.ini" in the per-user folder; empty when there is no usable folder.
std::string SettingsFilePath();
WindowSettings HostReadSettings();
bool HostWriteSettings(const WindowSettings& settings);  // false (logged) when the file could not be replaced
