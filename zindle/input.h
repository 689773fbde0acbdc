#pragma once
// Input: the key and the mouse through the classic host's words once a frame;
// keys reach the scripts through variables 39 and 32 and the input script;
// Escape resumes a cut-scene at its override; '+' and '-' change the text
// speed.
//
// Not here yet: the keyboard's verb keys and clicks on the verb slots (the
// verbs and the inventory area); a click is read and kept in the click byte.

namespace zindle {

void ZindleReadInput(bool retry);   // retry: only the key and the mouse (the read-error wait)
int ZindleReadKey();
void ZindleReadMouse();
void ZindleUpdateHover();           // the cursor's cell under the pointer
void ZindleStartInputScript();

}  // namespace zindle
