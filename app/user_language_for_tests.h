#pragma once
// The program takes its first run's text language from the user's locale
// variables. A window test that starts the program in a given language sets
// LANG alone (LC_ALL and LC_MESSAGES would win over it) and puts all three
// back as they were when it ends, so that the tests after it start as the
// user's own environment says.

#include <cstdlib>
#include <string>
#include <vector>

class ScopedUserLanguage {
 public:
  explicit ScopedUserLanguage(const char* lang) {
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value != nullptr ? value : "", value != nullptr});
    }
    setenv("LANG", lang, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
  }
  ~ScopedUserLanguage() {
    for (const Saved& s : saved_) {
      if (s.set) {
        setenv(s.name, s.value.c_str(), 1);
      } else {
        unsetenv(s.name);
      }
    }
  }
  ScopedUserLanguage(const ScopedUserLanguage&) = delete;
  ScopedUserLanguage& operator=(const ScopedUserLanguage&) = delete;

 private:
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
};
