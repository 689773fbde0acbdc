// The demo's rooms as the program draws them, in a real window (under Xvfb):
// the hall and the garden from their first frames, their objects, lights and
// effects (the mist, the darkness, the firework, the reflection and the
// shade), F1's cross-fade between the looks, and the hall at 1920 x 1080
// against its reference picture. The suite's fixture:
// app/program_window_suite_for_tests.h. ctest gives every test its own
// process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/program_window_suite_for_tests.h"
#include "classic/engine/variables.h"
#include "classic/host/classic_frame_snapshot.h"
#include "game/services/game_scene.h"
#include "game/shell/game_test_support.h"
#include "game/shell/scene_effect_handlers.h"
#include "scene/animation_handler.h"
#include "scene/custom_game_state_manager.h"
#include "scene/explosion_effect.h"
#include "scene/object_highlighting.h"
#include "scene/scene.h"
#include "scene/transition_handler.h"
#include "twodee/sprite_buffer.h"

namespace {

// Clicks in a row on the door, then on the gate, as a player in a hurry
// gives them: each click queues "Go through" again, and the ones left run once
// the ego is through. He goes through once each way; the garden's welcome
// (a cutscene) is not started again under itself, which stopped the game with
// the data box.
TEST_F(ProgramWindow, ClicksInARowOnTheDoorAndTheGateTakeTheEgoThroughOnce) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(TakeTheHallsKey());
  const auto clickInARow = [&](int x, int y) {
    Press('g');
    const SDL_Point at = WindowPointOver(x, y);
    MoveMouseTo(at);
    for (int i = 0; i < 4; ++i) {
      ClickAt(at);
      Play(1);
    }
  };
  clickInARow(296, 116);  // the door
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(85) == 1; }, 900))
      << "the garden's welcome did not end: " << Variables({4, 85});
  EXPECT_EQ(game_->GetState(), kGameRunning);
  EXPECT_EQ(game_->GetCurrentRoom(), 2);
  clickInARow(32, 100);  // the gate
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 1 && game_->GetState() == kGameRunning; }, 600))
      << Variables({4, 139});
  Play(150);
  EXPECT_EQ(game_->GetState(), kGameRunning);
  EXPECT_EQ(game_->GetCurrentRoom(), 1) << "the clicks left over took him back into the garden";
}

// Back through the gate while the garden's welcome runs, and in again by the
// door at once, as a player in a hurry does: the welcome takes the pointer and
// the player's input until it ends (the remastered look's keys, clicks and
// wheel included), so the ego stays in the garden and the welcome is never
// started again under itself, which stopped the game with the box that
// blames the data files. Once it is over he goes back and forth at will.
TEST_F(ProgramWindow, TheGateWaitsForTheGardensWelcomeAndBackAndForthTheGameGoesOn) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(TakeTheHallsKey());
  const auto goThrough = [&](int x, int y) {
    Press('g');
    const SDL_Point at = WindowPointOver(x, y);
    MoveMouseTo(at);
    ClickAt(at);
    Play(5);
  };
  const auto inRoom = [&](int room) {
    return [this, room] { return game_->GetCurrentRoom() == room && game_->GetState() == kGameRunning; };
  };
  const auto stopped = [&] { return std::string(game_->GetFatalText()); };
  GoThroughTheHallsDoor();
  ASSERT_TRUE(PlayUntil(inRoom(2), 600)) << Variables({4, 139});
  Play(15);
  ASSERT_NE(vrask::ClassicFrameSnapshot::Latest().flags[vrask::kFlagCutsceneActive], 0) << "the welcome is over";
  const SDL_Point gate = WindowPointOver(32, 100);
  MoveMouseTo(gate);
  ClickAt(gate, SDL_BUTTON_RIGHT);
  Play(3);
  EXPECT_FALSE(Overlay()->IsWheelOpen()) << "the wheel opened during the welcome";
  goThrough(32, 100);
  EXPECT_FALSE(vrask::ClassicFrameSnapshot::Latest().IsScriptRunning(3)) << "a sentence runs during the welcome";
  PlayUntil(inRoom(1), 90);
  goThrough(296, 116);  // the hall's door, where the gate would have brought him
  // A stopped game's variables are not to be read: the box is looked at first.
  ASSERT_TRUE(PlayUntil([&] { return !stopped().empty() || vrask::readVariable(85) == 1; }, 600))
      << "the welcome did not end: " << Variables({4, 85});
  ASSERT_EQ(stopped(), "");
  ASSERT_EQ(game_->GetCurrentRoom(), 2) << "the gate took the ego out of the welcome";

  // After it: out through the gate and in again by the door, the welcome anew.
  ASSERT_TRUE(PlayUntil([&] { return game_->IsSaveAllowed(); }, 600)) << "no input after the welcome";
  goThrough(32, 100);
  ASSERT_TRUE(PlayUntil(inRoom(1), 600)) << Variables({4, 139}) << " " << stopped();
  Play(10);
  goThrough(296, 116);
  ASSERT_TRUE(PlayUntil(inRoom(2), 600)) << Variables({4, 139}) << " " << stopped();
  Play(30);
  EXPECT_NE(vrask::ClassicFrameSnapshot::Latest().flags[vrask::kFlagCutsceneActive], 0) << "no welcome this time";
  EXPECT_EQ(game_->GetState(), kGameRunning);
  EXPECT_EQ(stopped(), "");
}

