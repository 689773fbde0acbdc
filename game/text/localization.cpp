/*
 * Reads a language's two table files into one heap block each, checks the string offsets, and
 * answers lookups with pointers straight into those blocks. Load and LoadSpeech go through
 * ReadTable, in-memory tables through AdoptCopy, and a block that arrives whole is accepted or
 * freed in AdoptBlock. Spoken lines are found by scanning records in file order, interface texts
 * through a hash index built on first use. Returned texts and SpeechLine views die with their
 * block, so a reload or DestroyLocalization invalidates them. LoadSpeech uses the language and
 * heap that Load stored, so Load comes first.
 */
#include "game/text/localization.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "game/text/localization_format.h"
#include "game/text/localization_text.h"
#include "platform/file.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"
#include "runtime/hash_name.h"
#include "runtime/heap.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/path.h"
#include "runtime/job.h"
#include "runtime/resource_load_context.h"

namespace fmt = localization_format;

namespace {

constexpr uint32_t kReadPriority = 0x80000000u;  // an ordinary start-up read
// AdoptBlock passes a field count of 2 for either array, so a field added here needs that count
// raised too, or its offsets go unchecked.
constexpr uint32_t kTextStringFields[] = {fmt::kPairKeyOffset, fmt::kPairTextOffset};
constexpr uint32_t kSpeechStringFields[] = {fmt::kSpeechEventName, fmt::kSpeechText};

// Indexed by language, in the same order as fmt::kLanguageCodes. LanguageHash hashes these exact
// spellings, so editing one changes the value it returns.
const char* const kLanguageNames[] = {"English", "French", "Italian", "German", "Spanish"};

Localization* g_localization = nullptr;

// The string an offset field names: field address + the signed offset; null for 0.
const char* ResolveString(const uint8_t* field) {
  // The cast keeps the sign, so an offset could point backwards here; CheckTable is what confines
  // it to the string area.
  const int32_t offset = static_cast<int32_t>(qon::LoadLE32(field));
  return offset == 0 ? nullptr : reinterpret_cast<const char*>(field + offset);
}

// Checks a whole table before anything reads it: the count fits, and every
// string offset lands after the record array, inside the blob, on a string
// that ends inside it (at or before the blob's last zero byte). Strings may not
// lie in the record array: texts are unescaped in place, which would rewrite
// the offsets.
bool CheckTable(const uint8_t* bytes, uint32_t size, uint32_t recordBytes, const uint32_t* fields, int fieldCount,
                uint32_t* count, std::string* error) {
  char message[160];
  if (size < fmt::kCountBytes) {
    std::snprintf(message, sizeof(message), "%u bytes, shorter than its count", size);
    *error = message;
    return false;
  }
  const uint32_t n = qon::LoadLE32(bytes);
  // Worked out in 64 bits: with 8-byte pairs a count of 0x20000000 gives 4 + 0x100000000, which a
  // 32-bit sum would wrap to 4 and let through.
  const uint64_t arrayEnd = fmt::kCountBytes + static_cast<uint64_t>(n) * recordBytes;
  if (arrayEnd > size) {
    std::snprintf(message, sizeof(message), "count %u does not fit in %u bytes", n, size);
    *error = message;
    return false;
  }
  // A string that starts at or before the last zero byte must meet a terminator inside the blob,
  // so one backward search replaces a strlen per string. With no zero byte after the records,
  // lastString is -1 and any string is refused.
  const void* lastZero = memrchr(bytes + arrayEnd, 0, size - arrayEnd);
  const int64_t lastString = lastZero != nullptr ? static_cast<const uint8_t*>(lastZero) - bytes : -1;
  for (uint32_t i = 0; i < n; ++i) {
    for (int f = 0; f < fieldCount; ++f) {
      const uint64_t field = fmt::kCountBytes + static_cast<uint64_t>(i) * recordBytes + fields[f];
      const int32_t offset = static_cast<int32_t>(qon::LoadLE32(bytes + field));
      if (offset == 0) continue;
      // Signed 64-bit, so a negative offset gives a low or negative target instead of wrapping.
      // With one pair the array ends at byte 12: in the key field at byte 4, an offset of 8 lands
      // on 12 and is in range, while 7 lands on 11 and is refused.
      const int64_t target = static_cast<int64_t>(field) + offset;
      if (target < static_cast<int64_t>(arrayEnd) || target >= static_cast<int64_t>(size)) {
        std::snprintf(message, sizeof(message), "record %u: string offset %d at byte %llu leaves the strings", i,
                      offset, static_cast<unsigned long long>(field));
        *error = message;
        return false;
      }
      if (target > lastString) {
        std::snprintf(message, sizeof(message), "record %u: string at byte %lld runs past the end", i,
                      static_cast<long long>(target));
        *error = message;
        return false;
      }
    }
  }
  *count = n;
  return true;
}

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// ASCII letters A-Z of eight bytes to lower case, every other byte as it is.
uint64_t FoldWord(uint64_t w) {
  // With the top bits cleared each byte is at most 0x7F, so the sums below stay under 0x100 and no
  // carry reaches the next byte. For 'Q' (0x51), 0x51 + 0x3F = 0x90 sets the top bit and 0x51 +
  // 0x25 = 0x76 does not, so it counts as a capital; 0x80 >> 2 = 0x20 then makes it 'q' (0x71).
  const uint64_t low = w & ~kHighBits;
  const uint64_t atLeastA = (low + (0x80 - 'A') * kOnes) & kHighBits;
  const uint64_t pastZ = (low + (0x80 - 'Z' - 1) * kOnes) & kHighBits;
  // The ~w term leaves out bytes of 0x80 and up: 0xC1 has the low bits of 'A' and would otherwise
  // be altered.
  const uint64_t upper = atLeastA & ~pastZ & ~w & kHighBits;
  return w | (upper >> 2);
}

uint64_t LoadWord(const char* p, size_t n) {  // n <= 8 bytes, the rest zero
  uint64_t w = 0;
  // memcpy works at any alignment and reads just n bytes, so the tail of a key is not read past
  // its end.
  std::memcpy(&w, p, n);
  return w;
}

// A hash of the folded key, eight bytes at a time.
uint32_t HashFoldedKey(const char* key, size_t length) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
  size_t at = 0;
  for (; at + 8 <= length; at += 8) h = (h ^ FoldWord(LoadWord(key + at, 8))) * 0xFF51AFD7ED558CCDull;
  if (at < length) h = (h ^ FoldWord(LoadWord(key + at, length - at))) * 0xFF51AFD7ED558CCDull;
  // The low bits of a product depend only on the low bits of its factors, so the high half is
  // folded down before the cut to 32 bits. The index takes its slot from those low bits.
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

// Both texts hold at least length bytes.
bool KeysEqualIgnoringCase(const char* a, const char* b, size_t length) {
  size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    if (FoldWord(LoadWord(a + at, 8)) != FoldWord(LoadWord(b + at, 8))) return false;
  }
  // For a length of 10 the loop compares the first 8 bytes and this line the last 2, zero-padded
  // alike on both sides.
  return at == length || FoldWord(LoadWord(a + at, length - at)) == FoldWord(LoadWord(b + at, length - at));
}

}  // namespace

