/*
 * Checks the opcode dispatch table against a second list that groups the same bytes by handler.
 * The first test goes through the list, compares each named slot with its row's handler and counts
 * how often each byte is named. The second looks at the table alone and counts its distinct
 * handlers. An intended change to an opcode therefore has to be made in both the table and the
 * list, and adding or dropping a handler also changes the expected total.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "zindle/opcode_handlers.h"
#include "zindle/scripts.h"

namespace {

using namespace zindle;

// Every opcode byte grouped by what it does, written from the opcode list
// rather than from the dispatch table: a handler in a wrong slot, or a slot
// that repeats its lower half where it has a handler of its own, fails.
struct OpcodeRole {
  // Compared by address with the table's entry, so a different function fails even if it behaves
  // the same.
  OpcodeHandler handler;
  // An initializer_list only refers to its elements. They stay alive here because the rows are
  // plain aggregates in a namespace-scope array; a constructor taking the list would lose that
  // guarantee. Each value must be from 0 to 255, since the test uses it as an index without a
  // check.
  std::initializer_list<int> opcodes;
  // Used only in the failure message; no test compares it.
  const char* role;
};

// Many rows pair a byte with the same byte plus 0x80, and some also vary 0x20 and 0x40: opPutActor
// has all eight forms of 0x01, up to 0xE1. The pattern must not be used to fill in a row, because
// it breaks in places: 0x28 is opIfZero but 0xA8 is opIfNotZero, and 0x00 and 0xA0 end a script
// while 0x80 yields and 0x20 stops all sounds. The order of the rows matters to neither test.
const OpcodeRole kRoles[] = {
    // Variables and arithmetic.
    {opSetWord, {0x1A, 0x9A}, "set word"},
    {opSetByte, {0x2C}, "set byte"},
    {opSetIndirect, {0x0A, 0x8A}, "set indirect"},
    {opAdd, {0x5A, 0xDA}, "add"},
    {opSubtract, {0x3A, 0xBA}, "subtract"},
    {opAddIndirect, {0x2A, 0xAA}, "add indirect"},
    {opSubtractIndirect, {0x6A, 0xEA}, "subtract indirect"},
    {opIncrement, {0x46}, "increment"},
    {opDecrement, {0xC6}, "decrement"},
    {opSetMany, {0x26, 0xA6}, "set many"},
    {opSetBitVar, {0x1B, 0x5B, 0x9B, 0xDB}, "set bit variable"},
    {opGetBitVar, {0x31, 0xB1}, "get bit variable"},
    {opRandom, {0x16, 0x96}, "random"},
    // Conditions on variables.
    {opIfEqual, {0x48, 0xC8}, "if equal"},
    {opIfNotEqual, {0x08, 0x88}, "if not equal"},
    {opIfLess, {0x78, 0xF8}, "if less"},
    {opIfLessOrEqual, {0x04, 0x84}, "if less or equal"},
    {opIfGreater, {0x44, 0xC4}, "if greater"},
    {opIfGreaterOrEqual, {0x38, 0xB8}, "if greater or equal"},
    {opIfZero, {0x28}, "if zero"},
    {opIfNotZero, {0xA8}, "if not zero"},
    // Conditions on object flags.
    {opIfFlag80Set, {0x4F, 0xCF}, "if 0x80 set"},
    {opIfFlag80Clear, {0x0F, 0x8F}, "if 0x80 clear"},
    {opIfFlag40Set, {0x6F, 0xEF}, "if 0x40 set"},
    {opIfFlag40Clear, {0x2F, 0xAF}, "if 0x40 clear"},
    {opIfFlag20Set, {0x1F, 0x9F}, "if 0x20 set"},
    {opIfFlag20Clear, {0x5F, 0xDF}, "if 0x20 clear"},
    {opIfFlag10Set, {0x7F, 0xFF}, "if 0x10 set"},
    {opIfFlag10Clear, {0x3F, 0xBF}, "if 0x10 clear"},
    // Object flags and objects.
    {opSetFlag80, {0x07, 0x87}, "set 0x80"},
    {opClearFlag80, {0x47, 0xC7}, "clear 0x80"},
    {opSetFlag40, {0x27, 0xA7}, "set 0x40"},
    {opClearFlag40, {0x67, 0xE7}, "clear 0x40"},
    {opSetFlag20, {0x57, 0xD7}, "set 0x20"},
    {opClearFlag20, {0x17, 0x97}, "clear 0x20"},
    {opSetFlag10, {0x37, 0xB7}, "set 0x10"},
    {opClearFlag10, {0x77, 0xF7}, "clear 0x10"},
    {opSetOwner, {0x29, 0x69, 0xA9, 0xE9}, "set owner"},
    {opGetOwner, {0x10, 0x90}, "get owner"},
    {opIfClass, {0x1D, 0x5D, 0x9D, 0xDD}, "if class"},
    {opSetPreposition, {0x0B, 0x4B, 0x8B, 0xCB}, "set preposition"},
    {opGetPreposition, {0x6C, 0xEC}, "get preposition"},
    {opDrawObject, {0x05, 0x25, 0x45, 0x65, 0x85, 0xA5, 0xC5, 0xE5}, "draw object"},
    {opPickUp, {0x50, 0xD0}, "pick up"},
    {opRenameObject, {0x54, 0xD4}, "rename object"},
    {opObjectAt, {0x35, 0x75, 0xB5, 0xF5}, "object at"},
    {opActorAt, {0x15, 0x55, 0x95, 0xD5}, "actor at"},
    // Actors.
    {opPutActor, {0x01, 0x21, 0x41, 0x61, 0x81, 0xA1, 0xC1, 0xE1}, "put actor"},
    {opActorRoom, {0x2D, 0x6D, 0xAD, 0xED}, "actor room"},
    {opPutActorAtObject, {0x0E, 0x4E, 0x8E, 0xCE}, "put actor at object"},
    {opWalkActor, {0x1E, 0x3E, 0x5E, 0x7E, 0x9E, 0xBE, 0xDE, 0xFE}, "walk actor"},
    {opWalkToActor, {0x0D, 0x4D, 0x8D, 0xCD}, "walk to actor"},
    {opWalkToObject, {0x36, 0x76, 0xB6, 0xF6}, "walk to object"},
    {opTurnToward, {0x09, 0x49, 0x89, 0xC9}, "turn toward"},
    {opAnimateActor, {0x11, 0x51, 0x91, 0xD1}, "animate actor"},
    {opSetElevation, {0x3D, 0x7D, 0xBD, 0xFD}, "set elevation"},
    {opActorSet, {0x13, 0x53, 0x93, 0xD3}, "actor settings"},
    {opWaitForActor, {0x3B, 0xBB}, "wait for actor"},
    {opGetWalkBox, {0x7B, 0xFB}, "get walk box"},
    {opGetCostume, {0x71, 0xF1}, "get costume"},
    {opGetElevation, {0x06, 0x86}, "get elevation"},
    {opGetFacing, {0x63, 0xE3}, "get facing"},
    {opGetMoving, {0x56, 0xD6}, "get moving"},
    {opGetActorRoom, {0x03, 0x83}, "get actor room"},
    {opGetActorX, {0x43, 0xC3}, "get actor x"},
    {opGetActorY, {0x23, 0xA3}, "get actor y"},
    {opGetDistance, {0x34, 0x74, 0xB4, 0xF4}, "get distance"},
    {opGetClosestActor, {0x66, 0xE6}, "get closest actor"},
    // Scripts and flow.
    {opEnd, {0x00, 0xA0}, "end"},
    {opYield, {0x80}, "yield"},
    {opJump, {0x18}, "jump"},
    {opStartScript, {0x42, 0xC2}, "start script"},
    {opChainScript, {0x4A, 0xCA}, "chain script"},
    {opStopScript, {0x62, 0xE2}, "stop script"},
    {opIsScriptRunning, {0x68, 0xE8}, "is script running"},
    {opDelay, {0x2E}, "delay"},
    {opDelayByVariable, {0x2B}, "delay by variable"},
    {opWaitForMessage, {0xAE}, "wait for message"},
    {opWaitForSentences, {0x4C}, "wait for sentences"},
    {opBeginCutscene, {0x40}, "begin cut-scene"},
    {opEndCutscene, {0xC0}, "end cut-scene"},
    {opOverride, {0x58}, "override"},
    {opRestart, {0x98}, "restart"},
    // Rooms, camera, display, interface and text.
    {opEnterRoom, {0x72, 0xF2}, "enter room"},
    {opEnterWithEgo, {0x24, 0x64, 0xA4, 0xE4}, "enter with ego"},
    {opRoomAlias, {0xCC}, "room alias"},
    {opSetCamera, {0x32, 0xB2}, "set camera"},
    {opPanCamera, {0x12, 0x92}, "pan camera"},
    {opFollowActor, {0x52, 0xD2}, "follow actor"},
    {opRoomSetting, {0x33, 0x73, 0xB3, 0xF3}, "room setting"},
    {opDisplaySetting, {0x70, 0xF0}, "display setting"},
    {opSetBoxFlags, {0x30, 0xB0}, "box flags"},
    {opInterface, {0x60, 0xE0}, "interface"},
    {opVerbs, {0x7A, 0xFA}, "verbs"},
    {opDrawSentence, {0xAC}, "draw sentence"},
    {opSentence, {0x19, 0x39, 0x59, 0x79, 0x99, 0xB9, 0xD9, 0xF9}, "sentence"},
    {opPrint, {0x14, 0x94}, "print"},
    {opPrintEgo, {0xD8}, "print for the ego"},
    // Resources, sound, saves.
    {opResource, {0x0C, 0x8C}, "resource"},
    {opStartSound, {0x02, 0x1C, 0x82, 0x9C}, "start sound"},
    {opStopSound, {0x3C, 0xBC}, "stop sound"},
    {opStopAllSounds, {0x20}, "stop all sounds"},
    {opIsSoundRunning, {0x7C, 0xFC}, "is sound running"},
    {opSaveOrLoad, {0x22, 0xA2}, "save or load"},
    // No-ops and the illegal opcodes (fatal error 12).
    {opNothing, {0x5C, 0x6E, 0xDC, 0xEE}, "nothing"},
    {opIllegal, {0x6B, 0xAB, 0xEB}, "illegal"},
};

TEST(ZindleOpcodeTable, EverySlotHoldsTheHandlerOfItsRole) {
  // One counter per opcode byte, all starting at 0. At the end a 0 shows a byte missing from the
  // list and a 2 shows one named twice, for instance when a byte was added to its new row but not
  // taken out of the old one.
  int claimed[256] = {};
  for (const OpcodeRole& role : kRoles) {
    for (const int op : role.opcodes) {
      ++claimed[op];
      // EXPECT rather than ASSERT lets the loop go on, so a table shifted by one entry reports all
      // its wrong slots in a single run.
      EXPECT_EQ(kOpcodeTable[op], role.handler) << "opcode 0x" << std::hex << op << " should be " << role.role;
    }
  }
  // The list names every byte exactly once, so no slot goes unchecked.
  for (int op = 0; op < 256; ++op) EXPECT_EQ(claimed[op], 1) << "opcode 0x" << std::hex << op;
}

// Catches what the test above cannot: if a handler's bytes were given to another handler in both
// the table and the list, that test would still pass, but the total here would fall to 104. The
// reverse holds too, as two swapped handlers leave this total unchanged and fail only above.
TEST(ZindleOpcodeTable, HasOneHundredAndFiveHandlersBesidesTheSharedNoOp) {
  // The set folds repeated slots together, so 0x1A and 0x9A, both opSetWord, count once.
  std::set<OpcodeHandler> handlers(std::begin(kOpcodeTable), std::end(kOpcodeTable));
  // Without this the set would hold 106. opIllegal is left in and is one of the 105.
  handlers.erase(&opNothing);
  EXPECT_EQ(handlers.size(), 105u);
}

}  // namespace
