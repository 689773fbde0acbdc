/*
 * Turns a text description into the bytes of a save file in two steps. ParseDescription resets a
 * SaveDescription and lets ApplyField store each line's values in it; BuildFile then hands the
 * record of the chosen kind to its writer. The settings and game slot writers encode the version 7
 * layout first, stamp the requested version over its first word, and cut, extend or rearrange the
 * bytes for older layouts.
 */
#include "tools/saves/save_writer.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "runtime/byte_order.h"

namespace save_builder {

using namespace saves;

// Versions 5 to 7 share one layout: 6 clears a field and 5 keeps just the first 40 bytes. Version
// 4 has its own offsets and is built field by field. An unknown version returns false and leaves
// out as it was.
bool WriteSettings(const SaveSettingsBlock& block, int32_t version, Bytes* out) {
  uint8_t v7[kSettingsBlockSize];
  EncodeSettings(block, v7);
  qon::StoreLE32(v7, static_cast<uint32_t>(version));
  switch (version) {
    case 7: out->assign(v7, v7 + kSettingsBlockSize); return true;
    case 6:
      qon::StoreLE32(v7 + kSetEffectsMode, 0);  // not part of version 6
      out->assign(v7, v7 + kSettingsBlockSize);
      return true;
    case 5: out->assign(v7, v7 + kSettingsV5Size); return true;
    case 4: {
      // Starting from zeros gives the bytes between the copied fields a fixed value. The version
      // has to be stored again, because nothing copies the stamped word here.
      out->assign(kSettingsV4Size, 0);
      uint8_t* o = out->data();
      qon::StoreLE32(o, 4);
      std::memcpy(o + kSetV4CurrentSlot, v7 + kSetCurrentSlot, 4);
      std::memcpy(o + kSetV4MusicVolume, v7 + kSetMusicVolume, 4);
      std::memcpy(o + kSetV4EffectsVolume, v7 + kSetEffectsVolume, 4);
      std::memcpy(o + kSetV4VoiceVolume, v7 + kSetVoiceVolume, 4);
      std::memcpy(o + kSetV4TextLanguage, v7 + kSetTextLanguage, 4);
      o[kSetV4Commentary] = v7[kSetCommentary];
      o[kSetV4RemasteredArt] = v7[kSetRemasteredArt];
      o[kSetV4Highlight] = v7[kSetHighlight];
      std::memcpy(o + kSetV4VoiceLanguage, v7 + kSetVoiceLanguage, 4);
      o[kSetV4Subtitles] = v7[kSetSubtitles];
      o[kSetV4VerbBarRemastered] = v7[kSetVerbBarRemastered];
      o[kSetV4VerbBarClassic] = v7[kSetVerbBarClassic];
      std::memcpy(o + kSetV4BestPercent, v7 + kSetBestPercent, 4);
      return true;
    }
    default: return false;
  }
}

// zindleImage has to hold 8,192 bytes for version 6 and 4,096 for versions 4 and 5; version 7 does
// not read it. An unknown version returns false and leaves out as it was.
bool WriteGameSlot(const GameSlotRecord& record, const uint8_t* zindleImage, int32_t version, Bytes* out) {
  Bytes v7(kGameSlotSize);
  EncodeGameSlot(record, v7.data());
  qon::StoreLE32(v7.data(), static_cast<uint32_t>(version));
  switch (version) {
    case 7: *out = std::move(v7); return true;
    case 6:
      // The version 7 record stays whole at the front and the image is added: 82,272 + 8,192 =
      // 90,464 bytes.
      out->assign(kGameSlotV6Size, 0);
      std::memcpy(out->data(), v7.data(), kGameSlotSize);
      std::memcpy(out->data() + kSlotOldZindleImage, zindleImage, kZindleImageSize);
      return true;
    // Both versions have the same size and keep the first half of the image, so a "zindle_byte
    // 4095" reaches the file and a "zindle_byte 8191" does not.
    case 5:
    case 4:
      out->assign(kGameSlotV4Size, 0);
      std::memcpy(out->data(), v7.data(), kGameSlotSize);
      std::memcpy(out->data() + kSlotOldZindleImage, zindleImage, kOldZindleImageSize);
      // Source and destination overlap, being 4 bytes apart, so the move needs memmove rather than
      // memcpy.
      if (version == 4) {
        // The header lies 4 bytes lower; bytes 68-71 are unused.
        std::memmove(out->data() + kSlotV4HeaderFrom, out->data() + kSlotV4HeaderFrom + kSlotV4HeaderShift,
                     kSlotV4HeaderTo - kSlotV4HeaderFrom);
        // The move leaves the header's last 4 bytes in their old place as well; clearing them
        // keeps a second copy out of the file.
        std::memset(out->data() + kSlotV4HeaderTo, 0, kSlotV4HeaderShift);
      }
      return true;
    default: return false;
  }
}

void WriteZindleSlot(const ZindleSlotRecord& record, Bytes* out) {
  out->assign(kZindleSlotSize, 0);
  EncodeZindleSlot(record, out->data());
}

namespace {

// Hexadecimal goes through strtoull and everything else through strtod. A double holds whole
// numbers exactly up to 2^53, enough for 32-bit masks and save times in seconds. The whole word
// has to be used up, so "12x" fails at the "x", and a bare "0x" fails because strtod stops after
// the "0".
bool ParseNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  *value = hex ? static_cast<double>(std::strtoull(text.c_str(), &end, 16)) : std::strtod(text.c_str(), &end);
  return end != nullptr && *end == 0;
}

// Bits count from the lowest bit of the first byte: n = 127 sets bit 7 of byte 15, value 0x80. A
// bad n clears *ok and changes no bit; a good one leaves *ok alone, so the caller starts it as
// true.
void SetBit(uint8_t* bits, size_t bytes, int64_t n, bool* ok) {
  if (n < 0 || static_cast<size_t>(n) >= bytes * 8) {
    *ok = false;
    return;
  }
  bits[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
}

// One field of the description; false when the key is unknown or a value is out of bounds.
bool ApplyField(SaveDescription* d, const std::string& key, const double* v, size_t count) {
  bool ok = count >= 1;
  if (!ok) return false;
  // Going through int64_t keeps masks such as 0x80000001, which do not fit in int32_t, intact for
  // the uint32_t fields. A fraction is dropped.
  const auto i = static_cast<int64_t>(v[0]);
  const auto f = static_cast<float>(v[0]);
  const auto b = static_cast<uint8_t>(i);
  SaveSettingsBlock& s = d->settings;
  SaveSlotInfo& info = d->slot.info;
  // Keys are not checked against the record kind: a settings key in a game slot description is
  // stored but never written. A repeated key overwrites its earlier value, while the bit keys add
  // up.
  if (key == "version") d->version = static_cast<int32_t>(i);
  // Settings.
  else if (key == "current_slot") s.currentSlot = static_cast<int32_t>(i);
  else if (key == "best_percent") s.bestPercent = f;
  else if (key == "music_volume") s.musicVolume = f;
  else if (key == "effects_volume") s.effectsVolume = f;
  else if (key == "voice_volume") s.voiceVolume = f;
  else if (key == "text_language") s.textLanguage = static_cast<int32_t>(i);
  else if (key == "commentary") s.commentary = b;
  else if (key == "remastered_art") s.remasteredArt = b;
  else if (key == "highlight") s.highlight = b;
  else if (key == "voice_language") s.voiceLanguage = static_cast<int32_t>(i);
  else if (key == "subtitles") s.subtitles = b;
  else if (key == "verb_bar_remastered") s.verbBarRemastered = b;
  else if (key == "verb_bar_classic") s.verbBarClassic = b;
  else if (key == "music_mode") s.musicMode = static_cast<int32_t>(i);
  else if (key == "effects_mode") s.effectsMode = static_cast<int32_t>(i);
  else if (key == "profile_bit") SetBit(s.profileBits, kProfileBitsBytes, i, &ok);
  else if (key == "milestones") s.milestones = static_cast<uint32_t>(i);
  else if (key == "reserved") s.reserved = b;
  // Game slots (and the Zindle slot's save time).
  else if (key == "valid") info.valid = b;
  else if (key == "classic_art") info.classicArt = b;
  else if (key == "cutscene_skipped") info.cutsceneSkipped = b;
  else if (key == "room") info.room = b;
  else if (key == "collected_objects") info.collectedObjects = static_cast<uint16_t>(i);
  else if (key == "special_objects") info.specialObjects = static_cast<uint16_t>(i);
  else if (key == "repeat_count") info.repeatCount = static_cast<uint16_t>(i);
  else if (key == "score_time") info.scoreTime = f;
  else if (key == "score") info.score = f;
  else if (key == "play_seconds") info.playSeconds = f;
  else if (key == "penalties") info.penalties = static_cast<uint32_t>(i);
  else if (key == "hotspot_reveals") info.hotspotReveals = static_cast<uint32_t>(i);
  else if (key == "score_penalties") info.scorePenalties = static_cast<uint32_t>(i);
  else if (key == "costume_group_bits") info.costumeGroupBits = static_cast<uint32_t>(i);
  else if (key == "actor_bits") info.actorBits = static_cast<uint32_t>(i);
  else if (key == "remembered") {
    // The second value is read after count is known to be 2, since the caller leaves it unset
    // otherwise.
    ok = count == 2 && i >= 0 && i < static_cast<int64_t>(kRememberedCount);
    if (ok) info.remembered[i] = static_cast<uint32_t>(v[1]);
  } else if (key == "save_time") {
    info.saveTime = i;
    d->zindle.saveTime = i;
  } else if (key == "percent") info.percent = f;
  else if (key == "last_room_bit") info.lastRoomBit = b;
  else if (key == "room_bit") SetBit(info.roomBits, kRoomBitsBytes, i, &ok);
  else if (key == "inventory_bit") SetBit(info.inventoryBits, kInventoryBitsBytes, i, &ok);
  else if (key == "bit_variable_bit") SetBit(info.bitVarBits, kBitVarBitsBytes, i, &ok);
  else if (key == "engine_byte") {
    ok = count == 2 && i >= 0 && static_cast<size_t>(i) < kEngineImageSize;
    if (ok) d->slot.engineImage[i] = static_cast<uint8_t>(v[1]);
  } else if (key == "zindle_byte") {
    // The Zindle slot's image, or an older game slot's Zindle part.
    ok = count == 2 && i >= 0 && static_cast<size_t>(i) < kZindleImageSize;
    if (ok) d->zindle.image[i] = d->zindleImage[i] = static_cast<uint8_t>(v[1]);
  } else {
    return false;
  }
  return ok;
}

}  // namespace

// The records are reset first, so a field the text leaves out keeps its reset value. On failure d
// holds whatever the lines before the bad one had set.
bool ParseDescription(const std::string& text, SaveDescription* d, std::string* error) {
  ResetSettings(&d->settings, 0);
  ResetGameSlot(&d->slot);
  ResetZindleSlot(&d->zindle);
  std::memset(d->zindleImage, 0, sizeof(d->zindleImage));
  d->version = kCurrentVersion;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool haveKind = false;
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string key;
    // Blank and comment lines are skipped after they are counted, so messages give the line number
    // an editor shows.
    if (!(words >> key)) continue;
    const auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (key == "record") {
      std::string kind;
      words >> kind;
      if (kind == "settings") d->kind = SaveDescription::Kind::kSettings;
      else if (kind == "game_slot") d->kind = SaveDescription::Kind::kGameSlot;
      else if (kind == "zindle_slot") d->kind = SaveDescription::Kind::kZindleSlot;
      else return fail("unknown record \"" + kind + "\"");
      haveKind = true;
      continue;
    }
    if (!haveKind) return fail("the description starts with \"record\"");
    double values[2];
    size_t count = 0;
    std::string word;
    while (words >> word) {
      // Testing count first keeps a third value from being written past the array. "remembered 4
      // 442" gives values 4 and 442 with count 2.
      if (count == 2 || !ParseNumber(word, &values[count])) return fail("bad value \"" + word + "\"");
      ++count;
    }
    if (!ApplyField(d, key, values, count)) return fail("unknown field or value out of range: \"" + key + "\"");
  }
  if (!haveKind) {
    *error = "no \"record\" line";
    return false;
  }
  return true;
}

// The version is checked here and not while parsing, so "version 3" parses and fails at this
// point. Zindle slots ignore the version and cannot fail.
bool BuildFile(const SaveDescription& d, Bytes* out, std::string* error) {
  bool ok = true;
  switch (d.kind) {
    case SaveDescription::Kind::kSettings: ok = WriteSettings(d.settings, d.version, out); break;
    case SaveDescription::Kind::kGameSlot: ok = WriteGameSlot(d.slot, d.zindleImage, d.version, out); break;
    case SaveDescription::Kind::kZindleSlot: WriteZindleSlot(d.zindle, out); break;
  }
  if (!ok) *error = "version " + std::to_string(d.version) + " is not one of 4-7";
  return ok;
}

}  // namespace save_builder