// --- SpeechLine ---

int32_t SpeechLine::TextHash() const { return static_cast<int32_t>(qon::LoadLE32(record_ + fmt::kSpeechTextHash)); }
uint32_t SpeechLine::TalkKey() const { return qon::LoadLE32(record_ + fmt::kSpeechTalkKey); }
int16_t SpeechLine::Group() const { return static_cast<int16_t>(qon::LoadLE16(record_ + fmt::kSpeechGroup)); }
int16_t SpeechLine::Variant() const { return static_cast<int16_t>(qon::LoadLE16(record_ + fmt::kSpeechVariant)); }
int16_t SpeechLine::LineNumber() const { return static_cast<int16_t>(qon::LoadLE16(record_ + fmt::kSpeechLine)); }
const char* SpeechLine::EventName() const { return ResolveString(record_ + fmt::kSpeechEventName); }
const char* SpeechLine::Text() const { return ResolveString(record_ + fmt::kSpeechText); }

// --- Loading ---

Localization::~Localization() {
  FreeTable(&speech_);
  FreeTable(&texts_);
}

uint8_t* Localization::AllocateBlock(uint32_t size) {
  // An empty file still gets a one-byte block, so null means only that memory ran out; CheckTable
  // then refuses the size of 0.
  const size_t bytes = size != 0 ? size : 1;
  if (heap_ != nullptr) return static_cast<uint8_t*>(heap_->Allocate(bytes));
  return static_cast<uint8_t*>(::operator new(bytes, std::nothrow));
}

void Localization::FreeTable(Table* table) {
  if (table->bytes != nullptr) {
    if (heap_ != nullptr) {
      heap_->Free(table->bytes);
    } else {
      ::operator delete(table->bytes);
    }
  }
  *table = Table();
  // The index holds byte positions in the text block, so it must go when that block goes. Freeing
  // a local Table, as the failure paths do, leaves the index alone.
  if (table == &texts_) {
    textIndex_.clear();
    textIndexBuilt_ = false;
  }
}

