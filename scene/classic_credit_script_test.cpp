// The classic credit script block: the bytes of a first pair computed by hand,
// the hold items of a long section, a pair joined by the line below it, the
// maker's block, the buffer's limit, the maker's bytes from the classic
// engine, and the resource type.
#include "scene/classic_credit_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "scene/blob_load.h"
#include "scene/blob_ref.h"
#include "scene/credits_format.h"
#include "scene/credits_test_support.h"
#include "scene/presentation_types.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The items as the layout gives them, written here independently of the builder.
Bytes Header() { return {0, 0, 0, 0, 0, 0, 'S', 'C', 'R', 'P', 0, 0, 0, 0, 0x33, 0xB3, 0x78, 0x10, 0xFF}; }
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
Bytes Text(const std::string& text, int value, bool pair = false) {
  Bytes item = {0x14, 0xFF};
  if (value >= 0) Append(item, {0x42, static_cast<uint8_t>(value)});
  if (pair) Append(item, {0x41, 0xA0, 0x00, 0x17, 0x00});
  item.push_back(0x4B);
  item.insert(item.end(), text.begin(), text.end());
  Append(item, {0xFE, 0x01, 0xFF, 0x02, 0x00});
  return item;
}
Bytes Blank() { return Text(" ", -1); }
Bytes Hold(uint32_t seconds) {
  const uint32_t ticks = seconds * 180;
  return {0x2E, static_cast<uint8_t>(ticks), static_cast<uint8_t>(ticks >> 8), static_cast<uint8_t>(ticks >> 16),
          0x14, 0xFF, 0x4B, 0x20, 0x00, 0x14, 0xFF, 0x4B, 0x20, 0x00, 0x2E, 0x5A, 0x00, 0x00};
}

uint8_t g_makerFill = 0;
bool FilledMaker(uint8_t* out) {
  for (uint32_t i = 0; i < Credits::ClassicCreditScript::kMakerBytes; ++i) {
    out[i] = static_cast<uint8_t>(g_makerFill + i);
  }
  return true;
}
bool NoMaker(uint8_t*) { return false; }

// The block of a source, or empty with the reason in error.
Bytes Script(const std::string& source, Credits::ClassicCreditScript::MakerSource maker, std::string* error) {
  const Bytes file = credits_testing::CreditsBytes(source);
  EXPECT_TRUE(blob::ValidateBytes(file.data(), static_cast<uint32_t>(file.size()), "script",
                                  credits_format::kCreditsRecord, error)) << *error;
  auto script = Credits::ClassicCreditScript::Build(blob::Ref(file.data(), static_cast<uint32_t>(file.size()), 0),
                                                    maker, error);
  if (!script) return {};
  return Bytes(script->Data(), script->Data() + script->Size());
}
Bytes Script(const std::string& source) {
  std::string error;
  Bytes block = Script(source, &FilledMaker, &error);
  EXPECT_FALSE(block.empty()) << error;
  return block;
}

TEST(ClassicCreditScript, AFirstPairIsPlacedAfterTheHeader) {
  // Worked out by hand: the left text with its value 5 and the pair (160, 23),
  // the right text with 13, then the section's hold of 2 s (360 = 0x168).
  const Bytes expected = {0, 0, 0, 0, 0, 0, 'S', 'C', 'R', 'P', 0, 0, 0, 0, 0x33, 0xB3, 0x78, 0x10, 0xFF,
                          0x14, 0xFF, 0x42, 0x05, 0x41, 0xA0, 0x00, 0x17, 0x00, 0x4B, 'D', 'e', 's', 'i', 'g', 'n',
                          0xFE, 0x01, 0xFF, 0x02, 0x00,
                          0x14, 0xFF, 0x42, 0x0D, 0x4B, 'A', 'n', 'n', 0xFE, 0x01, 0xFF, 0x02, 0x00,
                          0x2E, 0x68, 0x01, 0x00, 0x14, 0xFF, 0x4B, 0x20, 0x00, 0x14, 0xFF, 0x4B, 0x20, 0x00,
                          0x2E, 0x5A, 0x00, 0x00,
                          0xA0};
  EXPECT_EQ(Script("section hold=2.9\npair Design Ann\n"), expected);  // the hold is truncated to whole seconds
}

