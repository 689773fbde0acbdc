/*
 * Reads the text source of a game line by line into a ZindleSource and stops at the first mistake,
 * reporting its line number. ParseZindleSource splits each line into tokens, gathers art blocks
 * itself and hands other lines to LineParser, which picks a handler by the first word. Handlers
 * check the settings, fill a structure and add it to the source. Order in the text matters: rooms
 * and costumes must stand above the lines that refer to them, and named art must be defined above
 * or exist as a file.
 */
#include "tools/zindle/zindle_source.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/classic/option_numbers.h"
#include "tools/classic/source_line_tokens.h"
#include "tools/zindle/zindle_sound_text.h"

namespace zindle_builder {

// Sections: tokens and values, one function per keyword, the line loop.

namespace {

using Token = source_tokens::Token;

// *value is left alone on failure, and the bounds keep the result well inside an int.
bool parseNumber(const std::string& text, int* value) {
  long parsed = 0;
  if (!option_numbers::ParseNumberInRange(text, -100000, 100000, &parsed)) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// Appends to *values without clearing it; List clears first for that reason.
bool parseList(const std::string& text, std::vector<int>* values) {
  size_t start = 0;
  // With <= a trailing comma still leads to one more, empty piece being parsed instead of being
  // dropped: in "5," start becomes 2, the length of the text.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    int value = 0;
    if (!parseNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), &value)) {
      return false;
    }
    values->push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// Two digits make one byte, so an odd length is refused, and an empty text gives no bytes. Bytes
// read before a bad pair stay in *out.
bool parseHex(const std::string& text, std::vector<uint8_t>* out) {
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long byte = std::strtol(pair.c_str(), &end, 16);
    // strtol stops at the first character it cannot use, so in "4g" end points at the g and the
    // pair is refused.
    if (*end != 0) return false;
    out->push_back(static_cast<uint8_t>(byte));
  }
  return true;
}

// One parser serves the whole source. Parse stores the current line, tokens and error pointer in
// members so that the handlers and their helpers need no arguments for them; a handler returns
// true, or false after Fail has set the message.
class LineParser {
 public:
  LineParser(const std::string& baseFolder, ZindleSource* source) : baseFolder_(baseFolder), source_(source) {}

  bool Parse(int line, const std::vector<Token>& tokens, std::string* error) {
    line_ = line;
    tokens_ = &tokens;
    error_ = error;
    // Needs at least one token; ParseZindleSource skips empty lines before calling.
    const std::string& keyword = tokens[0].value;
    if (keyword == "objects") return Objects();
    if (keyword == "object") return Object();
    if (keyword == "room") return Room();
    if (keyword == "paint" || keyword == "mask") return Paint(keyword == "mask");
    if (keyword == "box") return Box();
    if (keyword == "links") return Links();
    if (keyword == "room-object") return RoomObject();
    if (keyword == "costume") return Costume();
    if (keyword == "costume-frame") return CostumeFrame();
    if (keyword == "costume-picture") return CostumePicture();
    if (keyword == "costume-animation") return CostumeAnimation();
    if (keyword == "script") return Resource(&source_->scripts);
    if (keyword == "sound") return Sound();
    return Fail("unknown keyword \"" + keyword + "\"");
  }

 private:
  // Returns false so that a handler can report and leave in one statement.
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

  // The bare word at position i as a number.
  bool Word(size_t i, const char* what, int* value) {
    const std::vector<Token>& t = *tokens_;
    // Positions count all tokens, settings included, so the bare numbers must come right after the
    // keyword: a key=value placed before one takes its position and makes this fail.
    if (i >= t.size() || !t[i].key.empty() || !parseNumber(t[i].value, value)) {
      return Fail(std::string("expected ") + what);
    }
    return true;
  }

  // When a key is given twice the first one counts. The pointer leads into the current line's
  // tokens.
  const Token* Find(const char* key) {
    for (const Token& token : *tokens_) {
      if (token.key == key) return &token;
    }
    return nullptr;
  }