bool Localization::Load(int32_t language, qon::Heap* heap) {
  if (heap != heap_) {
    // Blocks go back to the heap they came from before the new one is taken.
    FreeTable(&texts_);
    FreeTable(&speech_);
  }
  heap_ = heap;
  if (language < 0 || language >= kLanguageCount) language = 0;
  // Set before the read, so the instance counts as loaded even when the table turns out missing or
  // damaged.
  loaded_ = true;
  SetTextLanguage(language);
  SetSpeechLanguage(language);
  ResetCache();
  char path[64];
  std::snprintf(path, sizeof(path), fmt::kTextTablePattern, LanguageName(language));
  // Freed before the read, so the old and new blocks are not held together and a failed read
  // leaves the table empty.
  FreeTable(&texts_);
  return ReadTable(path, false);
}

bool Localization::LoadSpeech() {
  char path[64];
  std::snprintf(path, sizeof(path), fmt::kSpeechTablePattern, LanguageName(textLanguage_));
  FreeTable(&speech_);
  return ReadTable(path, true);
}

// Keeps the message for GetLastError and hands it to the debug sink.
void Localization::Fail(const char* name, const std::string& why, bool speech) {
  lastError_ = std::string(name) + ": " + why;
  qon::DebugLog("Localization: %s; %s\n", lastError_.c_str(),
                speech ? "no spoken line is found" : "texts show their keys");
}

bool Localization::ReadTable(const char* path, bool speech) {
  lastError_.clear();
  qon::FileStream file;
  // Cleared so that the value examined after a failed Open does not come from some earlier call.
  errno = 0;
  if (!file.Open(qon::Path(path), qon::OpenExisting, qon::AccessRead)) {
    // A table the system would not open for want of descriptors is whole.
    const bool unopened = platform::FailedForWantOfDescriptors(path, errno);
    Fail(path, unopened ? platform::kNoDescriptorsWords : "the file is missing", speech);
    return false;
  }
  const uint32_t size = file.GetSize();
  uint8_t* bytes = AllocateBlock(size);
  if (bytes == nullptr) {
    Fail(path, "no room for " + std::to_string(size) + " bytes", speech);
    return false;
  }
  // Inside a job the read goes to the I/O service and the job waits on it.
  qon::ResourceLoadContext context(kReadPriority, qon::Job::GetCurrent());
  const uint32_t read = context.Read(&file, bytes, size, 0, nullptr, nullptr);
  file.Close();
  if (read != size) {
    Fail(path, "read " + std::to_string(read) + " of " + std::to_string(size) + " bytes", speech);
    // The block is not yet in texts_ or speech_, so a local Table carries it to FreeTable, which
    // returns it to the allocator it came from.
    Table lost{bytes, size, 0};
    FreeTable(&lost);
    return false;
  }
  return AdoptBlock(bytes, size, path, speech);
}

bool Localization::AdoptTextTable(const uint8_t* bytes, uint32_t size, const char* name) {
  return AdoptCopy(bytes, size, name, false);
}

bool Localization::AdoptSpeechTable(const uint8_t* bytes, uint32_t size, const char* name) {
  return AdoptCopy(bytes, size, name, true);
}

bool Localization::AdoptCopy(const uint8_t* bytes, uint32_t size, const char* name, bool speech) {
  // The current block is freed before the copy is made, so bytes must not point into the table
  // being replaced.
  FreeTable(speech ? &speech_ : &texts_);
  uint8_t* copy = AllocateBlock(size);
  if (copy == nullptr) {
    Fail(name, "no room for " + std::to_string(size) + " bytes", speech);
    return false;
  }
  if (size != 0) std::memcpy(copy, bytes, size);
  return AdoptBlock(copy, size, name, speech);
}

bool Localization::AdoptBlock(uint8_t* bytes, uint32_t size, const char* name, bool speech) {
  lastError_.clear();
  const uint32_t recordBytes = speech ? fmt::kSpeechRecordBytes : fmt::kPairBytes;
  const uint32_t* fields = speech ? kSpeechStringFields : kTextStringFields;
  uint32_t count = 0;
  std::string error;
  if (!CheckTable(bytes, size, recordBytes, fields, 2, &count, &error)) {
    Fail(name, "damaged: " + error, speech);
    Table refused{bytes, size, 0};
    FreeTable(&refused);
    return false;
  }
  Table& table = speech ? speech_ : texts_;
  // This overwrites the table without freeing it, so whoever calls AdoptBlock must have emptied it
  // first, as Load, LoadSpeech and AdoptCopy do.
  table = Table{bytes, size, count};
  // The interface texts are unescaped in file order just before the first
  // lookup reads any of them (BuildTextIndex), which keeps the load itself
  // close to the cost of the read.
  if (speech) UnescapeTexts(table, recordBytes, fmt::kSpeechText);
  return true;
}

