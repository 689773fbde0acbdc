/*
 * Describes the credits block as nested record tables, so that a schema walk can check its
 * references before anything reads them. Element records come before the arrays that point at
 * them.
 */
#include "scene/credits_format.h"

namespace credits_format {
namespace {

using blob::Field;
using blob::FieldSpec;

// Only references are listed: a number such as an entry's kind or font index passes unchecked, so
// its reader must handle odd values.
constexpr FieldSpec kEntryFields[] = {{Field::kText, kLineText, "CreditsEntry.line"},
                                      {Field::kText, kLeftText, "CreditsEntry.left"},
                                      {Field::kText, kRightText, "CreditsEntry.right"}};
constexpr blob::RecordSpec kEntry = blob::MakeRecord("CreditsEntry", kEntrySize, kEntryFields);

constexpr FieldSpec kSectionFields[] = {{Field::kArray, kEntries, "CreditsSection.entries", &kEntry}};
constexpr blob::RecordSpec kSection = blob::MakeRecord("CreditsSection", kSectionSize, kSectionFields);

// Inside this unnamed namespace, kFont, kColour and kImage hide the header's entry offsets of the
// same names.
constexpr blob::RecordSpec kFont = blob::MakeRecord("CreditsFont", kFontSize);
constexpr blob::RecordSpec kColour = blob::MakeRecord("CreditsColour", kColourSize);
constexpr blob::RecordSpec kImage = blob::MakeRecord("CreditsImage", kImageSize);

// Each constant locates the count, with the offset 4 bytes on: sections at 0 with 28 stored at 4
// begin at 32.
constexpr FieldSpec kHeaderFields[] = {{Field::kArray, kSections, "Credits.sections", &kSection},
                                       {Field::kArray, kFonts, "Credits.fonts", &kFont},
                                       {Field::kArray, kColours, "Credits.colours", &kColour},
                                       {Field::kArray, kImages, "Credits.images", &kImage}};

}  // namespace

const blob::RecordSpec kCreditsRecord = blob::MakeRecord("Credits", kHeaderSize, kHeaderFields);

}  // namespace credits_format
