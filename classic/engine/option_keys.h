#pragma once
// The keys the engine answers itself, once per pass before the scripts run:
// quit, restart and pause questions, volume and text-speed sliders, the voice
// mode, a few diagnostic boxes, the options screen, the escape key's override
// and the skip-line key. Every other key is remembered in the key history and
// left as the pending input for the input dispatch.

namespace vrask {

// Handles the key the pass's poll read (0 = none).
void handleOptionKeys(int key);

}  // namespace vrask
