/*
 * Checks the text a TypeDescriptor prints for a type and that its type id is the hash of exactly
 * that text. The tests build descriptors by hand, print them through FullName and compare the id
 * with HashName of the expected string. Plain types come first, then kinds derived from another
 * descriptor, template instances, and the limits on argument count and name length. Descriptors
 * refer to one another by pointer, so the ones pointed to are declared first and outlive their
 * users.
 */
#include "runtime/type_descriptor.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/fixed_string.h"
#include "runtime/hash_name.h"

namespace qon {
namespace {

// The buffer starts with old text because AppendFullName, despite its name, has to replace what is
// there; plain appending would fail each comparison made through this helper.
std::string FullName(const TypeDescriptor& d) {
  FixedString<256> out("stale text that must be cleared");
  d.AppendFullName(out);
  return out.CStr();
}

// An empty scope prints no leading "::", so this one reads just "Costume".
const TypeDescriptor kCostume("Costume", "", 64, 4);
const TypeDescriptor kSurface("RNativeSurface", "Renderer", 48, 0x10002004);
const TypeDescriptor kSpriteFont("SpriteFont", "TwoDee::Text", 96, 0x10002004);
const TypeDescriptor kFileStream("FileStream", "qon", 40, 0x10002004);

TEST(TypeDescriptor, PrintsScopeAndNameAndHashesThatText) {
  struct Case {
    const TypeDescriptor* descriptor;
    const char* name;
  };
  const Case cases[] = {
      {&kCostume, "Costume"},
      {&kSurface, "Renderer::RNativeSurface"},
      {&kSpriteFont, "TwoDee::Text::SpriteFont"},
      {&kFileStream, "qon::FileStream"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullName(*c.descriptor), c.name);
    EXPECT_EQ(c.descriptor->GetTypeId(), HashName(c.name)) << c.name;
    EXPECT_EQ(c.descriptor->GetTemplateArgumentCount(), 0u);
  }
}

TEST(TypeDescriptor, DerivedKindsPrintTheirEntryWithASuffix) {
  // Derived kinds have no name of their own; the text comes from the one entry pointer that is
  // set. After the derived value the pointers are, in order, the entry for const, pointer,
  // reference and array.
  const TypeDescriptor reference("", "", 8, TypeDescriptor::kReference, 0, nullptr, nullptr, &kSurface, nullptr);
  const TypeDescriptor array("", "", 8, TypeDescriptor::kArray, 0, nullptr, nullptr, nullptr, &kCostume);
  const TypeDescriptor constant("", "", 8, TypeDescriptor::kConst, 0, &kFileStream, nullptr, nullptr, nullptr);
  const TypeDescriptor pointer("", "", 8, TypeDescriptor::kPointer, 5, nullptr, &kSurface, nullptr, nullptr);
  // The entry is itself derived, so suffixes pile up from the inside out: "qon::FileStream", then
  // " const", then " *".
  const TypeDescriptor pointerToConst("", "", 8, TypeDescriptor::kPointer, 0, nullptr, &constant, nullptr, nullptr);
  struct Case {
    const TypeDescriptor* descriptor;
    const char* name;
  };
  const Case cases[] = {
      {&reference, "Renderer::RNativeSurface &"},
      {&array, "Costume []"},
      {&constant, "qon::FileStream const"},
      {&pointer, "Renderer::RNativeSurface *"},
      {&pointerToConst, "qon::FileStream const *"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullName(*c.descriptor), c.name);
    EXPECT_EQ(c.descriptor->GetTypeId(), HashName(c.name));
  }
  EXPECT_EQ(pointer.GetTemplateArgumentCount(), 0u);  // its derived value is not an argument count
}

TEST(TypeDescriptor, TemplateInstancesListTheirArgumentsWithoutBlanks) {
  const TypeDescriptor placeholder("T0", "qon::placeholders", 0, 0x40000814);
  const TypeDescriptor* genericArguments[] = {&placeholder};
  // The generic form takes a placeholder as its argument, so it prints differently from its
  // instance and gets a different id.
  const TypeDescriptor generic("CompressedStream", "qon", 0, 0x10002004, 0, nullptr, nullptr, nullptr, nullptr,
                               genericArguments, 1);
  const TypeDescriptor* arguments[] = {&kFileStream};
  const TypeDescriptor compressed("CompressedStream", "qon", 120, 0x10002004, 0, nullptr, nullptr, nullptr, nullptr,
                                  arguments, 1, &generic);
  EXPECT_EQ(FullName(compressed), "qon::CompressedStream<qon::FileStream>");
  EXPECT_EQ(compressed.GetTypeId(), HashName("qon::CompressedStream<qon::FileStream>"));
  EXPECT_EQ(compressed.GetTemplateArgumentCount(), 1u);
  EXPECT_EQ(compressed.GetEntry(0), &kFileStream);
  EXPECT_EQ(compressed.GetGenericTemplate(), &generic);
  EXPECT_EQ(FullName(generic), "qon::CompressedStream<qon::placeholders::T0>");
  EXPECT_NE(generic.GetTypeId(), compressed.GetTypeId());

  const TypeDescriptor* two[] = {&kSurface, &kCostume};
  const TypeDescriptor pair("Pair", "", 16, 0, 0, nullptr, nullptr, nullptr, nullptr, two, 2);
  EXPECT_EQ(FullName(pair), "Pair<Renderer::RNativeSurface,Costume>");
}

TEST(TypeDescriptor, KeepsAtMostFourTemplateArguments) {
  // The two surfaces sit past the limit, so keeping the wrong four would show in the printed name.
  const TypeDescriptor* six[] = {&kCostume, &kCostume, &kCostume, &kCostume, &kSurface, &kSurface};
  const TypeDescriptor many("Many", "", 1, 0, 0, nullptr, nullptr, nullptr, nullptr, six, 6);
  EXPECT_EQ(many.GetTemplateArgumentCount(), 4u);
  EXPECT_EQ(FullName(many), "Many<Costume,Costume,Costume,Costume>");
}

TEST(TypeDescriptor, TypeIdIsComputedOnceAndCached) {
  // A writable array, not a literal, so that the name can change after the id was first asked for.
  char name[] = "Room";
  const TypeDescriptor room(name, "", 8, 4);
  const uint32_t first = room.GetTypeId();
  EXPECT_EQ(first, HashName("Room"));
  name[0] = 'B';  // a recomputation would now hash "Boom"
  EXPECT_EQ(room.GetTypeId(), first);
}

TEST(TypeDescriptor, LongNamesAreCutAtTheTypeNameCapacity) {
  const std::string longName(300, 'n');
  const TypeDescriptor huge(longName.c_str(), "qon", 1, 0);
  // "qon::" takes 5 characters, which leaves 251 of the 300 letters.
  const std::string expected = ("qon::" + longName).substr(0, 256);
  EXPECT_EQ(FullName(huge), expected);
  // The id covers the cut text, not the full name.
  EXPECT_EQ(huge.GetTypeId(), HashName(expected.c_str()));
  // A smaller target cuts earlier: 5 characters of scope and 3 letters fill the 8.
  FixedString<8> small;
  huge.AppendFullName(small);
  EXPECT_STREQ(small.CStr(), "qon::nnn");
}

}  // namespace
}  // namespace qon
