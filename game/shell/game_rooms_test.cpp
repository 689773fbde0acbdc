// Room changes and the look without a window: which changes hold the last
// frame, which rooms pause effects and voice, how long the blend between the
// looks takes, and when a pick-up sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_message_ring.h"
#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"
#include "game/shell/scene_effect_handlers.h"
#include "scene/scene.h"

namespace {

// Rooms whose data is ready at once, each of a chosen display kind.
class ScriptedRooms : public RoomAssetCache {
 public:
  ~ScriptedRooms() override {
    for (auto& [number, room] : rooms_) room.entry.object.store(nullptr);
  }
  void SetKind(int32_t room, int32_t kind) { SlotOf(room).data = std::make_unique<LeastRoom>(room, kind); }
  qon::ResourceHandle Handle(int32_t room) {
    Slot& slot = SlotOf(room);
    slot.entry.object.store(slot.data.get());
    return qon::ResourceHandle(&slot.entry, nullptr);
  }
  void SetCurrentRoom(int32_t room) override { current_ = room; }
  bool IsReady() override { return true; }
  bool HasFailed() override { return false; }
  qon::ResourceHandle GetFrontAsset() override { return Handle(current_); }
  void Update() override {}

 private:
  struct Slot {
    qon::ResourceEntry entry;
    std::unique_ptr<LeastRoom> data;
  };
  Slot& SlotOf(int32_t room) {
    Slot& slot = rooms_[room];
    if (!slot.data) slot.data = std::make_unique<LeastRoom>(room, 0);
    return slot;
  }
  std::map<int32_t, Slot> rooms_;
  int32_t current_ = 0;
};

class EmptyScene : public GameScene {
 public:
  void SetupProjection(float, float, float) override {}
  void Draw(EffectObject*) override {}
  void Update() override {}
  void AdvanceActors(uint32_t, uint32_t) override {}
  int32_t GetCameraMargin() override { return 0; }
};

class EmptySceneFactory : public SceneFactory {
 public:
  GameScene* CreateScene(const qon::ResourceHandle&, void*, GameRendering*) override { return new EmptyScene; }
};

// A room renderer with nothing to draw.
class StubRoomScene : public Scene {
 public:
  StubRoomScene() : Scene(qon::ResourceHandle(), nullptr) {}
  void Draw(EffectObject*, CustomGameStateManager*) override {}
  int32_t GetCameraMargin() const override { return 10; }
};

// Scenes over a stub room renderer that count their actor updates.
class CountingSceneFactory : public SceneFactory {
 public:
  class CountingScene : public EmptyScene {
   public:
    explicit CountingScene(int* updates) : updates_(updates) {}
    void Update() override { ++*updates_; }
    Scene* GetRoomScene() override { return &room; }
    StubRoomScene room;

   private:
    int* updates_;
  };
  GameScene* CreateScene(const qon::ResourceHandle&, void*, GameRendering*) override {
    return new CountingScene(&updates);
  }
  int updates = 0;
};

class PauseRecordingAudio : public RecordingShellAudio {
 public:
  void PauseSfx() override { calls.push_back("pause sfx"); }
  void PauseVoice() override { calls.push_back("pause voice"); }
};

class GameRooms : public ::testing::Test {
 protected:
  GameRooms() { MakeGame(std::make_unique<EmptySceneFactory>()); }
  ~GameRooms() override { game_.reset(); }

  // A Game whose rooms' scenes the factory makes.
  void MakeGame(std::unique_ptr<SceneFactory> scenes) {
    game_.reset();
    ShellSubsystems subsystems;
    rooms_ = new ScriptedRooms;
    audio_ = new PauseRecordingAudio;
    subsystems.rooms.reset(rooms_);
    subsystems.audio.reset(audio_);
    subsystems.scenes = std::move(scenes);
    game_ = std::make_unique<TestGame>(std::move(subsystems));
    game_->CompleteSubsystems();
    game_->UseManualClock();
    game_->useScriptedSnapshot = true;
    game_->scripted.exists = game_->scripted.ready = true;
  }

