// The root index check against a classic source: every declared room and
// every costume needs a name; what is missing is listed by number.
#include "tools/remaster/classic_coverage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kClassic = R"(
maxs rooms=10 costumes=4
room 1 name=hall disk=1 width=320 height=144
room 3 name=cellar disk=1 width=320 height=144
costume 2 room=1 figure=8x24 colour=1
)";

TEST(ClassicCoverageTest, EveryClassicRoomAndCostumeNeedsAName) {
  classic_builder::ClassicSource classic;
  std::string error;
  ASSERT_TRUE(classic_builder::ParseClassicSource(kClassic, ".", &classic, &error)) << error;
  struct Case {
    const char* index;
    const char* missing;  // "" when the index covers the source
  } cases[] = {
      {"room 1 rooms/hall.room\nroom 3 rooms/cellar.room\ncostume 2 costumes/ego.costume\n", ""},
      // Extra names are fine.
      {"room 1 a\nroom 2 b\nroom 3 c\ncostume 1 x\ncostume 2 y\ncostume 3 z\n", ""},
      {"room 1 rooms/hall.room\ncostume 2 costumes/ego.costume\n",
       "classic room 3 (cellar) has no room resource in the index\n"},
      // A room record in between without a name, and a costume past the records.
      {"room 3 rooms/cellar.room\ncostume 1 costumes/other.costume\n",
       "classic room 1 (hall) has no room resource in the index\n"
       "classic costume 2 has no costume resource in the index\n"},
      {"", "classic room 1 (hall) has no room resource in the index\n"
           "classic room 3 (cellar) has no room resource in the index\n"
           "classic costume 2 has no costume resource in the index\n"},
  };
  for (const Case& c : cases) {
    IndexSource index;
    ASSERT_TRUE(ParseIndexSource(c.index, &index, &error)) << error;
    EXPECT_EQ(CheckIndexCoversClassic(index, classic, &error), *c.missing == 0) << c.index;
    EXPECT_EQ(error, c.missing) << c.index;
  }
}

}  // namespace
