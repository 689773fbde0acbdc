#pragma once
// Input entry points: the per-pass keyboard and mouse bookkeeping, the input
// dispatch after the scripts ran, and the sentence queue. Until the input part
// is built, the bookkeeping only takes the pending key: the escape key
// (variable 24) resumes a cutscene's override; the dispatch does nothing.

namespace vrask {

void keyboardAndMouseBookkeeping();
void dispatchInput();
void queueSentence(int verb, int objectA, int objectB);
void stopSentence();                 // queue emptied, sentence script stopped, pending input cleared
bool sentenceQueuedAndNotFrozen();
bool sentenceQueued();

}  // namespace vrask
