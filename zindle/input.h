#pragma once
// Input: the key and the mouse through the classic host's words once a frame;
// keys reach the scripts through variables 39 and 32 and the input script;
// the verb keys click verb slots; Escape resumes a cut-scene at its override;
// '+' and '-' change the text speed. The frame's hover step paints the slot
// under the pointer and passes a click to it.

namespace zindle {

void ZindleReadInput(bool retry);   // retry: only the key and the mouse (the read-error wait)
int ZindleReadKey();
void ZindleReadMouse();
void ZindleUpdateHover();           // the cursor's cell, the hovered slot, a click on it
void ZindleStartInputScript();

}  // namespace zindle
