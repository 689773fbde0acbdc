#pragma once
// The sentence stack: up to six {verb, object A, object B} entries that the
// frame runs one at a time through script 2 (the sentence script), and the
// sentence line of variables 26 to 29.

namespace zindle {

void ZindlePushSentence(int verb, int objectA, int objectB, int mode);
void ZindleRunNextSentence();       // once a frame
void ZindleEmptySentences();        // also stops script 2
void ZindleResetSentenceLine();     // variable 26 = variable 38, 27 to 29 = 0
bool ZindleSentencesPending();      // entries left or script 2 running

}  // namespace zindle