// The headless runner's tour: "p", a click on the key, "g", a click on the
// door. The ego takes the key and goes into the garden, every room's code
// having run once. Backspace skips the garden's welcome; "g" and a click on
// the gate bring him back into the hall, where the room renderer draws it
// again, and he stands by the door's approach point (272, 140).
TEST_F(ProgramWindow, TheDemoTourWithPushedKeysAndClicksGoesIntoTheGardenWithTheKeyAndBack) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_EQ(Variables({4, 80}), "v4=1 v80=0");

  ASSERT_TRUE(TakeTheHallsKey()) << "state " << game_->GetState();
  GoThroughTheHallsDoor();
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(4) == 2; }, 600)) << Variables({4, 80, 139});
  EXPECT_EQ(Variables({4, 80, 81, 82, 83, 1}), "v4=2 v80=1 v81=1 v82=1 v83=1 v1=1");

  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 2 && game_->GetState() == kGameRunning; }, 600));
  Press(SDLK_BACKSPACE);
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().flags[vrask::kFlagCutsceneActive] == 0; },
                        100))
      << "the garden's welcome was not skipped";
  Press('g');
  ClickOn(32, 100);  // the gate, the garden shown from its left edge
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 1 && game_->GetState() == kGameRunning; }, 600))
      << "the ego did not come back through the gate: " << Variables({4, 139, 140});
  const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
  ASSERT_NE(ego, nullptr) << "no ego in the hall";
  EXPECT_EQ(Text({ego->x, ego->y}), "272,140") << "the ego is not by the door";
}

// The first frame the program draws of the hall is the room renderer's
// picture. The demo's remastered hall has a floor of dark boards, darker
// towards the player, so near the bottom, left and right of the rug, only
// the remastered picture is this dark brown (the classic picture's boards
// are lighter there; black is a frame with nothing drawn); the key on the
// floor is the remastered key's gold.
TEST_F(ProgramWindow, TheHallIsDrawnByTheRoomRendererFromItsFirstFrame) {
  ASSERT_TRUE(StartProgram());
  // The hall's scene is made when its data has loaded; the next game picture is its first.
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 1; }, 3000)) << "state " << game_->GetState();
  const std::vector<uint8_t> first = PlayAndRead(kWidth, kHeight);

  for (const int x : {20, 300}) {
    const Rgb floor = PixelAt(first, kWidth, kHeight, WindowPointOver(x, 138));
    EXPECT_TRUE(floor.r >= 60 && floor.r <= 105 && floor.g >= 20 && floor.g <= 50 && floor.b <= 25)
        << "floor at classic (" << x << ", 138): " << Colour(floor);
  }
  int gold = 0;  // the key: 16 x 8 classic pixels at (96, 112)
  for (int y = 112; y < 120; ++y) {
    for (int x = 96; x < 112; ++x) {
      const Rgb c = PixelAt(first, kWidth, kHeight, WindowPointOver(x, y));
      if (c.r >= 170 && c.g >= 120 && c.b <= 100) ++gold;
    }
  }
  EXPECT_GT(gold, 0) << "no gold of the key";

  // The ego, once the entry script has put him in the hall, in his remastered
  // costume: a blue shirt (his classic figure is white) about his place, 21
  // to 33 rows over his feet (he is drawn 48 rows tall, the butler's scale).
  PlayIntoTheHall();
  const std::vector<uint8_t> later = PlayAndRead(kWidth, kHeight);
  Scene* room = game_->GetRendering().GetScene()->GetRoomScene();
  ASSERT_NE(room, nullptr) << "the hall is not drawn by the room renderer";
  const SceneActor* ego = room->GetActorSlots()->Get(1);
  ASSERT_NE(ego, nullptr) << "the ego is not in the hall's scene";
  const int egoX = static_cast<int>(ego->GetPosition().x), egoY = static_cast<int>(ego->GetPosition().y);
  int shirt = 0;
  for (int y = egoY - 33; y <= egoY - 21; ++y) {
    for (int x = egoX - 10; x <= egoX + 10; ++x) {
      const Rgb c = PixelAt(later, kWidth, kHeight, WindowPointOver(x, y));
      if (c.b >= 80 && c.b >= c.r + 40) ++shirt;  // away from the hall's lights, a darker blue
    }
  }
  EXPECT_GT(shirt, 0) << "no blue shirt about the ego at " << egoX << "," << egoY;
}

