// The credits object: the file read back as the writer wrote it and as the
// layout says byte by byte, the files the validation refuses, section timing
// (hand-overs, fades, long steps, scrolling), row layout, the fallbacks,
// drawing, and the resource type.
#include "scene/credits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "runtime/io/async_io.h"
#include "runtime/memory_manager.h"
#include "runtime/string.h"
#include "runtime/thread_manager.h"
#include "scene/credit_rows.h"
#include "scene/credits_format.h"
#include "scene/credits_test_support.h"
#include "scene/font_directory.h"
#include "scene/index.h"
#include "scene/presentation_index.h"
#include "scene/presentation_types.h"
#include "tools/assets/png_file.h"
#include "tools/presentation/bundle_writer.h"
#include "tools/remaster/index_source.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"

namespace {

using credits_testing::CreditsBytes;
using credits_testing::CreditsWorld;

std::unique_ptr<Credits::Credits> Build(const std::string& source) {
  const std::vector<uint8_t> bytes = CreditsBytes(source);
  std::string error;
  std::unique_ptr<Credits::Credits> credits =
      Credits::Credits::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "test.credits", &error);
  EXPECT_NE(credits, nullptr) << error;
  return credits;
}

template <typename RowType>
const RowType& RowOf(const Credits::Credits& credits, uint32_t section, uint32_t row) {
  const auto* typed = dynamic_cast<const RowType*>(credits.GetSection(section).rows.at(row).get());
  EXPECT_NE(typed, nullptr);
  return *typed;
}

// --- The file ---

