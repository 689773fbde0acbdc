// The talk voice: a spoken line goes to the audio client, and the talk ends
// only when the voice has finished (and, with text shown, the reading delay has
// run out). The mouth follows a lip-sync list that holds only its end, so it is
// open for the whole line.

#include "classic/engine/script_state.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/costume_animation.h"
#include "classic/host/host_hooks.h"
#include "classic/sound/sound_ops.h"
#include "classic/sound/sound_system.h"

namespace vrask {

namespace {

constexpr int kVariableTalkingActor = 25;
constexpr int kVariableTextMode = 60;  // 0 voice only

EngineSoundState& es() { return soundSystem().engine; }

// The talking actor when its talk animation may run: 1-127, in the current
// room, and print slot 0 lets talk animate.
int animatedTalker() {
  const int actor = readVariable(kVariableTalkingActor);
  if (actor < 1 || actor > 127 || actor >= kActorTableSize) return 0;
  if (scriptState().printSlots[0].current.noTalkAnimation) return 0;
  if (actorRoom(actor) != vraskState().currentRoom) return 0;
  return actor;
}

void startTalkFrame(bool stop) {
  const int actor = animatedTalker();
  if (actor == 0) return;
  const ActorRecord& a = actorRecord(actor);
  StartAnim(actor, stop ? a.talkStopFrame : a.talkStartFrame, a.facing);
}

void endTalk() {
  es().talkState = 0;  // first, so that stopping the talk does not stop the voice again
  stopTalking();
}

}  // namespace

void startTalkVoice(uint32_t voiceId, uint32_t value, int kind) {
  EngineSoundState& e = es();
  e.request = TalkVoiceRequest{voiceId, value, kind};
  e.requestCount = 1;
  hostStartSound(static_cast<int>(voiceId), kind);
}

void stopTalkVoice() {
  EngineSoundState& e = es();
  e.voiceLineFlag = false;
  if (e.talkState != kTalkVoiceSpeaking) return;
  hostStopSpeech();
  endTalk();
}

bool isTalkVoicePlaying() { return hostIsSpeechPlaying() != 0; }

void setTalkVoiceLineFlag() { es().voiceLineFlag = true; }

void updateTalkVoice() {
  EngineSoundState& e = es();
  if (e.requestCount > 0) {
    e.requestCount = 0;
    if (e.request.kind == kTalkVoiceSpeaking) e.talkState = kTalkVoiceSpeaking;
  }
  if (!e.voiceAvailable) {
    e.talkState = 0;
    return;
  }
  if (e.talkState != kTalkVoiceSpeaking) return;
  // The mouth follows the parity of the lip-sync toggles passed; the list holds
  // no toggles, so it opens once and nothing closes it again.
  if (!e.mouthOpen && animatedTalker() != 0) {
    startTalkFrame(false);
    e.mouthOpen = true;
  }
  if (hostIsSpeechPlaying() && !e.voiceLineFlag) return;
  if (readVariable(kVariableTextMode) != 0 || e.voiceLineFlag) {
    // The voice has ended but the text may still be read: the talk-stop frame
    // is started again every frame until the reading delay runs out.
    startTalkFrame(true);
    if (scriptState().talkTimer == 0) endTalk();
  } else {
    endTalk();
  }
}

}  // namespace vrask