  // key=number; missing keeps *value unless required.
  bool Number(const char* key, int* value, bool required = false) {
    const Token* token = Find(key);
    // Defaults therefore live in the caller: whatever *value held before the call stands when an
    // optional key is absent.
    if (!token) return required ? Fail(std::string("missing ") + key + "=") : true;
    if (!parseNumber(token->value, value)) return Fail(std::string("bad number in ") + key + "=");
    return true;
  }

  // A count of 0 accepts a list of any length. An absent key is no error and leaves the caller's
  // default values in place.
  bool List(const char* key, std::vector<int>* values, size_t count) {
    const Token* token = Find(key);
    if (!token) return true;
    // Without this, at=3,4 would be added to the default 0,0 and fail the count with four values.
    values->clear();
    if (!parseList(token->value, values) || (count != 0 && values->size() != count)) {
      return Fail(std::string("bad list in ") + key + "=");
    }
    return true;
  }

  // Catches misspelt settings, which Number and List would otherwise pass over as absent. Token 0
  // is the keyword, and bare words are left to the handlers.
  bool CheckKeys(std::initializer_list<const char*> known) {
    for (size_t i = 1; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      if (token.key.empty()) continue;
      bool found = false;
      for (const char* key : known) found = found || token.key == key;
      if (!found) return Fail("unknown setting " + token.key + "=");
    }
    return true;
  }

  bool Objects() { return CheckKeys({}) && Word(1, "the number of objects", &source_->objectCount); }

  bool Object() {
    SourceObjectFlags object;
    object.line = line_;
    // -1 stands for "no flags= given", since 0 is a usable flags value.
    int owner = 15, state = 0, flags = -1;
    if (!CheckKeys({"owner", "state", "flags"}) || !Word(1, "an object number", &object.number) ||
        !Number("owner", &owner) || !Number("state", &state) || !Number("flags", &flags)) {
      return false;
    }
    if (owner < 0 || owner > 15 || state < 0 || state > 15) return Fail("owner and state are 0-15");
    // The owner fills the low four bits and the state the high four: owner=2 state=3 gives 2 + 48
    // = 50. A flags= of 0 or more replaces both, though owner and state are still range-checked.
    object.flags = static_cast<uint8_t>(flags >= 0 ? flags : owner | (state << 4));
    source_->objects.push_back(object);
    return true;
  }

  // Only the number and width= are required; height, disk and the two lists keep the structure's
  // initial values when absent.
  bool Room() {
    SourceRoom room;
    room.line = line_;
    if (!CheckKeys({"width", "height", "disk", "sounds", "scripts"}) || !Word(1, "a room number", &room.number) ||
        !Number("width", &room.width, true) || !Number("height", &room.height) || !Number("disk", &room.disk) ||
        !List("sounds", &room.sounds, 0) || !List("scripts", &room.scripts, 0)) {
      return false;
    }
    // Room numbers have to be unique, because later lines find their room by number alone.
    if (source_->FindRoom(room.number)) return Fail("room " + std::to_string(room.number) + " is defined twice");
    source_->rooms.push_back(room);
    return true;
  }

  // Gives a pointer to the room stored in the source. Handlers use it within one line, during
  // which no room is added.
  bool RoomOf(size_t i, SourceRoom** room) {
    int number = 0;
    if (!Word(i, "a room number", &number)) return false;
    *room = source_->FindRoom(number);
    if (!*room) return Fail("room " + std::to_string(number) + " is not defined above");
    return true;
  }