TEST(CreditsFile, ReadsBackWhatTheWriterWrote) {
  CreditsWorld world;
  std::unique_ptr<Credits::Credits> credits = Build(
      "font 0 20 0\nfont 1 20 0\ncolour 80ff0000\ncolour ff00ff00\nimage Absent\n"
      "section align=bottom delay=0.5 hold=3 next=2 scroll=1 fadein=cut:0.25 fadeout=linear:1.5\n"
      "line \"Caf\xC3\xA9 \xE2\x84\xA2\" font=1 colour=1 align=right top=4 bottom=6\n"
      "pair Role Name gap=30 leftfont=1 leftcolour=1 leftv=centre rightv=bottom\n"
      "picture 0 logo width=100 height=-2\n"
      "line Unknown kind=9\n"
      "section\n");
  ASSERT_NE(credits, nullptr);
  ASSERT_EQ(credits->GetSectionCount(), 2u);
  const Credits::Section& s = credits->GetSection(0);
  EXPECT_EQ(s.verticalAlign, 2u);
  EXPECT_FLOAT_EQ(s.startDelay, 0.5f);
  EXPECT_FLOAT_EQ(s.holdTime, 3.0f);
  EXPECT_FLOAT_EQ(s.nextTime, 2.0f);
  EXPECT_EQ(s.scrolling, 1);
  EXPECT_EQ(s.fadeInMode, 0u);
  EXPECT_FLOAT_EQ(s.fadeInTime, 0.25f);
  EXPECT_EQ(s.fadeOutMode, 1u);
  EXPECT_FLOAT_EQ(s.fadeOutTime, 1.5f);
  ASSERT_EQ(s.rows.size(), 3u);  // the entry of kind 9 makes no row
  const auto& line = RowOf<Credits::TextRow>(*credits, 0, 0);
  EXPECT_STREQ(line.text.CStr(), "Caf\xE9 \x99");  // Latin-1, the trade mark as 153
  EXPECT_EQ(line.font, 1u);
  EXPECT_EQ(line.colour, 1u);
  EXPECT_EQ(line.align, 2u);
  EXPECT_FLOAT_EQ(line.topMargin, 4.0f);
  EXPECT_FLOAT_EQ(line.bottomMargin, 6.0f);
  const auto& pair = RowOf<Credits::CreditsRow>(*credits, 0, 1);
  EXPECT_STREQ(pair.leftText.CStr(), "Role");
  EXPECT_STREQ(pair.rightText.CStr(), "Name");
  EXPECT_FLOAT_EQ(pair.gap, 30.0f);
  EXPECT_EQ(pair.leftFont, 1u);
  EXPECT_EQ(pair.leftColour, 1u);
  EXPECT_EQ(pair.leftVerticalAlign, 1u);
  EXPECT_EQ(pair.rightVerticalAlign, 2u);
  const auto& picture = RowOf<Credits::ImageRow>(*credits, 0, 2);
  EXPECT_EQ(picture.image, 0u);
  EXPECT_EQ(picture.spriteHash, qon::HashName("logo"));
  EXPECT_FLOAT_EQ(picture.width, 100.0f);
  EXPECT_FLOAT_EQ(picture.height, -2.0f);
  EXPECT_TRUE(credits->GetSection(1).rows.empty());

  ASSERT_EQ(credits->GetFontCount(), 2u);
  EXPECT_EQ(credits->GetFontDescriptor(1).face, 1u);
  EXPECT_EQ(credits->GetFontDescriptor(1).size, 20u);
  EXPECT_TRUE(credits->GetFont(0).IsReady());  // found in the directory and loaded
  ASSERT_EQ(credits->GetColourCount(), 2u);
  const qon::Colour red = credits->GetColour(0);
  EXPECT_FLOAT_EQ(red.r, 1.0f);
  EXPECT_FLOAT_EQ(red.g, 0.0f);
  EXPECT_NEAR(red.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(credits->GetImageCount(), 1u);
  EXPECT_TRUE(credits->GetImage(0).IsNull());  // no root indexes here
}

// One section with one text line, laid out by hand: header (32), the section
// at 32 (44), the fonts at 76 (12), the colours at 88 (4), the entry at 92
// (72), the text "Hi" at 164, ending the file.
std::vector<uint8_t> HandFile() {
  std::vector<uint8_t> b(167, 0);
  auto put = [&b](uint32_t at, uint32_t v) {
    if (at + 4 <= b.size()) qon::StoreLE32(b.data() + at, v);
  };
  auto putF = [&put](uint32_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put(at, bits);
  };
  put(0, 1);
  put(4, 28);   // 4 + 28 = 32
  put(8, 1);
  put(12, 64);  // 12 + 64 = 76
  put(16, 1);
  put(20, 68);  // 20 + 68 = 88
  put(32 + 0, 1);
  putF(32 + 8, 2.0f);
  putF(32 + 12, -1.0f);
  put(32 + 16, 1);
  put(32 + 24, 1);
  put(32 + 36, 1);
  put(32 + 40, 92 - 72);  // 72 + 20 = 92
  put(76, 0);
  put(80, 20);
  put(88, 0xFFFFFFFFu);
  put(92 + 0, 1);
  put(92 + 4, 164 - 96);  // 96 + 68 = 164
  put(92 + 24, 1);
  b[164] = 'H';
  b[165] = 'i';
  return b;
}

TEST(CreditsFile, TheWriterLaysOutAHandComputedFileAndTheReaderReadsIt) {
  CreditsWorld world;
  const std::vector<uint8_t> hand = HandFile();
  EXPECT_EQ(CreditsBytes("font 0 20 0\ncolour ffffffff\n"
                         "section align=centre hold=2 next=-1 fadein=linear:0 fadeout=linear:0\nline Hi\n"),
            hand);
  std::string error;
  auto credits = Credits::Credits::FromBytes(hand.data(), static_cast<uint32_t>(hand.size()), "hand", &error);
  ASSERT_NE(credits, nullptr) << error;
  EXPECT_STREQ(RowOf<Credits::TextRow>(*credits, 0, 0).text.CStr(), "Hi");
  EXPECT_FLOAT_EQ(credits->GetSection(0).holdTime, 2.0f);
}

// Every reference is checked against the block before anything is read.
TEST(CreditsFile, CorruptFilesAreRefusedNamingTheField) {
  const std::vector<uint8_t> good = HandFile();
  auto with = [&good](uint32_t at, uint32_t value) {
    std::vector<uint8_t> b = good;
    if (at + 4 <= b.size()) qon::StoreLE32(b.data() + at, value);
    return b;
  };
  std::vector<uint8_t> unended = good;
  unended.resize(166);  // "Hi" without its zero
  std::vector<uint8_t> cut = good;
  cut.resize(20);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* field;
  } cases[] = {
      {"no header", {}, "Credits"},
      {"cut header", cut, "Credits"},
      {"sections past the end", with(4, 200), "Credits.sections"},
      {"sections before the block", with(4, static_cast<uint32_t>(-8)), "Credits.sections"},
      {"section count x size past the end", with(0, 4), "Credits.sections"},
      {"a huge section count", with(0, 0x10000000u), "Credits.sections"},
      {"fonts past the end", with(8, 20), "Credits.fonts"},
      {"colours past the end", with(16, 100), "Credits.colours"},
      {"images past the end", with(28, 200), "Credits.images"},
      {"entries past the end", with(32 + 36, 2), "CreditsSection.entries"},
      {"entries before the block", with(32 + 40, static_cast<uint32_t>(-200)), "CreditsSection.entries"},
      {"a text outside", with(92 + 4, 1000), "CreditsEntry.line"},
      {"a text without its end", unended, "CreditsEntry.line"},
      {"a right text outside", with(92 + 12, static_cast<uint32_t>(-500)), "CreditsEntry.right"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(Credits::Credits::FromBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "bad.credits",
                                          &error),
              nullptr);
    EXPECT_NE(error.find("bad.credits"), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
  // Two arrays over the same bytes take more than the block holds: refused
  // rather than walked twice.
  std::vector<uint8_t> twice = good;
  qon::StoreLE32(twice.data() + 24, 30);  // 30 images of 4 bytes from the header on
  qon::StoreLE32(twice.data() + 28, static_cast<uint32_t>(-28));
  std::string error;
  EXPECT_EQ(Credits::Credits::FromBytes(twice.data(), static_cast<uint32_t>(twice.size()), "bad.credits", &error),
            nullptr);
  EXPECT_FALSE(error.empty());
}

// --- Timing ---

// Section 0 fades in over 1 s and holds 5 s; the next starts after its
// next-section time (while it holds) or, with a negative one, when it starts
// fading out.
TEST(CreditsTiming, TheNextSectionStartsAfterItsTimeOrWhenTheCurrentFadesOut) {
  CreditsWorld world;
  const struct {
    const char* next;
    float startsAt;
    int32_t firstState;
  } cases[] = {{"2.0", 2.5f, Credits::Section::kHolding}, {"-1.0", 6.0f, Credits::Section::kFadingOut}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next);
    auto credits = Build(std::string("font 0 20 0\nsection hold=5 fadein=linear:1 fadeout=linear:1 next=") + c.next +
                         "\nline A\nsection hold=1 next=0\nline B\n");
    ASSERT_NE(credits, nullptr);
    credits->SetArea(0, 0, 1280, 720);
    credits->Start();
    EXPECT_EQ(credits->GetCurrentSection(), 0);
    float t = 0.0f;
    while (credits->GetCurrentSection() == 0 && t < 20.0f) {
      credits->Update(0.5f);
      t += 0.5f;
    }
    EXPECT_FLOAT_EQ(t, c.startsAt);
    EXPECT_EQ(credits->GetSection(0).state, c.firstState);
    EXPECT_EQ(credits->GetActive(), (std::vector<uint32_t>{0, 1}));  // both on screen
    // The last section has started: nothing is left to start.
    credits->Update(0.5f);
    EXPECT_EQ(credits->GetCurrentSection(), -1);
  }
}

TEST(CreditsTiming, SectionsLeaveTheListWhenTheyHaveFadedOut) {
  CreditsWorld world;
  auto credits = Build("section hold=1 fadein=linear:1 fadeout=linear:1\nline A\n");
  ASSERT_NE(credits, nullptr);
  credits->SetArea(0, 0, 1280, 720);
  credits->Start();
  credits->Update(1.0f);  // faded in
  EXPECT_FLOAT_EQ(credits->GetSection(0).alpha, 1.0f);
  credits->Update(1.0f);  // held
  credits->Update(0.5f);
  EXPECT_FLOAT_EQ(credits->GetSection(0).alpha, 0.5f);
  EXPECT_EQ(credits->GetCurrentSection(), -1);  // the only section fades out: none is left to start
  credits->Update(0.5f);
  EXPECT_EQ(credits->GetSection(0).state, Credits::Section::kIdle);
  EXPECT_TRUE(credits->GetActive().empty());
}

TEST(CreditsTiming, FadeModesDelaysAndLongSteps) {
  CreditsWorld world;
  auto credits = Build(
      "section delay=1 hold=1 fadein=cut:0.5 fadeout=cut:0.5\nline A\n"
      "section hold=1 fadein=7:1\nline B\n");
  ASSERT_NE(credits, nullptr);
  credits->SetArea(0, 0, 1280, 720);
  credits->Start();
  Credits::Section& s = credits->GetSection(0);
  EXPECT_EQ(s.state, Credits::Section::kWaiting);
  credits->Update(0.75f);
  EXPECT_EQ(s.state, Credits::Section::kWaiting);
  credits->Update(0.25f);  // the delay is over
  EXPECT_EQ(s.state, Credits::Section::kFadingIn);
  EXPECT_FLOAT_EQ(s.alpha, 0.0f);
  credits->Update(0.25f);
  EXPECT_FLOAT_EQ(s.alpha, 0.0f);  // a cut keeps 0 for the whole fade time
  credits->Update(0.25f);
  EXPECT_FLOAT_EQ(s.alpha, 1.0f);  // then jumps
  EXPECT_EQ(s.state, Credits::Section::kHolding);
  // A step of 5 s counts as one frame.
  const float before = s.elapsed;
  credits->Update(5.0f);
  EXPECT_NEAR(s.elapsed - before, 1.0f / 60.0f, 1e-6f);
  credits->Update(1.0f);  // held: the cut fade-out keeps alpha 1
  EXPECT_EQ(s.state, Credits::Section::kFadingOut);
  EXPECT_FLOAT_EQ(s.alpha, 1.0f);
  credits->Update(0.5f);
  EXPECT_FLOAT_EQ(s.alpha, 0.0f);
  // A fade mode the format does not know leaves its section as it is.
  const Credits::Section& unknown = credits->GetSection(1);
  ASSERT_EQ(credits->GetCurrentSection(), 1);  // started when the first began to fade out
  credits->Update(1.0f);
  credits->Update(1.0f);
  EXPECT_EQ(unknown.state, Credits::Section::kFadingIn);
  EXPECT_FLOAT_EQ(unknown.alpha, 0.0f);
}

// Three rows of 20 pixels in an area 100 high: the rows start just below the
// area and move up at (60 + 100 / 10) / 300 pixels a second; the section
// holds until its last row has left the top, then fades out.
TEST(CreditsTiming, AScrollingSectionRollsUntilItsLastRowHasGone) {
  CreditsWorld world;
  auto credits = Build("font 0 20 0\nsection scroll=1 fadeout=linear:1 hold=99\nline A\nline B\nline C\n");
  ASSERT_NE(credits, nullptr);
  credits->SetArea(0, 0, 1280, 100);
  credits->Start();
  const Credits::Section& s = credits->GetSection(0);
  EXPECT_EQ(s.state, Credits::Section::kHolding);
  EXPECT_FLOAT_EQ(s.offset.y, 100.0f);
  credits->Update(1.0f);
  EXPECT_NEAR(s.offset.y, 100.0f - 70.0f / 300.0f, 1e-4f);
  for (int second = 1; second < 515; ++second) credits->Update(1.0f);
  EXPECT_EQ(s.firstVisibleRow, 1u);  // the first row's bottom passed the top at 514.3 s
  for (int second = 515; second < 685; ++second) credits->Update(1.0f);
  EXPECT_EQ(s.state, Credits::Section::kHolding);  // at 685 s the last row's bottom is still 0.17 below the top
  credits->Update(1.0f);
  EXPECT_EQ(s.state, Credits::Section::kFadingOut);
  EXPECT_EQ(s.firstVisibleRow, 3u);
}

TEST(CreditsTiming, StartWithoutSectionsAndStop) {
  CreditsWorld world;
  auto empty = Build("font 0 20 0\n");
  ASSERT_NE(empty, nullptr);
  empty->Start();
  EXPECT_EQ(empty->GetCurrentSection(), -1);
  empty->Update(1.0f);
  EXPECT_TRUE(empty->GetActive().empty());

  auto credits = Build("section hold=9\nline A\n");
  ASSERT_NE(credits, nullptr);
  credits->Start();
  EXPECT_EQ(credits->GetActive().size(), 1u);
  credits->Stop();
  EXPECT_EQ(credits->GetCurrentSection(), -1);
  EXPECT_TRUE(credits->GetActive().empty());
  EXPECT_EQ(credits->GetSection(0).state, Credits::Section::kIdle);
}

// --- Layout ---

TEST(CreditsLayout, APairSitsEitherSideOfTheCentre) {
  CreditsWorld world;
  auto credits = Build(
      "font 0 20 0\nsection align=centre hold=9\n"
      "pair LEFTWIDE AB gap=30 leftv=centre rightv=bottom top=10 bottom=10\n");
  ASSERT_NE(credits, nullptr);
  credits->SetArea(0, 0, 1280, 720);
  credits->Start();
  const auto& pair = RowOf<Credits::CreditsRow>(*credits, 0, 0);
  EXPECT_FLOAT_EQ(pair.size.x, 2.0f * 80.0f + 30.0f);  // twice the wider text, and the gap
  EXPECT_FLOAT_EQ(pair.size.y, 40.0f);                 // 20 and the margins
  EXPECT_FLOAT_EQ(pair.rightPosition.x, 640.0f + 15.0f);
  EXPECT_FLOAT_EQ(pair.leftPosition.x, 640.0f - 15.0f - 80.0f);
  EXPECT_FLOAT_EQ(pair.position.x, pair.leftPosition.x);
  EXPECT_FLOAT_EQ(pair.position.y, 10.0f);
  EXPECT_FLOAT_EQ(pair.leftPosition.y, 10.0f + 10.0f);   // centred in the 40 of the row
  EXPECT_FLOAT_EQ(pair.rightPosition.y, 10.0f + 20.0f);  // at its bottom
  EXPECT_FLOAT_EQ(credits->GetSection(0).offset.y, (720.0f - 40.0f) * 0.5f);
}

TEST(CreditsLayout, LinesAlignAndMarginsFollowTheScreen) {
  CreditsWorld world(1920, 1080);  // one virtual unit is 1.5 pixels
  auto credits = Build(
      "font 0 20 0\nsection align=bottom hold=9\n"
      "line ABC align=left top=10\nline ABC align=centre bottom=20\nline ABC align=right\n");
  ASSERT_NE(credits, nullptr);
  credits->SetArea(0, 0, 1000, 500);
  credits->Start();
  const Credits::Section& s = credits->GetSection(0);
  const float expectedX[] = {0.0f, (1000.0f - 30.0f) * 0.5f, 1000.0f - 30.0f};
  const float expectedY[] = {15.0f, 35.0f, 85.0f};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(s.rows[i]->position.x, expectedX[i]) << i;
    EXPECT_FLOAT_EQ(s.rows[i]->position.y, expectedY[i]) << i;
  }
  EXPECT_FLOAT_EQ(s.contentHeight, 35.0f + 50.0f + 20.0f);
  EXPECT_FLOAT_EQ(s.offset.y, 500.0f - s.contentHeight);
  // A new area places the running section again.
  credits->SetArea(0, 0, 600, 500);
  EXPECT_FLOAT_EQ(s.rows[2]->position.x, 600.0f - 30.0f);
}

