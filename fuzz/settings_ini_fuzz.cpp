// Feeds arbitrary bytes to the INI reader as "Settings.ini": the window
// placement is read from it, the document must read back as itself after
// writing, and writing the placement must leave every value findable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/input/window_settings.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::IniDocument document;
  document.Parse(reinterpret_cast<const char*>(data), size);
  WindowSettings settings;
  const bool read = ReadWindowSettings(document, &settings);
  const DisplayBounds display{0, 0, 1920, 1080};
  CheckWindowPlacement(&settings, &display, 1);

  const std::string once = document.Serialize();
  platform::IniDocument again;
  again.Parse(once.data(), once.size());
  if (again.Serialize() != once) std::abort();

  WriteWindowSettings(settings, &again);
  WindowSettings back;
  if (!ReadWindowSettings(again, &back)) std::abort();
  if (std::memcmp(&back.width, &settings.width, 4 * sizeof(int32_t)) != 0 || back.maximized != settings.maximized ||
      back.fullscreen != settings.fullscreen) {
    std::abort();
  }
  (void)read;
  return 0;
}