void Localization::UnescapeTexts(const Table& table, uint32_t recordBytes, uint32_t textField) {
  // Only the texts, never the keys or the event names.
  for (uint32_t i = 0; i < table.count; ++i) {
    uint8_t* field = table.bytes + fmt::kCountBytes + static_cast<size_t>(i) * recordBytes + textField;
    const int32_t offset = static_cast<int32_t>(qon::LoadLE32(field));
    if (offset == 0) continue;
    char* text = reinterpret_cast<char*>(field + offset);
    // Most texts hold nothing to unescape.
    if (std::strpbrk(text, "\\`") != nullptr) UnescapeText(text, text);
  }
}

// --- Languages ---

const char* Localization::LanguageName(int32_t language) {
  if (language < 0 || language >= kLanguageCount) return fmt::kLanguageCodes[0];
  return fmt::kLanguageCodes[language];
}

uint32_t Localization::LanguageHash() const {
  // SetTextLanguage stores any number unchecked, so the range is tested here before it indexes the
  // names.
  const bool known = textLanguage_ >= 0 && textLanguage_ < kLanguageCount;
  return qon::HashName(known ? kLanguageNames[textLanguage_] : "Unknown");
}

// --- Interface texts ---

const char* Localization::PairKey(uint32_t pair) const {
  return ResolveString(texts_.bytes + fmt::kCountBytes + static_cast<size_t>(pair) * fmt::kPairBytes +
                       fmt::kPairKeyOffset);
}

const char* Localization::PairText(uint32_t pair) const {
  return ResolveString(texts_.bytes + fmt::kCountBytes + static_cast<size_t>(pair) * fmt::kPairBytes +
                       fmt::kPairTextOffset);
}

const char* Localization::GetPairText(uint32_t pair) {
  if (!textIndexBuilt_) BuildTextIndex();  // the texts are unescaped with the index
  return PairText(pair);
}

void Localization::BuildTextIndex() {
  // Set first so that an empty table is not built again on each lookup, and so that the in-place
  // unescaping runs once per loaded table.
  textIndexBuilt_ = true;
  textIndex_.clear();
  if (texts_.count == 0) return;
  UnescapeTexts(texts_, fmt::kPairBytes, fmt::kPairTextOffset);
  // A power of two, so that a mask can replace a division, and always larger than the pair count,
  // so that a probe is sure to reach an empty slot. For 100 pairs the bound is 150 and the size
  // 256; for 11 it is 16, which leaves 5 slots free.
  size_t slots = 16;
  while (slots < static_cast<size_t>(texts_.count) * 3 / 2) slots *= 2;
  textIndex_.assign(slots, IndexSlot());
  const size_t mask = slots - 1;
  for (uint32_t pair = 0; pair < texts_.count; ++pair) {
    const char* key = PairKey(pair);
    const char* text = PairText(pair);
    // A pair without a text is skipped, so a later pair with the same key can still answer. An
    // empty key cannot be stored because a key length of 0 marks a free slot.
    if (key == nullptr || key[0] == 0 || text == nullptr || text[0] == 0) continue;
    const uint32_t length = static_cast<uint32_t>(std::strlen(key));
    const uint32_t hash = HashFoldedKey(key, length);
    // Linear probing: a taken slot with another key sends the search to the next one, wrapping
    // from the last slot to 0. FindIndexed must step in the same way to find what is placed here.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      IndexSlot& entry = textIndex_[slot];
      if (entry.keyLength == 0) {
        entry = IndexSlot{hash, length, static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(key) - texts_.bytes),
                          static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(text) - texts_.bytes)};
        break;
      }
      // An earlier pair with the same key answers first, as in file order.
      if (entry.hash == hash && entry.keyLength == length &&
          KeysEqualIgnoringCase(reinterpret_cast<const char*>(texts_.bytes + entry.key), key, length)) {
        break;
      }
    }
  }
}

