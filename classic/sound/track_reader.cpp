/*
 * Decodes MIDI track bytes one delta or one event at a time, checking bounds before each read.
 * Both readers advance a local position and store it only on success, so a broken read leaves the
 * caller's position unchanged.
 */
#include "classic/sound/track_reader.h"

#include "classic/sound/sound_format.h"

namespace vrask {

namespace sf = sound_format;

bool readTrackDelta(const TrackView& track, uint32_t* position, uint32_t* delta) {
  uint32_t value = 0;
  uint32_t at = *position;
  for (int i = 0; i < 4; ++i) {
    if (at >= track.length) return false;
    const uint8_t byte = track.data[at++];
    // Each byte adds seven bits, high bits first: 0x81 0x48 gives 1 * 128 + 72 = 200. Four bytes
    // reach at most 0x0FFFFFFF.
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      *position = at;
      *delta = value;
      return true;
    }
  }
  return false;  // a fifth byte would be needed
}

TrackRead readTrackEvent(const TrackView& track, uint32_t* position, TrackEvent* event) {
  uint32_t at = *position;
  if (at >= track.length) return TrackRead::kBroken;
  *event = TrackEvent{};
  const uint8_t status = track.data[at++];
  event->status = status;
  if (status >= 0x80 && status < 0xF0) {
    const int count = (status >> 4) == 0xC || (status >> 4) == 0xD ? 1 : 2;
    if (track.length - at < static_cast<uint32_t>(count)) return TrackRead::kBroken;
    event->data1 = track.data[at] & 0x7F;
    if (count == 2) event->data2 = track.data[at + 1] & 0x7F;
    *position = at + count;
    return TrackRead::kEvent;
  }
  if (status == sf::kSysEx || status == sf::kSysExContinue || status == sf::kMeta) {
    if (status == sf::kMeta) {
      if (at >= track.length) return TrackRead::kBroken;
      event->metaType = track.data[at++];
      // Returns without reading the length byte or moving the caller's position.
      if (event->metaType == sf::kMetaEndOfTrack) return TrackRead::kEndOfTrack;
    }
    uint32_t size = 0;
    // Comparing with the bytes left avoids at + size, which could overflow.
    if (!readTrackDelta(track, &at, &size) || size > track.length - at) return TrackRead::kBroken;
    event->offset = at;
    event->length = size;
    *position = at + size;
    return TrackRead::kEvent;
  }
  return TrackRead::kBroken;  // a data byte where a status belongs, or 0xF1-0xF6, 0xF8-0xFE
}

}  // namespace vrask
