/*
 * Describes the bundle layout as nested record tables, from header to entries to compound surface,
 * listing just the fields that hold or point to further data; hashes and sprite rectangles have no
 * row.
 */
#include "scene/bundle_format.h"

#include "scene/room_data_format.h"

namespace bundle_format {

namespace {

using blob::Field;
using blob::FieldSpec;

constexpr FieldSpec kPictureFields[] = {
    {Field::kEmbedded, kPictureCompound, "BundlePicture.picture", &room_data::kCompoundSurfaceRecord},
};
const blob::RecordSpec kPictureRecord = blob::MakeRecord("BundlePicture", kPictureSize, kPictureFields);

constexpr FieldSpec kSpriteFields[] = {
    {Field::kText, kSpriteSurface, "BundleSprite.surface"},
};
constexpr blob::RecordSpec kSpriteRecord = blob::MakeRecord("BundleSprite", kSpriteSize, kSpriteFields);

// Offsets count from their own position: 12 stored at byte 4 puts the first picture entry at byte
// 16.
const FieldSpec kHeaderFields[] = {
    {Field::kArray, kPictures, "Bundle.pictures", &kPictureRecord},
    {Field::kArray, kSprites, "Bundle.sprites", &kSpriteRecord},
};

}  // namespace

const blob::RecordSpec kBundleRecord = blob::MakeRecord("Bundle", kHeaderSize, kHeaderFields);

}  // namespace bundle_format
