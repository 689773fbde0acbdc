#pragma once
// The sentence queue: sentences (verb, object A, object B) that scripts queue
// for the game's sentence script (variable 33). It is a stack of six entries:
// the newest runs first, one per pass, only while the sentence script is idle.

namespace vrask {

// Refuses a seventh sentence while six are queued (they keep their order).
// Returns whether the sentence was queued.
bool queueSentence(int verb, int objectA, int objectB);
void runSentenceQueue();             // once per pass, after the input dispatch
void stopSentence();                 // queue emptied, sentence script stopped, pending input cleared
int sentenceCount();                 // entries queued, 0..6
bool sentenceQueued();
bool sentenceQueuedAndNotFrozen();   // the top entry waits to run

}  // namespace vrask
