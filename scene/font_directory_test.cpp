/*
 * Checks the font directory from file bytes up to the chosen font resource. The FontDirectoryFile
 * tests feed Parse with bytes made by hand or by the tools' writer, then damage good files to see
 * which are refused whole and which lose one entry. The FontDirectory tests cover the screen
 * scale, the choice among entries without a resource manager, and last the full path through a
 * manager, where the directory sits in a handle shared by the whole program and has to be released
 * before the test ends.
 */
#include "scene/font_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/fixed_string.h"
#include "runtime/resource_manager.h"
#include "scene/presentation_types.h"
#include "scene/scene_test_support.h"
#include "tools/presentation/font_directory_writer.h"
#include "twodee/twodee_type_descriptors.h"

namespace {

FontDirectoryEntry Entry(uint8_t face, uint8_t style, uint16_t size, const char* name) {
  FontDirectoryEntry entry;
  entry.face = face;
  entry.style = style;
  entry.size = size;
  // The copy stops one byte short of the 32, and the entry starts zeroed, so the name keeps its
  // final zero; a name of 32 or more characters would be cut to 31.
  std::strncpy(entry.name, name, sizeof(entry.name) - 1);
  return entry;
}

std::vector<uint8_t> Written(const std::vector<FontDirectoryEntry>& entries) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(presentation_tools::WriteFontDirectory(entries, &bytes, &error)) << error;
  return bytes;
}

TEST(FontDirectoryFile, ReadsHandWrittenBytes) {
  // Count 1, then face 3, style 5 and the size bytes 0x18, 0x01, which read low byte first as
  // 0x0118 = 280. The resize fills the rest of the 32 name bytes with zeros.
  std::vector<uint8_t> bytes = {1, 0, 0, 0, 3, 0x05, 0x18, 0x01, 'f', 'o', 'n', 't', 's', '/', 'a', 0};
  bytes.resize(4 + 36, 0);
  std::vector<FontDirectoryEntry> entries;
  std::string error;
  ASSERT_TRUE(FontDirectory::Parse(bytes.data(), static_cast<uint32_t>(bytes.size()), &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].face, 3);
  EXPECT_EQ(entries[0].style, 5);
  EXPECT_EQ(entries[0].size, 0x0118);
  EXPECT_STREQ(entries[0].name, "fonts/a");
}

TEST(FontDirectoryFile, SourceWriterAndReaderAgree) {
  std::vector<FontDirectoryEntry> written;
  std::string error;
  ASSERT_TRUE(presentation_tools::ParseFontDirectorySource(
      "# face style size name\n1 0 16 fonts/body16\n\n1 0x3 24 fonts/body24bi\n2 1 40 fonts/title40\n", &written,
      &error))
      << error;
  const std::vector<uint8_t> bytes = Written(written);
  EXPECT_EQ(bytes.size(), 4u + 3 * 36);
  std::vector<FontDirectoryEntry> read;
  ASSERT_TRUE(FontDirectory::Parse(bytes.data(), static_cast<uint32_t>(bytes.size()), &read, &error));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1].style, 3);
  EXPECT_EQ(read[2].size, 40);
  EXPECT_STREQ(read[2].name, "fonts/title40");

  // Refused in turn: a missing name, a size above 65,535, a face above 255, a fifth field, and a
  // name of 32 characters, which leaves no room for its zero.
  for (const char* bad : {"1 0 16\n", "1 0 70000 fonts/a\n", "256 0 1 a\n", "1 0 16 a b\n",
                          "1 0 16 abcdefghijabcdefghijabcdefghij12\n"}) {
    EXPECT_FALSE(presentation_tools::ParseFontDirectorySource(bad, &written, &error)) << bad;
  }
}

TEST(FontDirectoryFile, FilesThatCannotBeReadWholeAreRefused) {
  const std::vector<uint8_t> good = Written({Entry(1, 0, 16, "a"), Entry(1, 0, 24, "b")});
  std::vector<uint8_t> countTooHigh = good;
  // Two entries make 4 + 2 * 36 = 76 bytes; a count of 3 would need 112.
  countTooHigh[0] = 3;
  // 36 times this count does not fit in 32 bits, so the size test has to hold for such a product
  // too.
  std::vector<uint8_t> hugeCount = {0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{"empty", {}},
                        {"short count", {1, 0, 0}},
                        {"count above the entries", countTooHigh},
                        {"count overflows", hugeCount},
                        {"cut entry", cut}};
  for (const Case& c : cases) {
    std::vector<FontDirectoryEntry> entries;
    std::string error;
    EXPECT_FALSE(FontDirectory::Parse(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &entries, &error))
        << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(entries.empty()) << c.what;
  }
  std::vector<FontDirectoryEntry> entries;
  std::string error;
  const std::vector<uint8_t> none = Written({});
  EXPECT_TRUE(FontDirectory::Parse(none.data(), 4, &entries, &error));
}

TEST(FontDirectoryFile, TrailingBytesAreNotReadAndAnUnendedNameFailsAlone) {
  const std::vector<uint8_t> good = Written({Entry(1, 0, 16, "a"), Entry(1, 0, 24, "b"), Entry(2, 1, 40, "c")});
  std::vector<uint8_t> trailing = good;
  trailing.insert(trailing.end(), {0xFF, 0xFF, 0xFF});
  std::vector<uint8_t> noZero = good;
  // Byte 44 is where entry 1's name starts: 4 for the count, 36 for entry 0 and 4 for face, style
  // and size. The 32 bytes end where entry 2 starts, and its first byte is 2, so no zero follows
  // directly to end the name by chance.
  std::memset(noZero.data() + 4 + 36 + 4, 'x', 32);  // entry 1
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* names;
  };
  const Case cases[] = {{"bytes after the entries", trailing, "a b c "}, {"entry 1's name has no end", noZero, "a c "}};
  for (const Case& c : cases) {
    std::vector<FontDirectoryEntry> entries;
    std::string error;
    // An exact copy: a read past the file shows under the sanitizers.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size()]);
    std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(FontDirectory::Parse(exact.get(), static_cast<uint32_t>(c.bytes.size()), &entries, &error))
        << c.what << ": " << error;
    std::string names;
    for (const FontDirectoryEntry& entry : entries) names += std::string(entry.name) + " ";
    EXPECT_EQ(names, c.names) << c.what;
  }
}

