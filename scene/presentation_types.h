#pragma once
// Type records of the presentation's resource types. The resource manager
// keys a type by its class, the record's qualified name (category::name), so
// the presentation's "bundle" never meets the 2D toolkit's.

#include "runtime/type_descriptor.h"

inline constexpr const char* kPresentationBundleClass = "VraskResources::Bundle";
inline constexpr const char* kCreditsClass = "Credits::Credits";
inline constexpr const char* kClassicCreditScriptClass = "Credits::ClassicCreditScript";
inline constexpr const char* kFontDirectoryClass = "VraskResources::FontDirectory";
inline constexpr const char* kClipDataClass = "FlashUI::ClipData";

qon::TypeDescriptor& PresentationBundleType();  // "Bundle", 48 bytes
qon::TypeDescriptor& CreditsType();             // "Credits", 240 bytes
qon::TypeDescriptor& ClassicCreditScriptType(); // "ClassicCreditScript", 32,772 bytes
qon::TypeDescriptor& FontDirectoryType();       // 24 bytes
qon::TypeDescriptor& ClipDataType();            // 96 bytes