  // Serves both paint and mask lines, which differ in the list the step joins and in whether a
  // rectangle needs a colour. If several kinds are given, fill= wins over rect=, and rect= over
  // art=.
  bool Paint(bool mask) {
    SourceRoom* room = nullptr;
    if (!CheckKeys({"fill", "rect", "colour", "art", "at"}) || !RoomOf(1, &room)) return false;
    PaintStep step;
    step.line = line_;
    std::vector<int> rect, at{0, 0};
    if (const Token* fill = Find("fill")) {
      step.kind = PaintStep::kFill;
      if (!parseNumber(fill->value, &step.colour)) return Fail("bad fill=");
    } else if (Find("rect")) {
      step.kind = PaintStep::kRect;
      // The third argument makes colour= required for paint only; a mask rectangle may leave it
      // out and keep the step's initial colour. Since rect= is known to be present, a successful
      // List leaves exactly four values to index.
      if (!List("rect", &rect, 4) || !Number("colour", &step.colour, !mask)) return false;
      step.x = rect[0];
      step.y = rect[1];
      step.width = rect[2];
      step.height = rect[3];
    } else if (const Token* art = Find("art")) {
      step.kind = PaintStep::kArt;
      step.art = art->value;
      // The art is loaded now, so a missing or malformed picture is reported at the line that
      // names it.
      if (!List("at", &at, 2) || !LoadArt(step.art)) return false;
      step.x = at[0];
      step.y = at[1];
    } else {
      return Fail("expected fill=, rect= or art=");
    }
    // Checked for all three kinds, so an art step passes on its initial colour.
    if (step.colour < 0 || step.colour > 15) return Fail("colours are 0-15");
    (mask ? room->mask : room->paint).push_back(step);
    return true;
  }

  bool Box() {
    SourceRoom* room = nullptr;
    SourceBox box;
    box.line = line_;
    if (!CheckKeys({"top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right", "depth", "flags"}) ||
        !RoomOf(1, &room) || !Word(2, "a box index", &box.index) || !Number("top", &box.top, true) ||
        !Number("bottom", &box.bottom, true) || !Number("top-left", &box.topLeft, true) ||
        !Number("top-right", &box.topRight, true) || !Number("bottom-left", &box.bottomLeft, true) ||
        !Number("bottom-right", &box.bottomRight, true) || !Number("depth", &box.depth) ||
        !Number("flags", &box.flags)) {
      return false;
    }
    // Keeps a box's number equal to its position in the list: the first must be 0, the next 1, and
    // gaps or repeats are refused.
    if (box.index != static_cast<int>(room->boxes.size())) return Fail("boxes of a room are numbered 0, 1, 2, ... in order");
    room->boxes.push_back(box);
    return true;
  }

  bool Links() {
    SourceRoom* room = nullptr;
    if (!CheckKeys({}) || !RoomOf(1, &room)) return false;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const std::string& link = (*tokens_)[i].value;
      // The first dash divides the pair, so "3-4" gives 3 and 4. The numbers are not compared with
      // the room's boxes here, so links may stand above them.
      const size_t dash = link.find('-');
      int a = 0, b = 0;
      if (dash == std::string::npos || !parseNumber(link.substr(0, dash), &a) || !parseNumber(link.substr(dash + 1), &b)) {
        return Fail("links are written a-b");
      }
      room->links.emplace_back(a, b);
    }
    return true;
  }

  bool RoomObject() {
    SourceRoomObject object;
    object.line = line_;
    SourceRoom* room = nullptr;
    // The walk point is 0,0 unless walk= gives both numbers.
    std::vector<int> walk{0, 0};
    if (!CheckKeys({"column", "row", "width", "height", "walk", "facing", "preposition", "class", "parent",
                    "parent-state", "name", "picture", "fill", "mask"}) ||
        !RoomOf(1, &room) || !Word(2, "an object number", &object.number) ||
        !Number("column", &object.column, true) || !Number("row", &object.row, true) ||
        !Number("width", &object.width, true) || !Number("height", &object.height, true) ||
        !List("walk", &walk, 2) || !Number("facing", &object.facing) ||
        !Number("preposition", &object.preposition) || !Number("class", &object.classes) ||
        !Number("parent", &object.parent) || !Number("parent-state", &object.parentState) ||
        !Number("fill", &object.fill)) {
      return false;
    }
    object.room = room->number;
    object.walkColumn = walk[0];
    object.walkY = walk[1];
    if (const Token* name = Find("name")) object.name = name->value;
    // Picture and mask are names, kept in the object while the pixels go to the source's art
    // through LoadArt.
    if (const Token* picture = Find("picture")) {
      object.picture = picture->value;
      if (!LoadArt(object.picture)) return false;
    }
    if (const Token* mask = Find("mask")) {
      object.mask = mask->value;
      if (!LoadArt(object.mask)) return false;
    }
    // Numbers must be unique only within a room; the same number may appear in two rooms.
    if (source_->FindRoomObject(object.room, object.number)) return Fail("object defined twice in its room");
    source_->roomObjects.push_back(object);
    return true;
  }