const char* Localization::FindIndexed(const char* key) const {
  // No slots exist for an empty table, and size() - 1 would then wrap to a huge mask.
  if (textIndex_.empty()) return nullptr;
  const size_t mask = textIndex_.size() - 1;
  const size_t length = std::strlen(key);
  const uint32_t hash = HashFoldedKey(key, length);
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const IndexSlot& entry = textIndex_[slot];
    // Slots are never emptied one by one, so a free slot proves that the key was not placed
    // further along.
    if (entry.keyLength == 0) return nullptr;
    if (entry.hash == hash && entry.keyLength == length &&
        KeysEqualIgnoringCase(reinterpret_cast<const char*>(texts_.bytes + entry.key), key, length)) {
      return reinterpret_cast<const char*>(texts_.bytes + entry.text);
    }
  }
}

const char* Localization::Lookup(const char* key, bool* found) {
  if (found != nullptr) *found = false;
  if (key == nullptr || key[0] == 0) return key;
  if (!textIndexBuilt_) BuildTextIndex();
  const char* text = FindIndexed(key);
  // A miss returns the caller's own pointer, which is what TextOrBuiltIn compares against.
  if (text == nullptr) return key;
  if (found != nullptr) *found = true;
  return text;
}

// --- Spoken lines ---

SpeechLine Localization::Record(uint32_t index) const {
  // The index is not checked here; the scans below stay under speech_.count, which is 0 when no
  // table is loaded, so a null block is not read.
  return SpeechLine(speech_.bytes + fmt::kCountBytes + static_cast<size_t>(index) * fmt::kSpeechRecordBytes);
}

SpeechLine Localization::FindSpeechByKey(uint32_t talkKey, int16_t line) const {
  if (talkKey == 0) return SpeechLine();
  for (uint32_t i = 0; i < speech_.count; ++i) {
    const SpeechLine record = Record(i);
    // The first match in file order wins, so the order of records decides between duplicates.
    if (record.TalkKey() == talkKey && record.LineNumber() == line) return record;
  }
  return SpeechLine();
}

SpeechLine Localization::FindSpeechByText(const char* text, int32_t* index) const {
  if (index != nullptr) *index = -1;
  if (text == nullptr) return SpeechLine();
  // The length is known before the second character is read: "" has none.
  const size_t length = std::strlen(text);
  // Only lengths 2 to 8 are turned away: "x&123456" (8 characters) finds nothing, while
  // "x&1234567" (9) goes on to the hash.
  if (length >= 2 && length <= 8 && text[1] == '&') return SpeechLine();
  const int32_t hash = HashTextKey(text);
  // A hash of 0 counts as no text, so it must not match records whose hash field is 0.
  if (hash == 0) return SpeechLine();
  for (uint32_t i = 0; i < speech_.count; ++i) {
    const SpeechLine record = Record(i);
    if (record.TextHash() == hash) {
      // The position can be handed to IsSpeechText later, which tests that one record instead of
      // scanning again.
      if (index != nullptr) *index = static_cast<int32_t>(i);
      return record;
    }
  }
  return SpeechLine();
}

bool Localization::IsSpeechText(int32_t index, const char* text) const {
  // The sign is tested before the cast, so the -1 that FindSpeechByText leaves on a miss is
  // refused.
  if (index < 0 || static_cast<uint32_t>(index) >= speech_.count) return false;
  // Only hashes are compared, so a different text with the same hash also passes.
  return Record(static_cast<uint32_t>(index)).TextHash() == HashTextKey(text);
}

SpeechLine Localization::FindSpeechByIds(int16_t group, int16_t variant, int16_t line) const {
  for (uint32_t i = 0; i < speech_.count; ++i) {
    const SpeechLine record = Record(i);
    if (record.Group() == group && record.Variant() == variant && record.LineNumber() == line) return record;
  }
  return SpeechLine();
}

// --- Names ---

void Localization::LocalizeName(qon::String& out, const char* name) const {
  if (name == nullptr) name = "";
  const char* slash = std::strrchr(name, '/');
  // Counts the slash as part of the head: for "ui/TitleScreen" the slash is at 2 and head is 3.
  // Without a slash head is 0 and the code goes in front of the whole name.
  const size_t head = slash != nullptr ? static_cast<size_t>(slash - name) + 1 : 0;
  std::string result(name, head);
  result += LanguageName(textLanguage_);
  result += '.';
  result += name + head;
  // out is written only after name has been fully copied into result.
  out = result.c_str();
}

// --- The one instance ---

Localization* GetLocalization() {
  // Returns null when the allocation fails, and the next call tries again.
  if (g_localization == nullptr) g_localization = new (std::nothrow) Localization();
  return g_localization;
}

void DestroyLocalization() {
  delete g_localization;
  // Cleared so that the next GetLocalization builds a fresh instance instead of returning the
  // deleted one.
  g_localization = nullptr;
}