TEST(CreditsLayout, FontsColoursAndImagesFallBack) {
  CreditsWorld world;
  auto none = Build("section\n");
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->GetFont(0).IsNull());
  const qon::Colour white = none->GetColour(3);
  EXPECT_FLOAT_EQ(white.r + white.g + white.b + white.a, 4.0f);
  EXPECT_TRUE(none->GetImage(0).IsNull());

  auto credits = Build("font 0 20 0\nfont 9 20 0\ncolour ff102030\ncolour ff405060\nimage Absent\nsection\n");
  ASSERT_NE(credits, nullptr);
  const qon::ResourceHandle first = credits->GetFont(0);
  EXPECT_FALSE(first.IsNull());
  EXPECT_TRUE(credits->GetFont(1).IsNull());  // face 9 is not in the directory
  for (int32_t index : {-1, 2, 1000}) {
    EXPECT_EQ(credits->GetFont(index).GetEntry(), first.GetEntry()) << index;
    EXPECT_FLOAT_EQ(credits->GetColour(index).r, 0x10 / 255.0f) << index;
    EXPECT_TRUE(credits->GetImage(index).IsNull()) << index;
  }
  EXPECT_FLOAT_EQ(credits->GetColour(1).r, 0x40 / 255.0f);
}

// Fonts are chosen for the screen: the directory's scale is brought up to
// date before the choice only on a 5:4 screen, always after it, and again at
// every SetArea.
TEST(CreditsLayout, FontsFollowTheDirectoryScale) {
  const struct {
    uint32_t width, height;
    const char* builtWith;
  } cases[] = {{1280, 1024, "fonts/body.font"},  // 5:4: the stale scale of 2 is replaced first
               {1280, 720, "fonts/big.font"}};   // 16:9: the stale scale still doubles the size
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    CreditsWorld world(c.width, c.height);
    FontDirectory* directory = GetFontDirectory();
    ASSERT_NE(directory, nullptr);
    directory->SetScale(2.0f);
    auto credits = Build("font 5 20 0\nsection\nline A\n");
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->GetFont(0).GetEntry(), TwoDee::GetFont(c.builtWith).GetEntry());
    EXPECT_FLOAT_EQ(directory->GetScale(), 1.0f);  // brought up to date after the choice
    directory->SetScale(2.0f);
    credits->SetArea(0, 0, 1280, 720);  // chooses again at the screen's own scale
    EXPECT_EQ(credits->GetFont(0).GetEntry(), TwoDee::GetFont("fonts/body.font").GetEntry());
    EXPECT_TRUE(credits->GetFont(0).IsReady());
  }
}

