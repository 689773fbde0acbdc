#include "game/input/window_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/ini_file.h"
#include "platform/user_folder.h"
#include "runtime/debug_log.h"

namespace {

// Something lies under the name, whether or not it leads to a file: a link
// that loops or points nowhere is the user's as much as a file is.
bool SomethingLiesAt(const char* path) {
  struct stat info {};
  return ::lstat(path, &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

struct Key {
  const char* name;
  int32_t WindowSettings::*wide;   // one of the two kinds of field
  uint8_t WindowSettings::*flag;
  int32_t missing;                 // the value of a missing key
};

// In file order.
constexpr Key kKeys[] = {
    {"window_width", &WindowSettings::width, nullptr, 1280},
    {"window_height", &WindowSettings::height, nullptr, 720},
    {"window_x", &WindowSettings::x, nullptr, WindowSettings::kCentred},
    {"window_y", &WindowSettings::y, nullptr, WindowSettings::kCentred},
    {"maximized", nullptr, &WindowSettings::maximized, 0},
    {"fullscreen", nullptr, &WindowSettings::fullscreen, 1},
};

// An optional sign and at least one digit, nothing else, within 32 bits.
bool ParseDecimal(const char* text, int32_t* out) {
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > int64_t{2147483648}) return false;
  }
  if (*p != 0) return false;
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool Intersects(const DisplayBounds& display, int32_t x, int32_t y) {
  return display.width > 0 && display.height > 0 && x >= display.x && y >= display.y &&
         int64_t{x} < int64_t{display.x} + display.width && int64_t{y} < int64_t{display.y} + display.height;
}

}  // namespace

bool ReadWindowSettings(const platform::IniDocument& file, WindowSettings* out) {
  WindowSettings read;
  bool allRead = true;
  for (const Key& key : kKeys) {
    int32_t value = key.missing;
    if (const char* text = file.Find(kSettingsSection, key.name)) {
      // One bad value costs only its own key: the rest of the placement stands.
      if (!ParseDecimal(text, &value)) {
        qon::DebugLog("Settings: \"%s\" in \"%s\" is not a whole number (\"%s\"): its default %d is used\n",
                      key.name, kSettingsFileName, text, key.missing);
        value = key.missing;
        allRead = false;
      }
    }
    if (key.wide != nullptr) {
      read.*key.wide = value;
    } else {
      read.*key.flag = value != 0 ? 1 : 0;
    }
  }
  *out = read;
  return allRead;
}

void WriteWindowSettings(const WindowSettings& settings, platform::IniDocument* file) {
  for (const Key& key : kKeys) {
    const int32_t value = key.wide != nullptr ? settings.*key.wide : settings.*key.flag;
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    file->Set(kSettingsSection, key.name, text);
  }
}

bool CheckWindowPlacement(WindowSettings* settings, const DisplayBounds* displays, int32_t count) {
  int32_t largestWidth = 0, largestHeight = 0;
  bool onDisplay = settings->x == WindowSettings::kCentred && settings->y == WindowSettings::kCentred;
  for (int32_t i = 0; i < count; ++i) {
    if (displays[i].width > largestWidth) largestWidth = displays[i].width;
    if (displays[i].height > largestHeight) largestHeight = displays[i].height;
    if (Intersects(displays[i], settings->x, settings->y)) onDisplay = true;
  }
  const bool tooSmall = settings->width < kMinimumWindowWidth || settings->height < kMinimumWindowHeight;
  // Without a display to compare with, only the lower bound holds.
  const bool tooLarge = count > 0 && (settings->width > largestWidth || settings->height > largestHeight);
  if (onDisplay && !tooSmall && !tooLarge) return true;
  qon::DebugLog("Settings: the window %dx%d at (%d, %d) %s: the default window is used\n", settings->width,
                settings->height, settings->x, settings->y,
                !onDisplay ? "lies on no display" : tooSmall ? "is too small" : "is larger than every display");
  *settings = WindowSettings();
  return false;
}

std::string SettingsFilePath() {
  char folder[4096];
  if (!platform::GetUserFolder(folder, sizeof(folder))) return std::string();
  return std::string(folder) + "/" + kSettingsFileName;
}

WindowSettings HostReadSettings() {
  WindowSettings settings;
  const std::string path = SettingsFilePath();
  if (path.empty()) {
    qon::DebugLog("Settings: no per-user folder: the default window is used\n");
    return settings;
  }
  platform::IniDocument file;
  file.Load(path.c_str());  // a missing file reads as an empty one: every key takes its default
  ReadWindowSettings(file, &settings);
  return settings;
}

bool HostWriteSettings(const WindowSettings& settings) {
  const std::string path = SettingsFilePath();
  if (path.empty()) return false;
  platform::IniDocument file;
  const bool loaded = file.Load(path.c_str());
  const int why = errno;
  if (!loaded && SomethingLiesAt(path.c_str())) {
    // A file we cannot read is the user's: it is not replaced by ours.
    qon::DebugLog("Settings: \"%s\" %s; it is left as it is\n", path.c_str(),
                  platform::IsDescriptorShortage(why) ? platform::kNoDescriptorsWords : "cannot be read");
    errno = why;  // the caller tells the player why
    return false;
  }
  WriteWindowSettings(settings, &file);
  if (file.Save(path.c_str())) return true;
  qon::DebugLog("Settings: \"%s\" could not be written (%s); the old file is kept\n", path.c_str(),
                std::strerror(errno));
  return false;
}
