// Choice commands as a player meets them: each snippet is the script a game starts at, run
// through the program's own frames with the player's clicks injected; the choice blocks, the
// buttons drawn, where a pick leads and what skip mode does are checked.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/main/CGameMain.h"
#include "game/testing/ScriptSnippetGame.h"
#include "game/testing/WindowTextString.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

// Gives a std::string, so that script pieces can be joined with +.
std::string Sj(const char* text) { return text; }

// The three colours differ, so one pixel tells background, resting button and button under the
// cursor apart.
constexpr picture_test::Rgb kBg{30, 30, 90};
constexpr picture_test::Rgb kButton{90, 200, 90};
constexpr picture_test::Rgb kCursor{200, 90, 90};

snippet::GameFiles Files(const std::string& script) {
  snippet::GameFiles files;
  // The second script has its own labels, so the text shown tells where a pick led: "B" from the
  // top, "no" from the label.
  files.scripts = {{"main.txt", GameArchiveFixture::ToBytes(script)},
                   {"b.txt", GameArchiveFixture::ToBytes("[top]\r\nB<KW>\r\n[no]\r\nno<KW>\r\n")}};
  files.pictures = {{"bg.bmp", snippet::Flat(800, 600, kBg)}};
  // The button as it rests (top half) and under the cursor (bottom half).
  files.systemPictures = {
      {"choices_parts.bmp",
       picture_test::Bmp24(CGameMain::kChoiceButtonWidth, 2 * CGameMain::kChoiceButtonHeight,
                           [](int, int y) { return y < CGameMain::kChoiceButtonHeight ? kButton : kCursor; })}};
  // Starts at 0 and is set to 1 by the snippets, marking that the script got past a certain
  // command.
  files.variables = "type,name,value,min,max\r\nINT,done,0,0,1\r\n";
  return files;
}

CGameMain& Game(CGameApp& app) { return app.GetGameMain(); }
std::string Shown(CGameApp& app) { return WindowTextString(Game(app).GetWindowText(0)); }
int Done(CGameApp& app) { return app.GetVariableManager().GetNumber("done"); }

// A click of the left button at a point, as the platform delivers it.
void Click(int x, int y) {
  // The move comes first so that the cursor is over the button when it is pressed. All three are
  // injected within one frame.
  platform::test::MouseMove(x, y);
  platform::test::MouseButton(0, true, x, y);
  platform::test::MouseButton(0, false, x, y);
}
// The slot position is the top left corner, so half the button's size leads to its middle.
POINT InsideSlot(int i) {
  POINT p = CGameMain::GetChoiceSlotPos(i);
  p.x += CGameMain::kChoiceButtonWidth / 2;
  p.y += CGameMain::kChoiceButtonHeight / 2;
  return p;
}

// Entry 0 names only a label and stays in the current script; entry 1 names a file and a label in
// it. The text ends with a line break, so more commands can be appended.
const std::string kTwoEntries =
    Sj(u8"<TW 1200>\r\n<ImageLoad 0,bg.bmp,0,0>\r\n<Update Cross,100>\r\n<SltAdd 0,yes,はい>\r\n"
       u8"<SltAdd 1,b.txt,no,いいえ>\r\n"_sj);

