#pragma once
// Reading one "MTrk" track: variable-length delta times (at most 4 bytes) and
// events, each with its own status byte. Every read is checked against the
// track's length; nothing here acts on an event.

#include <cstdint>

namespace vrask {

struct TrackView {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
};

struct TrackEvent {
  uint8_t status = 0;
  uint8_t data1 = 0;       // channel events: the data bytes (7 bits each)
  uint8_t data2 = 0;
  uint8_t metaType = 0;    // 0xFF events
  uint32_t offset = 0;     // system-exclusive and meta events: where their data starts in the track
  uint32_t length = 0;     // and how long it is
};

enum class TrackRead {
  kEvent,        // one event read; the position is past it
  kEndOfTrack,   // the end-of-track event
  kBroken,       // no status byte here, an unknown status, or an event that runs past the track
};

bool readTrackDelta(const TrackView& track, uint32_t* position, uint32_t* delta);
TrackRead readTrackEvent(const TrackView& track, uint32_t* position, TrackEvent* event);

}  // namespace vrask