  // On null the message has already been set by Word or Fail, so callers just return false.
  SourceCostume* CostumeOf(size_t i) {
    int number = 0;
    if (!Word(i, "a costume number", &number)) return nullptr;
    for (SourceCostume& c : source_->costumes) {
      if (c.number == number) return &c;
    }
    Fail("costume " + std::to_string(number) + " is not defined above");
    return nullptr;
  }

  bool Costume() {
    SourceCostume costume;
    costume.line = line_;
    if (!CheckKeys({"file", "remap-to-zero"}) || !Word(1, "a costume number", &costume.number) ||
        !Number("file", &costume.file, true) || !Number("remap-to-zero", &costume.remapToZero)) {
      return false;
    }
    // Later costume lines find their costume by number, so a second one with the same number would
    // never be reached.
    for (const SourceCostume& c : source_->costumes) {
      if (c.number == costume.number) return Fail("costume defined twice");
    }
    source_->costumes.push_back(costume);
    return true;
  }

  bool CostumeFrame() {
    SourceCostume* costume = CostumeOf(1);
    int position = 0, picture = 0;
    if (!costume || !CheckKeys({"picture"}) || !Word(2, "a frame position", &position) ||
        !Number("picture", &picture, true)) {
      return false;
    }
    // Seven bits hold the picture, which leaves the top bit for the cue: picture=5 with cue is
    // stored as 0x85.
    if (position < 0 || position > 127 || picture < 0 || picture > 127) return Fail("positions and pictures are 0-127");
    bool cue = false;
    // Scanning from token 3 lets the word cue stand before or after picture=.
    for (size_t i = 3; i < tokens_->size(); ++i) cue = cue || ((*tokens_)[i].key.empty() && (*tokens_)[i].value == "cue");
    costume->frames[position] = static_cast<uint8_t>(picture | (cue ? 0x80 : 0));
    return true;
  }

  bool CostumePicture() {
    SourceCostume* costume = CostumeOf(1);
    SourceLimbPicture picture;
    picture.line = line_;
    std::vector<int> move{0, 0};
    if (!costume || !CheckKeys({"limb", "index", "art", "x", "y", "move"}) || !Number("limb", &picture.limb, true) ||
        !Number("index", &picture.index, true) || !Number("x", &picture.x) || !Number("y", &picture.y) ||
        !List("move", &move, 2)) {
      return false;
    }
    // Checked apart from the other settings because Number and List do not handle names.
    const Token* art = Find("art");
    if (!art) return Fail("missing art=");
    picture.art = art->value;
    if (!LoadArt(picture.art)) return false;
    picture.moveX = move[0];
    picture.moveY = move[1];
    costume->pictures.push_back(picture);
    return true;
  }

  bool CostumeAnimation() {
    SourceCostume* costume = CostumeOf(1);
    int animation = 0;
    if (!costume || !Word(2, "an animation number", &animation)) return false;
    if (animation < 0 || animation > 255) return Fail("animations are 0-255");
    // A reference to the stored list, so the limbs below go straight into the costume. Clearing it
    // makes a second line for the same animation replace the first.
    std::vector<SourceLimbStart>& limbs = costume->animations[animation];
    limbs.clear();
    for (size_t i = 3; i < tokens_->size(); ++i) {
      const std::string& text = (*tokens_)[i].value;
      // Each limb is one word: "2:10,4,once" becomes limb 2, start 10, length 4 with once set, and
      // "2:stop" sets only stop.
      const size_t colon = text.find(':');
      SourceLimbStart start;
      if (colon == std::string::npos || !parseNumber(text.substr(0, colon), &start.limb)) {
        return Fail("limbs are written limb:start,length[,once] or limb:stop");
      }
      const std::string rest = text.substr(colon + 1);
      if (rest == "stop") {
        start.stop = true;
      } else {
        std::string numbers = rest;
        // The five characters of ",once" must come off first, because parseList accepts only
        // numbers. The size test keeps at least one character in front of them.
        if (numbers.size() > 5 && numbers.compare(numbers.size() - 5, 5, ",once") == 0) {
          start.once = true;
          numbers.resize(numbers.size() - 5);
        }
        std::vector<int> pair;
        if (!parseList(numbers, &pair) || pair.size() != 2) return Fail("limbs are written limb:start,length[,once]");
        start.start = pair[0];
        start.length = pair[1];
      }
      limbs.push_back(start);
    }
    return true;
  }

