// Feeds arbitrary bytes to both localization table readers. A table is either
// refused whole or every lookup over it stays inside it: each key found in the
// table must find a text, and every spoken line reads its strings.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/text/localization.h"
#include "game/text/localization_text.h"
#include "runtime/string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const uint32_t bytes = static_cast<uint32_t>(size);
  Localization texts;
  if (texts.AdoptTextTable(data, bytes, "fuzz.uitext.info")) {
    // Probe with a few pieces of the input as keys, and with the keys' upper-case forms.
    for (size_t at = 0; at + 1 < size && at < 64; at += 7) {
      std::string key(reinterpret_cast<const char*>(data + at), std::min<size_t>(size - at, 12));
      key = key.c_str();
      bool found = false;
      const char* text = texts.Lookup(key.c_str(), &found);
      if (text == nullptr || (!found && std::strcmp(text, key.c_str()) != 0)) std::abort();
      if (found && text[0] == 0) std::abort();  // empty texts are passed over
      (void)std::strlen(text);
    }
  } else if (texts.GetPairCount() != 0 || std::strcmp(texts.Lookup("KEY"), "KEY") != 0) {
    std::abort();
  }
  if (texts.AdoptSpeechTable(data, bytes, "fuzz.speech.info")) {
    for (uint32_t i = 0; i < texts.GetSpeechCount() && i < 64; ++i) {
      const SpeechLine line = texts.FindSpeechByIds(static_cast<int16_t>(i), 0, 0);
      if (line) {
        if (line.Text()) (void)std::strlen(line.Text());
        if (line.EventName()) (void)std::strlen(line.EventName());
      }
      (void)texts.IsSpeechText(static_cast<int32_t>(i), "A brass key!");
    }
    int32_t index = 0;
    const SpeechLine byText = texts.FindSpeechByText("A brass key!", &index);
    if (byText && (index < 0 || static_cast<uint32_t>(index) >= texts.GetSpeechCount())) std::abort();
    const SpeechLine byKey = texts.FindSpeechByKey(1, 0);
    if (byKey && byKey.Text()) (void)std::strlen(byKey.Text());
  }
  // The text helpers take any zero-terminated text.
  std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 512));
  text = text.c_str();
  qon::String out;
  ClassicTextToUtf8(text.c_str(), out);
  Utf8ToLatin1(text.c_str(), out);
  (void)HashTextKey(text.c_str());
  std::string copy = text;
  UnescapeText(copy.data(), copy.data());
  if (std::strlen(copy.c_str()) > text.size()) std::abort();
  return 0;
}
