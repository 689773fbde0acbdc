#pragma once
// RoomView: what the monkey run reads of the room the program shows, from
// the running Game: where the things of the room, the verbs of an open verb
// wheel and the buttons of a menu over it are on the window (for the
// stream's aimed steps), which room and
// look a game frame shows (for the frames-by-screen report), and whether the
// look the Game has settled on is the one the overlay draws for.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/monkey/input_stream.h"

class Game;

namespace monkey {

class RoomView : public AimPoints {
 public:
  explicit RoomView(Game* game) : game_(game) {}

  // Points in window pixels: the middle of each visible thing the player may
  // act on (as the classic game lists them, placed where the overlay shows
  // them) while the room is on show with no menu on top; in a dialogue the
  // overlay's buttons (its lines) when it shows them. A thing whose use
  // took the player out of the rooms into the earlier game is left out but
  // one time in ten: else the run would spend its time there.
  void Things(std::vector<AimPoint>* out) override;
  void Aimed(const AimPoint& at) override { lastAimed_ = at.thing; }
  // The middle of each button of the menu on top (focusable, shown and
  // taking input) while the menu takes input.
  void MenuButtons(std::vector<AimPoint>* out) override;
  // The middle of each verb of the open wheel.
  void WheelVerbs(std::vector<AimPoint>* out) override;
  // The earlier game plays on the classic game's screen, no menu over it.
  bool OtherGamePlays() override;
  // The classic game's ego walks, in the room on show.
  bool EgoWalks() override;
  // After each frame: notes the thing last aimed at when the earlier game starts.
  void AfterFrame();

  // The classic game plays in its room with nothing over it and takes the
  // player's part (a saved game has loaded).
  bool GamePlays();
  // "room N, classic look" (or "remastered look", "look changing") while the
  // classic game is on top, "the earlier game" while that one plays there;
  // empty otherwise.
  std::string RoomAndLook();
  // The classic game's room while it is on top (the earlier game not
  // playing), else -1.
  int32_t ShownRoom();
  // Empty while the look is changing or the Game's settled look is the one
  // the overlay draws for; else what is at odds.
  std::string LookAtOdds();

  // The overlay's and the menus' screen pixels are the drawable's; the
  // stream's are the window's.
  void ScreenToWindow(float* x, float* y);

 private:
  bool TakesRoomInput();

  Game* game_;
  int32_t lastAimed_ = 0;             // the classic object
  std::set<int32_t> waysOut_;         // things whose use started the earlier game
  bool earlierGameSeen_ = false;
  uint32_t thingLists_ = 0;           // Things calls, for the one time in ten
};

}  // namespace monkey
