/*
 * Checks that a fixed string cuts whatever it is given at its capacity and owns its characters
 * after a copy.
 */
#include "runtime/fixed_string.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/hash_name.h"
#include "runtime/string.h"

namespace {

TEST(FixedString, NeverGrows) {
  qon::FixedString<5> s("abcdefgh");
  EXPECT_STREQ(s.CStr(), "abcde");
  EXPECT_EQ(s.GetCapacity(), 5);
  s = qon::String("0123456789abcdefghijkl");
  EXPECT_STREQ(s.CStr(), "01234");
  // The hash covers the five characters kept, not the longer text that was assigned.
  EXPECT_EQ(s.GetHash(), qon::HashName("01234"));
}

TEST(FixedString, CopiesPointAtTheirOwnBuffer) {
  qon::FixedString<255> a("name");
  const uint32_t hash = a.GetHash();
  qon::FixedString<255> b(a);
  EXPECT_NE(b.CStr(), a.CStr());
  a = "changed";
  EXPECT_STREQ(b.CStr(), "name");
  EXPECT_EQ(b.GetHash(), hash);
  b = a;
  EXPECT_STREQ(b.CStr(), "changed");
  EXPECT_NE(b.CStr(), a.CStr());
}

}  // namespace
