/*
 * Tests the pad code in two layers. The PadState tests feed raw arrays straight to Apply and check
 * scaling, derived values and edges without any device. The PadInput tests attach SDL virtual
 * joysticks, open them through OpenAll or Open, set their controls through a separate joystick
 * handle and then poll. They need an SDL with virtual joystick support, and each test starts with
 * no pad open.
 */
#include "game/input/pad_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

TEST(PadStateTest, TheDeadZoneCutsThenScalesTowardsZero) {
  struct Case {
    int32_t raw;
    int16_t value;
  };
  // The first step past the dead zone, 8193, gives 1 * 32767 / 24575, cut to 1. One short of full,
  // 32766, gives 24574 * 32767 / 24575 = 32765.67, cut to 32765. The negative cases show the cut
  // going towards zero, not downwards.
  const Case cases[] = {
      {0, 0},          {8192, 0},        {8193, 1},     {-8192, 0},   {-8193, -1},
      {20000, 15744},  {-20000, -15744}, {32766, 32765}, {32767, 32767}, {-32767, -32767},
  };
  for (const Case& c : cases) EXPECT_EQ(PadState::ApplyDeadZone(c.raw), c.value) << c.raw;
}

TEST(PadStateTest, DerivedValuesHeldSetAndPresses) {
  PadState pad;
  int16_t raw[PadState::kValueCount] = {};
  raw[13] = -32767;  // left stick fully left
  raw[14] = 30000;   // and down
  raw[9] = 32767;    // d-pad right
  // Scales to 23744, which is under the limit of 25600.
  raw[21] = -26000;  // right stick up, but inside the held threshold after the dead zone
  pad.Apply(raw);
  EXPECT_EQ(pad.GetValue(13), -32767);
  EXPECT_EQ(pad.GetValue(15), 32767);
  EXPECT_EQ(pad.GetValue(16), 0);
  EXPECT_EQ(pad.GetValue(18), PadState::ApplyDeadZone(30000));
  EXPECT_EQ(pad.GetValue(6), 32767);
  EXPECT_EQ(pad.GetValue(24), PadState::ApplyDeadZone(26000));
  // One control can set two bits: the stick sets its axis and the matching direction, and the
  // d-pad button also sets the horizontal value 6. The left stick's 30000 scales to 29077 and so
  // counts as held.
  const uint32_t expected = (1u << 13) | (1u << 15) | (1u << 14) | (1u << 18) | (1u << 9) | (1u << 6);
  EXPECT_EQ(pad.GetHeld(), expected) << "right stick up stays below the held threshold";
  EXPECT_TRUE(pad.WasButtonPressed(9));
  EXPECT_FLOAT_EQ(pad.GetAxis(13), -1.0f);

  raw[9] = 0;
  // Only the d-pad changes between the two calls, so bit 9 shows a release while the stick bits
  // are in both sets and show no new press.
  pad.Apply(raw);
  EXPECT_TRUE(pad.WasButtonReleased(9));
  EXPECT_FALSE(pad.WasButtonPressed(13)) << "still held";
  EXPECT_EQ(pad.GetPrevious(), expected);
}

TEST(PadStateTest, TheActionTestsByKind) {
  PadState pad;
  int16_t raw[PadState::kValueCount] = {};
  raw[0] = 32767;
  // Scales to 808 * 32767 / 24575 = 1077: enough for test 5, far too little for test 3.
  raw[20] = 9000;  // a little right stick: not held, but not 0 either
  pad.Apply(raw);
  EXPECT_TRUE(pad.TestAction({0, 1, 1, 1}));
  EXPECT_TRUE(pad.TestAction({0, 2, 1, 1}));
  EXPECT_TRUE(pad.TestAction({0, 3, 1, 1}));
  EXPECT_FALSE(pad.TestAction({0, 4, 1, 1})) << "kind 4 never passes";
  EXPECT_TRUE(pad.TestAction({20, 5, 1, 1}));
  EXPECT_FALSE(pad.TestAction({20, 3, 1, 1}));
  // The same input again puts bit 0 into the previous set as well, which ends the press but not
  // the hold.
  pad.Apply(raw);
  EXPECT_FALSE(pad.TestAction({0, 1, 1, 1})) << "held, no longer pressed";
  EXPECT_TRUE(pad.TestAction({0, 3, 1, 1}));
}

