#pragma once
// For the tests of what a save look does when the process has no file
// descriptor left: while an object of this class lives, every open of this
// process fails with EMFILE. It lowers the process's descriptor limit and
// takes the descriptors up to it; the destructor gives both back.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

class NoDescriptorsLeft {
 public:
  NoDescriptorsLeft() {
    getrlimit(RLIMIT_NOFILE, &old_);
    rlimit low = old_;
    if (low.rlim_cur > kLimit) low.rlim_cur = kLimit;
    setrlimit(RLIMIT_NOFILE, &low);
    for (;;) {
      const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (descriptor < 0) break;
      taken_.push_back(descriptor);
    }
  }
  ~NoDescriptorsLeft() {
    for (const int descriptor : taken_) ::close(descriptor);
    setrlimit(RLIMIT_NOFILE, &old_);
  }
  NoDescriptorsLeft(const NoDescriptorsLeft&) = delete;
  NoDescriptorsLeft& operator=(const NoDescriptorsLeft&) = delete;

 private:
  static constexpr rlim_t kLimit = 256;
  rlimit old_{};
  std::vector<int> taken_;
};