// --- Pictures ---

class CreditsPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Assets::EncodePng(Assets::AssetImage::Solid(64, 32, 0x808080FFu), png, error)) << error;
    world_.world.WriteFile("textures/sheet.png", png);
    presentation_tools::BundleSource bundle;
    ASSERT_TRUE(presentation_tools::ParseBundleSource("sprite logo textures/sheet.png 0 0 40 20\n", &bundle, &error));
    world_.world.WriteFile("ui/pictures.bundle", presentation_tools::WriteBundle(bundle));
    IndexSource index;
    world_.world.WriteFile("ui/later.bundle", presentation_tools::WriteBundle(bundle));
    ASSERT_TRUE(ParseIndexSource("bundle Pictures ui/pictures.bundle\nbundle Later ui/later.bundle\n", &index,
                                 &error)) << error;
    world_.world.WriteFile(kRootIndexName, WriteIndex(index));
    if (!qon::ThreadManager::Instance().IsInitialized()) {
      ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
    }
    ASSERT_TRUE(qon::AsyncIO::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap()));
    ASSERT_TRUE(CreateRootIndexList(&world_.world.Manager(), {qon::String(kRootIndexName)}));
    bundle_ = Index::Find("Pictures", false);  // loaded now, as an open menu keeps its bundle
    ASSERT_TRUE(bundle_.IsReady());
  }
  void TearDown() override {
    bundle_.Reset();
    DestroyRootIndexList();
    world_.world.Manager().Update();
    qon::AsyncIO::Instance().Shutdown();
    qon::ThreadManager::Instance().ReleaseFinishedThreads();
  }

  CreditsWorld world_;
  qon::ResourceHandle bundle_;
};

