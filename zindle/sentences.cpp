/*
 * Keeps sentences on a stack and hands the newest to script 2 when that script is idle.
 * sentenceTop is the index of the newest entry, 255 when there is none. Pushing can also carry out
 * a sentence at once or only show it on the sentence line.
 */
#include "zindle/sentences.h"

#include "zindle/scripts.h"
#include "zindle/verbs.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

bool pop(SentenceEntry* entry) {
  ZindleState& s = zs();
  if (s.sentenceTop == 255) return false;
  *entry = s.sentences[s.sentenceTop];
  s.sentenceTop = s.sentenceTop == 0 ? 255 : static_cast<uint8_t>(s.sentenceTop - 1);
  return true;
}

}  // namespace

void ZindleResetSentenceLine() {
  uint16_t* v = zs().scripts.vars;
  v[26] = v[38];
  v[27] = v[28] = v[29] = 0;
}

void ZindleEmptySentences() {
  zs().sentenceTop = 255;
  ZindleStopScript(2);
}

bool ZindleSentencesPending() { return zs().sentenceTop != 255 || ZindleIsScriptRunning(2); }

void ZindlePushSentence(int verb, int objectA, int objectB, int mode) {
  ZindleState& s = zs();
  if (verb == 252) {
    ZindleEmptySentences();
    return;
  }
  if (verb == 251) {
    SentenceEntry dropped;
    pop(&dropped);
    ZindleResetSentenceLine();
    return;
  }
  const int top = s.sentenceTop == 255 ? 0 : s.sentenceTop + 1;
  // With six entries top would be 6, so the sentence is dropped, in modes 1 and 2 as well.
  if (top >= kSentenceStack) return;  // six entries is what the scripts keep to
  s.sentenceTop = static_cast<uint8_t>(top);
  s.sentences[top] = SentenceEntry{static_cast<uint8_t>(verb), static_cast<uint16_t>(objectA),
                                   static_cast<uint16_t>(objectB), static_cast<uint8_t>(objectB != 0)};
  // Modes 1 and 2 take back the entry just pushed, so older entries stay waiting.
  if (mode == 1) {
    SentenceEntry entry;
    pop(&entry);
    ZindleStartObjectCode(entry.verb, entry.objectA, entry.objectB);
  } else if (mode == 2) {
    SentenceEntry entry;
    pop(&entry);
    s.scripts.vars[26] = entry.verb;
    s.scripts.vars[27] = entry.objectA;
    s.scripts.vars[28] = entry.objectB;
    ZindleDrawSentence();
  }
}

void ZindleRunNextSentence() {
  ZindleState& s = zs();
  if (ZindleIsScriptRunning(2) || s.sentenceTop == 255) return;
  SentenceEntry entry;
  pop(&entry);
  // Already popped, so a sentence naming one object twice is discarded, not retried.
  if (entry.hasB && entry.objectA == entry.objectB) return;
  ScriptState& sc = s.scripts;
  sc.vars[8] = entry.verb;
  sc.vars[9] = entry.objectA;
  sc.vars[10] = entry.objectB;
  sc.current = kNoSlot;
  // 0 when the object has no entry for the verb; script 2 finds it in variable 18.
  sc.vars[18] = ZindleFindVerbEntry(entry.verb, entry.objectA);
  ZindleStartScript(2);
}

}  // namespace zindle
