// The cases of a window test's sweep over sizes, looks or languages. The
// normal build runs them all; a sanitizer build, where a window test runs
// several times slower, runs the first case only: the others pass through
// the same code with other numbers, and the normal build checks them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

template <typename T, std::size_t N>
auto SweepCases(const T (&cases)[N]) {
#if ZEMBROLIA_SANITIZE
  return ::testing::ValuesIn(std::begin(cases), std::begin(cases) + 1);
#else
  return ::testing::ValuesIn(std::begin(cases), std::end(cases));
#endif
}