// The hall's door and table show from the hall's first frame. The door is
// an object in state 1 (its picture is that state's) drawn whatever its
// parent says; the table is painted into the remastered background, its
// layer only hiding the ego behind it. The door's leaf is drawn in 8a5a30
// and the table's cloth in a03030, neither tinted like the hall around them
// (about 804020, darker towards the floor); in the classic look the door is
// the classic fill e0a060.
TEST_F(ProgramWindow, TheHallShowsItsDoorAndTableFromItsFirstFrame) {
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 1; }, 3000)) << "state " << game_->GetState();
  // The share of a classic rectangle's window pixels that pass a colour test, in percent.
  const auto share = [&](const std::vector<uint8_t>& pixels, SDL_Rect classic, const std::function<bool(Rgb)>& test) {
    const SDL_Point from = WindowPointOver(classic.x, classic.y);
    const SDL_Point to = WindowPointOver(classic.x + classic.w - 1, classic.y + classic.h - 1);
    int passed = 0, all = 0;
    for (int y = from.y; y <= to.y; ++y) {
      for (int x = from.x; x <= to.x; ++x, ++all) passed += test(::PixelAt(pixels, kWidth, kHeight, x, y)) ? 1 : 0;
    }
    return all > 0 ? passed * 100 / all : 0;
  };
  // Art columns are two classic pixels wide: the leaf's inner panel is 290..299.
  const SDL_Rect leaf{290, 50, 10, 80};
  const SDL_Rect cloth{142, 110, 52, 14};  // the cloth hanging from the table top
  const auto isLeaf = [](Rgb c) {
    return c.r >= 120 && c.r <= 160 && c.g >= 75 && c.g <= 105 && c.b >= 35 && c.b <= 65;
  };
  const auto isCloth = [](Rgb c) { return c.r >= 140 && c.g <= 65 && c.b >= 30 && c.b <= 65; };
  const auto isClassicDoor = [](Rgb c) {
    return c.r >= 210 && c.g >= 145 && c.g <= 175 && c.b >= 80 && c.b <= 110;
  };
  const std::vector<uint8_t> first = PlayAndRead(kWidth, kHeight);
  const SDL_Point leafCentre = WindowPointOver(295, 90), clothCentre = WindowPointOver(168, 116);
  EXPECT_GE(share(first, leaf, isLeaf), 90) << "no door leaf: " << Colour(PixelAt(first, kWidth, kHeight, leafCentre));
  EXPECT_GE(share(first, cloth, isCloth), 90)
      << "no table cloth: " << Colour(PixelAt(first, kWidth, kHeight, clothCentre));

  PlayIntoTheHall();
  ASSERT_TRUE(SwitchToTheClassicLook());
  const std::vector<uint8_t> classic = PlayAndRead(kWidth, kHeight);
  EXPECT_GE(share(classic, leaf, isClassicDoor), 90)
      << "no classic door: " << Colour(PixelAt(classic, kWidth, kHeight, WindowPointOver(295, 90)));
}

