// Feeds arbitrary bytes to the classic engine's text walkers: the text
// length rule, the expander (through the message stack, with a string array
// that holds the same bytes, so nested and self-naming strings occur), the
// width measure and the line breaker in both modes, the wait-code and voice
// readers, the string printer and the talk printer part by part. The first
// byte chooses the mode, a start position and the line width. Every input must
// end in a clean return or a fatal engine exit: never a crash, a hang or a
// read outside a text.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_arrays.h"
#include "classic/engine/script_state.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/text_expansion.h"
#include "classic/engine/text_measure.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/virtual_screens.h"
#include "runtime/byte_order.h"

namespace {

namespace fmt = vrask::format;

void quietFatalTexts() {
  static bool done = false;
  if (done) return;
  done = true;
  // bail_out prints every fatal text; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

// A charset of 2-bit glyphs for the printable characters: each 3 wide and
// 5 high, with x offsets -1..1, so widths and offsets both count.
void makeCharset() {
  const uint32_t table = fmt::kCharsetGlyphTableAt + 4 * fmt::kCharsetGlyphCount;
  const uint32_t glyphBytes = 4 + (3 * 5 * 2 + 7) / 8;
  const uint32_t size = table + 95 * glyphBytes;
  uint8_t* block = vrask::allocGlob(vrask::kResCharset, 1, static_cast<int32_t>(size));
  std::memset(block, 0, size);
  std::memcpy(block, "CHAR", 4);
  qon::StoreBE32(block + 4, size);
  block[fmt::kCharsetDepthAt] = 2;
  block[fmt::kCharsetFontHeightAt] = 6;
  for (int c = 32; c < 127; ++c) {
    const uint32_t at = table + static_cast<uint32_t>(c - 32) * glyphBytes;
    qon::StoreLE32(block + fmt::kCharsetGlyphTableAt + 4 * c, at - fmt::kCharsetDepthAt);
    block[at] = 3;
    block[at + 1] = 5;
    block[at + 2] = static_cast<uint8_t>(static_cast<int8_t>(c % 3 - 1));
    for (uint32_t b = 4; b < glyphBytes; ++b) block[at + b] = static_cast<uint8_t>(0x5A ^ c);
  }
}

void setUpEngine(const uint8_t* text, size_t length) {
  vrask::initHeap(512);
  vrask::registerResourceType(vrask::kResCharset, fmt::kTagNONE, 3, "charset", false);
  vrask::registerResourceType(vrask::kResArray, fmt::kTagNONE, 8, "array", false);
  vrask::registerResourceType(vrask::kResVerb, fmt::kTagNONE, 8, "verb", false);
  vrask::registerResourceType(vrask::kResActorName, fmt::kTagNONE, 13, "actor name", false);
  vrask::registerResourceType(vrask::kResBuffer, fmt::kTagNONE, 10, "buffer", false);
  vrask::registerResourceType(vrask::kResTemp, fmt::kTagNONE, 10, "temp", false);
  vrask::registerResourceType(vrask::kResNewName, fmt::kTagNONE, 50, "new name", false);
  uint16_t* maxs = vrask::vraskState().data.maxs;
  maxs[fmt::kMaxsVariables] = 200;
  maxs[fmt::kMaxsBitVariables] = 64;
  maxs[fmt::kMaxsRoomObjects] = 4;
  maxs[fmt::kMaxsArrays] = 8;
  maxs[fmt::kMaxsVerbs] = 8;
  maxs[fmt::kMaxsInventory] = 4;
  maxs[fmt::kMaxsGlobalObjects] = 20;
  vrask::allocEngineTables();
  vrask::allocGlob(vrask::kResTemp, 6, vrask::kMessageStackSize);
  makeCharset();
  vrask::initVirtualScreens(16, 144);
  // Variables 1-199 name array 1 (the input again), so codes 4-7 reach numbers,
  // names, verbs and strings whatever their parameter.
  vrask::defineVariableArray(82, 4, 0, static_cast<int>(length));
  for (size_t i = 0; i < length; ++i) vrask::writeArray(82, 0, static_cast<int>(i), text[i]);
  const int array = vrask::readVariable(82);
  for (int variable = 1; variable < 200; ++variable) vrask::writeVariable(variable, array);
  vrask::writeVariable(37, 1);
  vrask::writeVariable(60, 1);
  for (vrask::PrintSlot& slot : vrask::scriptState().printSlots) {
    slot.current.charset = 1;
    slot.defaults.charset = 1;
    slot.current.x = 160;
    slot.current.y = 40;
    slot.current.centred = true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4000) return 0;
  quietFatalTexts();
  const int mode = data[0] & 1;
  const uint32_t position = (data[0] >> 1) & 7;
  const int width = 20 + (data[0] >> 4) * 16;
  const uint8_t* text = data + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1);
  vrask::resetVraskState();
  vrask::resetScriptState();
  vrask::runEngineJob([&] {
    setUpEngine(text, length);
    vrask::engineTextLength(text, length);
    vrask::countWaitCodes(text, length);
    vrask::leadingVoiceReference(text, length);
    uint8_t expanded[vrask::kTalkBufferSize];
    for (bool firstLanguage : {false, true}) {
      const uint32_t n = vrask::expandText(text, length, expanded, sizeof(expanded), firstLanguage);
      vrask::stringWidth(mode, expanded, n, position < n ? position : 0, 1);
      vrask::breakLines(mode, expanded, n, position < n ? position : 0, width, 1);
      vrask::PrintedText where;
      where.centred = firstLanguage;
      int endX = 0, endY = 0;
      vrask::drawPrintedText(where, expanded, n, &endX, &endY);
    }
    // The raw bytes too: the walkers must stay inside any text.
    uint8_t raw[4000];
    std::memcpy(raw, text, length);
    vrask::stringWidth(mode, raw, length, 0, 1);
    vrask::breakLines(mode, raw, length, 0, width, 1);
    // The talk printer, part by part.
    vrask::actorTalk(255, text, length);
    for (int part = 0; part < 32 && vrask::talkStateByte() != 0; ++part) {
      vrask::scriptState().talkTimer = 0;
      vrask::updateTalk();
    }
  });
  return 0;
}
