#pragma once
// Localization: the program's texts for one language at a time. The interface
// texts (key -> text) and the spoken lines (classic dialogue and commentary:
// the audio event and the subtitle) come from two table files per language,
// each read whole into one block of the heap given to Load
// (game/text/localization_format.h). Both are checked whole before use: a missing or
// damaged file leaves its table empty, with a message naming it, and every
// lookup then answers with its key (texts) or nothing (spoken lines).
//
// There is one instance (GetLocalization). A language change destroys it and
// builds a fresh one: DestroyLocalization, GetLocalization, Load, LoadSpeech.
// Main thread and its fiber jobs only; not locked.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/string.h"

namespace qon {
class Heap;
}

// One spoken line: a view of a 32-byte record of the speech table. Valid while
// the table that holds it is loaded.
class SpeechLine {
 public:
  SpeechLine() = default;
  explicit SpeechLine(const uint8_t* record) : record_(record) {}
  explicit operator bool() const { return record_ != nullptr; }

  int32_t TextHash() const;
  uint32_t TalkKey() const;
  int16_t Group() const;       // commentary: the node + 1000
  int16_t Variant() const;
  int16_t LineNumber() const;  // commentary: the part
  const char* EventName() const;  // null when none
  const char* Text() const;       // null when none

 private:
  const uint8_t* record_ = nullptr;
};

class Localization {
 public:
  static constexpr int32_t kLanguageCount = 5;

  Localization() = default;
  ~Localization();  // frees both tables to the heap given at load
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  // Reads "localization/<code>.uitext.info" into heap (null: the global
  // allocator). A language outside 0-4 loads English. The instance counts as
  // loaded afterwards either way; false (with a message naming the file) when
  // the file is missing or damaged, and then every Lookup returns its key.
  bool Load(int32_t language, qon::Heap* heap);
  bool IsLoaded() const { return loaded_; }
  // "localization/<code>.speech.info" of the text language into the same heap;
  // false (with a message) when missing or damaged: no spoken line is found.
  bool LoadSpeech();

  static const char* LanguageName(int32_t language);  // the code: "en", "fr", "it", "de", "sp"
  void SetTextLanguage(int32_t language) { textLanguage_ = language; }
  int32_t GetTextLanguage() const { return textLanguage_; }
  uint32_t LanguageHash() const;  // HashName of "English", "French", ... ("Unknown" otherwise)
  void SetSpeechLanguage(int32_t language) { speechLanguage_ = language; }
  int32_t GetSpeechLanguage() const { return speechLanguage_; }

  // The first non-empty text whose key equals key ignoring ASCII case, in file
  // order; else key itself (found false). A null or empty key comes back as is.
  const char* Lookup(const char* key, bool* found = nullptr);

  SpeechLine FindSpeechByKey(uint32_t talkKey, int16_t line) const;  // nothing for talk key 0
  // The first line whose text hash is HashTextKey(text); nothing for texts that
  // hash to 0 or short "x&..." texts. index: its position or -1.
  SpeechLine FindSpeechByText(const char* text, int32_t* index = nullptr) const;
  bool IsSpeechText(int32_t index, const char* text) const;  // false for an index outside the table
  SpeechLine FindSpeechByIds(int16_t group, int16_t variant, int16_t line) const;
  void ResetCache() {}  // nothing is cached across lookups that a reset must drop

  // "ui/TitleScreen" -> "ui/en.TitleScreen": the text language's code and a dot
  // go after the last '/'.
  void LocalizeName(qon::String& out, const char* name) const;

  // Load and LoadSpeech on bytes already in memory: copied into the heap,
  // checked whole and unescaped like a file. name is the file name for the
  // messages. For tests and the fuzz targets.
  bool AdoptTextTable(const uint8_t* bytes, uint32_t size, const char* name);
  bool AdoptSpeechTable(const uint8_t* bytes, uint32_t size, const char* name);

  // Why the last table read failed (it names the file); empty after a success.
  const std::string& GetLastError() const { return lastError_; }
  uint32_t GetPairCount() const { return texts_.count; }
  uint32_t GetSpeechCount() const { return speech_.count; }
  // The tables in file order, for the tools and tests that walk them whole:
  // pair < GetPairCount(), index < GetSpeechCount(). A pair's text comes
  // unescaped, as Lookup gives it; null where the file has none.
  const char* GetPairKey(uint32_t pair) const { return PairKey(pair); }
  const char* GetPairText(uint32_t pair);
  SpeechLine GetSpeechLine(uint32_t index) const { return Record(index); }

 private:
  struct Table {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    uint32_t count = 0;
  };

  bool ReadTable(const char* path, bool speech);
  bool AdoptCopy(const uint8_t* bytes, uint32_t size, const char* name, bool speech);
  bool AdoptBlock(uint8_t* bytes, uint32_t size, const char* name, bool speech);  // takes bytes (heap block)
  uint8_t* AllocateBlock(uint32_t size);
  void Fail(const char* name, const std::string& why, bool speech);
  void FreeTable(Table* table);
  const char* PairKey(uint32_t pair) const;
  const char* PairText(uint32_t pair) const;
  SpeechLine Record(uint32_t index) const;
  void UnescapeTexts(const Table& table, uint32_t recordBytes, uint32_t textField);
  void BuildTextIndex();
  const char* FindIndexed(const char* key) const;  // the text, or null

  bool loaded_ = false;
  int32_t textLanguage_ = 0;
  int32_t speechLanguage_ = 0;
  Table speech_;
  Table texts_;
  qon::Heap* heap_ = nullptr;
  // Open-addressed index over the folded keys: each slot holds the first pair
  // (file order) with that key and a non-empty text, so a hit answers exactly
  // as the search in file order does. Built on the first Lookup after a load,
  // right after the texts are unescaped.
  struct IndexSlot {
    uint32_t hash = 0;
    uint32_t keyLength = 0;  // 0: an empty slot
    uint32_t key = 0;        // byte positions in the table
    uint32_t text = 0;
  };
  std::vector<IndexSlot> textIndex_;
  bool textIndexBuilt_ = false;
  std::string lastError_;
};

// The one instance, created on first use.
Localization* GetLocalization();
// Deletes the instance when there is one.
void DestroyLocalization();
