/*
 * Runs image tags through CGameMain::ExecCommand and compares the object records, the returned
 * step, the timed wait and the error log with what each tag should leave. The fixture makes an
 * array of five objects over two generated pictures whose sizes are known, so positions can be
 * worked out by hand. Most tests drive a table of tags through one loop, and in some tables a case
 * builds on the state the one before it left. The scene's animating flag stays set once a command
 * has raised it, so tests that check it clear it first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/app/CGameApp.h"
#include "game/data/CEventCgList.h"
#include "game/data/CImageAliasList.h"
#include "game/main/CGameMain.h"
#include "game/testing/SceneTestApp.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

// Makes a std::string of a _sj literal for joining into tags.
std::string Sj(const char* text) { return text; }

using scene_test::SceneApp;
using scene_test::ShapePng;

// The expected positions are worked out from this size: placed by word on the 800 by 600 scene,
// the picture's y is 600 - 200 = 400.
constexpr int kChrWidth = 100;
constexpr int kChrHeight = 200;

scene_test::Members Pictures() {
  return {
      {"bg.png", ShapePng(800, 600, {0xFF, 0, 0})},
      {"chr.png", ShapePng(kChrWidth, kChrHeight, {0, 0, 0xFF})},
  };
}

// Gives each test a new app with objects 0 to 4, so 5 is the first number out of range for both an
// object and a priority.
class ImageCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app = std::make_unique<SceneApp>(8888, Pictures());
    ASSERT_TRUE(m_app->IsOpen());
    ASSERT_EQ(Run("<ImageCreate 5>"), CGameMain::kStepContinue);
    ASSERT_EQ(Main().GetImageObjectCount(), 5);
  }

  CGameMain& Main() { return m_app->Main(); }
  // Returns the live record, so a reference kept by a test shows what later commands change. The
  // number must be within the array, as the record is used even after the check has failed.
  ImageObjectRecord& Object(int n) {
    ImageObjectRecord* record = Main().GetImageObject(n);
    EXPECT_NE(record, nullptr);
    return *record;
  }
  int Run(const std::string& tag) { return Main().ExecCommand(tag.c_str()); }
  // Turns on the setting that puts the commands in instant mode.
  void EffectsOff() { Main().SetSetting(CGameMain::kSettingEffectsOff, 1); }
  // Reads the log in binary, so its size is in bytes and grows with each new line. A log not yet
  // written reads as an empty string.
  std::string ErrorLog() {
    std::ifstream in(m_app->Folder().HostPath("GameErrorLog.txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // What the commands may change of every object, to see that a refused one changed nothing.
  std::vector<std::vector<int>> Snapshot() {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < Main().GetImageObjectCount(); ++i) {
      const ImageObjectRecord& r = Object(i);
      out.push_back({r.visible, r.x, r.y, r.priority, r.alpha, r.drawMode, r.positionMover.active,
                     r.alphaMover.active, r.shakeMover.active, r.rateMover.active, r.filter.toneStrength,
                     r.filter.toneRed, r.filter.mono, r.rotation.mode});
    }
    return out;
  }

  std::unique_ptr<SceneApp> m_app;
};

// Checks the three words on a picture 100 wide: the centres 200, 400 and 600 give x = 150, 350 and
// 550.
TEST_F(ImageCommandTest, PlacementWordsPutThePictureOnTheBottomAndSwapPriorities) {
  struct Case {
    const char* word;
    int x;
  };
  const Case cases[] = {{u8"左"_sj, 200 - kChrWidth / 2}, {u8"中"_sj, 400 - kChrWidth / 2}, {u8"右"_sj, 600 - kChrWidth / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Puts the priorities back to the object numbers, or the swap made by the case before would
    // change what this one expects.
    ASSERT_EQ(Run("<ImageInit ALL>"), CGameMain::kStepContinue);
    EXPECT_EQ(Run("<ImageLoad 1,chr.png," + Sj(c.word) + ",2>"), CGameMain::kStepContinue);
    EXPECT_EQ(Object(1).x, c.x);
    EXPECT_EQ(Object(1).y, 600 - kChrHeight);
    EXPECT_EQ(Object(1).visible, 1);
    EXPECT_EQ(Object(1).priority, 2);
    EXPECT_EQ(Object(2).priority, 1);  // the former holder of 2 takes 1's old place
    // The draw order is the reverse lookup: given a priority it returns the object, so after the
    // swap places 1 and 2 hold objects 2 and 1.
    EXPECT_EQ(Main().GetDrawOrder(2), 1);
    EXPECT_EQ(Main().GetDrawOrder(1), 2);
  }
}

// The cases run on one object in order, so each "-" keeps what an earlier tag set: x stays 10 from
// the load, then y stays 100 from the first case. "-5" is a number and not a dash.
TEST_F(ImageCommandTest, NumericPlacementKeepsWhatADashNamesAndTakesThePriorityAfterY) {
  ASSERT_EQ(Run("<ImageLoad 3,chr.png,10,20,4>"), CGameMain::kStepContinue);
  EXPECT_EQ(Object(3).x, 10);
  EXPECT_EQ(Object(3).y, 20);
  EXPECT_EQ(Object(3).priority, 4);
  EXPECT_EQ(Object(4).priority, 3);

  struct Case {
    const char* tag;
    int x, y;
  };
  const Case cases[] = {
      {"<ImagePos 3,-,100>", 10, 100},
      {"<ImagePos 3,70,->", 70, 100},
      {"<ImagePos 3>", 70, 100},  // no x: nothing placed
      {"<ImagePos 3,-5,7>", -5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(Run(c.tag), CGameMain::kStepContinue);
    EXPECT_EQ(Object(3).x, c.x);
    EXPECT_EQ(Object(3).y, c.y);
    // No case gives a priority, so the 4 from the load has to last through all of them.
    EXPECT_EQ(Object(3).priority, 4);
  }
}

// Every case starts from 50,60, since the command only fills in the mover and no frame is stepped
// in between. The last case shows that an empty wait word means no wait and that an unknown curve
// word gives 0.
TEST_F(ImageCommandTest, ImageMoveStartsTheMoverWithItsCurvesAndWaitsItsFrames) {
  ASSERT_EQ(Run("<ImagePos 1,50,60>"), CGameMain::kStepContinue);
  struct Case {
    const char* tag;
    int step;
    int toX, toY;
    int curveX, curveY;
  };
  const Case cases[] = {
      {"<ImageMove 1,30,-,400,ON>", CGameMain::kStepWait, 50, 400, 0, 0},
      {"<ImageMove 1,30,7,->", CGameMain::kStepContinue, 7, 60, 0, 0},
      {"<ImageMove 1,30,7,8,OFF,+,->", CGameMain::kStepContinue, 7, 8, 1, 2},
      {"<ImageMove 1,30,7,8,,-,x>", CGameMain::kStepContinue, 7, 8, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The flag and the wait are cleared before each tag; otherwise the first case, which sets
    // both, would decide the later checks.
    Main().SetSceneAnimating(0);
    Main().SetTimedWait(0);
    EXPECT_EQ(Run(c.tag), c.step);
    const MoverRecord& m = Object(1).positionMover;
    EXPECT_EQ(m.active, 1);
    EXPECT_EQ(m.step, 0);
    EXPECT_EQ(m.stepCount, 30);
    EXPECT_EQ(m.fromX, 50);
    EXPECT_EQ(m.fromY, 60);
    EXPECT_EQ(m.toX, c.toX);
    EXPECT_EQ(m.toY, c.toY);
    EXPECT_EQ(m.curveX, c.curveX);
    EXPECT_EQ(m.curveY, c.curveY);
    EXPECT_EQ(Object(1).x, 50);  // the mover moves it, not the command
    EXPECT_EQ(Main().IsSceneAnimating(), 1);
    EXPECT_EQ(Main().IsTimedWaitActive(), c.step == CGameMain::kStepWait ? 1 : 0);
  }
}

// At 30 frames a second 7 frames are 233.3 ms, which is cut to 233; 15 frames are 500 and 45 are
// 1500.
TEST_F(ImageCommandTest, TheWaitLastsTheFramesAtThirtyASecond) {
  struct Case {
    const char* tag;
    DWORD milliseconds;
  };
  const Case cases[] = {
      {"<ImageMove 1,30,0,0,ON>", 1000},
      {"<ImageFade 1,15,ON,ON>", 500},
      {"<ImageShake 1,7,3,3,ON>", 233},
      {"<ImageMoveRate 1,45,200,ON>", 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    platform::test::SetClock(1000);
    EXPECT_EQ(Run(c.tag), CGameMain::kStepWait);
    // One millisecond before the end the wait must still hold, and on the next it must be over,
    // which fixes the length exactly.
    platform::test::AdvanceClock(c.milliseconds - 1);
    EXPECT_EQ(Main().UpdateTimedWait(), 1);
    platform::test::AdvanceClock(1);
    EXPECT_EQ(Main().UpdateTimedWait(), 0);
  }
  // A negative count waits no time instead of weeks; the step still stops the runner.
  EXPECT_EQ(Run("<ImageMove 1,-30,0,0,ON>"), CGameMain::kStepWait);
  EXPECT_EQ(Main().IsTimedWaitActive(), 0);
}

// With effects off, each command has to return kStepContinue even where its tag asks for a wait,
// and no mover may become active. Moves, fades and rate changes leave their final values; shakes
// leave nothing.
TEST_F(ImageCommandTest, InstantModePutsTheEndStateInPlaceWithoutMoverOrWait) {
  ASSERT_EQ(Run("<ImageLoad 1,chr.png,50,60>"), CGameMain::kStepContinue);
  EffectsOff();
  const unsigned composed = Main().GetSceneComposeCount();
  EXPECT_EQ(Run("<ImageMove 1,30,-,400,ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(Object(1).x, 50);
  EXPECT_EQ(Object(1).y, 400);
  EXPECT_EQ(Object(1).positionMover.active, 0);
  EXPECT_EQ(Main().IsTimedWaitActive(), 0);
  // There is no mover to bring about a redraw, so the move itself must have composed the scene.
  EXPECT_GT(Main().GetSceneComposeCount(), composed);

  EXPECT_EQ(Run("<ImageFade 1,15,OFF,ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(Object(1).visible, 0);
  EXPECT_EQ(Object(1).alphaMover.active, 0);
  EXPECT_EQ(Run("<ImageShake 1,15,5,5,ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(Object(1).shakeMover.active, 0);
  EXPECT_EQ(Run("<ImageShake2 1,15,5,5,1,1,ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(Object(1).shakeMover.active, 0);
  EXPECT_EQ(Run("<ImageMoveRate 1,15,250,ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(Object(1).rateMover.active, 0);
  EXPECT_EQ(CObjectManager::GetRate(&Object(1)), 250);
  EXPECT_EQ(Main().IsTimedWaitActive(), 0);
}

// The tags cover bad object numbers, valid objects with a priority outside 0 to 4, and array sizes
// outside the limit. Each must add to the log.
TEST_F(ImageCommandTest, ABadIndexIsRefusedWithALogLineAndChangesNothing) {
  ASSERT_EQ(Run("<ImageLoad 1,chr.png,10,20>"), CGameMain::kStepContinue);
  const char* const tags[] = {
      "<ImageLoad 9,chr.png,0,0>", "<ImageLoad -1,chr.png,0,0>", "<ImagePos 5,1,1>",   "<ImageFade 9,15,ON>",
      "<ImageRGBA 9,1,1,1,1>",     "<ImageMono 9,ON>",           "<ImagePry 9,0>",     "<ImagePry 1,5>",
      "<ImagePry 1,-1>",           u8"<ImageMoveRotate 9,右,1>"_sj,   "<ImageShake 9,5,1,1>", u8"<ImageLoad 1,chr.png,中,7>"_sj,
      "<ImageVisible 7,ON>",       "<ImageCreate 101>",          "<ImageCreate -2>",
  };
  for (const char* tag : tags) {
    SCOPED_TRACE(tag);
    // Taken anew for every tag, because the placement tag at one point of the list does change
    // object 1 and later tags are compared with that state.
    const auto before = Snapshot();
    const size_t logged = ErrorLog().size();
    const std::string text = Sj(tag);
    Run(text);
    // The placement word itself is carried out; only the refused priority must not move.
    if (text.find(u8"中"_sj) == std::string::npos) {
      EXPECT_EQ(Snapshot(), before);
    }
    // Holds for the placement tag too: its priority 7 is refused after the picture has been
    // placed.
    EXPECT_EQ(Object(1).priority, 1);
    EXPECT_EQ(Main().GetImageObjectCount(), 5);
    EXPECT_GT(ErrorLog().size(), logged);
  }
  const auto before = Snapshot();
  // Kept out of the loop because <ImageMove> is the command that answers a bad number with a step
  // of its own.
  EXPECT_EQ(Run("<ImageMove 9,30,0,0>"), CGameMain::kStepNoObject);
  EXPECT_EQ(Snapshot(), before);
}

// The visible flag changes at once while alpha still holds the starting value; the mover then
// carries alpha to the end.
TEST_F(ImageCommandTest, ImageFadeOutHidesAtOnceAndFadesThroughTheMover) {
  ASSERT_EQ(Run("<ImageLoad 2,chr.png,0,0>"), CGameMain::kStepContinue);
  EXPECT_EQ(Run("<ImageFade 2,15,OFF>"), CGameMain::kStepContinue);
  const ImageObjectRecord& r = Object(2);
  EXPECT_EQ(r.visible, 0);
  EXPECT_EQ(r.alpha, 255);
  EXPECT_EQ(r.alphaMover.active, 1);
  EXPECT_EQ(r.alphaMover.stepCount, 15);
  EXPECT_EQ(r.alphaMover.fromX, 255);
  EXPECT_EQ(r.alphaMover.toX, 0);
  EXPECT_EQ(Main().IsSceneAnimating(), 1);
  // 7 of 15 steps leave the fade under way, so alpha must lie strictly between its two ends
  // whatever the exact rounding.
  for (int frame = 0; frame < 7; ++frame) CObjectManager::StepMovers(&Object(2));
  EXPECT_GT(r.alpha, 0);
  EXPECT_LT(r.alpha, 255);

  // The new fade is given while the old one is unfinished. It must start again from 0 and not from
  // the alpha reached so far.
  EXPECT_EQ(Run("<ImageFade 2,15,ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(r.visible, 1);
  EXPECT_EQ(r.alpha, 0);
  EXPECT_EQ(r.alphaMover.fromX, 0);
  EXPECT_EQ(r.alphaMover.toX, 255);
}

// Each case builds on the one before: the dashes in the second keep 10, 20 and 30 from the first.
// In the third, 300 & 0xFF is 44 and -1 & 0xFF is 255.
TEST_F(ImageCommandTest, ImageRgbaKeepsDashedBytesCutsToAByteAndOffClears) {
  struct Case {
    const char* tag;
    int r, g, b, a;
  };
  const Case cases[] = {
      {"<ImageRGBA 0,10,20,30,40>", 10, 20, 30, 40},
      {"<ImageRGBA 0,-,-,-,128>", 10, 20, 30, 128},
      {"<ImageRGBA 0,300,-1,-,->", 44, 255, 30, 128},
      {"<ImageRGBA 0,OFF>", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(Run(c.tag), CGameMain::kStepContinue);
    const FilterRecord& f = Object(0).filter;
    EXPECT_EQ(f.toneRed, c.r);
    EXPECT_EQ(f.toneGreen, c.g);
    EXPECT_EQ(f.toneBlue, c.b);
    EXPECT_EQ(f.toneStrength, c.a);
  }
}

TEST_F(ImageCommandTest, AnAnimationFileSwitchesToFrameAnimationAtFullSize) {
  // A rate other than 100 is set first, so that the return to 100 below can only come from the
  // animation load.
  ASSERT_EQ(Run("<ImageRate 0,50>"), CGameMain::kStepContinue);
  Main().SetSceneAnimating(0);
  // The upper-case ending shows that the case of ".csv" does not matter.
  EXPECT_EQ(Run("<ImageLoad 0,anim.CSV>"), CGameMain::kStepContinue);
  EXPECT_EQ(Object(0).drawMode, 1);
  EXPECT_EQ(CObjectManager::GetRate(&Object(0)), 100);
  EXPECT_EQ(Main().IsSceneAnimating(), 1);
  EXPECT_EQ(Object(0).visible, 1);

  // The counterpart: loading a still picture must not set the animating flag.
  Main().SetSceneAnimating(0);
  EXPECT_EQ(Run("<ImageLoad 0,bg.png>"), CGameMain::kStepContinue);
  EXPECT_EQ(Main().IsSceneAnimating(), 0);
}

TEST_F(ImageCommandTest, RotationWordsSelectTheModeAndKeepingTheAngleSkipsTheReset) {
  struct Case {
    const char* word;
    int mode;
  };
  const Case cases[] = {{"OFF", 0}, {u8"左"_sj, 1}, {u8"右"_sj, 2}, {u8"振り子"_sj, 3}, {"spin", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Main().SetSceneAnimating(0);
    EXPECT_EQ(Run("<ImageMoveRotate 3," + Sj(c.word) + ",10,30,4,5>"), CGameMain::kStepContinue);
    const RotationRecord& r = Object(3).rotation;
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_DOUBLE_EQ(r.speed, 0.1);
    EXPECT_EQ(r.start, 30);
    EXPECT_EQ(r.centreX, 4);
    EXPECT_EQ(r.centreY, 5);
    EXPECT_EQ(Main().IsSceneAnimating(), 1);
  }
  // 45 differs from the start value of 30, so the two tags can be told apart: with the keeping
  // word the angle stays 45, without it the angle goes to 30.
  Object(3).rotation.angle = 45.0;
  EXPECT_EQ(Run(Sj(u8"<ImageMoveRotate 3,右,10,30,0,0,角度維持>"_sj)), CGameMain::kStepContinue);
  EXPECT_DOUBLE_EQ(Object(3).rotation.angle, 45.0);
  EXPECT_EQ(Run(Sj(u8"<ImageMoveRotate 3,右,10,30,0,0>"_sj)), CGameMain::kStepContinue);
  EXPECT_DOUBLE_EQ(Object(3).rotation.angle, 30.0);
}

// The bit number is the picture's place in the list after the three heading lines: bg.png is 0 and
// CHR.PNG is 1. The file loaded is chr.png, so the names must match without regard to case.
TEST_F(ImageCommandTest, LoadingAListedPictureSetsItsEventBit) {
  const std::string list = "list\r\nof\r\npictures\r\nbg.png\r\nCHR.PNG\r\n";  // three heading lines
  m_app->App().GetEventCgList().LoadFromMemory(list.data(), list.size());
  // The first line is a heading. The row c1 has no part and gives 0 and 25 as its two numbers.
  const std::string aliases = "short,unused,file,part,a,b\r\nc1,x,chr.png,,0,25\r\n";
  m_app->App().GetImageAliasList().LoadFromMemory(aliases.data(), aliases.size());
  ASSERT_NE(m_app->App().GetImageAliasList().Find("c1"), nullptr);

  // A picture that is not in the list must set no bit.
  EXPECT_EQ(Run("<ImageLoad 1,unlisted.png>"), CGameMain::kStepContinue);
  EXPECT_EQ(Main().GetCgSeenBits()[0], 0);
  EXPECT_EQ(Run(Sj(u8"<Image 2,c1,中>"_sj)), CGameMain::kStepContinue);
  EXPECT_EQ(Main().GetCgSeenBits()[0], 2);  // index 1: bit 1 of byte 0
  EXPECT_EQ(Object(2).visible, 1);
  EXPECT_EQ(Object(2).x, 400 - kChrWidth / 2);
  EXPECT_EQ(Object(2).y, 600 - kChrHeight + 25);  // the row's second number lowers it
  EXPECT_EQ(Run("<ImageLoadInit 0,bg.png,0,0>"), CGameMain::kStepContinue);
  // Bit 0 for bg.png joins bit 1 from before: 1 + 2 = 3.
  EXPECT_EQ(Main().GetCgSeenBits()[0], 3);

  const auto before = Snapshot();
  // An unknown short name is passed over and must leave every object as it was.
  EXPECT_EQ(Run("<Image 3,nothing,0,0>"), CGameMain::kStepContinue);
  EXPECT_EQ(Snapshot(), before);
}

// Tells the two resets apart: both clear the pictures, but ChrInit spares object 0 and keeps the
// priorities, while ImageInit ALL gives every object its own number again.
TEST_F(ImageCommandTest, ImageInitAllResetsPrioritiesWhereChrInitKeepsThem) {
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Run("<ImageLoad " + std::to_string(i) + ",chr.png,0,0>"), 0);
  // Setting a priority swaps with its holder, so after these two tags objects 0 and 4 have changed
  // places, and so have 1 and 3.
  ASSERT_EQ(Run("<ImagePry 0,4>"), CGameMain::kStepContinue);
  ASSERT_EQ(Run("<ImagePry 1,3>"), CGameMain::kStepContinue);
  EXPECT_EQ(Object(0).priority, 4);

  EXPECT_EQ(Run("<ChrInit>"), CGameMain::kStepContinue);
  EXPECT_EQ(Object(0).visible, 1);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(Object(i).visible, 0);
  EXPECT_EQ(Object(0).priority, 4);
  EXPECT_EQ(Object(1).priority, 3);

  EXPECT_EQ(Run("<ImageInit ALL>"), CGameMain::kStepContinue);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Object(i).visible, 0);
    EXPECT_EQ(Object(i).priority, i);
    EXPECT_EQ(Main().GetDrawOrder(i), i);
  }
}

// The amplitudes land in fromX and fromY, signs kept. The phase steps are tenths, so 5 and -2
// become 0.5 and -0.2; they are checked only for the second kind of shake, the one that sets them.
TEST_F(ImageCommandTest, ShakesStartTheirModeWithAmplitudesAndPhaseSteps) {
  struct Case {
    const char* tag;
    int fromX, fromY, mode;
    double phaseStepX, phaseStepY;
  };
  const Case cases[] = {
      {"<ImageShake 2,20,6,-4>", 6, -4, 0, 0.0, 0.0},
      {"<ImageShake2 2,20,8,3,5,-2>", 8, 3, 1, 0.5, -0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // A leftover phase is planted so that the check for 0 proves that <ImageShake2> clears it.
    Object(2).shakeMover.phaseX = 1.0;
    Main().SetSceneAnimating(0);
    EXPECT_EQ(Run(c.tag), CGameMain::kStepContinue);
    const MoverRecord& m = Object(2).shakeMover;
    EXPECT_EQ(m.active, 1);
    EXPECT_EQ(m.step, 0);
    EXPECT_EQ(m.stepCount, 20);
    EXPECT_EQ(m.fromX, c.fromX);
    EXPECT_EQ(m.fromY, c.fromY);
    EXPECT_EQ(m.shakeMode, c.mode);
    if (c.mode == 1) {
      EXPECT_DOUBLE_EQ(m.phaseX, 0.0);
      EXPECT_DOUBLE_EQ(m.phaseStepX, c.phaseStepX);
      EXPECT_DOUBLE_EQ(m.phaseStepY, c.phaseStepY);
    }
    EXPECT_EQ(Main().IsSceneAnimating(), 1);
  }
}

// Runs one check over three fields through a member pointer. The word "on" is accepted in lower
// case, while "1" is not an ON word and so clears the flag.
TEST_F(ImageCommandTest, FilterFlagsFollowTheirOnWord) {
  struct Case {
    const char* command;
    int32_t FilterRecord::*flag;
  };
  const Case cases[] = {{"ImageReverse", &FilterRecord::reverse},
                        {"ImageNegaposi", &FilterRecord::negative},
                        {"ImageMono", &FilterRecord::mono}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Run(std::string("<") + c.command + " 1,on>"), CGameMain::kStepContinue);
    EXPECT_EQ(Object(1).filter.*c.flag, 1);
    EXPECT_EQ(Run(std::string("<") + c.command + " 1,1>"), CGameMain::kStepContinue);
    EXPECT_EQ(Object(1).filter.*c.flag, 0);
  }
}

TEST_F(ImageCommandTest, ScrollSpeedsAreFractionsAndOffStopsIt) {
  Main().SetSceneAnimating(0);
  EXPECT_EQ(Run("<ImageScroll 1,ON,0.5,-1.25>"), CGameMain::kStepContinue);
  // The pointer is kept over the second tag, so the checks after OFF read the same scroll record.
  const ScrollRecord* scroll = CObjectManager::GetObjectSurface(&Object(1))->GetScrollInfo();
  EXPECT_EQ(scroll->mode, 1);
  EXPECT_DOUBLE_EQ(scroll->speedX, 0.5);
  EXPECT_DOUBLE_EQ(scroll->speedY, -1.25);
  EXPECT_EQ(Main().IsSceneAnimating(), 1);
  // The speeds of 3 in the tag must be ignored when the word is OFF.
  EXPECT_EQ(Run("<ImageScroll 1,OFF,3,3>"), CGameMain::kStepContinue);
  EXPECT_EQ(scroll->mode, 0);
  EXPECT_DOUBLE_EQ(scroll->speedX, 0.0);
}

// The mover starts from the 80 set just before, not from 100.
TEST_F(ImageCommandTest, MoveRateRunsFromTheCurrentRate) {
  ASSERT_EQ(Run("<ImageRate 1,80>"), CGameMain::kStepContinue);
  EXPECT_EQ(Run("<ImageMoveRate 1,10,150,OFF,+>"), CGameMain::kStepContinue);
  const MoverRecord& m = Object(1).rateMover;
  EXPECT_EQ(m.active, 1);
  EXPECT_EQ(m.fromX, 80);
  EXPECT_EQ(m.toX, 150);
  EXPECT_EQ(m.stepCount, 10);
  EXPECT_EQ(m.curveX, 1);
  // The command itself leaves the rate alone; only the stepping of the mover changes it.
  EXPECT_EQ(CObjectManager::GetRate(&Object(1)), 80);
}

}  // namespace