  // Shared by scripts and plain sounds. Without hex= the data stays empty, and numbers must be
  // unique only within the list passed in, so script 5 and sound 5 can both exist.
  bool Resource(std::vector<SourceResource>* list) {
    SourceResource resource;
    resource.line = line_;
    if (!CheckKeys({"file", "hex"}) || !Word(1, "a resource number", &resource.number) ||
        !Number("file", &resource.file, true)) {
      return false;
    }
    if (const Token* hex = Find("hex")) {
      if (!parseHex(hex->value, &resource.data)) return Fail("bad hex=");
    }
    for (const SourceResource& r : *list) {
      if (r.number == resource.number) return Fail("resource defined twice");
    }
    list->push_back(resource);
    return true;
  }

  // A sound as hex (or empty), or in the sound language: priority=, resumable=1, channel0= to channel3=.
  bool Sound() {
    // Anything not in the sound language goes to Resource, whose own key check accepts only file=
    // and hex=. So hex= together with priority=, or a channel without priority=, is refused there.
    if (Find("hex") || !Find("priority")) return Resource(&source_->sounds);
    SourceResource resource;
    resource.line = line_;
    int priority = 0, resumable = 0;
    if (!CheckKeys({"file", "priority", "resumable", "channel0", "channel1", "channel2", "channel3"}) ||
        !Word(1, "a sound number", &resource.number) || !Number("file", &resource.file, true) ||
        !Number("priority", &priority, true) || !Number("resumable", &resumable)) {
      return false;
    }
    // Four texts are passed whatever was given; an absent channel stays empty and gets no data.
    std::vector<std::string> channels(4);
    for (int k = 0; k < 4; ++k) {
      const std::string key = "channel" + std::to_string(k);
      if (const Token* text = Find(key.c_str())) channels[k] = text->value;
    }
    std::string why;
    if (!BuildSoundData(priority, resumable != 0, channels, &resource.data, &why)) return Fail("sound: " + why);
    for (const SourceResource& r : source_->sounds) {
      if (r.number == resource.number) return Fail("resource defined twice");
    }
    source_->sounds.push_back(resource);
    return true;
  }

  // Art named in the source: a block defined above, else a file beside the source.
  bool LoadArt(const std::string& name) {
    // Art read from a file is stored under its name as well, so later uses find it here and do not
    // open the file again.
    if (source_->art.count(name)) return true;
    // Binary mode may leave carriage returns at the ends of rows; ParseArtText removes them.
    std::ifstream file(baseFolder_.empty() ? name : baseFolder_ + "/" + name, std::ios::binary);
    if (!file) return Fail("no art \"" + name + "\" above and no such file");
    std::ostringstream text;
    text << file.rdbuf();
    ArtPicture art;
    std::string error;
    if (!ParseArtText(text.str(), &art, &error)) return Fail(name + ": " + error);
    // Art from a file has no line of its own, so it takes the line that first named it.
    art.line = line_;
    source_->art[name] = art;
    return true;
  }

  std::string baseFolder_;
  ZindleSource* source_;
  int line_ = 0;
  // Points at the tokens passed to Parse, so it is meaningful only while that call runs; the same
  // holds for error_.
  const std::vector<Token>* tokens_ = nullptr;
  std::string* error_ = nullptr;
};

}  // namespace