// The demo's rooms bring their effects. In the hall the table's light scrolls
// (its one animation is cut into four parts once it moves) and the key and the
// door have hotspot pictures. The garden's mist shows at once on entry and
// fades out; its welcome blacks out the room behind the ego, then the ego too,
// then brings the light back.
TEST_F(ProgramWindow, TheHallsLightAndHotspotsAndTheGardensMistAndDarkness) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  auto* effects = dynamic_cast<SceneEffectHandlerManager*>(game_->Subsystems().effects.get());
  ASSERT_NE(effects, nullptr);
  const auto find = [&]<typename T>(T*) -> T* {
    for (uint32_t i = 0; i < effects->GetManager().GetHandlerCount(); ++i) {
      if (auto* handler = dynamic_cast<T*>(effects->GetManager().GetHandler(i))) return handler;
    }
    return nullptr;
  };
  const AnimationHandler* light = find(static_cast<AnimationHandler*>(nullptr));
  ASSERT_NE(light, nullptr);
  ASSERT_EQ(light->GetEntryCount(), 1u);
  EXPECT_EQ(light->GetEntry(0).sprites->GetCount(), 0u);  // flushed with the frame
  EXPECT_NE(light->GetEntry(0).phaseU, 0.0f);
  const ObjectHighlighting* hotspots = find(static_cast<ObjectHighlighting*>(nullptr));
  ASSERT_NE(hotspots, nullptr);
  // The reveal lights every object a player can use: each has its picture
  // and glows while the reveal is held.
  const auto revealed = [&] {
    std::vector<int> lit;
    const ObjectHighlighting* handler = find(static_cast<ObjectHighlighting*>(nullptr));  // each room has its own
    if (handler == nullptr) return lit;
    for (const ObjectHighlighting::Record& record : handler->GetRecords()) {
      if (ObjectHighlighting::IsHighlightable(record.object, vrask::ClassicFrameSnapshot::Latest())) {
        lit.push_back(record.object.object);
      }
    }
    std::sort(lit.begin(), lit.end());
    return lit;
  };
  EXPECT_EQ(revealed(), (std::vector<int>{100, 101, 104, 105})) << "the key, the door, the butler, the cabinet";

  ASSERT_TRUE(TakeTheHallsKey());
  GoThroughTheHallsDoor();
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 2 && game_->GetState() == kGameRunning; }, 600));
  const TransitionHandler* mist = find(static_cast<TransitionHandler*>(nullptr));
  ASSERT_NE(mist, nullptr);
  ASSERT_EQ(mist->GetEntryCount(), 1u);
  Play();  // its first update
  EXPECT_TRUE(mist->GetEntry(0).active && mist->GetEntry(0).fadingOut);
  EXPECT_EQ(revealed(), (std::vector<int>{102, 103})) << "the lamp, the gate";

  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  const auto shirt = [&](const std::vector<uint8_t>& pixels) {
    const SceneActor* ego = game_->GetRendering().GetScene()->GetRoomScene()->GetActorSlots()->Get(1);
    int count = 0;
    if (ego == nullptr) return count;
    const int egoX = static_cast<int>(ego->GetPosition().x), egoY = static_cast<int>(ego->GetPosition().y);
    const float cameraX = game_->GetRendering().GetScene()->GetRoomScene()->GetCameraX();
    for (int y = egoY - 33; y <= egoY - 21; ++y) {
      for (int x = egoX - 10; x <= egoX + 10; ++x) {
        const Rgb c = PixelAt(pixels, kWidth, kHeight, WindowPointOver(x - static_cast<int>(cameraX), y));
        if (c.b >= 120 && c.b >= c.r + 60) ++count;
      }
    }
    return count;
  };
  const SDL_Point ground = WindowPointOver(20, 100);  // under his line of talk, beside him
  ASSERT_TRUE(PlayUntil([&] { return snapshot.midBlack != 0 && snapshot.allBlack == 0; }, 150));
  std::vector<uint8_t> pixels = PlayAndRead(kWidth, kHeight);
  EXPECT_EQ(Colour(PixelAt(pixels, kWidth, kHeight, ground)), Colour({0, 0, 0})) << "the garden behind the ego";
  EXPECT_GT(shirt(pixels), 0) << "the ego in front of the dark garden";
  ASSERT_TRUE(PlayUntil([&] { return snapshot.allBlack != 0; }, 60));
  pixels = PlayAndRead(kWidth, kHeight);
  EXPECT_EQ(shirt(pixels), 0) << "the ego is dark too";
  ASSERT_TRUE(PlayUntil([&] { return snapshot.midBlack == 0 && snapshot.allBlack == 0; }, 60));
  pixels = PlayAndRead(kWidth, kHeight);
  EXPECT_NE(Colour(PixelAt(pixels, kWidth, kHeight, ground)), Colour({0, 0, 0})) << "the garden lit again";
  EXPECT_FALSE(mist->GetEntry(0).active) << "the mist fades out in 2.5 s";
}