// SDL's virtual joysticks, attached as game controllers.
class PadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    // The pads are closed while SDL is still up, before their devices go.
    pads_.CloseAll();
    // Detaching a device moves the higher indices down, so the loop runs from the last to the
    // first.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) SDL_JoystickDetachVirtual(i);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    if (!mappingFile_.empty()) std::remove(mappingFile_.c_str());
  }
  // A game controller with SDL's own mapping: 6 axes, 15 buttons.
  static int AttachController() { return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1); }
  static SDL_Joystick* Joystick(int deviceIndex) {
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
  }

  PadInput pads_;
  // Stays empty unless a test writes a mapping file; TearDown then deletes it.
  std::string mappingFile_;
};

TEST_F(PadInputTest, PollsAVirtualControllerIntoItsValues) {
  const int device = AttachController();
  ASSERT_EQ(device, 0) << SDL_GetError();
  // With no file to load, the controller is recognised by SDL's own mapping alone.
  pads_.OpenAll("no-such-mapping-file.txt");
  PadState* pad = pads_.GetPad(0);
  ASSERT_TRUE(pad->IsOpen());
  EXPECT_EQ(pad->GetInstanceId(), SDL_JoystickGetDeviceInstanceID(0));
  // Opens the same device a second time to drive it; SDL counts the opens, so closing this handle
  // leaves the pad's own one valid.
  SDL_Joystick* joystick = SDL_JoystickOpen(0);
  ASSERT_NE(joystick, nullptr);
  // SDL's virtual controller: buttons a, b, x, y, back, guide, start, sticks,
  // shoulders, d-pad up, down, left, right; axes left x, y, right x, y, triggers.
  struct Control {
    bool axis;
    int index;
    int16_t raw;
    int value;     // pad value index that reads it
    int16_t read;  // after the dead zone
  };
  // Button 5, guide, has no pad value and is left out, so START is button 6 here but value 5. The
  // axis rows cover the edges: -32768 is clamped to -32767, 8193 gives 1 and 8192 gives 0.
  const Control controls[] = {
      {false, 0, 1, 0, 32767},  {false, 1, 1, 1, 32767},   {false, 2, 1, 2, 32767},  {false, 3, 1, 3, 32767},
      {false, 4, 1, 4, 32767},  {false, 6, 1, 5, 32767},   {false, 7, 1, 12, 32767}, {false, 8, 1, 19, 32767},
      {false, 9, 1, 26, 32767}, {false, 10, 1, 28, 32767}, {false, 11, 1, 10, 32767}, {false, 12, 1, 11, 32767},
      {false, 13, 1, 8, 32767}, {false, 14, 1, 9, 32767},  {true, 0, -32768, 13, -32767},
      {true, 1, 8193, 14, 1},   {true, 2, 8192, 20, 0},    {true, 3, 32767, 21, 32767},
      {true, 4, 32767, 27, 32767}, {true, 5, 32767, 29, 32767},
  };
  for (const Control& c : controls) {
    if (c.axis) {
      SDL_JoystickSetVirtualAxis(joystick, c.index, c.raw);
    } else {
      SDL_JoystickSetVirtualButton(joystick, c.index, static_cast<Uint8>(c.raw));
    }
  }
  // The values set above reach SDL's getters only with the joystick update inside Poll.
  pads_.PollAll(0.016f);
  for (const Control& c : controls) EXPECT_EQ(pad->GetValue(c.value), c.read) << "value " << c.value;
  // The stick fully left: value 15 full, held bits 13 and 15.
  EXPECT_EQ(pad->GetValue(15), 32767);
  EXPECT_TRUE(pad->IsButtonHeld(13));
  EXPECT_TRUE(pad->IsButtonHeld(15));
  // Both d-pad buttons are down, so 32767 - 32767 leaves 0.
  EXPECT_EQ(pad->GetValue(6), 0) << "left and right cancel";
  SDL_JoystickClose(joystick);
}

