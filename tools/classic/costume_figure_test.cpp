#include "tools/classic/costume_figure.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/classic/classic_source.h"

namespace classic_builder {
namespace {

TEST(CostumeFigureTest, SourceLineBuildsTheFigureOrRefusesBadFields) {
  const std::string head = "room 1 name=first disk=1\n";
  ClassicSource source;
  std::string error;
  ASSERT_TRUE(ParseClassicSource(head + "costume 2 room=1 figure=4x6 colour=9\n", "", &source, &error)) << error;
  ASSERT_EQ(source.resources.size(), 1u);
  EXPECT_EQ(source.resources[0].contents, BuildFigureCostume(4, 6, 9));
  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {"costume 2 room=1 figure=0x6\n", "figure= needs WxH"},
      {"costume 2 room=1 figure=256x6\n", "figure= needs WxH"},
      {"costume 2 room=1 figure=8\n", "figure= needs WxH"},
      {"costume 2 room=1 colour=3\n", "colour= belongs to figure="},
      {"costume 2 room=1 figure=4x4 hex=00\n", "no other contents"},
      {"sound 2 room=1 figure=4x4\n", "unknown field"},
  };
  for (const auto& b : bad) {
    ClassicSource refused;
    error.clear();
    EXPECT_FALSE(ParseClassicSource(head + b.line, "", &refused, &error)) << b.line;
    EXPECT_NE(error.find(b.message), std::string::npos) << b.line << ": " << error;
  }
}

TEST(CostumeFigureTest, LongFiguresSplitTheirPixelsIntoRunsOf255) {
  const std::vector<uint8_t> d = BuildFigureCostume(20, 20, 5);  // 400 pixels: 255 + 145
  ASSERT_GE(d.size(), 4u);
  EXPECT_EQ(d[d.size() - 4], 0x10);
  EXPECT_EQ(d[d.size() - 3], 255);
  EXPECT_EQ(d[d.size() - 2], 0x10);
  EXPECT_EQ(d[d.size() - 1], 145);
  EXPECT_EQ(d[7], 0x58);
  EXPECT_EQ(d[9], 5);
}

}  // namespace
}  // namespace classic_builder