// The garden's own effects as a player meets them on entering it. A firework
// bursts over the trees on the right (its flash and ring are gone a few
// seconds later); once the welcome is over and the ego stands at the gate,
// the wet path mirrors him under his feet (his blue-grey trousers show
// faintly in the green below him, not beside him) and the trees' cool shade lights him:
// the garden's volume lighting multiplies his colours by twice its shade
// there, 0x6c788c, so his shirt (0x3060c0) shows as about (41, 90, 211).
TEST_F(ProgramWindow, TheGardensFireworkReflectionAndShade) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  auto* effects = dynamic_cast<SceneEffectHandlerManager*>(game_->Subsystems().effects.get());
  ASSERT_NE(effects, nullptr);
  const ExplosionEffect* firework = effects->GetManager().GetExplosionEffect();
  ASSERT_NE(firework, nullptr);
  ASSERT_TRUE(TakeTheHallsKey());
  GoThroughTheHallsDoor();
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 2 && game_->GetState() == kGameRunning; }, 600));

  // The burst's middle: (1500, 280) of a 1920 x 1080 picture, classic (250, 37).
  const SDL_Point burst = WindowPointOver(250, 37);
  const Rgb flash = PixelAt(PlayAndRead(kWidth, kHeight), kWidth, kHeight, burst);
  EXPECT_LT(firework->parameters.elapsed, 0.6f) << "read after the flash";
  ASSERT_TRUE(PlayUntil([&] { return firework->parameters.elapsed >= 8.0f; }, 600));
  const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
  ASSERT_NE(ego, nullptr);
  ASSERT_EQ(ego->animationBit1, 0) << "the ego still walks";
  const SDL_Point feet{ego->x, ego->y};
  const std::vector<uint8_t> pixels = PlayAndRead(kWidth, kHeight);
  const Rgb sky = PixelAt(pixels, kWidth, kHeight, burst);
  EXPECT_GE(flash.r, 200) << "the flash: " << Colour(flash);
  EXPECT_GE(flash.r, sky.r + 100) << "the flash " << Colour(flash) << " against the sky later " << Colour(sky);

  // The shirt's middle, 27 rows over his feet (he is 48 rows tall).
  const Rgb shirt = PixelAt(pixels, kWidth, kHeight, WindowPointOver(feet.x, feet.y - 27));
  EXPECT_NEAR(shirt.r, 41, 10) << "the shirt in the shade: " << Colour(shirt);
  EXPECT_NEAR(shirt.g, 90, 10) << "the shirt in the shade: " << Colour(shirt);
  EXPECT_NEAR(shirt.b, 211, 10) << "the shirt in the shade: " << Colour(shirt);

  // The mirrored ego, 12 rows under his feet (his blue-grey trousers: he is
  // 48 rows tall), against the path 20 columns on.
  const Rgb mirrored = PixelAt(pixels, kWidth, kHeight, WindowPointOver(feet.x, feet.y + 12));
  const Rgb path = PixelAt(pixels, kWidth, kHeight, WindowPointOver(feet.x + 20, feet.y + 12));
  EXPECT_GE(mirrored.b, path.b + 15) << "under the feet " << Colour(mirrored) << ", beside " << Colour(path);
  EXPECT_LE(mirrored.b, shirt.b - 30) << "the reflection shows fainter than the ego: " << Colour(mirrored);
}

