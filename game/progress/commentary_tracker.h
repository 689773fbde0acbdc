#pragma once
// CommentaryTracker: the developer commentary's state machine. Each room with
// commentary offers one point, a sequence of recorded parts; a few rooms
// offer another sequence depending on the classic game's state, and a few
// sequences run on across rooms. Every frame the tracker works out the point
// the current room offers and the part that comes next, plays the parts
// through the audio seam with their subtitles from the speech table, keeps
// the music and effects low while commentary mode is on, and holds a part
// paused until the player reaches its room.
//
// One instance (Get), made on first use. The commentary task drives Update
// and turns the player's actions into Start and Stop; the Game stops it when
// rooms load and games start or stop. What it plays and reads comes through
// its host (none: nothing plays) and the latest classic frame. Main thread
// only.

#include <cstdint>

#include "runtime/string.h"

class GameOptions;
class ShellAudio;
class TrackerSnapshot;

// One part's audio event and subtitle.
struct CommentaryPart {
  const char* eventName = nullptr;
  const char* text = nullptr;
};

class CommentaryHost {
 public:
  virtual ~CommentaryHost() = default;
  virtual ShellAudio* GetAudio() = 0;            // null: nothing plays
  virtual const GameOptions* GetOptions() = 0;   // null: the options' defaults
  // The speech table's entry (1000 + node, variant, part); false when there is none.
  virtual bool FindPart(int16_t group, int16_t variant, int16_t part, CommentaryPart* out) = 0;
};

class CommentaryTracker {
 public:
  static constexpr int32_t kRoomRows = 33;
  static constexpr int32_t kDuckedPercent = 10;
  static constexpr int32_t kMaxSkippedParts = 128;  // more than the longest sequence has

  struct Candidate {
    int32_t node = -1;
    int32_t variant = -1;
    int32_t part = -1;
  };

  static CommentaryTracker& Get();

  void SetHost(CommentaryHost* host) { host_ = host; }
  CommentaryHost* GetHost() const { return host_; }
  void SetSnapshot(const TrackerSnapshot* snapshot) { snapshot_ = snapshot; }  // null: the engine's latest
  const TrackerSnapshot& Snapshot() const;  // the one the tracker reads
  void Reset();  // the values of the first use (tests)

  void Update();                    // the frame's step
  void Start();                     // commentary mode on
  void Stop();                      // off; node, variant, part, length and subtitle forgotten (the point stays)
  void ApplyDucking(bool playing);  // the client's volumes, each only when it changes

  bool HasPoint() const { return point_ != -1; }
  bool IsAutoPlayPoint() const;     // points 1, 17, 34, 61, 71, 72, 88
  bool IsPaused();                  // the client's commentary is paused
  // Playback position over the part's length (0 without a length); playing:
  // whether the client reports commentary playing.
  float GetProgress(bool* playing = nullptr);
  void SetZindlePlayed() { zindlePlayed_ = 1; }

  bool IsPlaying() const { return playing_ != 0; }
  const qon::String& GetSubtitle() const { return subtitle_; }
  int32_t GetNode() const { return node_; }
  int32_t GetVariant() const { return variant_; }
  int32_t GetPart() const { return part_; }
  int32_t GetPoint() const { return point_; }
  uint32_t GetLength() const { return length_; }
  bool WasZindlePlayed() const { return zindlePlayed_ != 0; }

  // The first row of the room with a condition that holds, else its first row
  // without a condition; -1 for none. Row fields by index.
  static int32_t FindRoomRow(const TrackerSnapshot& snapshot);
  static int32_t RowRoom(int32_t row);
  static int32_t RowVariant(int32_t row);
  static int32_t RowParts(int32_t row);
  // The sequences that span rooms or depend on the game override the candidate.
  void NextPart(Candidate* candidate, bool* autoStart, bool* holdPaused, const TrackerSnapshot& snapshot) const;
  // The room's row, then NextPart: the point and the part that comes next.
  void FindCandidate(const TrackerSnapshot& snapshot, Candidate* candidate, bool* autoStart, bool* holdPaused) const;

 private:
  CommentaryTracker() { Reset(); }
  ShellAudio* Audio() const;

  CommentaryHost* host_ = nullptr;
  const TrackerSnapshot* snapshot_ = nullptr;

  uint8_t playing_ = 0;
  int32_t node_ = -1;
  int32_t variant_ = -1;
  int32_t part_ = -1;
  int32_t point_ = -1;
  uint8_t zindlePlayed_ = 0;
  uint32_t length_ = 0;
  qon::String subtitle_;
};
