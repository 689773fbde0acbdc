#pragma once
// The demo's tests that run once in each of its five languages take the
// language's number (0 English, then French, Italian, German, Spanish, as the
// engine counts them) as their parameter and name each run by the language.

#include <gtest/gtest.h>

#include <string>

namespace vrask::test_support {

inline std::string DemoLanguageName(const ::testing::TestParamInfo<int>& info) {
  static const char* const kNames[] = {"English", "French", "Italian", "German", "Spanish"};
  return kNames[info.param];
}

}  // namespace vrask::test_support
