/*
 * Delivers one classic message at a time to a test Game and checks two results: what reaches the
 * effect handlers, and whether the pick-up sound plays. The recording audio and effects stand in
 * for the real subsystems, and a scripted snapshot sets the room. Each broadcast is 280 bytes: the
 * type in the first four, then the payload, with the last four zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_message_ring.h"
#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"

namespace {

class RecordingEffects : public LeastEffectHandlerManager {
 public:
  // Copies the bytes, because the caller's buffer need not outlive the call.
  void BroadcastMessage(const uint8_t message[280]) override {
    messages.emplace_back();
    std::memcpy(messages.back().data(), message, 280);
  }
  std::vector<std::array<uint8_t, 280>> messages;
};

struct MessageCase {
  int32_t type;
  int32_t room;   // the snapshot's room
  int32_t state;  // the Game's state when the message arrives
  bool pickupSound;
};

// Lets gtest name the failing case in readable form.
std::ostream& operator<<(std::ostream& out, const MessageCase& c) {
  return out << "type " << c.type << " room " << c.room << " state " << c.state;
}

class ClassicMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ClassicMessages, EveryMessageIsBroadcastWholeAndOnlyAPickupInAPlayedRoomSounds) {
  const MessageCase c = GetParam();
  ShellSubsystems subsystems;
  // The subsystems own both recorders and move into the Game; these plain pointers stay good only
  // while the Game lives.
  auto* audio = new RecordingShellAudio;
  auto* effects = new RecordingEffects;
  subsystems.audio.reset(audio);
  subsystems.effects.reset(effects);
  TestGame game(std::move(subsystems));
  game.CompleteSubsystems();
  game.useScriptedSnapshot = true;
  game.scripted.exists = game.scripted.ready = true;
  game.scripted.room = c.room;

  uint8_t payload[vrask::kMessagePayloadBytes];
  // Neighbouring bytes differ (1, 8, 15, ...), so a shifted or cut payload fails the comparison.
  for (int i = 0; i < vrask::kMessagePayloadBytes; ++i) payload[i] = static_cast<uint8_t>(i * 7 + 1);
  // Forgets sounds from setting up the Game, so only the delivery counts.
  audio->calls.clear();
  game.DeliverMessage(c.state, c.type, payload);

  const bool sounded = std::find(audio->calls.begin(), audio->calls.end(), "sfx UI_Pickup_01") != audio->calls.end();
  EXPECT_EQ(sounded, c.pickupSound);
  ASSERT_EQ(effects->messages.size(), 1u);
  const auto& message = effects->messages[0];
  // Lowest byte first. The top byte is widened to unsigned before its shift, which could otherwise
  // reach the sign bit of an int.
  const uint32_t type = message[0] | message[1] << 8 | message[2] << 16 | static_cast<uint32_t>(message[3]) << 24;
  EXPECT_EQ(type, static_cast<uint32_t>(c.type));
  EXPECT_EQ(std::memcmp(message.data() + 4, payload, vrask::kMessagePayloadBytes), 0);
  for (int i = 276; i < 280; ++i) EXPECT_EQ(message[i], 0) << "byte " << i;
}

// The first case sounds; each of the others changes just one thing in it: the room, the state or
// the type.
INSTANTIATE_TEST_SUITE_P(
    Types, ClassicMessages,
    ::testing::Values(MessageCase{vrask::kMsgObjectPickedUp, 1, kGameRunning, true},
                      MessageCase{vrask::kMsgObjectPickedUp, 0, kGameRunning, false},
                      MessageCase{vrask::kMsgObjectPickedUp, 1, kGameJob, false},
                      MessageCase{vrask::kMsgRoomChange, 1, kGameRunning, false},
                      MessageCase{vrask::kMsgTalkText, 1, kGameRunning, false},
                      MessageCase{vrask::kMsgZindleEvent, 1, kGameRunning, false}));

}  // namespace
