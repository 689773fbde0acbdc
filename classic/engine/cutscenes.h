#pragma once
// The cutscene and override stack. A cutscene counts as an open level in the
// slot that began it; an override records where the escape key resumes that
// slot (the jump that leaves the cutscene's body).

#include <cstdint>

namespace vrask {

void beginCutscene(const int16_t* args, int count);
void endCutscene();
void beginOverride();
void endOverride();
void resumeOverride();   // the escape key: the innermost cutscene's override slot resumes at the override
void clearCutscenes();

}  // namespace vrask