TEST(FontDirectory, ScaleIsTheSmallerRatioToA1280By720Screen) {
  EXPECT_EQ(FontDirectory::ScaleFor(1920, 1080), 1.5f);
  EXPECT_EQ(FontDirectory::ScaleFor(1280, 1024), 1.0f);
  EXPECT_EQ(FontDirectory::ScaleFor(640, 720), 0.5f);
}

TEST(FontDirectory, FindBestEntry) {
  constexpr uint8_t kBold = 1, kItalic = 2;
  struct Case {
    const char* what;
    std::vector<FontDirectoryEntry> entries;
    float scale;
    uint8_t face;
    int32_t size;
    uint8_t style;
    bool unscaled;
    int32_t expected;
  };
  const std::vector<FontDirectoryEntry> regular = {Entry(1, 0, 16, "r16"), Entry(1, 0, 24, "r24")};
  const std::vector<FontDirectoryEntry> boldOnly = {Entry(1, kBold | kItalic, 20, "bi20"), Entry(1, kBold, 30, "b30"),
                                                   Entry(1, kBold, 18, "b18")};
  // With boldOnly, a regular request finds no entry free of unwanted bits. The expected 2 at size
  // 20 means that the second search wants bold alone: bi20 has the exact size but adds italic, and
  // b18 at distance 2 beats b30 at 10. At scale 1.5 the 20 becomes 30, so b30 at distance 0 beats
  // b18 at 12.
  const Case cases[] = {
      {"equal distance, equal bits: the earlier", regular, 1.0f, 1, 20, 0, false, 0},
      {"nearest size", regular, 1.0f, 1, 23, 0, false, 1},
      {"the size is scaled first", regular, 1.5f, 1, 16, 0, false, 1},
      {"scaled size truncates", regular, 1.3f, 1, 15, 0, false, 0},  // 19.5 -> 19
      {"unscaled keeps the size", regular, 1.5f, 1, 16, 0, true, 0},
      {"bold asked, only regular: nearest regular", regular, 1.0f, 1, 25, kBold, false, 1},
      {"regular asked, only bold: fallback to bold sizes", boldOnly, 1.0f, 1, 20, 0, false, 2},
      {"fallback searches at the unscaled size again", boldOnly, 1.5f, 1, 20, 0, false, 1},  // 30 vs 18
      {"more wanted bits win at equal distance",
       {Entry(1, 0, 16, "r16"), Entry(1, kBold, 16, "b16")}, 1.0f, 1, 16, kBold, false, 1},
      {"another face is never taken", regular, 1.0f, 2, 16, 0, false, -1},
      {"empty directory", {}, 1.0f, 1, 16, 0, false, -1},
  };
  for (const Case& c : cases) {
    FontDirectory directory(c.entries, c.scale, nullptr);
    EXPECT_EQ(directory.FindBestEntry(c.face, c.size, c.style, c.unscaled), c.expected) << c.what;
  }
}

// The test looks at the font's key, not its contents, so a loader that yields nothing is enough.
void* LoadNothing(qon::ResourceManager*, const qon::String*, qon::ResourceLoadContext*) { return nullptr; }
void FreeNothing(void*) {}

TEST(FontDirectory, LoadsAsAResourceAndNamesItsFonts) {
  scene_test::DataFolder folder;
  folder.Write("fonts/fonts.dir", Written({Entry(1, 0, 16, "fonts/body16"), Entry(1, 0, 24, "fonts/body24")}));
  qon::ResourceManager manager(nullptr);
  manager.RegisterType("fontDirectory", kFontDirectoryClass, &LoadFontDirectoryResource, &FreeFontDirectoryResource);
  manager.RegisterType("font", TwoDee::kSpriteFontClass, &LoadNothing, &FreeNothing);

  ASSERT_TRUE(LoadFontDirectory(&manager));
  FontDirectory* directory = GetFontDirectory();
  ASSERT_NE(directory, nullptr);
  // Fixes the scale whatever the load set, so that 23 stays 23 and lies nearer to 24 than to 16.
  directory->SetScale(1.0f);
  const qon::ResourceHandle font = directory->FindBestFont(1, 23, 0, false);
  ASSERT_FALSE(font.IsNull());
  qon::FixedString<255> printed;
  font.GetEntry()->key.Print(printed);
  EXPECT_STREQ(printed.CStr(), "font://fonts/body24");
  EXPECT_TRUE(directory->FindBestFont(7, 23, 0, false).IsNull());
  // The directory pointer leads to the object behind the shared handle, so it must not be used
  // after the release and the Update below.
  ReleaseFontDirectory();
  EXPECT_EQ(GetFontDirectory(), nullptr);
  manager.Update();  // the directory is freed once nothing holds it

  folder.Write("fonts/fonts.dir", {2, 0, 0, 0});  // count 2, no entries
  EXPECT_FALSE(LoadFontDirectory(&manager));
  // The handle would outlive this test's manager unless it is emptied here, before the shutdown.
  ReleaseFontDirectory();
  manager.Shutdown();
}

}  // namespace
