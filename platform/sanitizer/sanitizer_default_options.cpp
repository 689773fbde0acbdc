// Sanitizer trees only: the address sanitizer's options every test and
// program of the tree starts with (ASAN_OPTIONS still comes on top).
//
// intercept_tls_get_addr=0: by intercepting __tls_get_addr the sanitizer keeps
// its own record of each thread's dynamic TLS blocks, and the leak checker
// scans every recorded block at exit. That record can hold a misread block (a
// begin of a few KB and a size of terabytes, seen on the main thread of a GL
// test once the GL driver stays loaded until exit); the checker's tracer then
// crashes on it ("Tracer caught signal 11") and fails a test whose checks all
// passed. Without the interception the checker meets the dynamic TLS blocks
// as what they are, the dynamic linker's allocations, and scans them as roots.

extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
