#pragma once
// The tone generator: each 240 Hz tick turns the sequencer's voice settings
// into a snapshot (three square-wave frequencies, the noise voice at 1000 Hz,
// four amplitudes); the audio stream's fill turns snapshots into signed 8-bit
// mono samples. The two sides run on different threads and meet only in a
// single-producer, single-consumer ring of snapshots. The fill's estimate of
// the stream's sample rate starts at the stream's 48,000 and follows it: one
// more after an underrun, one less while more than 256 snapshots wait.

#include <cstdint>

namespace zindle {

inline constexpr int kToneSnapshots = 1024;
inline constexpr double kSnapshotSeconds = 0.004224844533096432;

void ZindleQueueToneSnapshot();                        // the tick's step; nothing when 1,024 wait
void ZindleFillAudio(void* samples, uint32_t bytes);   // the stream's fill: every byte, 0 is silence
bool ZindleStartToneStream();                          // registers the fill with the audio stream
void ZindleStopToneStream();                           // no fill runs once it returns
void ZindleResetTone(uint32_t rate = 48000);           // empties the ring and the voices (not while a stream runs)
int ZindleToneQueued();
uint32_t ZindleToneRate();

}  // namespace zindle