// Waits two frames after the choice opens so that it has been drawn, checks the pixels, then
// clicks the second button. Opened at frame 10, say, it clicks at 12 and ends the run at 23.
TEST(ScriptSnippetsChoice, SltRunShowsTheButtonsAndTheSecondLeadsIntoTheOtherScript) {
  snippet::Game game(Files(kTwoEntries + "<SltRun>\r\n[yes]\r\nyes<KW>\r\n"));
  ASSERT_TRUE(game.IsWritten());
  int openedAt = 0;
  bool drawn = false;
  snippet::Run run;
  run.frames = 120;
  run.frame = [&](CGameApp& app, int frame) {
    CGameMain& main = Game(app);
    if (main.IsChoiceActive() && !openedAt) openedAt = frame;
    if (openedAt && frame == openedAt + 2) {
      EXPECT_EQ(main.CountActiveChoices(), 2);
      // Goes one slot past the two entries: the third must show the background, so no button is
      // drawn for an empty slot.
      for (int i = 0; i < 3; ++i) {
        const POINT p = CGameMain::GetChoiceSlotPos(i);
        const uint32_t pixel = snippet::BackPixel(app, p.x + 3, p.y + 3);
        if (i < 2) {
          // Both halves of the picture are accepted, since the cursor may already be resting on a
          // button.
          EXPECT_TRUE(pixel == snippet::Rgb(kButton) || pixel == snippet::Rgb(kCursor)) << i << " " << pixel;
        } else {
          EXPECT_EQ(pixel, snippet::Rgb(kBg)) << i;
        }
      }
      // Proves that the block ran. A choice that never opened would otherwise skip the pixel
      // checks unnoticed.
      drawn = true;
      const POINT second = InsideSlot(1);
      Click(second.x, second.y);
    }
    return !(openedAt && frame > openedAt + 12);
  };
  run.check = [&](CGameApp& app) {
    EXPECT_TRUE(drawn);
    EXPECT_EQ(Game(app).IsChoiceActive(), 0);
    EXPECT_STREQ(Game(app).GetScript().name, "b.txt");
    EXPECT_EQ(Shown(app), "no");
  };
  EXPECT_TRUE(game.Play(run));
}

// No clicks are injected, so an open choice stays open to the end. That makes the count of entries
// left decide the rest: 0 gives done 1 and "after", 2 gives done 0 and an empty window.
TEST(ScriptSnippetsChoice, SltRunWithoutEntriesAndSltDel) {
  struct Case {
    const char* name;
    std::string script;
    int active;  // entries left for the choice; 0: the script goes on past SltRun
  };
  const Case cases[] = {
      {"no entry: the script goes on", "<SltRun>\r\n<Mov done,1>\r\nafter<KW>\r\n", 0},
      {"SltDel clears every entry", kTwoEntries + "<SltDel>\r\n<SltRun>\r\n<Mov done,1>\r\nafter<KW>\r\n", 0},
      {"SltDel 2 clears only slot 2",
       kTwoEntries + Sj(u8"<SltAdd 2,c,さん>\r\n<SltDel 2>\r\n<SltRun>\r\n<Mov done,1>\r\nafter<KW>\r\n"_sj), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    snippet::Game game(Files(c.script));
    ASSERT_TRUE(game.IsWritten());
    snippet::Run run;
    run.frames = 80;
    run.check = [&](CGameApp& app) {
      CGameMain& main = Game(app);
      EXPECT_EQ(main.CountActiveChoices(), c.active);
      EXPECT_EQ(main.IsChoiceActive(), c.active ? 1 : 0);
      EXPECT_EQ(Done(app), c.active ? 0 : 1);
      EXPECT_EQ(Shown(app), c.active ? "" : "after");
      // Holds in all rows: slot 2 was never filled, was cleared with the others, or was deleted
      // alone.
      EXPECT_EQ(main.GetChoiceBlock().entries[2].active, 0);
    };
    EXPECT_TRUE(game.Play(run));
  }
}

TEST(ScriptSnippetsChoice, SkipStopsAtTheChoiceAndResumesAfterThePickUnlessTheSettingSaysNo) {
  // With 0 skip resumes after the pick, passes the wait at "N" and sets done. With 1 it stays off,
  // so the game stops at "N" and done is still 0.
  for (int stops : {0, 1}) {
    SCOPED_TRACE(stops);
    snippet::Game game(
        Files(Sj(u8"<SltAdd 0,yes,はい>\r\n<SltAdd 1,no,いいえ>\r\n<SltRun>\r\n[yes]\r\nY<KW>\r\n"
                 u8"[no]\r\nN<KW>\r\n<Mov done,1>\r\nend<KW>\r\n"_sj)));
    ASSERT_TRUE(game.IsWritten());
    int openedAt = 0;
    bool skipOffWhileOpen = false;
    snippet::Run run;
    run.skip = true;
    run.frames = 80;
    run.start = [&](CGameApp& app) { Game(app).SetSetting(CGameMain::kSettingSkipStopsAtChoice, stops); };
    run.frame = [&](CGameApp& app, int frame) {
      CGameMain& main = Game(app);
      if (main.IsChoiceActive()) {
        if (!openedAt) openedAt = frame;
        // Written again in each frame with the choice open, so the value left is that of the last
        // such frame.
        skipOffWhileOpen = main.IsSkipMode() == 0;
      }
      if (openedAt && frame == openedAt + 2) {
        const POINT second = InsideSlot(1);
        Click(second.x, second.y);
      }
      return !(openedAt && frame > openedAt + 12);
    };
    run.check = [&](CGameApp& app) {
      // Without an opened choice there was no pick, and the checks below would mean nothing.
      ASSERT_NE(openedAt, 0);
      EXPECT_TRUE(skipOffWhileOpen);
      CGameMain& main = Game(app);
      EXPECT_EQ(main.IsChoiceActive(), 0);
      EXPECT_EQ(main.IsSkipMode(), stops ? 0 : 1);
      // Skipping on passes the wait after the pick; stopped, the game waits there.
      EXPECT_EQ(Done(app), stops ? 0 : 1);
      // The window is compared only in this case; when skipping goes on, the script has already
      // left "N" behind.
      if (stops) {
        EXPECT_EQ(Shown(app), "N");
      }
    };
    EXPECT_TRUE(game.Play(run));
  }
}

TEST(ScriptSnippetsChoice, TarotAddKindSixFillsTheLastEntry) {
  snippet::Game game(Files("<TarotAdd 6,card.bmp,3,lbl>\r\n<Mov done,1>\r\n<KW>\r\n"));
  ASSERT_TRUE(game.IsWritten());
  snippet::Run run;
  // Kind 6 goes to index 5, and the five entries before it keep kind 0, so nothing is filled by
  // position of the call. The other arguments are picture, value and label, in that order.
  run.check = [](CGameApp& app) {
    EXPECT_EQ(Done(app), 1);
    const TarotEntry* last = Game(app).GetTarotEntry(5);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->kind, 6);
    EXPECT_EQ(last->value, 3);
    EXPECT_STREQ(last->picture, "card.bmp");
    EXPECT_STREQ(last->label, "lbl");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Game(app).GetTarotEntry(i)->kind, 0) << i;
  };
  EXPECT_TRUE(game.Play(run));
}

