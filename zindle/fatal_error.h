#pragma once
// The interpreter's fatal path. ZindleFatalError shows "ERROR #n" on the
// message line, runs ZindleShutdown (which sets the quit flag) and leaves the
// interpreter through one non-local exit. Only the guard catches it: ZindleFrame,
// ZindleInit and ZindleRelease run their bodies inside it, so the exit never
// crosses a fiber switch and the job ends after the frame it happened in.
//
// Codes: 1 no free actor slot, 8 a script slot of an unknown kind, 9 no free
// script slot, 11 the object of enter-with-ego missing, 12 an illegal opcode,
// 20 a costume without its mark; and ours: 13 an eleventh nested script call,
// 14 damaged data (a count above its table, a record under 4 bytes or past its
// file, an offset, stream, box table or matrix index outside its block; the
// debug output names the resource), 15 the data heap full with nothing left to
// purge.

#include <functional>

namespace zindle {

inline constexpr int kErrorNoActorSlot = 1;
inline constexpr int kErrorSlotKind = 8;
inline constexpr int kErrorNoScriptSlot = 9;
inline constexpr int kErrorEgoObject = 11;
inline constexpr int kErrorIllegalOpcode = 12;
inline constexpr int kErrorCallDepth = 13;
inline constexpr int kErrorBadData = 14;
inline constexpr int kErrorHeapFull = 15;
inline constexpr int kErrorCostumeMark = 20;

// Runs body with the exit armed when no guard is armed yet (inner calls run
// body directly, so the outermost guard catches). True when body returned
// normally, false when a fatal error left it.
bool ZindleRunGuarded(const std::function<void()>& body);
bool ZindleInsideGuard();

[[noreturn]] void ZindleFatalError(int code);
// A debug line naming what is damaged, then fatal error 14.
[[noreturn]] void ZindleDataError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The interpreter's debug output: the runtime's debug sink and the host's hook.
void ZindleDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zindle