  // The Game holds the data of `room`, as after its room-load job.
  void Hold(int32_t room) {
    game_->scripted.room = room;
    game_->SetRoomData(rooms_->Handle(room));
  }

  // One frame of `seconds` of the look's blend.
  void BlendFrame(double seconds) {
    game_->AdvanceClock(seconds);
    game_->MeasureFrameTime();
    game_->UpdateArtBlend();
  }

  ScriptedRooms* rooms_;
  PauseRecordingAudio* audio_;
  std::unique_ptr<TestGame> game_;
};

struct RoomChange {
  int32_t from;
  int32_t to;
  bool held;
};

TEST_F(GameRooms, OnlyChangesBetweenPairedRoomsHoldTheLastFrame) {
  const RoomChange changes[] = {
      {7, 8, true},    {8, 7, true},    {73, 95, true},  {95, 73, false}, {54, 55, true},  {55, 54, true},
      {36, 87, true},  {87, 36, true},  {7, 9, false},   {54, 36, false}, {55, 87, false}, {72, 95, false},
      {12, 13, false}, {8, 9, false},
  };
  for (const RoomChange& c : changes) {
    Hold(c.from);
    game_->scripted.room = c.to;
    ASSERT_TRUE(game_->CheckRoomChange()) << c.from << " to " << c.to;
    EXPECT_EQ(game_->IsTransitionHeld(), c.held) << c.from << " to " << c.to;
    EXPECT_EQ(game_->GetState(), kGameJob) << "a room change starts the room-load job";
  }
}

TEST_F(GameRooms, EnteringRoomsSeventyOneAndSixtySevenPausesEffectsAndVoice) {
  for (const int32_t room : {71, 67, 70, 66, 1}) {
    Hold(room == 1 ? 2 : 1);
    audio_->calls.clear();
    game_->scripted.room = room;
    ASSERT_TRUE(game_->CheckRoomChange());
    const std::vector<std::string> paused = {"pause sfx", "pause voice"};
    if (room == 71 || room == 67) {
      EXPECT_EQ(audio_->calls, paused) << "room " << room;
    } else {
      EXPECT_TRUE(audio_->calls.empty()) << "room " << room;
    }
  }
}

// A new scene draws nothing before its first actor update: it gets one from
// the engine's latest frame as soon as it is made, not a classic frame later.
// A snapshot held while a savegame loads is not the room's; none is nothing.
TEST_F(GameRooms, ANewRoomsSceneTakesTheLatestClassicFrameAtOnce) {
  auto owned = std::make_unique<CountingSceneFactory>();
  CountingSceneFactory* scenes = owned.get();
  MakeGame(std::move(owned));
  struct Case {
    bool exists, hold;
    int updates;
  };
  const Case cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
  int32_t room = 1;
  for (const Case& c : cases) {
    game_->scripted.exists = c.exists;
    game_->scripted.hold = c.hold;
    scenes->updates = 0;
    Hold(++room);
    ASSERT_NE(game_->GetRendering().GetScene(), nullptr);
    EXPECT_EQ(scenes->updates, c.updates) << "snapshot " << (c.exists ? "" : "not ") << "there, "
                                          << (c.hold ? "" : "not ") << "held";
  }
}

// Making a room's scene may yield the room-load job (the scene's effect
// loads); a Game shutting down meanwhile drops the room. The scene made after
// that must not stay: nothing would destroy it before the resources go.
class DroppingSceneFactory : public SceneFactory {
 public:
  GameScene* CreateScene(const qon::ResourceHandle&, void*, GameRendering*) override {
    if (whileMaking) whileMaking();
    return new EmptyScene;
  }
  std::function<void()> whileMaking;
};

TEST_F(GameRooms, ARoomDroppedWhileItsSceneIsMadeKeepsNoScene) {
  auto owned = std::make_unique<DroppingSceneFactory>();
  DroppingSceneFactory* scenes = owned.get();
  MakeGame(std::move(owned));
  Hold(3);
  ASSERT_NE(game_->GetRendering().GetScene(), nullptr);
  scenes->whileMaking = [&] { game_->SetRoomData(qon::ResourceHandle()); };
  Hold(4);
  EXPECT_EQ(game_->GetRendering().GetScene(), nullptr);
  EXPECT_EQ(game_->GetCurrentRoom(), Game::kNoRoom);
  // The next room is made as usual.
  scenes->whileMaking = nullptr;
  Hold(5);
  EXPECT_NE(game_->GetRendering().GetScene(), nullptr);
  EXPECT_EQ(game_->GetCurrentRoom(), 5);
}

// The effect handlers reach the current room's renderer through the Game.
TEST_F(GameRooms, TheEffectHandlersSeeTheCurrentRoomsRenderer) {
  MakeGame(std::make_unique<CountingSceneFactory>());
  GameSceneHost host(game_.get());
  EXPECT_EQ(host.GetScene(), nullptr) << "no room yet";
  Hold(3);
  auto* scene = static_cast<CountingSceneFactory::CountingScene*>(game_->GetRendering().GetScene());
  EXPECT_EQ(host.GetScene(), &scene->room);
  Hold(4);
  EXPECT_NE(host.GetScene(), nullptr);
  EXPECT_EQ(host.GetScene(), game_->GetRendering().GetScene()->GetRoomScene()) << "the new room's";
  game_->SetRoomData(qon::ResourceHandle());
  EXPECT_EQ(host.GetScene(), nullptr) << "the room is gone";
}

TEST_F(GameRooms, EnteringRoomZeroDropsTheRoomWithoutAJob) {
  Hold(5);
  game_->scripted.room = 0;
  EXPECT_FALSE(game_->CheckRoomChange());
  EXPECT_EQ(game_->GetCurrentRoom(), Game::kNoRoom);
  EXPECT_NE(game_->GetState(), kGameJob);
}

struct BlendCase {
  const char* name;
  int32_t displayKind;
  bool toClassic;
  int frames;         // of 1/60 s until the look has settled
  float halfPicture;  // the classic picture's weight half-way through
  float halfSecond;   // the second half's weight half-way through
};

void PrintTo(const BlendCase& c, std::ostream* out) { *out << c.name; }

class LookBlend : public GameRooms, public ::testing::WithParamInterface<BlendCase> {};

// The look changes over 0.7 s; into the classic look of a two-phase room it
// takes 1.4 s: the classic picture comes in first, the second half after it.
TEST_P(LookBlend, TakesItsTimeAndMovesItsWeights) {
  const BlendCase& c = GetParam();
  rooms_->SetKind(3, c.displayKind);
  game_->GetMutableOptions().SetRemasteredArt(c.toClassic ? 1 : 0);
  game_->ApplyArtMode();  // settles on the other look first and drops the room
  Hold(3);
  ASSERT_EQ(game_->IsClassicShown(), !c.toClassic);
  game_->SetArtMode(c.toClassic);
  const float target = c.toClassic ? 1.0f : 0.0f;

  for (int frame = 1; frame <= c.frames + 1; ++frame) {
    BlendFrame(1.0 / 60.0);
    if (frame == c.frames / 2) {
      EXPECT_NEAR(game_->GetClassicPictureWeight(), c.halfPicture, 0.02f) << "half-way";
      EXPECT_NEAR(game_->GetSecondHalfWeight(), c.halfSecond, 0.02f) << "half-way";
    }
    if (frame < c.frames - 1) {
      ASSERT_TRUE(game_->IsArtBlendRunning()) << "settled early, frame " << frame;
    }
  }
  EXPECT_FALSE(game_->IsArtBlendRunning()) << "still blending after " << c.frames + 1 << " frames";
  EXPECT_EQ(game_->GetCurrentArtBlend(), target);
  EXPECT_EQ(game_->GetClassicPictureWeight(), target);
  EXPECT_EQ(game_->GetSecondHalfWeight(), target);
  EXPECT_EQ(game_->IsClassicShown(), c.toClassic);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, LookBlend,
    ::testing::Values(BlendCase{"ToClassic", 0, true, 42, 0.5f, 0.5f},
                      BlendCase{"ToRemastered", 0, false, 42, 0.5f, 0.5f},
                      BlendCase{"ToClassicInTwoPhases", 1, true, 84, 1.0f, 0.0f},
                      BlendCase{"BackFromTwoPhasesTogether", 1, false, 42, 0.5f, 0.5f},
                      BlendCase{"ClassicOnlyRoomIsNotTwoPhase", 2, true, 42, 0.5f, 0.5f}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// Whatever the frame rate, the look settles whole: the frames' steps may sum
// to a hair short of the end (at 40 frames a second the blend to the classic
// look settles at a weight of 0.9999998), and then the Game took the classic
// picture, drawn all but whole, for the remastered look: the overlay drew the
// remastered cursor, label and panels over it.
TEST_F(GameRooms, TheLookSettlesWholeAtAnyFrameRate) {
  for (const int32_t kind : {0, 1}) {
    rooms_->SetKind(3, kind);
    for (int ms = 5; ms <= 34; ++ms) {
      SCOPED_TRACE(std::to_string(ms) + " ms a frame, display kind " + std::to_string(kind));
      game_->GetMutableOptions().SetRemasteredArt(1);
      game_->ApplyArtMode();
      Hold(3);
      for (const bool classic : {true, false}) {
        game_->SetArtMode(classic);
        for (int frame = 0; frame < 400 && game_->IsArtBlendRunning(); ++frame) BlendFrame(ms / 1000.0);
        ASSERT_FALSE(game_->IsArtBlendRunning());
        EXPECT_EQ(game_->IsClassicShown(), classic);
        EXPECT_EQ(game_->GetClassicPictureWeight(), classic ? 1.0f : 0.0f);
        EXPECT_EQ(game_->GetSecondHalfWeight(), classic ? 1.0f : 0.0f);
      }
    }
  }
}

TEST_F(GameRooms, TheTwoPhaseBlendShowsTheClassicPictureHalfWay) {
  rooms_->SetKind(3, 1);
  game_->GetMutableOptions().SetRemasteredArt(1);
  game_->ApplyArtMode();
  Hold(3);
  game_->SetArtMode(true);
  for (int frame = 0; frame < 43; ++frame) BlendFrame(1.0 / 60.0);  // just past 0.7 s
  EXPECT_EQ(game_->GetClassicPictureWeight(), 1.0f);
  EXPECT_TRUE(game_->IsClassicShown()) << "the picture covers the room from half-way on";
  EXPECT_GT(game_->GetSecondHalfWeight(), 0.0f);
  EXPECT_LT(game_->GetSecondHalfWeight(), 0.1f);
}

// A pick-up sounds only where the remastered room can be seen: not in the
// classic look, in room 0 or while a fiber job runs.
struct PickupCase {
  const char* look;  // "classic", "remastered" or "blend"
  int32_t room;
  int32_t state;
  bool sounds;
};

TEST_F(GameRooms, APickupSoundsOnlyWhileTheClassicPictureIsNotFullyShown) {
  const PickupCase cases[] = {
      {"remastered", 1, kGameRunning, true}, {"blend", 1, kGameRunning, true},
      {"classic", 1, kGameRunning, false},   {"remastered", 0, kGameRunning, false},
      {"remastered", 1, kGameJob, false},    {"classic", 0, kGameJob, false},
  };
  const uint8_t payload[vrask::kMessagePayloadBytes] = {};
  for (const PickupCase& c : cases) {
    const std::string look = c.look;
    game_->GetMutableOptions().SetRemasteredArt(look == "classic" ? 0 : 1);
    game_->ApplyArtMode();
    Hold(2);
    if (look == "blend") {
      game_->SetArtMode(true);
      for (int i = 0; i < 10; ++i) BlendFrame(1.0 / 60.0);
      ASSERT_TRUE(game_->IsArtBlendRunning());
    }
    ASSERT_EQ(game_->IsClassicShown(), look == "classic");
    game_->scripted.room = c.room;
    audio_->calls.clear();
    game_->DeliverMessage(c.state, vrask::kMsgObjectPickedUp, payload);
    const bool sounded =
        std::find(audio_->calls.begin(), audio_->calls.end(), "sfx UI_Pickup_01") != audio_->calls.end();
    EXPECT_EQ(sounded, c.sounds) << c.look << " room " << c.room << " state " << c.state;
  }
}

}  // namespace
