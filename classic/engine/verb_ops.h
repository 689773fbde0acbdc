#pragma once
// Verbs: the clickable labels and pictures of the classic interface. Each slot
// is a 30-byte record in the global verb table (saved byte for byte, so the
// field offsets below are a stored format); slot 0 exists but is never a live
// verb. A slot's label is verb resource (type 8) number slot; a picture verb's
// resource holds an object's OBIM chunk instead. Drawing and restoring a slot
// also post the verb event so that the presentation layer can follow.

#include <cstdint>

namespace vrask {

namespace verb_record {
inline constexpr int kX = 0;             // i16: left edge, or the centre when centred
inline constexpr int kY = 2;             // i16: top edge
inline constexpr int kRight = 4;         // i16: right edge of the text last drawn
inline constexpr int kBottom = 6;        // i16
inline constexpr int kCoveredLeft = 8;   // i16: -1 = nothing to restore
inline constexpr int kCoveredTop = 10;
inline constexpr int kCoveredRight = 12;
inline constexpr int kCoveredBottom = 14;
inline constexpr int kId = 16;           // u8: 0 = free slot
inline constexpr int kColour = 17;
inline constexpr int kHighlightColour = 18;  // 0 = never highlighted
inline constexpr int kDimColour = 19;
inline constexpr int kBackgroundColour = 20;
inline constexpr int kKind = 21;         // 0 text, 1 picture
inline constexpr int kCharset = 22;
inline constexpr int kMode = 23;         // 0 off, 1 on, 2 dimmed
inline constexpr int kSaveId = 24;       // 0 = live
inline constexpr int kKey = 25;
inline constexpr int kCentred = 26;
inline constexpr int kUnused = 27;
inline constexpr int kImageObject = 28;  // u16
inline constexpr int kSize = 30;
}  // namespace verb_record

inline constexpr int kVerbText = 0;
inline constexpr int kVerbPicture = 1;
inline constexpr int kVerbOff = 0;
inline constexpr int kVerbOn = 1;
inline constexpr int kVerbDimmed = 2;

// One slot's record in the table; null for a slot outside it.
uint8_t* verbRecord(int slot);
int verbField(int slot, int offset);      // a byte field, or an i16 one at offsets 0-14 and 28
void setVerbField(int slot, int offset, int value);

int verbSlotCount();                              // the table's slots (MAXS verbs)
int verbSlotId(int slot);
int verbSlotSaveId(int slot);
void setVerbSlotId(int slot, int id);
int findVerbSlot(int id, int saveId);             // first slot 1..count-1 with that id and save id, or 0
// The live slot holding id, else the first free slot 1..count-1, set to a new
// verb's defaults; fatal "Too many verbs".
int newVerbSlot(int id);
void resetVerbs();                                // every record to its defaults, nothing highlighted
// Slot 0 is ignored. Clears id and mode, frees the label or picture; a live
// slot gets its background back and the highlight is cleared.
void killVerb(int slot);
// Draws a live, not-off slot with an id; any other slot only gets its background back.
void drawVerb(int slot, int highlighted);
// Puts the covered area back (background colour where there is no back
// buffer) and posts the verb event with that colour.
void restoreVerbBackground(int slot);
void redrawAllVerbs();
void setHighlightedVerb(int slot);                // slot 0: none
int verbAtPoint(int x, int y);                    // slot (the highest one hit), 0 when none
int highlightedVerbSlot();
int verbSlotWithKey(int key);                     // first live, on slot 1..count-1 selected by key, or 0
bool setVerbOn(int slot, bool on);                // returns whether it was on before
void setVerbLabel(int slot, const uint8_t* text, uint32_t length);
void setVerbProperty(int slot, int property, int a, int b);  // property = the verb sub-command byte
void setVerbImage(int slot, int object, int room);
void saveVerbs(int first, int last, int saveId);
void restoreVerbs(int first, int last, int saveId);
void deleteVerbs(int first, int last, int saveId);

}  // namespace vrask
