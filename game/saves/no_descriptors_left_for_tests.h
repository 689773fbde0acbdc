#pragma once
// For the tests of what a save look does when the process has no file
// descriptor left: while a FileOpensFail lives, every platform::File::Open
// fails with EMFILE, as it does then. The process keeps its descriptors:
// taking them away for real starves the test's other threads too, and the
// undefined-behaviour sanitizer's type checks, which look at memory through
// a pipe.

#include <cerrno>

#include "platform/file.h"

class FileOpensFail {
 public:
  // The refusals an earlier test left are forgotten: what is told of them is
  // this test's own.
  FileOpensFail() {
    platform::ForgetDescriptorRefusalsForTesting();
    platform::SetFileOpenFaultForTesting(EMFILE);
  }
  ~FileOpensFail() { platform::SetFileOpenFaultForTesting(0); }
  FileOpensFail(const FileOpensFail&) = delete;
  FileOpensFail& operator=(const FileOpensFail&) = delete;
};