TEST(ClassicCreditScript, EightPairsHoldBeforeTheFifthToEighthAndAfterTheLast) {
  std::string source = "section hold=3\n";
  Bytes expected = Header();
  for (int i = 0; i < 8; ++i) {
    const std::string left = "L" + std::to_string(i), right = "R" + std::to_string(i);
    source += "pair " + left + " " + right + "\n";
    if (i >= 4) Append(expected, Hold(3));
    if (i > 0) Append(expected, Blank());
    Append(expected, Text(left, 5, i == 0));
    Append(expected, Text(right, 13));
  }
  Append(expected, Hold(3));
  expected.push_back(0xA0);
  EXPECT_EQ(Script(source), expected);
}

// Three pairs and some right texts alone bring the counter to 9 + n before a
// fourth pair: it holds first only when the counter would pass 13, so a
// counter that reaches 13 exactly does not.
TEST(ClassicCreditScript, APairHoldsFirstOnlyWhenTheCounterWouldPassThirteen) {
  struct Case {
    int rights;  // right texts alone before the fourth pair
    bool holds;
  };
  const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rights);
    std::string source = "section hold=2\n";
    Bytes expected = Header();
    for (int i = 0; i < 3; ++i) {
      const std::string left = "L" + std::to_string(i), right = "R" + std::to_string(i);
      source += "pair " + left + " " + right + "\n";
      if (i > 0) Append(expected, Blank());
      Append(expected, Text(left, 5, i == 0));
      Append(expected, Text(right, 13));
    }
    for (int i = 0; i < c.rights; ++i) {
      source += "pair - S" + std::to_string(i) + "\n";
      Append(expected, Text("S" + std::to_string(i), 13));
    }
    source += "pair L3 R3\n";
    if (c.holds) Append(expected, Hold(2));
    Append(expected, Blank());
    Append(expected, Text("L3", 5));
    Append(expected, Text("R3", 13));
    Append(expected, Hold(2));
    expected.push_back(0xA0);
    EXPECT_EQ(Script(source), expected);
  }
}

// A pair followed by a line with a left text only takes that text into its
// item (no hold); the joined line itself writes nothing, having no line text.
// Lines, right texts alone and sections without entries.
TEST(ClassicCreditScript, PairsLinesAndEmptySections) {
  Bytes expected = Header();
  Append(expected, Text("A", 5, true));
  Append(expected, Text("C", 5));
  Append(expected, Text("B", 13));
  Append(expected, Text("D", 13));
  Append(expected, Text("E", 13));
  Append(expected, Hold(1));
  Append(expected, Text("R", 13));  // the second section: a right text alone
  Append(expected, Hold(4));
  expected.push_back(0xA0);         // the third has no entries and writes nothing
  EXPECT_EQ(Script("section hold=1\npair A B\npair C -\nline D\npair - E\nline -\n"
                   "section hold=4\npair - R\nsection hold=5\n"),
            expected);
}

TEST(ClassicCreditScript, TheMakersBlockEndsTheScript) {
  g_makerFill = 7;
  Bytes expected = Header();
  Append(expected, Text("Thanks", 13));
  Append(expected, {0x33, 0xB3, 0x00, 0x10, 0xFF});
  for (uint32_t i = 0; i < 317; ++i) expected.push_back(static_cast<uint8_t>(7 + i));
  Append(expected, {0x33, 0xB3, 0x00, 0x10, 0xFF});
  expected.push_back(0xA0);  // no hold for its section, nothing of the sections after it
  EXPECT_EQ(Script("section hold=2\nline Thanks\nline MIRALDYNE\nline After\nsection hold=1\nline More\n"), expected);

  std::string error;
  EXPECT_TRUE(Script("section\nline MIRALDYNE\n", &NoMaker, &error).empty());
  EXPECT_NE(error.find("maker"), std::string::npos) << error;
  EXPECT_FALSE(Script("section\nline Other\n", &NoMaker, &error).empty());  // not needed: not asked for
}

