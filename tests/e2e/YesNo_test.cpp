// The yes/no dialog in the running program: the fade in and out and the geometry on the
// frames it leaves in the back buffer, the confirmation switches, the keys and the mouse, the
// key-list picture and a question asked while one is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameRunTest.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/main/CGameMain.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

using picture_test::Rgb;

// Every layer gets a flat colour of its own, so one pixel tells which layer lies on top there: the
// scene, the dialog's base, or one of the two lit buttons.
constexpr Rgb kScene{200, 100, 60};
constexpr Rgb kBase{40, 50, 160};
constexpr Rgb kYesHover{250, 220, 0};
constexpr Rgb kNoHover{0, 230, 120};

// A question cell's colour: distinct for each cell of 224 x 48.
Rgb Cell(int x, int y) {
  // The 448 x 240 sheet has two columns and five rows, and the integer divisions give the column
  // and row of a pixel. Cell(224, 0) is column 1, row 0, so (130, 10, 90). The largest channel is
  // 170, which fits a byte.
  return Rgb{static_cast<uint8_t>(30 + (x / 224) * 100), static_cast<uint8_t>(10 + (y / 48) * 40), 90};
}

// The shared fixture: a small game whose dialog pictures are flat colours, so that tests can
// compare exact pixels at the edges of each part.
class YesNoTest : public GameRunTest {
 protected:
  // Call this before the run starts, as the program reads these pictures from the game's files. It
  // returns void because ASSERT_TRUE needs a void function.
  void WriteDialogGame() {
    WriteGame(GameRun::KeyTable({}));
    auto flat = [](Rgb colour) { return [colour](int, int) { return colour; }; };
    // The sizes matter as much as the colours, since the edge checks are computed from them. In
    // dia_parts2.bmp the two lit buttons are stacked, yes in rows 0 to 23 and no in rows 24 to 47.
    ASSERT_TRUE(m_files.WriteArchive(
        "system.arc",
        {{"choices_parts.bmp", picture_test::Bmp24(2, 2, flat(Rgb{10, 20, 30}))},
         {"dia_parts1.bmp", picture_test::Bmp24(352, 180, flat(kBase))},
         {"dia_parts2.bmp", picture_test::Bmp24(152, 48, [](int, int y) { return y < 24 ? kYesHover : kNoHover; })},
         {"dia_parts3.bmp", picture_test::Bmp24(448, 240, Cell)},
         {"config_s_cut.bmp", picture_test::Bmp24(800, 600, flat(Rgb{5, 6, 7}))}}));
  }
};

// A pixel of the back buffer (32-bit, as the test display gives it).
Rgb BackPixel(CGameApp& app, int x, int y) {
  // If the lock gives no pointer the result is black, which is none of the colours the tests
  // expect, so the comparison fails instead of reading through null.
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  Rgb out{0, 0, 0};
  BYTE* p = back->Lock();
  if (!p) return out;
  // Rows are stepped by the surface's pitch, as a row may be longer than its width times 4 bytes.
  // Within a pixel the bytes run blue, green, red, hence the reversed indices below.
  const BYTE* px = p + static_cast<size_t>(y) * static_cast<size_t>(back->GetPitch()) + static_cast<size_t>(x) * 4;
  out = Rgb{px[2], px[1], px[0]};
  back->Unlock();
  return out;
}

// Call this before Ask, so that the dialog opens over a picture whose colour is known at every
// pixel.
void PaintScene(CGameApp& app) {
  app.GetDraw().GetBackBuffer()->FillRect(0, 0, 800, 600, kScene.r, kScene.g, kScene.b);
}

