/*
 * Registers three resource types that share one load path: read the whole file into a blob, check
 * its layout for the requested kind, then hand the blob over as the resource. The manager gets
 * three thin loaders, each of which only fixes the kind and class name passed to the shared
 * helper, plus one common free function. A null result is how a loader reports failure, whether
 * the file could not be read or its layout was refused.
 */
#include "audio/audio_data_resources.h"

#include <string>

#include "audio/audio_data_blob.h"
#include "runtime/critical_section.h"
#include "runtime/debug_log.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_load_context.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"

namespace {

// Until the return the blob belongs to this function, so the refusal path frees it here; after a
// successful return it is released through the FreeResourceBlob registered beside the loader.
void* LoadBlob(audiodata::Kind kind, const char* what, const qon::String* name, qon::ResourceLoadContext* context) {
  qon::ResourceBlob* blob = qon::ReadResourceBlob(name->CStr(), context);
  if (blob == nullptr) return nullptr;
  std::string error;
  if (!ValidateAudioData(kind, blob->Data(), blob->Size(), &error)) {
    qon::DebugLog("%s: %s: %s\n", what, name->CStr(), error.c_str());
    if (context != nullptr) context->ReportFault(name->CStr(), error.c_str());
    qon::FreeResourceBlob(blob);
    return nullptr;
  }
  return blob;
}

void* LoadSettings(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  return LoadBlob(audiodata::Kind::kSettings, kAudioSettingsDataClass, name, context);
}

void* LoadWaveBank(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  return LoadBlob(audiodata::Kind::kWaveBank, kAudioWaveBankDataClass, name, context);
}

void* LoadSoundBank(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  return LoadBlob(audiodata::Kind::kSoundBank, kAudioSoundBankDataClass, name, context);
}

}  // namespace

qon::TypeDescriptor& AudioSettingsDataType() {
  static qon::TypeDescriptor descriptor(kAudioSettingsDataClass, nullptr, sizeof(qon::ResourceBlob), 0);
  return descriptor;
}

qon::TypeDescriptor& AudioWaveBankDataType() {
  static qon::TypeDescriptor descriptor(kAudioWaveBankDataClass, nullptr, sizeof(qon::ResourceBlob), 0);
  return descriptor;
}

qon::TypeDescriptor& AudioSoundBankDataType() {
  static qon::TypeDescriptor descriptor(kAudioSoundBankDataClass, nullptr, sizeof(qon::ResourceBlob), 0);
  return descriptor;
}

void RegisterAudioDataResourceTypes(qon::ResourceManager* manager) {
  // Held until the function returns, so the three registrations happen under one hold of the lock.
  qon::ScopedLock hold(manager->GetLock());
  manager->RegisterType("audiosettingsdata", AudioSettingsDataType().GetName(), LoadSettings, qon::FreeResourceBlob);
  manager->RegisterType("audiowavebankdata", AudioWaveBankDataType().GetName(), LoadWaveBank, qon::FreeResourceBlob);
  manager->RegisterType("audiosoundbankdata", AudioSoundBankDataType().GetName(), LoadSoundBank, qon::FreeResourceBlob);
}