TEST_F(CreditsPictures, APictureTakesItsSizeFromTheSpriteWhereTheFileGivesNone) {
  auto credits = Build(
      "image Pictures\nimage Later\nsection align=top hold=9\n"
      "picture 0 logo\npicture 0 logo width=100\npicture 0 logo height=30\npicture 0 logo width=7 height=9\n"
      "picture 1 logo width=100\npicture 0 absent width=100\npicture 5 logo\n");
  ASSERT_NE(credits, nullptr);
  EXPECT_FALSE(credits->GetImage(1).IsNull());
  EXPECT_FALSE(credits->GetImage(1).IsReady());  // looked up, never loaded
  credits->SetArea(0, 0, 1280, 720);
  credits->Start();
  const struct {
    float width, height;
  } expected[] = {{40, 20}, {100, 50}, {60, 30}, {7, 9}, {0, 0}, {0, 0}, {0, 0}};
  for (uint32_t i = 0; i < 7; ++i) {
    EXPECT_FLOAT_EQ(credits->GetSection(0).rows[i]->size.x, expected[i].width) << i;
    EXPECT_FLOAT_EQ(credits->GetSection(0).rows[i]->size.y, expected[i].height) << i;
  }
  TwoDee::SpriteBuffer buffer(64, 0, false, false);
  credits->Update(0.0f);
  credits->Draw(&buffer);
  EXPECT_EQ(buffer.GetCount(), 4u);  // the pictures that were found
  buffer.Clear();
}