// d moved toward s by weight a, as every blend of the program does it.
int Toward(int d, int s, int a) { return a * s / 255 + d - a * d / 255; }
// The dim toward black has a quarter of the dialog's weight. At opacity 255 the weight is 63, and
// the scene's red of 200 becomes 200 - 63 * 200 / 255 = 200 - 49 = 151; the whole scene turns
// (151, 76, 46).
Rgb Dimmed(Rgb scene, int opacity) {
  int a = opacity / 4;
  return Rgb{static_cast<uint8_t>(Toward(scene.r, 0, a)), static_cast<uint8_t>(Toward(scene.g, 0, a)),
             static_cast<uint8_t>(Toward(scene.b, 0, a))};
}
// The order counts: the scene is dimmed first, then the base is blended over the result. At
// opacity 50 red goes from 200 to 191 by the dim, then to 7 + 191 - 37 = 161. At 255 the scene
// drops out and the base is left exactly.
Rgb Faded(Rgb scene, Rgb base, int opacity) {
  Rgb d = Dimmed(scene, opacity);
  return Rgb{static_cast<uint8_t>(Toward(d.r, base.r, opacity)), static_cast<uint8_t>(Toward(d.g, base.g, opacity)),
             static_cast<uint8_t>(Toward(d.b, base.b, opacity))};
}

::testing::AssertionResult SameRgb(Rgb actual, Rgb expected) {
  if (actual.r == expected.r && actual.g == expected.g && actual.b == expected.b) {
    return ::testing::AssertionSuccess();
  }
  // The channels are cast to int because a stream would print uint8_t values as characters.
  return ::testing::AssertionFailure() << "(" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                       << ") instead of (" << int(expected.r) << "," << int(expected.g) << ","
                                       << int(expected.b) << ")";
}

// Within `slack` of the expected colour in every channel (the opacity blits round their
// weights their own way; the dim and the plain copies are exact).
::testing::AssertionResult NearRgb(Rgb actual, Rgb expected, int slack) {
  // The channels arrive as int, so a difference below zero stays negative and both directions can
  // be tested.
  auto near = [slack](int a, int e) { return a - e <= slack && e - a <= slack; };
  if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b)) {
    return ::testing::AssertionSuccess();
  }
  // Reached with a channel out of range, so with a slack of zero or more SameRgb fails too and
  // supplies the message with both colours.
  return SameRgb(actual, expected);
}

