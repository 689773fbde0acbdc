/*
 * Converts the credits text into a CreditsSource and then into the binary credits file.
 * ParseCreditsSource handles one statement a line: fonts, colours and images go to lists of their
 * own, while line, pair and picture entries join the latest section. Options are key=value words
 * that overwrite defaults in the section or entry. WriteCredits lays out the four header arrays,
 * fills them, and gives each section its own array of entries.
 */
#include "tools/presentation/credits_writer.h"

#include "runtime/hash_name.h"
#include "scene/credits_format.h"
#include "tools/remaster/blob_writer.h"
#include "tools/remaster/source_lines.h"

namespace presentation_tools {
namespace {

bool Fail(const SourceLine& line, const std::string& what, std::string* error) {
  *error = "line " + std::to_string(line.number) + ": " + what;
  return false;
}

// The value is the name's position in the list, so the order of names at each call decides the
// number in the file: "centre" in top, centre, bottom is 1. Reordering a list changes the output.
// A word that matches no name is tried as a plain number.
bool ParseNamed(const std::string& word, std::initializer_list<const char*> names, uint32_t* value) {
  uint32_t i = 0;
  for (const char* name : names) {
    if (word == name) {
      *value = i;
      return true;
    }
    ++i;
  }
  return ParseU32(word, value);
}

// "cut:S" or "linear:S" (or a mode number).
bool ParseFade(const std::string& word, uint32_t* mode, float* seconds) {
  const size_t colon = word.find(':');
  if (colon == std::string::npos) return false;
  // "linear:0.5" gives mode 1 and 0.5 seconds. The seconds are parsed only when the mode was
  // accepted.
  return ParseNamed(word.substr(0, colon), {"cut", "linear"}, mode) && ParseF32(word.substr(colon + 1), seconds);
}

// Splits "key=value"; false when the word has no '='.
bool SplitOption(const std::string& word, std::string* key, std::string* value) {
  // Splits at the first '=', so any later one stays in the value.
  const size_t equals = word.find('=');
  if (equals == std::string::npos) return false;
  *key = word.substr(0, equals);
  *value = word.substr(equals + 1);
  return true;
}

// An unknown key and a bad value both return false, and the caller reports them alike by quoting
// the whole word. Keys that are not given leave the section's defaults.
bool ParseSectionOption(const std::string& key, const std::string& value, CreditsSectionSource* section) {
  if (key == "align") return ParseNamed(value, {"top", "centre", "bottom"}, &section->verticalAlign);
  if (key == "delay") return ParseF32(value, &section->startDelay);
  if (key == "hold") return ParseF32(value, &section->holdTime);
  if (key == "next") return ParseF32(value, &section->nextTime);
  if (key == "scroll") return ParseU32(value, &section->scrolling);
  // One word sets two fields, the mode before the colon and the time after it.
  if (key == "fadein") return ParseFade(value, &section->fadeInMode, &section->fadeInTime);
  if (key == "fadeout") return ParseFade(value, &section->fadeOutMode, &section->fadeOutTime);
  return false;
}

// One set of keys serves line, pair and picture alike, so a key is accepted whether or not it
// suits the entry's kind.
bool ParseEntryOption(const std::string& key, const std::string& value, CreditsEntrySource* entry) {
  if (key == "font") return ParseU32(value, &entry->font);
  if (key == "colour") return ParseU32(value, &entry->colour);
  // Horizontal here (left 0, centre 1, right 2), while the section key of the same name is
  // vertical.
  if (key == "align") return ParseNamed(value, {"left", "centre", "right"}, &entry->align);
  if (key == "top") return ParseF32(value, &entry->topMargin);
  if (key == "bottom") return ParseF32(value, &entry->bottomMargin);
  if (key == "gap") return ParseF32(value, &entry->gap);
  if (key == "leftfont") return ParseU32(value, &entry->leftFont);
  if (key == "leftcolour") return ParseU32(value, &entry->leftColour);
  if (key == "leftv") return ParseNamed(value, {"top", "centre", "bottom"}, &entry->leftVerticalAlign);
  if (key == "rightv") return ParseNamed(value, {"top", "centre", "bottom"}, &entry->rightVerticalAlign);
  if (key == "width") return ParseI32(value, &entry->width);
  if (key == "height") return ParseI32(value, &entry->height);
  // Replaces the kind that the statement chose, because options are parsed after it is set.
  if (key == "kind") return ParseU32(value, &entry->kind);
  return false;
}

// The flag is kept apart from the text so that WriteCredits can tell "no text" from a text it has
// to write.
void SetText(const std::string& word, bool* has, std::string* text) {
  *has = word != "-";
  *text = *has ? word : std::string();
}

}  // namespace

// Starts from empty credits. On failure the result keeps the statements that came before the bad
// line.
bool ParseCreditsSource(const std::string& text, CreditsSource* credits, std::string* error) {
  *credits = CreditsSource{};
  std::vector<SourceLine> lines;
  if (!SplitSourceLines(text, &lines, error)) return false;
  for (const SourceLine& line : lines) {
    const std::vector<std::string>& words = line.words;
    const std::string& what = words[0];
    // Scratch for both option loops; SplitOption fills the pair before an option parser reads it.
    std::string key, value;
    if (what == "font") {
      CreditsFontSource font;
      if (words.size() != 4 || !ParseU32(words[1], &font.face) || !ParseU32(words[2], &font.size) ||
          !ParseU32(words[3], &font.style)) {
        return Fail(line, "expected font <face> <size> <style>", error);
      }
      credits->fonts.push_back(font);
    } else if (what == "colour") {
      uint32_t colour = 0;
      // The digits are hexadecimal with or without "0x", so a bare "ff8000ff" is parsed as
      // "0xff8000ff". The size test comes first in both expressions because words[1] may not
      // exist.
      const bool prefixed = words.size() == 2 && words[1].rfind("0x", 0) == 0;
      if (words.size() != 2 || !ParseU32(prefixed ? words[1] : "0x" + words[1], &colour)) {
        return Fail(line, "expected colour <aarrggbb>", error);
      }
      credits->colours.push_back(colour);
    } else if (what == "image") {
      if (words.size() != 2) return Fail(line, "expected image <bundle name>", error);
      credits->images.push_back(words[1]);
    } else if (what == "section") {
      CreditsSectionSource section;
      // A section with no options is valid and keeps its defaults.
      for (size_t i = 1; i < words.size(); ++i) {
        if (!SplitOption(words[i], &key, &value) || !ParseSectionOption(key, value, &section)) {
          return Fail(line, "bad section option " + words[i], error);
        }
      }
      credits->sections.push_back(std::move(section));
    } else if (what == "line" || what == "pair" || what == "picture") {
      // Entries are appended to sections.back(), which needs a section to exist.
      if (credits->sections.empty()) return Fail(line, what + " before any section", error);
      CreditsEntrySource entry;
      // Index of the first option word: 2 after the single operand of a line, 3 after the two
      // operands of a pair or picture.
      size_t first = 2;
      if (what == "line") {
        if (words.size() < 2) return Fail(line, "expected line <text|->", error);
        entry.kind = credits_format::kTextLine;
        SetText(words[1], &entry.hasLine, &entry.line);
      } else if (what == "pair") {
        if (words.size() < 3) return Fail(line, "expected pair <left|-> <right|->", error);
        entry.kind = credits_format::kTextPair;
        SetText(words[1], &entry.hasLeft, &entry.left);
        SetText(words[2], &entry.hasRight, &entry.right);
        first = 3;
      } else {
        // The image is given as a number and stored as such; the sprite stays a name until
        // WriteCredits hashes it.
        if (words.size() < 3 || !ParseU32(words[1], &entry.image)) {
          return Fail(line, "expected picture <image> <sprite name>", error);
        }
        entry.kind = credits_format::kPicture;
        entry.sprite = words[2];
        first = 3;
      }
      for (size_t i = first; i < words.size(); ++i) {
        if (!SplitOption(words[i], &key, &value) || !ParseEntryOption(key, value, &entry)) {
          return Fail(line, "bad " + what + " option " + words[i], error);
        }
      }
      // Reached only when every option was accepted, so a bad line leaves no half-filled entry in
      // the section.
      credits->sections.back().entries.push_back(std::move(entry));
    } else {
      return Fail(line, "unknown statement " + what, error);
    }
  }
  return true;
}

std::vector<uint8_t> WriteCredits(const CreditsSource& credits) {
  using namespace credits_format;
  blob::Writer w;
  const uint32_t header = w.Record(kHeaderSize);
  // The header's four arrays are created before anything is filled in, and each call returns the
  // offset the loops below index from.
  const uint32_t sections = w.Array(header + kSections, static_cast<uint32_t>(credits.sections.size()), kSectionSize);
  const uint32_t fonts = w.Array(header + kFonts, static_cast<uint32_t>(credits.fonts.size()), kFontSize);
  const uint32_t colours = w.Array(header + kColours, static_cast<uint32_t>(credits.colours.size()), kColourSize);
  const uint32_t images = w.Array(header + kImages, static_cast<uint32_t>(credits.images.size()), kImageSize);
  for (size_t i = 0; i < credits.fonts.size(); ++i) {
    const uint32_t at = fonts + static_cast<uint32_t>(i) * kFontSize;
    w.U32(at + kFontFace, credits.fonts[i].face);
    w.U32(at + kFontPixels, credits.fonts[i].size);
    w.U32(at + kFontStyle, credits.fonts[i].style);
  }
  for (size_t i = 0; i < credits.colours.size(); ++i) {
    w.U32(colours + static_cast<uint32_t>(i) * kColourSize, credits.colours[i]);
  }
  for (size_t i = 0; i < credits.images.size(); ++i) {
    // Only the hash of the bundle name is written, so the name itself cannot be read back from the
    // file.
    w.U32(images + static_cast<uint32_t>(i) * kImageSize, qon::HashName(credits.images[i].c_str()));
  }
  for (size_t s = 0; s < credits.sections.size(); ++s) {
    const CreditsSectionSource& section = credits.sections[s];
    const uint32_t at = sections + static_cast<uint32_t>(s) * kSectionSize;
    w.U32(at + kVerticalAlign, section.verticalAlign);
    w.F32(at + kStartDelay, section.startDelay);
    w.F32(at + kHoldTime, section.holdTime);
    w.F32(at + kNextTime, section.nextTime);
    w.U32(at + kFadeInMode, section.fadeInMode);
    w.F32(at + kFadeInTime, section.fadeInTime);
    w.U32(at + kFadeOutMode, section.fadeOutMode);
    w.F32(at + kFadeOutTime, section.fadeOutTime);
    w.U32(at + kScrolling, section.scrolling);
    // Made once per section inside the loop, so each section points at its own entries. Order
    // within the section is source order.
    const uint32_t entries = w.Array(at + kEntries, static_cast<uint32_t>(section.entries.size()), kEntrySize);
    for (size_t e = 0; e < section.entries.size(); ++e) {
      const CreditsEntrySource& entry = section.entries[e];
      const uint32_t record = entries + static_cast<uint32_t>(e) * kEntrySize;
      // The numeric fields below are written for every kind of entry, so those a kind does not use
      // carry their defaults or whatever options set.
      w.U32(record + kKind, entry.kind);
      // A text given as "-" leaves its field unwritten, as do the texts that belong to another
      // kind of entry.
      if (entry.hasLine) w.Text(record + kLineText, entry.line);
      if (entry.hasLeft) w.Text(record + kLeftText, entry.left);
      if (entry.hasRight) w.Text(record + kRightText, entry.right);
      w.F32(record + kTopMargin, entry.topMargin);
      w.F32(record + kBottomMargin, entry.bottomMargin);
      w.U32(record + kAlign, entry.align);
      w.U32(record + kFont, entry.font);
      w.U32(record + kColour, entry.colour);
      w.F32(record + kGap, entry.gap);
      w.U32(record + kLeftFont, entry.leftFont);
      w.U32(record + kLeftColour, entry.leftColour);
      w.U32(record + kLeftVerticalAlign, entry.leftVerticalAlign);
      w.U32(record + kRightVerticalAlign, entry.rightVerticalAlign);
      w.U32(record + kImage, entry.image);
      // Only a picture statement sets sprite, so for lines and pairs the hash field is not
      // written.
      if (!entry.sprite.empty()) w.U32(record + kSpriteHash, qon::HashName(entry.sprite.c_str()));
      w.I32(record + kPictureWidth, entry.width);
      w.I32(record + kPictureHeight, entry.height);
    }
  }
  return w.Take();
}

}  // namespace presentation_tools
