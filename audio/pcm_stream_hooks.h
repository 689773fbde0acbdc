#pragma once
// The earlier game's tone generator starts and stops the audio client's PCM
// stream through these two hooks. Each reaches the single client, creating it
// when none exists yet.

#include "audio/orvel_client.h"

bool hostStartPcmStream(OrvelClient::PcmFill fill);  // always true
void hostStopPcmStream();
