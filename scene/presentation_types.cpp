/*
 * Builds each type record on the first call of its function and returns that same static object
 * from then on. Name and category are passed apart and must join to the class constant: "ClipData"
 * and "FlashUI" give "FlashUI::ClipData".
 */
#include "scene/presentation_types.h"

namespace {
constexpr uint32_t kRecordFlags = 0x4;
}

qon::TypeDescriptor& PresentationBundleType() {
  static qon::TypeDescriptor descriptor("Bundle", "VraskResources", 48, kRecordFlags);
  return descriptor;
}

qon::TypeDescriptor& CreditsType() {
  static qon::TypeDescriptor descriptor("Credits", "Credits", 240, kRecordFlags);
  return descriptor;
}

qon::TypeDescriptor& ClassicCreditScriptType() {
  static qon::TypeDescriptor descriptor("ClassicCreditScript", "Credits", 32772, kRecordFlags);
  return descriptor;
}

qon::TypeDescriptor& FontDirectoryType() {
  static qon::TypeDescriptor descriptor("FontDirectory", "VraskResources", 24, kRecordFlags);
  return descriptor;
}

qon::TypeDescriptor& ClipDataType() {
  static qon::TypeDescriptor descriptor("ClipData", "FlashUI", 96, kRecordFlags);
  return descriptor;
}
