#pragma once
// The engine's fatal path. Every fatal condition of the engine goes through
// fatalError: it formats the message into the bounded fatal-error buffer, shows
// it, releases the engine's tables and files (bail_out) and leaves the engine
// through one non-local exit that only runEngineJob catches. runEngineJob wraps
// the body of the engine job, so the exit never crosses a fiber switch and never
// ends the process.

#include <functional>
#include <string>

namespace vrask {

inline constexpr int kFatalTextSize = 96;  // formatted messages are cut to 95 characters
inline constexpr char kErrorPrefix[] = "[TREMK] Error:";

// How an engine job ended.
struct EngineExit {
  bool fatal = false;    // true when fatalError ended the job
  std::string message;   // "[TREMK] Error: <text>" for a fatal end, empty otherwise
};

// Runs body with the fatal exit armed; returns when body returns or a fatal error
// left it. Not re-entrant: one engine job at a time.
EngineExit runEngineJob(const std::function<void()>& body);

[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats and shows a message like fatalError, then returns.
void showWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Leaves the engine without an error (the host asked it to stop): bail_out, then
// the same non-local exit as a fatal error, reported as not fatal.
[[noreturn]] void quitEngine();
// Shut-down path: releases tables and the data file, removes the timer, prints text.
void bail_out(const char* text);

}  // namespace vrask
