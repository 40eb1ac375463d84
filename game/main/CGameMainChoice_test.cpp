/*
 * Drives the text choice from geometry to pick, in two ways. The geometry, key and drawing tests
 * fill the choice block directly and call one step at a time, while the pick and skip tests run
 * small scripts until SltRun opens the choice. Input is set on the game object and takes effect at
 * the next ServeChoice, so each test sets key, mouse or click first and serves afterwards. The
 * fixture builds a new application for each test, with the mouse parked away from the buttons.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/PictureTestData.h"
#include "framework/util/CMouse.h"
#include "game/data/CKidokuManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/testing/SystemButtonTable.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"

namespace {

// Converts nothing: the _sj suffix has done that, and this only makes a std::string of the result.
std::string Sj(const char* text) { return text; }

GameArchiveFixture::Members Scripts() {
  return {
      {"a.txt", GameArchiveFixture::ToBytes(Sj(u8"Before<KW>\r\n<SltAdd 0,yes,はい>\r\n<SltAdd 1,b.txt,no,いいえ>\r\n"
                                               u8"<SltRun>\r\n[yes]\r\nY<KW>\r\n"_sj))},
      {"b.txt", GameArchiveFixture::ToBytes("[top]\r\nB<KW>\r\n[no]\r\nN<KW>\r\n")},
      {"lost.txt", GameArchiveFixture::ToBytes("<SltAdd 0,missing.txt,x,gone>\r\n<SltRun>\r\nafter<KW>\r\n")},
  };
}

class ChoiceTest : public ::testing::Test {
 protected:
  // Test mode goes on before the application is built and, in TearDown, off after it is destroyed.
  // The read flags are built from the scripts before any SltAdd asks for one.
  void SetUp() override {
    platform::test::Enable();
    m_app = std::make_unique<ScriptArchiveApp>(Scripts());
    ASSERT_TRUE(m_app->IsOpen());
    ASSERT_EQ(Kidoku().Build(m_app->Scripts()), 1);
    // No button covers 0,0, so a choice opens with the cursor at -1.
    CMouse::SetRawPos(0, 0);
  }
  void TearDown() override {
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameMain& Main() { return m_app->App().GetGameMain(); }
  CKidokuManager& Kidoku() { return m_app->App().GetKidokuManager(); }
  void Start(const char* script) {
    ASSERT_EQ(Main().ReadScript(script), 1);
    Main().SetScriptPosition(0);
  }
  // Runs the script frame by frame past its click waits until a choice opens.
  void RunToChoice() {
    // Clearing the click wait lets the script pass its <KW>. The limit of five frames turns a
    // choice that never opens into a failure instead of an endless loop.
    for (int frame = 0; frame < 5 && !Main().IsChoiceActive(); ++frame) {
      Main().SetClickWait(0);
      Main().RunScript();
    }
    ASSERT_EQ(Main().IsChoiceActive(), 1);
  }
  // Opens the block without OpenChoice: no texts are rendered, nothing is saved, and the cursor
  // keeps the -1 of a new block.
  void Activate(std::initializer_list<int> entries) {
    ChoiceBlock& block = Main().GetChoiceBlock();
    block = ChoiceBlock{};
    for (int i : entries) block.entries[i].active = 1;
    block.active = 1;
  }
  // The skip and auto switches need the bar's first button shown.
  void ShowBar() {
    const std::string bar =
        button_table::Text({"parts.bmp"}, {button_table::Simple("skip", button_table::Top(), 0, 0, 10, 10, 0)});
    ASSERT_EQ(m_app->App().GetSystemButtons().LoadDefinition(bar.data(), bar.size()), 1);
  }
  std::unique_ptr<ScriptArchiveApp> m_app;
};

// A button is 480 by 43 and both edges count, so entry 0 spans 164 to 644 and 210 to 253. Row 254
// belongs to nobody and 255 to entry 1.
TEST_F(ChoiceTest, ButtonsStandAtTheirPositionsAndTheMouseHitsTheirRectanglesEdgesIncluded) {
  Activate({0, 1});
  struct Case {
    int x, y, hit;
  } cases[] = {
      {164, 210, 0}, {644, 253, 0}, {400, 254, -1}, {400, 255, 1}, {644, 298, 1},
      {163, 230, -1}, {645, 230, -1}, {400, 300, -1},  // entry 2 is not active
  };
  for (const Case& c : cases) EXPECT_EQ(Main().HitTestChoiceAt(c.x, c.y), c.hit) << c.x << "," << c.y;
  EXPECT_EQ(CGameMain::GetChoiceSlotPos(3).y, 345);
  EXPECT_EQ(CGameMain::GetChoiceSlotPos(4).x, 0);
  EXPECT_EQ(CGameMain::GetChoiceSlotPos(-1).y, 0);
  CMouse::SetRawPos(300, 260);
  EXPECT_EQ(Main().HitTestChoice(), 1);
}

// Point 260 lies where entry 1 would stand and must miss; 310 lies in entry 2, which keeps its
// place and does not move up.
TEST_F(ChoiceTest, AGapLeftByADeletedEntryIsNoButton) {
  Activate({0, 2});
  EXPECT_EQ(Main().HitTestChoiceAt(400, 260), -1);
  EXPECT_EQ(Main().HitTestChoiceAt(400, 310), 2);
}

TEST_F(ChoiceTest, TextsAreCentredOnX400AndSteppedByCharacter) {
  // Ten characters are 20 bytes, 230 pixels at size 23, and half of that is taken off 400.
  EXPECT_EQ(CGameMain::ChoiceTextX(u8"あいうえおかきくけこ"_sj), 285);
  EXPECT_EQ(CGameMain::ChoiceTextX(""), 400);

  // In the mixed text the 5 bytes count as two characters for centring, hence the start at 377.
  // Offsets 0, 1 and 3 then add 0, 11 and 34 pixels.
  struct Case {
    std::string text;
    std::vector<int> offsets, xs;
  } cases[] = {
      {Sj(u8"はい"_sj), {0, 2}, {377, 400}},
      // A single byte before a double-byte character: the lead byte stays with its trail.
      {Sj(u8"aはい"_sj), {0, 1, 3}, {377, 388, 411}},
      {"ab", {0, 1}, {389, 400}},
  };
  for (const Case& c : cases) {
    int offsets[8] = {};
    int xs[8] = {};
    const int n = CGameMain::ChoiceCharacters(c.text.c_str(), offsets, xs, 8);
    ASSERT_EQ(n, static_cast<int>(c.offsets.size())) << c.text;
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(offsets[k], c.offsets[k]) << c.text << " " << k;
      EXPECT_EQ(xs[k], c.xs[k]) << c.text << " " << k;
    }
  }
}

// Key 3 is up and key 4 is down. No click is set, so ServeChoice moves the cursor and leaves the
// choice open for inspection.
TEST_F(ChoiceTest, TheArrowKeysWalkTheActiveEntriesAndWrap) {
  struct Case {
    std::vector<int> active;
    int cursor, key, expected;
  } cases[] = {
      {{0, 1, 2}, -1, 4, 0},  // down from no cursor: the first
      {{0, 1, 2}, -1, 3, 2},  // up from no cursor: the last
      {{0, 2}, 2, 4, 0},      // down from the last wraps
      {{0, 2}, 0, 3, 2},      // up from the first wraps
      {{0, 2}, 0, 4, 2},      // the gap is passed over
      {{1}, 1, 4, 1},         // alone: stays
      {{0, 1}, 1, 0, 1},      // no key: no move
  };
  for (const Case& c : cases) {
    ChoiceBlock& block = Main().GetChoiceBlock();
    block = ChoiceBlock{};
    for (int i : c.active) block.entries[i].active = 1;
    block.active = 1;
    block.cursor = c.cursor;
    Main().SetArrowKey(c.key);
    Main().ServeChoice();
    EXPECT_EQ(block.cursor, c.expected) << c.cursor << " key " << c.key;
  }
  // With the windows hidden the keys do nothing.
  Activate({0, 1});
  Main().GetChoiceBlock().cursor = 0;
  // Hides the windows, which makes ServeChoice return before it looks at the key.
  Main().ToggleMessageWindowCommand();
  Main().SetArrowKey(4);
  Main().ServeChoice();
  EXPECT_EQ(Main().GetChoiceBlock().cursor, 0);
}

// The mouse is already over entry 0 at the first call, yet the cursor stays until SetFollowMouse
// reports a move.
TEST_F(ChoiceTest, TheCursorFollowsTheMouseAfterAMove) {
  Activate({0, 1});
  CMouse::SetRawPos(200, 215);
  Main().ServeChoice();
  EXPECT_EQ(Main().GetChoiceBlock().cursor, -1);  // no move noted yet
  Main().SetFollowMouse(1);
  Main().ServeChoice();
  EXPECT_EQ(Main().GetChoiceBlock().cursor, 0);
}

TEST_F(ChoiceTest, APickRecordsItsReadFlagJumpsAndCloses) {
  Start("a.txt");
  RunToChoice();
  const ChoiceBlock& block = Main().GetChoiceBlock();
  EXPECT_EQ(Main().CountActiveChoices(), 2);
  EXPECT_STREQ(block.entries[1].script, "b.txt");
  EXPECT_STREQ(block.entries[1].label, "no");
  EXPECT_EQ(block.entries[0].flagId, 0);
  EXPECT_EQ(block.entries[1].flagId, 1);
  EXPECT_STREQ(CMessageLayout::GetSlot(Main().GetChoiceText(), 1)->text, Sj(u8"いいえ"_sj).c_str());
  // Looked up by name, because the pick makes b.txt the current script while the flag has to land
  // in a.txt.
  const int file = Kidoku().FindFile("a.txt");
  ASSERT_GE(file, 0);

  // Up from no cursor tries entries 3 and 2, which are inactive, and stops at 1.
  Main().SetArrowKey(3);  // the last entry
  Main().ServeChoice();
  EXPECT_EQ(Main().IsChoiceActive(), 1);  // no click yet
  // Sets the released click that ServeChoice waits for. The mouse is still at 0,0, so it is the
  // cursor that decides the entry.
  ASSERT_EQ(Main().SetLeftClick(0), 1);
  Main().ServeChoice();
  EXPECT_EQ(Main().IsChoiceActive(), 0);
  EXPECT_STREQ(Main().GetScript().name, "b.txt");
  EXPECT_EQ(Kidoku().GetFile(file)->choiceRead[1], 1);
  EXPECT_EQ(Kidoku().GetFile(file)->choiceRead[0], 0);
  // The choice texts went to the backlog and are gone.
  EXPECT_EQ(CMessageLayout::GetSlot(Main().GetChoiceText(), 1)->used, 0);
  // Empties the window first, so that cell 0 can only come from the text after the label [no].
  Main().GetWindowText(-1)->ClearMessage();
  Main().RunScript();
  ASSERT_GT(Main().GetWindowText(-1)->count, 0);
  EXPECT_STREQ(Main().GetWindowText(-1)->cells[0].character, "N");
}

// Script, position and open state must all survive the failed jump. The cursor at 0 shows that the
// click did have an entry to act on.
TEST_F(ChoiceTest, APickWhoseScriptCannotBeReadStaysOpen) {
  Start("lost.txt");
  RunToChoice();
  const int position = Main().GetScriptPosition();
  Main().SetArrowKey(4);
  ASSERT_EQ(Main().SetLeftClick(0), 1);
  Main().ServeChoice();
  EXPECT_EQ(Main().IsChoiceActive(), 1);
  EXPECT_STREQ(Main().GetScript().name, "lost.txt");
  EXPECT_EQ(Main().GetScriptPosition(), position);
  EXPECT_EQ(Main().GetChoiceBlock().cursor, 0);
}

// Skip on before the choice comes back after the pick, unless the stop setting is on; skip that
// was off stays off.
TEST_F(ChoiceTest, SkipStopsAtTheChoiceAndResumesAfterThePickOnlyWhenItWasOn) {
  struct Case {
    int skipBefore, stopSetting, skipAfterPick;
  } cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  Main().StartGame(nullptr, nullptr);
  Main().SetSetting(CGameMain::kSettingSkipUnread, 1);
  for (const Case& c : cases) {
    ShowBar();
    Main().SetSetting(CGameMain::kSettingSkipStopsAtChoice, c.stopSetting);
    Start("a.txt");
    Main().GetWindowText(-1)->ClearMessage();
    if (c.skipBefore) {
      ASSERT_EQ(Main().SetSkipMode(1), 1);
    }
    RunToChoice();
    EXPECT_EQ(Main().IsSkipMode(), 0) << "skip is off while the choice is open";
    // The outcome is settled when the choice opens; the pick only carries it out and then drops
    // the flag.
    EXPECT_EQ(Main().GetResumeSkip(), c.skipAfterPick);
    Main().SetArrowKey(4);
    ASSERT_EQ(Main().SetLeftClick(0), 1);
    Main().ServeChoice();
    ASSERT_EQ(Main().IsChoiceActive(), 0);
    EXPECT_EQ(Main().IsSkipMode(), c.skipAfterPick) << c.skipBefore << c.stopSetting;
    EXPECT_EQ(Main().GetResumeSkip(), 0);
    // Turns skip off and leaves a.txt, so that the next case does not inherit this one's state.
    Main().StopSkip();
    ASSERT_EQ(Main().ReadScript("b.txt"), 1);
  }
  Main().EndGame();
}

// The picture is two rows of 43 pixels, red above and blue below, so a pixel's colour tells which
// row a button was cut from.
TEST_F(ChoiceTest, TheCursorRowShowsTheSecondHalfOfThePartsPicture) {
  ASSERT_TRUE(platform::test::SetDisplayPixelFormat(8888));
  CDirectDrawManager& manager = GetDirectDrawManager();
  ASSERT_EQ(manager.Init(nullptr, 0, 0), 0);
  CDirectDrawSurface primary;
  ASSERT_EQ(manager.CreatePrimary(&primary), 0);
  CDirectDrawSurface* parts = Main().GetSurface(CGameMain::kChoicePartsSurface);
  ASSERT_EQ(parts->Create(480, 86, DDSCAPS_SYSTEMMEMORY), 0);
  parts->FillRect(0, 0, 480, 43, 255, 0, 0);
  parts->FillRect(0, 43, 480, 43, 0, 0, 255);
  ASSERT_FALSE(parts->GetAlphaPlane()->IsEmpty());
  // The buttons are drawn with an alpha blit, so the plane is made fully opaque for the colours to
  // arrive unchanged.
  parts->GetAlphaPlane()->Fill(255);
  CDirectDrawSurface target;
  ASSERT_EQ(target.Create(800, 600, DDSCAPS_SYSTEMMEMORY), 0);

  EXPECT_EQ(Main().DrawChoices(&target), 0);  // nothing open
  Activate({0, 1});
  Main().GetChoiceBlock().cursor = 1;
  target.Clear(0, 0, 0);
  EXPECT_EQ(Main().DrawChoices(&target), 1);
  // A failed lock gives an empty vector, which equals none of the expected colours.
  auto pixel = [&](int x, int y) {
    BYTE* bits = target.Lock();
    std::vector<int> rgb;
    if (bits) {
      // 32-bit pixels, blue first.
      const BYTE* p = bits + y * target.GetPitch() + x * 4;
      rgb = {p[2], p[1], p[0]};
    }
    target.Unlock();
    return rgb;
  };
  // The points are, in order, the plain button 0, button 1 under the cursor, the inactive entry 2,
  // and the background left of x 164.
  EXPECT_EQ(pixel(300, 220), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(pixel(300, 265), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(pixel(300, 310), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(pixel(100, 220), (std::vector<int>{0, 0, 0}));

  // Hidden windows draw nothing and still answer 1.
  target.Clear(0, 0, 0);
  Main().ToggleMessageWindowCommand();
  EXPECT_EQ(Main().DrawChoices(&target), 1);
  EXPECT_EQ(pixel(300, 220), (std::vector<int>{0, 0, 0}));

  // The surfaces are released before the manager drops its own and the display is reset.
  parts->Release();
  target.Release();
  primary.Release();
  manager.ClearSurfaces();
  platform::test::ResetDisplay();
}

}  // namespace
