#pragma once
// The verb and inventory area and the sentence line in the six text lines.
// For now they only clear their cells: the verb slots, the inventory list and
// the sentence's words are drawn there once the verbs are in.

namespace zindle {

void ZindleRedrawVerbs();    // clears the 240 text cells
void ZindleDrawSentence();   // clears the 40 sentence cells

}  // namespace zindle
