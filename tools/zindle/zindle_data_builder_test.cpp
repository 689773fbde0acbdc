/*
 * Checks the run encoders, the box matrix, the built index and room records, and the errors for
 * input that must be refused. Most builder tests feed source text through the build helper, which
 * parses it, assembles the scripts and builds the data in memory, and then read the bytes back at
 * computed offsets. The encoder tests decode the runs with small decoders written here and compare
 * the result with the input. No data files are written.
 */
#include "tools/zindle/zindle_data_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/byte_order.h"
#include "tools/zindle/run_encoder.h"
#include "tools/zindle/zindle_assembler.h"
#include "zindle/zindle_format.h"

namespace {

using zindle_builder::ZindleData;
using zindle_builder::ZindleSource;

// Runs the whole chain and stops at the first step that fails, leaving that step's message in
// error. The assembled units have to be added to the source before the build, as the records take
// their code from there.
bool build(const std::string& text, ZindleData* data, std::string* error, const std::string& scripts = "") {
  ZindleSource source;
  std::vector<zindle_asm::AssembledUnit> units;
  return zindle_builder::ParseZindleSource(text, "", &source, error) && zindle_asm::AssembleUnits(scripts, &units, error) &&
         zindle_asm::AddUnitsToSource(units, &source, error) && zindle_builder::BuildZindleData(source, data, error);
}

// Decodes colour runs as the interpreter does, with a copy-left pixel in a
// forbidden pixel column marked as -1.
std::vector<int> decodeColourRuns(const std::vector<uint8_t>& runs, size_t pixels, int rows, int columnWidth) {
  std::vector<int> out;
  size_t at = 0;
  while (out.size() < pixels && at < runs.size()) {
    const uint8_t b = runs[at++];
    const bool copy = b & 0x80;
    int length = copy ? (b & 0x7F) : (b >> 4);
    // A length of 0 in the control byte means that the real length is in the byte after it, which
    // is how runs too long for the short field are stored.
    if (length == 0) length = runs[at++];
    for (int i = 0; i < length && out.size() < pixels; ++i) {
      const size_t x = out.size() / rows;
      if (!copy) {
        out.push_back(b & 15);
      } else if (x == 0 || (columnWidth > 0 && x % columnWidth == 0)) {
        // No pixel has the value -1, so a copy in a forbidden column shows up as a mismatch in the
        // caller's comparison.
        out.push_back(-1);
      } else {
        // In column order the pixel to the left lies exactly one column, that is rows entries,
        // back.
        out.push_back(out[out.size() - rows]);
      }
    }
  }
  return out;
}

TEST(ZindleRunEncoder, ColourRunsDecodeToTheirPixelsAndNeverCopyAcrossARoomColumnsEdge) {
  // 24 pixel columns of 16 rows with repeats to the left and long runs.
  const int rows = 16;
  std::vector<uint8_t> pixels;
  for (int x = 0; x < 24; ++x) {
    // The colour depends only on y in the first 20 columns, so each repeats the one before it. The
    // last 4 columns are a single colour, which gives long plain runs.
    for (int y = 0; y < rows; ++y) pixels.push_back(static_cast<uint8_t>(x < 20 ? (y * 7) % 16 : 3));
  }
  // Width 0 forbids copying only in column 0; width 8 also forbids it in columns 8 and 16.
  for (const int width : {0, 8}) {
    const std::vector<uint8_t> runs = zindle_builder::EncodeColourRuns(pixels, rows, width);
    const std::vector<int> decoded = decodeColourRuns(runs, pixels.size(), rows, width);
    ASSERT_EQ(decoded.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(decoded[i], pixels[i]) << width << " at " << i;
    EXPECT_LT(runs.size(), pixels.size() / 2);  // the repeats were copied
  }
}

TEST(ZindleRunEncoder, MaskAndLimbRunsDecodeToTheirBytes) {
  std::vector<uint8_t> bytes = {1, 2, 3, 3, 3, 3, 4};
  // A repeat count has seven bits, at most 127, so 300 equal bytes need at least three runs.
  bytes.insert(bytes.end(), 300, 0xF0);
  bytes.push_back(9);
  const std::vector<uint8_t> runs = zindle_builder::EncodeMaskRuns(bytes);
  std::vector<uint8_t> decoded;
  for (size_t at = 0; at < runs.size();) {
    const uint8_t b = runs[at++];
    if (b & 0x80) {
      decoded.insert(decoded.end(), b & 0x7F, runs[at++]);
    } else {
      decoded.insert(decoded.end(), runs.begin() + static_cast<long>(at), runs.begin() + static_cast<long>(at + b));
      at += b;
    }
  }
  EXPECT_EQ(decoded, bytes);
  std::vector<uint8_t> codes(40, 0);
  codes.insert(codes.end(), 5, 9);
  const std::vector<uint8_t> limb = zindle_builder::EncodeLimbRuns(codes);
  // Limb runs hold the colour in the high four bits and the length in the low four, the reverse of
  // colour runs. 40 does not fit four bits, so the length is 0 and 40 follows; five pixels of
  // colour 9 fit in 0x95.
  EXPECT_EQ(limb, (std::vector<uint8_t>{0x00, 40, 0x95}));
}

TEST(ZindleDataBuilder, TheBoxMatrixNamesTheFirstBoxOnTheShortestWay) {
  const auto m = zindle_builder::BoxMatrix(4, {{0, 1}, {1, 2}, {0, 2}});
  // The direct link 0-2 wins over the way through box 1. Box 3 has no links, so it is 255 in both
  // directions.
  EXPECT_EQ(m[0][2], 2);
  EXPECT_EQ(m[2][0], 0);
  EXPECT_EQ(m[0][1], 1);
  EXPECT_EQ(m[1][1], 1);
  EXPECT_EQ(m[0][3], 255);
  EXPECT_EQ(m[3][0], 255);
  const auto line = zindle_builder::BoxMatrix(3, {{0, 1}, {1, 2}});
  EXPECT_EQ(line[0][2], 1);
}

TEST(ZindleDataBuilder, TheIndexNumbersItsEntriesAndPointsIntoTheDataFiles) {
  ZindleData data;
  std::string error;
  ASSERT_TRUE(build(R"(objects 5
object 3 owner=2 state=1
room 2 width=320 disk=4
art dot
1
end
costume 3 file=2
costume-picture 3 limb=0 index=0 art=dot
sound 7 file=2 hex=7f000000
)",
                    &data, &error, "script 4 file=2\n  end-script\nend\n"))
      << error;
  const std::vector<uint8_t>& index = data.files[0];
  // The walk starts after the leading word. From there each part is found by adding the sizes of
  // the parts before it, so a change in the index layout shifts every later check.
  size_t at = 2;
  EXPECT_EQ(qon::LoadLE16(&index[at]), 5);
  at += 2;
  EXPECT_EQ(index[at + 3], 0x12);  // owner 2, state 1
  at += 5;
  EXPECT_EQ(index[at], 3);  // rooms 0 to 2
  EXPECT_EQ(index[at + 1 + 2], '4');
  // The room part is a count byte, then a disk character and an offset word for each of 3 rooms: 1
  // + 3 * 3 = 10 bytes. The resource tables also use 3 bytes per entry.
  at += 1 + 3 * 3;
  EXPECT_EQ(index[at], 4);  // costumes 0 to 3
  EXPECT_EQ(index[at + 1 + 3], 2);
  // Skips the count byte, the 4 file numbers and the offsets of costumes 0 to 2.
  const uint16_t costumeAt = qon::LoadLE16(&index[at + 1 + 4 + 2 * 3]);
  const std::vector<uint8_t>& file = data.files[2];
  // A record's first word is its size, so the room's size is also where the next record starts.
  EXPECT_EQ(costumeAt, qon::LoadLE16(file.data()));  // right after the room
  EXPECT_EQ(file[costumeAt + 5], 'X');
  EXPECT_EQ(file[costumeAt + 3], 3);
  at += 1 + 3 * 4;
  EXPECT_EQ(index[at], 5);  // scripts 0 to 4
  EXPECT_EQ(index[at + 1 + 4], 2);
  at += 1 + 3 * 5;
  EXPECT_EQ(index[at], 8);  // sounds 0 to 7
  EXPECT_EQ(index[at + 1 + 7], 2);
  // A number with neither a room nor a resource gets no file at all.
  EXPECT_EQ(data.files.count(1), 0u);
}

// Source and script text that must be refused, with a piece of the message expected for it.
struct RefusalCase {
  const char* name;
  std::string source;
  std::string scripts;
  const char* message;
};

TEST(ZindleDataBuilder, RefusesWhatTheInterpreterCannotHold) {
  // With its end byte the name takes 241 bytes, so the verb's code can no longer start by byte
  // 255.
  std::string longName(240, 'a');
  std::string manyBoxes = "room 1 width=320\n";
  for (int b = 0; b < 17; ++b) manyBoxes += "box 1 " + std::to_string(b) + " top=0 bottom=1 top-left=0 top-right=1 bottom-left=0 bottom-right=1\n";
  // Many cases sit just past a limit: 1288 pixels are 161 columns, 312 are 39, and room 61 follows
  // the last valid one.
  const RefusalCase cases[] = {
      {"wider than 160 columns", "room 1 width=1288\n", "", "multiple of 8 from 320 to 1280"},
      {"narrower than the view", "room 1 width=312\n", "", "multiple of 8"},
      {"not whole columns", "room 1 width=324\n", "", "multiple of 8"},
      {"height other than 128", "room 1 width=320 height=120\n", "", "128"},
      {"room 61", "room 61 width=320\n", "", "rooms are 1-60"},
      {"costume 41", "costume 41 file=1\n", "", "costumes are 1-40"},
      {"script 180", "", "script 180 file=1\n  end-script\nend\n", "scripts are 0-179"},
      {"sound 120", "sound 120 file=1\n", "", "sounds are 1-119"},
      {"data file 100", "sound 3 file=100\n", "", "data files are 1-99"},
      {"object 780", "room 1 width=320\nroom-object 1 780 column=0 row=0 width=1 height=1\n", "", "0-779"},
      {"17 boxes", manyBoxes, "", "16 walk boxes"},
      {"verb code past byte 255", "room 1 width=320\nroom-object 1 5 column=0 row=0 width=1 height=1 name=\"" + longName + "\"\n",
       "verb 1 5 1\n  yield\nend\n", "past byte 255"},
      {"walk-to row not whole", "room 1 width=320\nroom-object 1 5 column=0 row=0 width=1 height=1 walk=3,6\n", "",
       "multiple of 4"},
      {"picture of the wrong size", "art one\n1\nend\nroom 1 width=320\nroom-object 1 5 column=0 row=0 width=1 height=1 picture=one\n",
       "", "8 x 8"},
  };
  for (const RefusalCase& c : cases) {
    ZindleData data;
    std::string error;
    EXPECT_FALSE(build(c.source, &data, &error, c.scripts)) << c.name;
    // Matching the message proves that the build failed for the intended reason and not over some
    // other mistake in the text.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

TEST(ZindleDataBuilder, RoomRecordsLayTheirTablesOutWithinTheirOffsets) {
  ZindleData data;
  std::string error;
  ASSERT_TRUE(build(R"(room 1 width=640 sounds=3 scripts=4,5
box 1 0 top=0 bottom=10 top-left=0 top-right=9 bottom-left=0 bottom-right=9 depth=2 flags=0x40
room-object 1 50 column=3 row=4 width=2 height=1 walk=7,12 facing=2 preposition=3 class=5 name="lamp" fill=9
)",
                    &data, &error, "verb 1 50 7,255\n  yield\nend\nentry 1\n  end-script\nend\n"))
      << error;
  // The room's record starts at offset 0 of file 1, so offsets within the record can be used
  // directly on the file's bytes.
  const std::vector<uint8_t>& r = data.files[1];
  namespace zf = zindle::fmt;
  EXPECT_EQ(qon::LoadLE16(&r[zf::kRoomWidth]), 640);
  EXPECT_EQ(qon::LoadLE16(&r[zf::kRoomHeight]), 128);
  EXPECT_EQ(r[zf::kRoomObjectCount], 1);
  EXPECT_EQ(r[zf::kRoomSoundCount], 1);
  EXPECT_EQ(r[zf::kRoomScriptCount], 2);
  // One object takes two offset words, 4 bytes, so the load lists start right after those.
  EXPECT_EQ(r[zf::kRoomTables + 4], 3);  // the sound, then the scripts
  EXPECT_EQ(r[zf::kRoomTables + 5], 4);
  const uint8_t boxes = r[zf::kRoomBoxes];
  EXPECT_EQ(r[boxes], 1);
  EXPECT_EQ(r[boxes + 1 + zf::kBoxDepth], 2);
  EXPECT_EQ(r[boxes + 1 + zf::kBoxFlags], 0x40);
  EXPECT_EQ(r[qon::LoadLE16(&r[zf::kRoomEntryScript])], 0x00);
  // The first word of the tables is the object's image offset and the second its record offset.
  const uint16_t object = qon::LoadLE16(&r[zf::kRoomTables + 2]);
  EXPECT_EQ(qon::LoadLE16(&r[object + zf::kObjNumber]), 50);
  EXPECT_EQ(r[object + zf::kObjClass], 5);
  EXPECT_EQ(r[object + zf::kObjWalkRow], 3 | (3 << 5));
  EXPECT_EQ(r[object + zf::kObjFacingHeight], 2 | (1 << 3));
  EXPECT_EQ(r[object + zf::kObjVerbs], 7);
  EXPECT_EQ(r[object + zf::kObjVerbs + 2], 255);
  EXPECT_EQ(r[object + zf::kObjVerbs + 1], r[object + zf::kObjVerbs + 3]);  // one body for both verbs
  EXPECT_EQ(r[object + r[object + zf::kObjVerbs + 1]], 0x80);
  // Name and code offsets count from the object's own record, so the record's start is added to
  // each.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[object + r[object + zf::kObjName]])), "lamp");
  // A fill colour alone is enough to give the object an image, so its offset is not 0.
  EXPECT_NE(qon::LoadLE16(&r[zf::kRoomTables]), 0);  // its picture
}

TEST(ZindleSource, ErrorsNameTheirLine) {
  const char* cases[] = {"room 1\n", "objects 4\nbogus 1\n", "room 1 width=320\npaint 2 fill=1\n",
                         "room 1 width=320\nbox 1 1 top=0 bottom=1 top-left=0 top-right=1 bottom-left=0 bottom-right=1\n",
                         "art a\n12\n1\nend\n", "object 5 owner=16\n"};
  for (const char* text : cases) {
    ZindleSource source;
    std::string error;
    EXPECT_FALSE(zindle_builder::ParseZindleSource(text, "", &source, &error)) << text;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message begins with the line prefix.
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
  }
}

}  // namespace