// The run is checked one frame late: each call compares the pixels now in the back buffer with the
// dialog state stored by the call before, then stores the new state. The opacities collected on
// the way are compared as whole sequences at the end.
TEST_F(YesNoTest, FadesInAndOutInStepsOfFiftyOverTheDimmedSceneAtItsPlace) {
  WriteDialogGame();
  // What the dialog was about to draw with, seen in the last frame's update: the back buffer
  // holds that draw in this frame's update, as nothing repaints the scene under it.
  struct Seen {
    int open = 0, closing = 0, opacity = 0;
  } last;
  std::vector<int> fadeIn, fadeOut;
  int shownFrames = 0;
  bool closedChecked = false;
  GameRun run([&](CGameApp& app, int frame) {
    CYesNoManager& yesNo = app.GetYesNo();
    // Asked once the title's first fade is over: its opening then only waits (the brand
    // voice's 1785 ms) and paints nothing over the scene until the dialog is long closed.
    if (frame == 15) {
      // The cursor is put away from both buttons, so that nothing is hovered and the later check
      // that no button is drawn holds.
      platform::test::MouseMove(10, 10);
      PaintScene(app);
      EXPECT_EQ(yesNo.Ask(CYesNoManager::kQuestionQuit), 1);
    } else if (last.open) {
      // Two probes: (230, 215) is on the base but outside the question cell, which starts at (287,
      // 251), so it shows base over scene. (10, 10) is outside the dialog and shows the dim alone.
      Rgb inside = BackPixel(app, 230, 215);
      Rgb outside = BackPixel(app, 10, 10);
      // Closing is tested beside the opacity because the fade-out begins at 255. By opacity alone
      // its first frame would count as a fully shown one.
      if (last.closing || last.opacity < 255) {
        (last.closing ? fadeOut : fadeIn).push_back(last.opacity);
        // The steps are 50, so a frame drawn at less than that, here 5, is the last of the
        // fade-out.
        if (last.closing && last.opacity < 50) {
          // The frame it closes in puts the scene back whole.
          EXPECT_TRUE(SameRgb(inside, kScene));
          EXPECT_TRUE(SameRgb(outside, kScene));
          EXPECT_EQ(yesNo.IsOpen(), 0);
          last = Seen{};
          return true;
        }
        EXPECT_TRUE(NearRgb(inside, Faded(kScene, kBase, last.opacity), 3)) << last.opacity;
        // The dim is made from the scene each frame, never from the last dimmed frame.
        EXPECT_TRUE(SameRgb(outside, Dimmed(kScene, last.opacity))) << last.opacity;
      } else {
        ++shownFrames;
        EXPECT_EQ(yesNo.IsFadingIn(), 0);
        EXPECT_TRUE(SameRgb(inside, kBase)) << frame;
        EXPECT_TRUE(SameRgb(outside, Dimmed(kScene, 255))) << frame;
        // The edges of the base: 352 x 180 at (224, 210).
        EXPECT_TRUE(SameRgb(BackPixel(app, 224, 210), kBase));
        // The last pixel inside is the start plus the size minus one: 224 + 352 - 1 = 575 and 210
        // + 180 - 1 = 389. The three checks after it are one pixel outside.
        EXPECT_TRUE(SameRgb(BackPixel(app, 575, 389), kBase));
        EXPECT_TRUE(SameRgb(BackPixel(app, 223, 210), Dimmed(kScene, 255)));
        EXPECT_TRUE(SameRgb(BackPixel(app, 576, 389), Dimmed(kScene, 255)));
        EXPECT_TRUE(SameRgb(BackPixel(app, 224, 390), Dimmed(kScene, 255)));
        // The quit question's cell (224, 0), 224 x 48 at (287, 251).
        EXPECT_TRUE(SameRgb(BackPixel(app, 287, 251), Cell(224, 0)));
        EXPECT_TRUE(SameRgb(BackPixel(app, 510, 298), Cell(224, 0)));
        EXPECT_TRUE(SameRgb(BackPixel(app, 286, 251), kBase));
        EXPECT_TRUE(SameRgb(BackPixel(app, 287, 299), kBase));
        // No button chosen: none drawn.
        EXPECT_TRUE(SameRgb(BackPixel(app, 330, 320), kBase));
        // Equality, not a minimum, so that Escape is sent once. The state stored in this same
        // frame is still fully shown, so a fifth shown frame follows, which the count after the
        // run relies on.
        if (shownFrames == 4) {
          platform::test::Key(VK_ESCAPE, true);
          platform::test::Key(VK_ESCAPE, false);
        }
      }
    } else if (!fadeOut.empty() && !closedChecked) {
      // Closed: the scene as it was, undimmed.
      closedChecked = true;
      // These checks come a frame after the closing one and show that the scene stays restored,
      // that the answer outlives the dialog and that the dialog has left the task list.
      EXPECT_TRUE(SameRgb(BackPixel(app, 230, 215), kScene));
      EXPECT_TRUE(SameRgb(BackPixel(app, 10, 10), kScene));
      EXPECT_EQ(yesNo.GetAnswer(), CYesNoManager::kAnswerNo);
      EXPECT_EQ(app.GetTaskList().Contains(&yesNo), 0);
      return false;
    }
    last = Seen{yesNo.IsOpen(), yesNo.IsClosing(), yesNo.GetOpacity()};
    // Frame 60 ends a run in which the dialog never closed; closedChecked is then still false and
    // fails the test.
    return frame < 60;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
  EXPECT_TRUE(closedChecked);
  // 255 is missing here because 250 + 50 is capped at 255, which counts as fully shown. The
  // fade-out subtracts 50 from 255 and so runs through other values, down to 5.
  EXPECT_EQ(fadeIn, (std::vector<int>{0, 50, 100, 150, 200, 250}));
  EXPECT_EQ(fadeOut, (std::vector<int>{255, 205, 155, 105, 55, 5}));
  EXPECT_GE(shownFrames, 5);
}

TEST_F(YesNoTest, TheHoveredButtonIsDrawnWhereItLies) {
  WriteDialogGame();
  GameSteps steps;
  // Eight frames outlast the fade-in, whose opacities are 0, 50, 100, 150, 200, 250 and 255; only
  // then are the pixels those of the plain copies.
  steps.Do(
      [](CGameApp& app) {
        PaintScene(app);
        app.GetYesNo().Ask(CYesNoManager::kQuestionTitle);
      },
      8);
  steps.Do([](CGameApp&) { platform::test::MouseMove(323, 314); }, 3);
  steps.Do(
      [](CGameApp& app) {
        EXPECT_EQ(app.GetYesNo().GetAnswer(), CYesNoManager::kAnswerYes);
        // Yes: 152 x 24 at (323, 314).
        EXPECT_TRUE(SameRgb(BackPixel(app, 323, 314), kYesHover));
        // The last pixel of yes: 323 + 152 - 1 = 474 and 314 + 24 - 1 = 337.
        EXPECT_TRUE(SameRgb(BackPixel(app, 474, 337), kYesHover));
        EXPECT_TRUE(SameRgb(BackPixel(app, 322, 314), kBase));
        EXPECT_TRUE(SameRgb(BackPixel(app, 475, 337), kBase));
        EXPECT_TRUE(SameRgb(BackPixel(app, 323, 338), kBase));
        platform::test::MouseMove(475, 370);  // the no button's far corner, edges included
      },
      3);
  steps.Do([](CGameApp& app) {
    // The cursor is at (475, 370), one pixel past the last drawn one at (474, 369), and still
    // chooses no: the area that reacts is one pixel larger to the right and below than the
    // picture.
    EXPECT_EQ(app.GetYesNo().GetAnswer(), CYesNoManager::kAnswerNo);
    EXPECT_TRUE(SameRgb(BackPixel(app, 323, 346), kNoHover));
    EXPECT_TRUE(SameRgb(BackPixel(app, 474, 369), kNoHover));
    EXPECT_TRUE(SameRgb(BackPixel(app, 323, 345), kBase));
    EXPECT_TRUE(SameRgb(BackPixel(app, 323, 314), kBase));  // yes no longer hovered
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(YesNoTest, TheConfirmationSwitchesAnswerYesAtOnce) {
  WriteDialogGame();
  // One row is one question under one switch. Ask returns 1 whether the dialog opens or answers
  // yes by itself, so opens and sounds tell the two apart. With the general switch off the opening
  // sound is still asked for; with a question's own switch off there is none. Types 13 and 14 open
  // even with the general switch off.
  struct Case {
    const char* name;
    int setting;  // switched off, -1 none
    int type;
    int opens;
    std::vector<std::string> sounds;
  } cases[] = {
      {"all off, type 2", CGameMain::kSettingConfirm, 2, 0, {"PlaySystemSound 4 dialog.ogg"}},
      {"all off, type 9", CGameMain::kSettingConfirm, 9, 0, {"PlaySystemSound 4 dialog.ogg"}},
      {"all off, type 13", CGameMain::kSettingConfirm, 13, 1, {"PlaySystemSound 4 dialog.ogg"}},
      {"all off, the key list", CGameMain::kSettingConfirm, 14, 1, {"PlaySystemSound 4 dialog.ogg"}},
      {"load off, type 5", 83, 5, 0, {}},
      {"empty save off, type 6", 82, 6, 0, {}},
      {"overwrite off, type 7", 86, 7, 0, {}},
      {"quick save off, type 10", 84, 10, 0, {}},
      {"quick load off, type 11", 85, 11, 0, {}},
      {"last choice off, type 12", 87, 12, 0, {}},
      {"load off, quit asked", 83, 0, 1, {"PlaySystemSound 4 dialog.ogg"}},
      {"all on, type 5", -1, 5, 1, {"PlaySystemSound 4 dialog.ogg"}},
      {"all on, type 13", -1, 13, 1, {"PlaySystemSound 4 dialog.ogg"}},
  };
  // One question a frame: a dialog closed is gone from the task list in the next frame.
  GameSteps steps;
  // The steps keep references to the rows, which is sound because the array lives until the run
  // below has ended.
  for (const Case& c : cases) {
    steps.Do([&c](CGameApp& app) {
      CGameMain& game = app.GetGameMain();
      CYesNoManager& yesNo = app.GetYesNo();
      // Defaults first, so that a switch turned off by the row before does not carry over into
      // this one.
      game.SetDefaultSettings();
      if (c.setting >= 0) game.SetSetting(c.setting, 0);
      // The answer is cleared because an earlier row may have left a yes, which would pass for
      // this row's own. Taking the requests likewise drops sounds asked for before this question.
      yesNo.SetAnswer(0);
      game.TakeRequests();
      EXPECT_EQ(yesNo.Ask(c.type), 1) << c.name;
      EXPECT_EQ(yesNo.IsOpen(), c.opens) << c.name;
      EXPECT_EQ(app.GetTaskList().Contains(&yesNo), c.opens) << c.name;
      EXPECT_EQ(yesNo.GetAnswer(), c.opens ? 0 : 1) << c.name;
      EXPECT_EQ(game.TakeRequests(), c.sounds) << c.name;
      // An open dialog refuses the next question, so it has to be closed before the next row asks.
      if (c.opens) yesNo.Close();
    });
  }
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(YesNoTest, AQuestionAskedWhileTheDialogIsOpenChangesNothing) {
  WriteDialogGame();
  GameRun run([&](CGameApp& app, int frame) {
    CYesNoManager& yesNo = app.GetYesNo();
    CGameMain& game = app.GetGameMain();
    if (frame == 1) {
      EXPECT_EQ(yesNo.Ask(CYesNoManager::kQuestionLoad), 1);
      game.TakeRequests();
    }
    if (frame == 4) {
      // At frame 4 the dialog is still fading in, so an unchanged opacity shows that the refused
      // questions did not restart the fade. They are also left out of the ask count and ask for no
      // sound.
      int opacity = yesNo.GetOpacity();
      EXPECT_EQ(yesNo.Ask(CYesNoManager::kQuestionQuit), 0);
      EXPECT_EQ(yesNo.Ask(CYesNoManager::kQuestionKeyList), 0);
      EXPECT_EQ(yesNo.GetType(), CYesNoManager::kQuestionLoad);
      EXPECT_EQ(yesNo.GetOpacity(), opacity);
      EXPECT_EQ(yesNo.GetAskCount(), 1);
      EXPECT_TRUE(game.TakeRequests().empty());
      EXPECT_EQ(yesNo.IsOpen(), 1);
      return false;
    }
    return true;
  });
  ASSERT_EQ(run.Run(), 1);
}

// The answer and sounds a run of input gives: the steps act once the dialog is shown.
struct InputCase {
  const char* name;
  int type;
  std::function<void()> input;
  int stillOpen;
  // 0 is no answer, 1 is yes and 3 is no.
  int answer;
  std::vector<std::string> sounds;  // after the dialog's own
};

const std::vector<InputCase>& InputCases() {
  using platform::test::Key;
  using platform::test::MouseButton;
  using platform::test::MouseMove;
  // Built on the first call, so the test instantiation below can ask for the size whatever the
  // order of static initialisation. The rows then live to the end of the program, and references
  // to them stay valid.
  static const std::vector<InputCase> cases = {
      {"a click outside both buttons",
       0,
       [] {
         // On the base but left of the buttons, which start at x = 323.
         MouseMove(300, 300);
         MouseButton(0, true, 300, 300);
         MouseButton(0, false, 300, 300);
       },
       1,
       0,
       {}},
      {"a click between the buttons",
       0,
       [] {
         // Yes is drawn down to y = 337 and no from y = 346, so 342 falls in the gap.
         MouseMove(400, 342);
         MouseButton(0, true, 400, 342);
         MouseButton(0, false, 400, 342);
       },
       1,
       0,
       {}},
      {"Enter with nothing chosen",
       0,
       [] {
         Key(VK_RETURN, true);
         Key(VK_RETURN, false);
       },
       1,
       0,
       {}},
      {"Escape",
       2,
       [] {
         Key(VK_ESCAPE, true);
         Key(VK_ESCAPE, false);
       },
       0,
       3,
       {"PlaySystemSound 3 cancel.ogg"}},
      {"Escape over yes",
       2,
       [] {
         // The move chooses yes and asks for the hover sound, yet Escape still answers no. The
         // key's release alone is enough.
         MouseMove(400, 320);
         Key(VK_ESCAPE, false);
       },
       0,
       3,
       {"PlaySystemSound 2 mouse.ogg", "PlaySystemSound 3 cancel.ogg"}},
      {"a click on yes to the quit question: no sound",
       0,
       [] {
         MouseMove(400, 320);
         MouseButton(0, true, 400, 320);
         MouseButton(0, false, 400, 320);
       },
       0,
       1,
       {"PlaySystemSound 2 mouse.ogg"}},
      {"a click on yes",
       2,
       [] {
         MouseMove(400, 320);
         MouseButton(0, true, 400, 320);
         MouseButton(0, false, 400, 320);
       },
       0,
       1,
       {"PlaySystemSound 2 mouse.ogg", "PlaySystemSound 4 ok.ogg"}},
      {"a click on no",
       2,
       [] {
         MouseMove(400, 350);
         MouseButton(0, true, 400, 350);
         MouseButton(0, false, 400, 350);
       },
       0,
       3,
       {"PlaySystemSound 2 mouse.ogg", "PlaySystemSound 3 cancel.ogg"}},
      {"right arrow and Enter",
       2,
       [] {
         // An arrow acts on the press and Enter on the release, so half of each keystroke will do.
         // Unlike a hover, the arrow's choice makes no sound.
         Key(VK_RIGHT, true);
         Key(VK_RETURN, false);
       },
       0,
       3,
       {"PlaySystemSound 3 cancel.ogg"}},
      {"left arrow and Enter",
       2,
       [] {
         Key(VK_LEFT, true);
         Key(VK_RETURN, false);
       },
       0,
       1,
       {"PlaySystemSound 4 ok.ogg"}},
      {"the key list: Enter, a click, the arrows",
       14,
       [] {
         // The key list has no buttons to choose, so none of this input gives an answer, a sound
         // or a close.
         Key(VK_RIGHT, true);
         Key(VK_RETURN, false);
         MouseMove(0, 0);
         MouseButton(0, true, 0, 0);
         MouseButton(0, false, 0, 0);
         Key(VK_LEFT, true);
         Key(VK_RETURN, false);
       },
       1,
       0,
       {}},
      {"the key list: Escape", 14, [] { Key(VK_ESCAPE, false); }, 0, 3, {"PlaySystemSound 3 cancel.ogg"}},
      {"the key list: F1", 14, [] { Key(VK_F1, false); }, 0, 3, {"PlaySystemSound 3 cancel.ogg"}},
  };
  return cases;
}

// One program run a case: each is a test of its own.
class YesNoInputTest : public YesNoTest, public ::testing::WithParamInterface<int> {};

TEST_P(YesNoInputTest, TheKeysAndTheMouse) {
  WriteDialogGame();
  const InputCase& c = InputCases()[static_cast<size_t>(GetParam())];
  GameSteps steps;
  steps.Do([](CGameApp&) { platform::test::MouseMove(10, 10); }, 2);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetYesNo().Ask(c.type), 1);
        // This also empties the requests, so that the check at the end sees just the sounds the
        // input caused.
        EXPECT_EQ(WithoutTitleVoices(app.GetGameMain().TakeRequests()),
                  std::vector<std::string>{"PlaySystemSound 4 dialog.ogg"});
      },
      8);
  // Twenty frames leave room for the whole fade-out, six draws from 255 to 5, before IsOpen is
  // read.
  steps.Do([&](CGameApp&) { c.input(); }, 20);
  steps.Do([&](CGameApp& app) {
    CYesNoManager& yesNo = app.GetYesNo();
    EXPECT_EQ(yesNo.IsOpen(), c.stillOpen) << c.name;
    EXPECT_EQ(yesNo.GetAnswer(), c.answer) << c.name;
    EXPECT_EQ(WithoutTitleVoices(app.GetGameMain().TakeRequests()), c.sounds) << c.name;
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1) << c.name;
}

// The parameter is an index, so a row added to the table becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, YesNoInputTest, ::testing::Range(0, static_cast<int>(InputCases().size())));

TEST_F(YesNoTest, TheLeftArrowDuringTheFadeInChoosesYesUntilTheMouseMovesOverNothing) {
  WriteDialogGame();
  GameSteps steps;
  steps.Do([](CGameApp&) { platform::test::MouseMove(10, 10); }, 2);
  steps.Do(
      [](CGameApp& app) {
        app.GetYesNo().Ask(CYesNoManager::kQuestionTitle);
        // Sent right after the question, so the key is handled while the dialog is still fading
        // in.
        platform::test::Key(VK_LEFT, true);
      },
      2);
  steps.Do(
      [](CGameApp& app) {
        CYesNoManager& yesNo = app.GetYesNo();
        EXPECT_EQ(yesNo.IsFadingIn(), 1);
        EXPECT_EQ(yesNo.GetAnswer(), CYesNoManager::kAnswerYes);
        // A click during the fade-in is dropped.
        platform::test::MouseButton(0, true, 10, 10);
        platform::test::MouseButton(0, false, 10, 10);
      },
      8);
  steps.Do(
      [](CGameApp& app) {
        CYesNoManager& yesNo = app.GetYesNo();
        EXPECT_EQ(yesNo.IsFadingIn(), 0);
        EXPECT_EQ(yesNo.IsOpen(), 1);
        EXPECT_EQ(yesNo.IsClosing(), 0);
        EXPECT_EQ(yesNo.GetAnswer(), CYesNoManager::kAnswerYes);  // the shown frames keep the keys' choice
        // Until now the cursor rested at (10, 10), off both buttons, and the arrow's choice held.
        // It takes an actual move to look at the cursor again and clear it.
        platform::test::MouseMove(20, 20);
      },
      3);
  steps.Do([](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().GetAnswer(), CYesNoManager::kAnswerNone);
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

}  // namespace

namespace {

TEST_F(YesNoTest, EscapeAnswersNoEvenWithAMouseMovePendingOverYes) {
  WriteDialogGame();
  GameSteps steps;
  steps.Do([](CGameApp& app) { app.GetYesNo().Ask(CYesNoManager::kQuestionTitle); }, 8);
  steps.Do([](CGameApp&) { platform::test::MouseMove(400, 320); }, 3);
  steps.Do(
      [](CGameApp& app) {
        CYesNoManager& yesNo = app.GetYesNo();
        EXPECT_EQ(yesNo.GetAnswer(), CYesNoManager::kAnswerYes);
        // Both arrive before the next draw: the move is noted, then Escape.
        EXPECT_EQ(yesNo.WndProc(app.GetHwnd(), WM_MOUSEMOVE, 0, 0), 0);
        EXPECT_EQ(yesNo.WndProc(app.GetHwnd(), WM_KEYUP, VK_ESCAPE, 0), 1);
        // Drops the hover sound from the earlier move. The cancel sound is still found ten frames
        // later, so it is asked for after the window procedure has returned, not inside it.
        app.GetGameMain().TakeRequests();
      },
      10);
  steps.Do([](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 0);
    EXPECT_EQ(app.GetYesNo().GetAnswer(), CYesNoManager::kAnswerNo);
    EXPECT_EQ(app.GetGameMain().TakeRequests(), std::vector<std::string>{"PlaySystemSound 3 cancel.ogg"});
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

}  // namespace
