#pragma once
// The mixer's file callbacks over the runtime's file system, so banks may lie
// loose in the data folder or inside the packed archive.

#include "audio/backend/mixer_types.h"

mixer::FileCallbacks AudioFileCallbacks();