// --- Drawing ---

TEST(CreditsDrawing, RowsDrawWithTheSectionAlphaUntilOneIsBelowTheArea) {
  CreditsWorld world;
  auto credits = Build(
      "font 0 20 0\ncolour 80ffffff\nsection align=top hold=9 fadein=linear:2\n"
      "line A align=left\nline B align=left\nline C align=left\nline D align=left\nline E align=left\n");
  ASSERT_NE(credits, nullptr);
  credits->SetArea(10.25f, 5.0f, 1280, 50);
  credits->Start();
  credits->Update(1.0f);  // half faded in
  TwoDee::SpriteBuffer buffer(64, 0, false, false);
  credits->Draw(&buffer);
  // Rows at 0, 20, 40 and 60: the one at 60 lies below the area of 50 and is the last drawn.
  ASSERT_EQ(buffer.GetCount(), 4u);
  EXPECT_FLOAT_EQ(buffer.GetRecord(0).corners[0].x, 10.0f);  // floor(10.25 + 0.5)
  EXPECT_FLOAT_EQ(buffer.GetRecord(1).corners[0].y, 5.0f + 20.0f);
  EXPECT_NEAR(buffer.GetRecord(0).colours[0].a, 0.5f * 128.0f / 255.0f, 1e-5f);
  buffer.Clear();
}

