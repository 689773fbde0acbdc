#pragma once
// The audio design-data resource types: "audiosettingsdata",
// "audiowavebankdata" and "audiosoundbankdata". Each loads a whole-file blob
// (qon::ResourceBlob), validated for its layout (audio/audio_data_blob.h);
// a blob that fails validation is a failed load. The audio client plays from
// its banks and the audio mapping: nothing in the program asks for these
// resources, they only have to load.

#include "runtime/type_descriptor.h"

namespace qon {
class ResourceManager;
}

// Class names as registered with the resource manager (the descriptors' names).
inline constexpr const char* kAudioSettingsDataClass = "AudioSettingsData";
inline constexpr const char* kAudioWaveBankDataClass = "AudioWaveBankData";
inline constexpr const char* kAudioSoundBankDataClass = "AudioSoundBankData";

qon::TypeDescriptor& AudioSettingsDataType();
qon::TypeDescriptor& AudioWaveBankDataType();
qon::TypeDescriptor& AudioSoundBankDataType();

// Registers the three types under the manager's lock. The room presentation's
// type registration calls it.
void RegisterAudioDataResourceTypes(qon::ResourceManager* manager);
