// Sanitizer trees only: every shared library a test or program opens stays
// mapped until the process ends.
//
// The leak checker runs at exit and names each leaked block by the modules on
// its allocation stack. A system library that is opened and closed again while
// the process runs (the GL driver that SDL's video start-up loads and its end
// unloads) leaves its own process-lifetime blocks behind a module that is gone:
// the report shows "<unknown module>", no suppression can match it, and the run
// fails for a leak that is not ours. With the module still mapped, its globals
// keep such blocks reachable and its name matches the suppressions. Our own
// code is linked into the program and is checked as before.
//
// The executable's definition comes first in symbol lookup, so the libraries'
// calls land here (it is exported to them by the link options beside it).

#include <dlfcn.h>

extern "C" int dlclose(void* /*handle*/) noexcept {
  return 0;
}
