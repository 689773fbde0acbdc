/*
 * Both functions blank text cells and mark them undrawn, so that the next ZindleDrawTextLines call
 * paints the blanks.
 */
#include "zindle/verbs.h"

#include <cstring>

#include "zindle/text_lines.h"
#include "zindle/zindle_state.h"

namespace zindle {

void ZindleRedrawVerbs() { ZindleClearTextCells(); }

void ZindleDrawSentence() {
  TextState& t = zs().text;
  std::memset(t.cells, ' ', 40);
  for (int i = 0; i < 40; ++i) t.colours[i] &= 0x7F;
  t.textDirty = true;
}

}  // namespace zindle