// --- The resource type ---

TEST(CreditsResource, LoadsFromItsFileAndRefusesABrokenOne) {
  CreditsWorld world;
  qon::ResourceManager& manager = world.world.Manager();
  world.world.WriteFile("ui/credits/credits.credits.xml", CreditsBytes("font 0 20 0\nsection hold=1\nline A\n"));
  std::vector<uint8_t> broken = HandFile();
  broken.resize(100);
  world.world.WriteFile("ui/credits/broken.credits.xml", broken);
  qon::ResourceHandle good = manager.GetByClass(kCreditsClass, qon::String("ui/credits/credits.credits.xml"));
  qon::ResourceHandle bad = manager.GetByClass(kCreditsClass, qon::String("ui/credits/broken.credits.xml"));
  qon::ResourceHandle missing = manager.GetByClass(kCreditsClass, qon::String("ui/credits/none.credits.xml"));
  EXPECT_TRUE(manager.EnsureLoaded(good));
  EXPECT_FALSE(manager.EnsureLoaded(bad));
  EXPECT_FALSE(manager.EnsureLoaded(missing));
  Credits::Credits* credits = GetReadyCredits(good);
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(credits->GetSectionCount(), 1u);
  EXPECT_EQ(GetReadyCredits(bad), nullptr);
  EXPECT_EQ(GetReadyCredits(world.world.Manager().GetByClass(kPresentationBundleClass, qon::String("x"))), nullptr);
  good.Reset();
  bad.Reset();
  missing.Reset();
  manager.Update();
}

}  // namespace