// One line of n bytes makes 19 + (n + 10) + 18 + 1 bytes.
TEST(ClassicCreditScript, ABlockPastTheBufferFails) {
  std::string error;
  const Bytes fits = Script("section\nline " + std::string(32720, 'x') + "\n", &FilledMaker, &error);
  EXPECT_EQ(fits.size(), 32768u) << error;
  EXPECT_TRUE(Script("section\nline " + std::string(32721, 'x') + "\n", &FilledMaker, &error).empty());
  EXPECT_NE(error.find("32,768"), std::string::npos) << error;
  std::string many = "section hold=1\n";
  for (int i = 0; i < 400; ++i) many += "pair " + std::string(40, 'l') + " " + std::string(40, 'r') + "\n";
  EXPECT_TRUE(Script(many, &FilledMaker, &error).empty());
}

// The maker's bytes are read from the engine's charset 1 only while it is in
// memory and long enough; nothing is loaded for them.
TEST(ClassicCreditScript, TheMakersBytesComeFromTheEngineOnlyWhenItHoldsThem) {
  const struct {
    bool registered;
    int32_t size;  // 0: not in memory
    bool read;
  } cases[] = {{false, 0, false}, {true, 0, false}, {true, 2300, false}, {true, 2331, true}, {true, 4000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    vrask::resetVraskState();
    uint8_t out[317] = {};
    bool read = false;
    const vrask::EngineExit exit = vrask::runEngineJob([&] {
      vrask::initHeap(64);
      if (c.registered) vrask::registerResourceType(vrask::kResCharset, vrask::format::kTagCHAR, 4, "charset", true);
      if (c.size > 0) {
        uint8_t* block = vrask::allocGlob(vrask::kResCharset, 1, c.size);
        for (int32_t i = 0; i < c.size; ++i) block[i] = static_cast<uint8_t>(i * 7);
      }
      read = Credits::ReadClassicMakerBlock(out);
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
    EXPECT_EQ(read, c.read);
    if (c.read) {
      EXPECT_EQ(out[0], static_cast<uint8_t>(2014 * 7));
      EXPECT_EQ(out[316], static_cast<uint8_t>((2014 + 316) * 7));
    }
  }
  vrask::resetVraskState();
}

TEST(ClassicCreditScript, LoadsAsAResourceUnlessTheMakersBlockIsMissing) {
  vrask::resetVraskState();
  credits_testing::CreditsWorld world;
  qon::ResourceManager& manager = world.world.Manager();
  world.world.WriteFile("ui/credits/plain.credits.xml", credits_testing::CreditsBytes("section hold=1\nline A\n"));
  world.world.WriteFile("ui/credits/maker.credits.xml", credits_testing::CreditsBytes("section\nline MIRALDYNE\n"));
  qon::ResourceHandle plain =
      manager.GetByClass(kClassicCreditScriptClass, qon::String("ui/credits/plain.credits.xml"));
  qon::ResourceHandle maker =
      manager.GetByClass(kClassicCreditScriptClass, qon::String("ui/credits/maker.credits.xml"));
  ASSERT_TRUE(manager.EnsureLoaded(plain));
  const auto* script = static_cast<const Credits::ClassicCreditScript*>(plain.Get());
  EXPECT_EQ(script->Size(), 19u + 11u + 18u + 1u);
  EXPECT_FALSE(manager.EnsureLoaded(maker));  // no classic engine runs here
  plain.Reset();
  maker.Reset();
  manager.Update();
}

}  // namespace