// Notes the first frame in which each text is seen. If "a" appears in frame 4, "ab" must appear in
// 5 and "abc" in 6; a command that did not end its frame would make two steps fall together.
TEST(ScriptSnippetsChoice, ZapRunAndZapEndEachEndTheFrame) {
  snippet::Game game(Files("<TW 1200>\r\na<ZapRun>b<ZapEnd>c<KW>\r\n"));
  ASSERT_TRUE(game.IsWritten());
  int a = 0, ab = 0, abc = 0;
  bool zapSeen = false;
  snippet::Run run;
  run.frames = 80;
  run.frame = [&](CGameApp& app, int frame) {
    const std::string shown = Shown(app);
    // The timed choice runs from ZapRun's frame to ZapEnd's.
    if (!a && shown == "a") {
      a = frame;
      // Read in the frame that shows "a", after ZapRun and before ZapEnd has run, the only stretch
      // in which the block is active.
      zapSeen = Game(app).GetZapBlock().active == 1;
    }
    if (!ab && shown == "ab") ab = frame;
    if (!abc && shown == "abc") abc = frame;
    // The run is never cut short, so the final check also sees that the block stays inactive
    // afterwards.
    return true;
  };
  run.check = [&](CGameApp& app) {
    ASSERT_NE(a, 0);
    EXPECT_EQ(ab, a + 1);
    EXPECT_EQ(abc, ab + 1);
    EXPECT_TRUE(zapSeen);
    EXPECT_EQ(Game(app).GetZapBlock().active, 0);
  };
  EXPECT_TRUE(game.Play(run));
}

}  // namespace
