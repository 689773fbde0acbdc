/*
 * Builds the music-cue table from three constant lists and packs a cue and part into channel user
 * data. The build runs in passes that depend on each other: defaults, names and variant counts
 * first, then the parts sized by those counts, then the layers inside those parts. The lists use
 * cue numbers directly as row indexes, so each must stay below kMusicCueRows.
 */
#include "audio/music_cue_table.h"

#include <cstdio>
#include <cstring>

namespace {

struct NamedRow {
  int cue;
  const char* name;
};

constexpr NamedRow kNames[] = {
    {2, "CHOKE"},     {3, "BIRDFALL"},  {4, "VILLAIN"},   {5, "KIDS"},      {6, "RAINTIME"},  {9, "KITEFLY"},
    {10, "KIDSLAND"}, {11, "PASTOUT"},  {12, "IMPERIAL"}, {13, "PAST-IN"},  {15, "CONGMUS"},  {17, "CHOPTREE"},
    {19, "REDSHOP"},  {21, "JUNGBEAT"}, {26, "HAMHIT"},   {27, "FIREJUMP"}, {28, "IRSGUYS"},  {29, "CONVHALL"},
    {30, "CIGAR"},    {33, "FLSHPLAN"}, {35, "STOMP"},    {36, "BEGONE"},   {37, "SLEEPWLK"}, {38, "MUZAK1"},
    {39, "FATMAN"},   {40, "TICKER"},   {41, "TOCKER"},   {42, "ARRIVE"},   {43, "PRESENT"},  {46, "GAMEOVER"},
    {51, "NORMALS"},  {52, "ARMY"},     {53, "YESTERDY"}, {54, "SHRINKME"}, {55, "UPQUICK1"}, {56, "UPQUICK2"},
    {57, "UPQUICK3"}, {58, "PRES-OUT"}, {61, "HEADBANG"}, {63, "BOOKTOSS"}, {64, "DISCO"},    {65, "FAREWELL"},
    {66, "FUTURE"},   {68, "FUNPARK"},  {69, "KENNELS"},  {72, "SEKRYT"},   {73, "PAGEANT"},  {74, "FLAGS"},
    {75, "POFFICE"},  {76, "MEANWHIL"}, {80, "TIMEWARP"}, {81, "EYEBALL"},  {82, "EMC2"},     {84, "CLOCK"},
    {86, "EXCHANGE"}, {87, "KABLAM"},   {89, "NEWS"},     {90, "MACHINE"},  {92, "WHATNOW"},  {93, "FINDPLAN"},
    {99, "DRIVE"},    {100, "FLAGWAV"}, {101, "MEDLEY"},  {102, "CLEAN"},
};

struct Variants {
  int count;
  std::initializer_list<int> cues;
};

// Cues not listed here keep the single part that the build gives them by default.
const Variants kVariants[] = {
    {4, {4, 13, 28, 29, 52, 101}},
    {2, {7, 9, 10, 16, 17, 19, 22, 24, 30, 32, 35, 60, 62, 64, 71, 72, 75, 89, 96, 98}},
    {3, {31, 43, 53, 63, 70, 88, 93, 97}},
    {5, {39, 54}},
    {6, {46}},
    {7, {73, 99}},
};

struct LayerSet {
  int cue;
  int variants;  // variants 0 .. variants - 1 carry the layers
  std::initializer_list<int> ids;
};

// The ids are the numbers callers pass to address a layer. Cue 63 has 3 variants, so each of its
// parts 0 to 2 gets layers 7, 8 and 9.
const LayerSet kLayers[] = {
    {13, 4, {99}}, {19, 2, {11}}, {21, 1, {99}}, {24, 2, {99}}, {29, 4, {12}},      {32, 2, {9}},
    {43, 3, {9}},  {58, 1, {9}},  {59, 1, {9}},  {63, 3, {7, 8, 9}}, {75, 2, {1}},
};

}  // namespace

// Expects a freshly constructed table: layers are appended, so building twice into the same one
// would double them.
void BuildMusicCueTable(std::array<MusicCue, kMusicCueRows>* table) {
  for (int cue = 1; cue < kMusicCueRows; ++cue) {
    MusicCue& row = (*table)[static_cast<size_t>(cue)];
    // Cue 7, which kNames does not list, stays "CUE007"; cue 2 is overwritten with "CHOKE" below.
    std::snprintf(row.name, sizeof(row.name), "CUE%03d", cue);
    row.partCount = 1;
  }
  for (const NamedRow& named : kNames) std::snprintf((*table)[static_cast<size_t>(named.cue)].name, 256, "%s", named.name);
  for (const Variants& v : kVariants) {
    for (int cue : v.cues) (*table)[static_cast<size_t>(cue)].partCount = static_cast<uint32_t>(v.count);
  }
  for (int cue = 1; cue < kMusicCueRows; ++cue) {
    MusicCue& row = (*table)[static_cast<size_t>(cue)];
    row.parts.resize(row.partCount);
    for (uint32_t p = 0; p < row.partCount; ++p) {
      row.parts[p].cue = cue;
      row.parts[p].part = static_cast<int32_t>(p);
    }
  }
  for (const LayerSet& set : kLayers) {
    MusicCue& row = (*table)[static_cast<size_t>(set.cue)];
    // The second bound keeps the index inside parts if a layer set names more variants than
    // kVariants gives the cue.
    for (int v = 0; v < set.variants && v < static_cast<int>(row.parts.size()); ++v) {
      MusicCuePart& part = row.parts[static_cast<size_t>(v)];
      for (int id : set.ids) {
        // Both vectors grow together, so that an index found in layerIds also fits layers.
        part.layerIds.push_back(id);
        part.layers.emplace_back();
      }
    }
  }
}

uint64_t PartUserData(int cue, int part) {
  // The part takes bits 0-7 and the cue bits 8-39: cue 21, part 2 gives 0x10000001502. The cast to
  // uint32_t keeps a negative cue from spreading its sign into bit 40 and above.
  return (uint64_t{1} << 40) | (static_cast<uint64_t>(static_cast<uint32_t>(cue)) << 8) | static_cast<uint8_t>(part);
}

bool DecodePartUserData(uint64_t data, int* cue, int* part) {
  // Bit 40 must be the only one set from there up; other data is refused with cue and part left
  // untouched.
  if ((data >> 40) != 1) return false;
  *cue = static_cast<int>((data >> 8) & 0xFFFFFFFFu);
  *part = static_cast<int>(data & 0xFF);
  // Row 0 and numbers past the table are refused, but by now both outputs have been written.
  return *cue > 0 && *cue < kMusicCueRows;
}