// F1 cross-fades from the remastered look (the room across the whole width)
// to the classic one (the classic screen pillarboxed at 4:3) over 0.7 s,
// the picture narrowing through the frames in between; a second F1 fades back.
TEST_F(ProgramWindow, F1CrossFadesBetweenTheLooks) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_EQ(game_->GetCurrentRoom(), 1) << "the hall's remastered data did not load: it plays only in the classic look";
  const int row = kHeight / 3;  // room picture in both looks, clear of the cursor and the figures
  const int classicWidth = kHeight * 4 / 3;
  const std::pair<int, int> remastered{0, kWidth - 1};
  const std::pair<int, int> classic{(kWidth - classicWidth) / 2, (kWidth + classicWidth) / 2 - 1};
  ASSERT_EQ(PictureColumns(PlayAndRead(kWidth, kHeight), kWidth, kHeight, row), remastered);

  for (const bool toClassic : {true, false}) {
    SCOPED_TRACE(toClassic ? "to the classic look" : "back to the remastered look");
    PushKey(SDLK_F1);
    int fading = 0, narrower = 0;
    float lastWeight = toClassic ? 0.0f : 1.0f;
    int lastWidth = toClassic ? kWidth : classicWidth;
    for (int frame = 0; frame < 30; ++frame) {
      const std::pair<int, int> columns = PictureColumns(PlayAndRead(kWidth, kHeight), kWidth, kHeight, row);
      const float weight = game_->GetClassicPictureWeight();
      const int width = columns.second - columns.first + 1;
      EXPECT_TRUE(toClassic ? weight >= lastWeight && width <= lastWidth : weight <= lastWeight && width >= lastWidth)
          << "frame " << frame << ": weight " << weight << " width " << width;
      // The weight may keep a residue below the picture's threshold once the blend has arrived.
      if (weight > 0.0001f && weight < 1.0f) ++fading;
      if (width > classicWidth && width < kWidth) ++narrower;
      lastWeight = weight, lastWidth = width;
    }
    EXPECT_EQ(fading, 20) << "0.7 s of 1/30 s frames";
    EXPECT_GE(narrower, 10) << "the picture jumped between the looks";
    EXPECT_EQ(game_->IsClassicShown(), toClassic);
    EXPECT_EQ(PictureColumns(PlayAndRead(kWidth, kHeight), kWidth, kHeight, row), toClassic ? classic : remastered);
  }
}

// The hall at 1920 x 1080 keeps its look now that the frame shades each pixel
// about once (the scene target as large as the room is shown, the lighting
// passes only about the actors, the frame composed on the back buffer): the
// reference picture is this same moment of play as the program drew it while
// every pass still covered its whole target, taken again whenever the demo's
// hall art changes (the frame read below, written as RGB). Scaling the room
// once instead of twice moves edges by a fraction of a pixel, so pixels may
// differ a little; on average each channel differs by less than 2 levels.
TEST_F(ProgramWindow, TheHallAt1920x1080LooksAsItsReferencePicture) {
  StartFullScreenAt1920x1080();
  if (IsSkipped() || HasFatalFailure()) return;
  const int width = 1920, height = 1080;
  png_image reference{};
  reference.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&reference, ZEM_APP_TEST_DATA_DIR "/hall_1920x1080.png"))
      << reference.message;
  reference.format = PNG_FORMAT_RGB;
  ASSERT_EQ(reference.width, 1920u);
  ASSERT_EQ(reference.height, 1080u);
  std::vector<uint8_t> expected(PNG_IMAGE_SIZE(reference));
  ASSERT_TRUE(png_image_finish_read(&reference, nullptr, expected.data(), 0, nullptr)) << reference.message;

  PlayIntoTheHall();
  const auto egoX = [] {
    const vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
    for (int i = 0; i < latest.ActorCount(); ++i) {
      if (latest.Actor(i).actor == 1) return static_cast<int>(latest.Actor(i).x);
    }
    return -1;
  };
  ASSERT_TRUE(PlayUntil([&] { return egoX() == 150; }, 600)) << "the ego is at x " << egoX();
  const SDL_Point corner = WindowPointOver(0, 0);
  MovePointer(corner, corner, 1);
  Play(5);
  const std::vector<uint8_t> pixels = PlayAndRead(width, height);

  double difference[3] = {0.0, 0.0, 0.0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = ::PixelAt(pixels, width, height, x, y);
      const uint8_t* e = &expected[(static_cast<size_t>(y) * width + x) * 3];
      difference[0] += std::abs(c.r - e[0]);
      difference[1] += std::abs(c.g - e[1]);
      difference[2] += std::abs(c.b - e[2]);
    }
  }
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_LT(difference[channel] / (static_cast<double>(width) * height), 2.0) << "channel " << channel;
  }
}

}  // namespace