SourceRoom* ZindleSource::FindRoom(int number) {
  for (SourceRoom& room : rooms) {
    if (room.number == number) return &room;
  }
  return nullptr;
}

// Needs both numbers, because an object number alone may match objects in several rooms.
SourceRoomObject* ZindleSource::FindRoomObject(int room, int number) {
  for (SourceRoomObject& object : roomObjects) {
    if (object.room == room && object.number == number) return &object;
  }
  return nullptr;
}

SourceResource* ZindleSource::FindScript(int number) {
  for (SourceResource& script : scripts) {
    if (script.number == number) return &script;
  }
  return nullptr;
}

// Each character is one pixel, stored row after row, so column x of row y is at y x width + x. For
// example ".0f#" becomes -1, 0, 15, 15. A text without rows succeeds with an empty picture.
bool ParseArtText(const std::string& text, ArtPicture* art, std::string* error) {
  std::istringstream in(text);
  std::string row;
  *art = ArtPicture{};
  while (std::getline(in, row)) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    // A leading # makes the whole row a comment, so a row whose first pixel is 15 must start with
    // f.
    if (row.empty() || row[0] == '#') continue;
    // The first row sets the width that the others must match. Empty rows were skipped above, so 0
    // can only mean that no row has been seen.
    if (art->width == 0) art->width = static_cast<int>(row.size());
    if (static_cast<int>(row.size()) != art->width) {
      *error = "row " + std::to_string(art->height + 1) + " is not " + std::to_string(art->width) + " pixels wide";
      return false;
    }
    for (const char c : row) {
      if (c == '.') {
        // -1 keeps this pixel apart from the colours 0-15.
        art->pixels.push_back(-1);
      } else if (c >= '0' && c <= '9') {
        art->pixels.push_back(static_cast<int8_t>(c - '0'));
      } else if (c >= 'a' && c <= 'f') {
        art->pixels.push_back(static_cast<int8_t>(c - 'a' + 10));
      } else if (c == '#') {
        art->pixels.push_back(15);
      } else {
        *error = std::string("unexpected character '") + c + "' in a picture";
        return false;
      }
    }
    ++art->height;
  }
  return true;
}

// Adds to *source as it reads, so after a failure it still holds what came before the bad line.
bool ParseZindleSource(const std::string& text, const std::string& baseFolder, ZindleSource* source,
                       std::string* error) {
  LineParser parser(baseFolder, source);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::vector<Token> tokens;
    std::string message;
    if (!source_tokens::TokenizeLine(line, &tokens, &message)) {
      *error = "line " + std::to_string(number) + ": " + message;
      return false;
    }
    if (tokens.empty()) continue;
    if (tokens[0].value == "art" && tokens[0].key.empty()) {
      // An art block: its rows follow up to "end".
      if (tokens.size() != 2) {
        *error = "line " + std::to_string(number) + ": art blocks are written \"art <name>\"";
        return false;
      }
      // Problems in a block are reported at its opening line, not at the row concerned.
      const int first = number;
      std::string rows;
      bool ended = false;
      // Reads from the same stream and keeps counting, so line numbers stay right after the block.
      while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The line must be exactly "end", without indentation; the carriage return is removed
        // first so that it matches in files with Windows line ends.
        if (line == "end") {
          ended = true;
          break;
        }
        rows += line + "\n";
      }
      ArtPicture art;
      if (!ended || !ParseArtText(rows, &art, &message)) {
        *error = "line " + std::to_string(first) + ": " + (ended ? message : "art block without \"end\"");
        return false;
      }
      art.line = first;
      // A later block with the same name replaces the earlier art. Steps and objects hold only the
      // name, so earlier uses see the new picture too.
      source->art[tokens[1].value] = art;
      continue;
    }
    if (!parser.Parse(number, tokens, &message)) {
      *error = "line " + std::to_string(number) + ": " + message;
      return false;
    }
  }
  return true;
}

}  // namespace zindle_builder
