#pragma once
// Input dispatch: the engine does not interpret keys and clicks itself. Once
// per pass the bookkeeping polls the host and leaves one pending input code;
// after the scripts ran, the dispatch hands it to the game's input script
// (variable 32) with the argument buffer [kind, id, button]. Kinds: 1 verb
// (id = verb id), 2 room click (id 0), 4 key (id = key code). Buttons: 1
// first, 2 second.

namespace vrask {

inline constexpr int kInputVerb = 1;
inline constexpr int kInputRoom = 2;
inline constexpr int kInputKey = 4;

// Polls the host and leaves the click as the pending input; the key goes
// through the option keys (option_keys.h), which leave the keys they do not
// take as the pending input.
void keyboardAndMouseBookkeeping();
void setPendingInput(int code);      // 0 none, below 512 a key, 0x4000 and above a click
// Starts the input script with [kind, id, button]; returns variable 139 after
// it. A verb click that the script took (variable 139 changed to the id) is
// remembered; anything else forgets the remembered verb.
int runInputScript(int kind, int id, int button);
// Starts script (when non-zero) with [kind, id, button, value].
void runScriptWithInput(int script, int kind, int id, int button, int value);
void dispatchInput();                // once per pass: nothing while the input counter is 0 or below
int rememberedVerb();                // -1 or the verb id the last verb click selected
int pendingClickId();                // -1 or the id being dispatched

}  // namespace vrask