TEST_F(PadInputTest, APadAtIndexOneIsOpenedIntoRecordOne) {
  // This device takes index 0 without having a mapping, so Open refuses it and record 0 stays
  // closed. The controller still lands in record 1, because records follow device indices and are
  // not packed.
  ASSERT_EQ(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0), 0);  // not a game controller
  ASSERT_EQ(AttachController(), 1);
  pads_.OpenAll("no-such-mapping-file.txt");
  EXPECT_FALSE(pads_.GetPad(0)->IsOpen());
  ASSERT_TRUE(pads_.GetPad(1)->IsOpen());
  SDL_Joystick* joystick = SDL_JoystickOpen(1);
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  pads_.PollAll(0.016f);
  EXPECT_TRUE(pads_.GetPad(1)->WasButtonPressed(0));
  EXPECT_EQ(pads_.GetPad(0)->GetHeld(), 0u);
  SDL_JoystickClose(joystick);
}

TEST_F(PadInputTest, ExtraMappingsComeFromTheMappingFile) {
  ASSERT_EQ(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0), 0);
  // Shows that the device is no controller yet, so opening it later can only be due to the file.
  EXPECT_FALSE(SDL_IsGameController(0));
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(0), guid, sizeof(guid));
  // Mappings match without the GUID's checksum (bytes 2 and 3).
  for (int i = 4; i < 8; ++i) guid[i] = '0';
  // The process id keeps test runs at the same time from sharing a file.
  mappingFile_ = "/tmp/zem_controllerdef_" + std::to_string(getpid()) + ".txt";
  FILE* file = std::fopen(mappingFile_.c_str(), "w");
  ASSERT_NE(file, nullptr);
  // A and B are swapped against their button numbers, so button 1 reading as A proves that this
  // mapping is in use. SDL skips lines for other platforms, which ties the test to Linux.
  std::fprintf(file, "# our test pad\n%s,Test Pad,a:b1,b:b0,leftx:a0,lefty:a1,platform:Linux,\n", guid);
  std::fclose(file);
  pads_.OpenAll(mappingFile_.c_str());
  ASSERT_TRUE(pads_.GetPad(0)->IsOpen());
  SDL_Joystick* joystick = SDL_JoystickOpen(0);
  SDL_JoystickSetVirtualButton(joystick, 1, 1);  // mapped to A
  pads_.PollAll(0.016f);
  EXPECT_TRUE(pads_.GetPad(0)->IsButtonHeld(0));
  EXPECT_FALSE(pads_.GetPad(0)->IsButtonHeld(1));
  SDL_JoystickClose(joystick);
}

TEST_F(PadInputTest, AVanishedPadIsClosedByItsPollAndRemovalCloses) {
  ASSERT_EQ(AttachController(), 0);
  ASSERT_EQ(AttachController(), 1);
  pads_.OpenAll("no-such-mapping-file.txt");
  ASSERT_TRUE(pads_.GetPad(0)->IsOpen());
  ASSERT_TRUE(pads_.GetPad(1)->IsOpen());
  // Taken before the detach, which shifts the device indices; the record keeps this id.
  const int32_t second = pads_.GetPad(1)->GetInstanceId();
  // Pad 0 goes without any event being handled; there are still joysticks, so it is polled.
  SDL_JoystickDetachVirtual(0);
  pads_.Poll(pads_.GetPad(0));
  EXPECT_FALSE(pads_.GetPad(0)->IsOpen());
  EXPECT_EQ(pads_.GetPad(0)->GetInstanceId(), -1);
  // No open record has this id: record 1 holds second, and record 0 went back to -1 when it was
  // closed.
  pads_.CloseByInstance(second + 100);
  EXPECT_TRUE(pads_.GetPad(1)->IsOpen()) << "another instance id closes nothing";
  pads_.CloseByInstance(second);
  EXPECT_FALSE(pads_.GetPad(1)->IsOpen());
}

TEST_F(PadInputTest, IndicesOutsideTheFourRecordsAreRefused) {
  // Five devices make index 4 a real controller, so Open(4) is refused for its range and not for
  // want of a device.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(AttachController(), i);
  pads_.Open(4);
  pads_.Open(-1);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(pads_.GetPad(i)->IsOpen());
  EXPECT_EQ(pads_.GetPad(4), nullptr);
  EXPECT_EQ(pads_.GetPad(-1), nullptr);
  // The fifth device is still attached here, so OpenAll has to stop at four by itself.
  pads_.OpenAll("no-such-mapping-file.txt");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(pads_.GetPad(i)->IsOpen()) << i;
  const int32_t first = pads_.GetPad(0)->GetInstanceId();
  pads_.Open(0);
  EXPECT_EQ(pads_.GetPad(0)->GetInstanceId(), first) << "a taken record stays";
}

}  // namespace
