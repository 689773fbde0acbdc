#pragma once
// The 3 ms timer that drives the classic sound system: a periodic timer on its
// own thread calling the callback with nothing. The classic sound system
// starts and stops it through the shell's classic host services.

// A running timer's handle; null when it could not be started (the reason is
// printed on standard output). The first word is ignored.
void* StartMultimediaTimer(int ignored, void (*callback)());
// Stops and joins the timer: no callback runs once it returns. Null does nothing.
void StopMultimediaTimer(void* handle);
