#pragma once
// The one definition of what the sound resource builder and the sound system
// must agree on: chunk tags, the layout of a sound resource, the digital-effect
// record, the music messages of the sound system and "classic/monster.sou".
// Lengths inside a sound resource count only the data after their 8-byte chunk
// header (unlike the classic blocks around it, whose lengths include it).

#include <cstdint>

#include "runtime/byte_order.h"

namespace vrask::sound_format {

// A sound resource: the "SOUN" block holds one inner chunk (its tag is not
// examined) whose data is the list of chunks below.
inline constexpr uint32_t kTagSOU = qon::MakeTag('S', 'O', 'U', ' ');
inline constexpr int kHeaderOffset = 16;      // engine memory header (8) + "SOUN" header (8)
inline constexpr uint32_t kChunkHeader = 8;   // tag, big-endian length of the data

inline constexpr uint32_t kTagMDhd = qon::MakeTag('M', 'D', 'h', 'd');
inline constexpr uint32_t kTagMTrk = qon::MakeTag('M', 'T', 'r', 'k');
inline constexpr uint32_t kTagWVhd = qon::MakeTag('W', 'V', 'h', 'd');
inline constexpr uint32_t kTagWVdt = qon::MakeTag('W', 'V', 'd', 't');
// Device chunks: a list that begins with one of these is searched inside "GMD ".
inline constexpr uint32_t kTagGMD = qon::MakeTag('G', 'M', 'D', ' ');
inline constexpr uint32_t kTagADL = qon::MakeTag('A', 'D', 'L', ' ');
inline constexpr uint32_t kTagROL = qon::MakeTag('R', 'O', 'L', ' ');

// "MDhd": u16 big-endian track count, u16 big-endian ticks per beat (480).
// The sound system only looks for the chunk.
inline constexpr uint32_t kMDhdSize = 4;
inline constexpr int kTicksPerBeat = 480;

// "WVhd": byte 4 is the sound's priority; the other bytes are zero.
inline constexpr uint32_t kWVhdSize = 8;
inline constexpr uint32_t kWVhdPriority = 4;

// A digital-effect record, the data of "WVdt" and each effect of
// "classic/monster.sou": bytes 0-26 zero (byte 4 is read and written by
// digital-driver commands 0 and 2 as they stand), 27-29 a 24-bit little-endian
// length n that counts the two parameter bytes and the samples, 30 the rate
// code r (rate = 1,000,000 / (256 - r) Hz), 31 zero, then n - 2 unsigned 8-bit
// samples, then two zero bytes: n + 32 bytes in all.
inline constexpr uint32_t kEffectLength = 27;
inline constexpr uint32_t kEffectRate = 30;
inline constexpr uint32_t kEffectSamples = 32;
inline constexpr uint32_t kEffectTrailer = 2;
inline constexpr uint32_t kWVdtParameterByte = 4;
inline constexpr uint32_t kEffectMaxLength = 0xFFFFFF;

// "classic/monster.sou": "MSOU", u32 little-endian effect count, one u32
// little-endian file offset per effect, then the effect records. The engine
// only reads records at the offsets it is given.
inline constexpr uint32_t kTagMSOU = qon::MakeTag('M', 'S', 'O', 'U');
inline constexpr char kDigitalSoundFileName[] = "classic/monster.sou";

// Track events (every event carries its own status byte).
inline constexpr uint8_t kSysEx = 0xF0;
inline constexpr uint8_t kSysExContinue = 0xF7;
inline constexpr uint8_t kMeta = 0xFF;
inline constexpr uint8_t kMetaEndOfTrack = 0x2F;
inline constexpr uint8_t kMetaTempo = 0x51;

// The sound system's own messages: a system-exclusive event whose data is
// 0x7D, a code, a third byte (its low nibble a MIDI channel), the message and a
// closing byte. Payloads marked packed send each byte as two bytes, high
// nibble first.
inline constexpr uint8_t kMessageMark = 0x7D;
inline constexpr uint8_t kMessageClose = 0xF7;
inline constexpr int kMessageLimit = 256;     // messages this long or longer are ignored
inline constexpr int kMessagePayload = 3;     // packed payloads start at the fourth byte
inline constexpr uint8_t kMsgDevice10 = 0x10;
inline constexpr uint8_t kMsgDevice11 = 0x11;
inline constexpr uint8_t kMsgDevice21 = 0x21;
inline constexpr uint8_t kMsgJumpHook = 0x30;           // packed: id, track u16, beat u16, tick u16
inline constexpr uint8_t kMsgTransposeHook = 0x31;      // packed: id, relative, semitones
inline constexpr uint8_t kMsgPartOnHook = 0x32;         // packed: id, on
inline constexpr uint8_t kMsgPartVolumeHook = 0x33;     // packed: id, volume
inline constexpr uint8_t kMsgProgramHook = 0x34;        // packed: id, program
inline constexpr uint8_t kMsgPartTransposeHook = 0x35;  // packed: id, relative, semitones
inline constexpr uint8_t kMsgMarkers = 0x40;            // one plain byte per marker
inline constexpr uint8_t kMsgSetLoop = 0x50;            // packed: count, start beat, start tick, end beat, end tick (u16 each)
inline constexpr uint8_t kMsgClearLoop = 0x51;
inline constexpr uint8_t kMsgBankProgram = 0x60;        // four nibbles: bank (high byte), program (low byte)
inline constexpr uint8_t kDeviceNumber = 5;

}  // namespace vrask::sound_format
