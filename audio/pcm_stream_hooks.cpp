/*
 * Forwards PCM stream start and stop; with no client, starting still reports true.
 */
#include "audio/pcm_stream_hooks.h"

bool hostStartPcmStream(OrvelClient::PcmFill fill) {
  OrvelClient* client = GetAudioClient();
  return client ? client->StartPcmStream(fill) : true;
}

void hostStopPcmStream() {
  if (OrvelClient* client = GetAudioClient()) client->StopPcmStream();
}
