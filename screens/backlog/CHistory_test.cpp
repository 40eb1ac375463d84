/*
 * Tests the backlog screen in two parts: its static geometry functions from tables of cases, and
 * the live screen over an application in test mode. The fixture fills the backlog through the
 * game's own message layout, opens the screen with one draw, and then sends window messages
 * straight to WndProc. Results are read from the entry rows, the top position, the state and the
 * owner's count of resumes, so no pixels are compared.
 */
#include "screens/backlog/CHistory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/testing/ScriptArchiveApp.h"
#include "platform/base/TestMode.h"
#include "platform/window/Window.h"

namespace {

TEST(CHistoryGeometry, BandsAreCutInTwentiesAtTheFootOfTheScreen) {
  const struct {
    int y, height;
  } cases[] = {{60, 60}, {480, 60}, {540, 60}, {541, 40}, {560, 40}, {561, 20}, {580, 20}, {581, 0}, {600, 0}};
  for (const auto& c : cases) EXPECT_EQ(CHistory::BandHeight(c.y), c.height) << c.y;
}

TEST(CHistoryGeometry, TheThumbTravelsFromSixtyByTopOverCount) {
  const struct {
    int top, count, y;
  } cases[] = {{0, 3, 60}, {2, 3, 372}, {3, 3, 528}, {50, 99, 296}, {99, 99, 528}, {0, 0, 60}, {5, 0, 60}};
  for (const auto& c : cases) EXPECT_EQ(CHistory::ThumbY(c.top, c.count), c.y) << c.top << "/" << c.count;
}

TEST(CHistoryGeometry, TheScrollRowsKeepTopFromZeroToCount) {
  const struct {
    int row, top, count, result;
  } cases[] = {
      {CHistory::kRowFourBack, 2, 3, 0},     {CHistory::kRowFourBack, 10, 20, 6},
      {CHistory::kRowOneBack, 0, 3, 0},      {CHistory::kRowOneBack, 2, 3, 1},
      {CHistory::kRowOneForward, 2, 3, 3},   {CHistory::kRowOneForward, 3, 3, 3},
      {CHistory::kRowFourForward, 2, 3, 3},  {CHistory::kRowFourForward, 90, 99, 94},
      {CHistory::kRowClose, 2, 3, 2},        {0, 2, 3, 2},
      {6, 2, 3, 2},
  };
  // Going four back from 2 stops at 0, and four forward from 2 of 3 stops at 3, one past the last
  // entry. Rows 0, 5 and 6 do not scroll.
  for (const auto& c : cases) {
    EXPECT_EQ(CHistory::ScrollByRow(c.row, c.top, c.count), c.result) << c.row << " at " << c.top;
  }
}

struct Owner : CGameTask {
  int resumed = 0;
  void Resume() { ++resumed; }
};

// The screen over an application without a display: its pictures stay empty, but the
// opening, the page's rows and the input are all there.
class CHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test mode is switched on before the application is created and, in TearDown, off only after
    // it is gone.
    platform::test::Enable();
    m_app = std::make_unique<ScriptArchiveApp>(GameArchiveFixture::Members{});
    ASSERT_TRUE(m_app->IsOpen());
  }
  void TearDown() override {
    // The screen is ended while the application still exists. The fixture's m_history outlives
    // m_app, and its destructor then finds nothing running.
    m_history.Terminate();
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameMain& Main() { return m_app->App().GetGameMain(); }
  void Message(const std::string& text) {
    WindowTextState* window = Main().GetWindowText(0);
    Main().GetMessageLayout().AddString(window, text.c_str(), text.size());
    // Clearing the window is what moves the text into the backlog, so each call adds one entry.
    Main().ClearWindow(0);
  }
  // The first frame of the screen: it is then running.
  void Open() {
    ASSERT_EQ(m_history.Start<&Owner::Resume>(&m_owner), 1);
    // Start leaves the screen in its first state, and this draw takes it to running; before that
    // WndProc ignores the scroll keys and the wheel.
    m_history.OnDraw();
    ASSERT_EQ(m_history.GetState(), CHistory::kStateRunning);
  }
  void Send(UINT message, WPARAM wParam) { m_history.WndProc(nullptr, message, wParam, 0); }
  // The cast to 16 bits keeps a negative delta inside the high word: one notch back is -120, sent
  // as 0xFF88 and read back as signed.
  void Wheel(int notches) { Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(notches * WHEEL_DELTA)) << 16); }
  // The band tops of the page, in order, up to the first empty row.
  std::vector<int> Bands() {
    std::vector<int> tops;
    for (int n = 0; n < CHistory::kEntryRowCount && m_history.GetEntryRow(n).bandHeight > 0; ++n) {
      tops.push_back(m_history.GetEntryRow(n).bandTop);
    }
    return tops;
  }

  std::unique_ptr<ScriptArchiveApp> m_app;
  Owner m_owner;
  CHistory m_history;
};

TEST_F(CHistoryTest, AnEmptyBacklogDoesNotOpen) {
  EXPECT_EQ(m_history.GetEntryCount(), 0);
  EXPECT_EQ(m_history.Start<&Owner::Resume>(&m_owner), 0);
  EXPECT_FALSE(m_history.IsOpen());
}

TEST_F(CHistoryTest, ItOpensOnceWithTheNewestEntryAtTheTop) {
  for (const char* text : {"a", "b", "c"}) Message(text);
  Open();
  EXPECT_EQ(m_history.GetCount(), 3);
  EXPECT_EQ(m_history.GetTop(), 2);
  // The page runs from top towards newer entries, so with top at the newest there is only one
  // band.
  EXPECT_EQ(Bands(), std::vector<int>{60});
  EXPECT_EQ(m_history.Start<&Owner::Resume>(&m_owner), 0);
}

TEST_F(CHistoryTest, ThePageShowsAtMostEightEntriesSixtyPixelsApartWithTheirVoiceIcons) {
  for (int i = 0; i < 12; ++i) {
    if (i == 4) {
      // Voices are set before the message is stored and go with the next entry, here number 4.
      // Channels 0 and 2 are used to show that a gap between them is kept.
      Main().SetBacklogVoice(0, "v05.ogg");
      Main().SetBacklogVoice(2, "v07.ogg");
    }
    Message("m" + std::to_string(i));
  }
  Open();
  // 12 entries open at top 11, so 11 presses reach 0.
  for (int i = 0; i < 11; ++i) Send(WM_KEYDOWN, VK_PRIOR);
  ASSERT_EQ(m_history.GetTop(), 0);
  EXPECT_EQ(Bands(), (std::vector<int>{60, 120, 180, 240, 300, 360, 420, 480}));
  for (int n = 0; n < 8; ++n) {
    const CHistory::EntryRow& row = m_history.GetEntryRow(n);
    EXPECT_EQ(row.bandHeight, 60) << n;
    if (n == 4) {
      EXPECT_EQ(row.iconX, CHistory::kIconX);
      // Row 4 starts at 60 + 4 * 60 = 300, and the icon shares the top of its band.
      EXPECT_EQ(row.iconY, 300);
      EXPECT_STREQ(row.voice[0], "v05.ogg");
      EXPECT_STREQ(row.voice[2], "v07.ogg");
    } else {
      EXPECT_EQ(row.iconX, 0) << n;
    }
  }
  EXPECT_EQ(m_history.GetEntryRow(8).bandHeight, 0);
  // Near the newest entry the page runs out of entries, not of room.
  for (int i = 0; i < 9; ++i) Send(WM_KEYDOWN, VK_NEXT);
  EXPECT_EQ(m_history.GetTop(), 9);
  EXPECT_EQ(Bands(), (std::vector<int>{60, 120, 180}));
}

TEST_F(CHistoryTest, AFullRingShowsTheSlotAfterTheHeadFirst) {
  for (int i = 0; i < 150; ++i) {
    // A voice only on message 51, the oldest kept.
    if (i == 51) Main().SetBacklogVoice(1, "oldest.ogg");
    Message("m" + std::to_string(i));
  }
  Open();
  // Of 150 messages the last 99 are kept, numbers 51 to 149, so position 0 is message 51 with its
  // voice.
  ASSERT_EQ(m_history.GetCount(), 99);
  EXPECT_EQ(m_history.GetTop(), 98);
  for (int i = 0; i < 98; ++i) Wheel(1);
  EXPECT_EQ(m_history.GetTop(), 0);
  EXPECT_STREQ(m_history.GetEntryRow(0).voice[1], "oldest.ogg");
  // The oldest entry lies just after the head, and the modulo takes slot 99 round to slot 0.
  EXPECT_EQ(Main().GetBacklog().Slot(0), (Main().GetBacklog().head + 1) % 100);
}

TEST_F(CHistoryTest, ScrollingOnePastTheNewestShowsAnEmptyPageAndOneMoreLeaves) {
  for (const char* text : {"a", "b", "c"}) Message(text);
  Open();
  Send(WM_KEYDOWN, VK_NEXT);
  EXPECT_EQ(m_history.GetTop(), 3);
  EXPECT_TRUE(Bands().empty());
  EXPECT_EQ(m_history.GetState(), CHistory::kStateRunning);
  Send(WM_KEYDOWN, VK_NEXT);
  EXPECT_EQ(m_history.GetState(), CHistory::kStateLeaving);
  // The press that leaves does not move top.
  EXPECT_EQ(m_history.GetTop(), 3);
}

TEST_F(CHistoryTest, TheWheelMovesTopWithinZeroToCountAndBackwardPastTheEndLeaves) {
  for (const char* text : {"a", "b", "c"}) Message(text);
  Open();
  Wheel(1);
  Wheel(1);
  Wheel(1);
  // Top opens at 2, so the third notch has nowhere to go and is held at 0.
  EXPECT_EQ(m_history.GetTop(), 0);
  Wheel(-1);
  EXPECT_EQ(m_history.GetTop(), 1);
  Wheel(-1);
  Wheel(-1);
  EXPECT_EQ(m_history.GetTop(), 3);
  EXPECT_EQ(m_history.GetState(), CHistory::kStateRunning);
  Wheel(-1);
  EXPECT_EQ(m_history.GetState(), CHistory::kStateLeaving);
}

TEST_F(CHistoryTest, ARightClickLeavesAndIsConsumed) {
  Message("a");
  Open();
  EXPECT_EQ(m_history.WndProc(nullptr, WM_RBUTTONDOWN, 0, 0), 1);
  // The press is consumed but changes nothing; it is the release that starts the leaving.
  EXPECT_EQ(m_history.GetState(), CHistory::kStateRunning);
  EXPECT_EQ(m_history.WndProc(nullptr, WM_RBUTTONUP, 0, 0), 1);
  EXPECT_EQ(m_history.GetState(), CHistory::kStateLeaving);
}

TEST_F(CHistoryTest, ClosingResumesTheOwnerOnce) {
  Message("a");
  Open();
  m_history.Close();
  EXPECT_FALSE(m_history.IsOpen());
  EXPECT_EQ(m_owner.resumed, 1);
  // Close has already ended the run, so Terminate returns early and the owner is not called a
  // second time.
  m_history.Terminate();
  EXPECT_EQ(m_owner.resumed, 1);
}

TEST_F(CHistoryTest, TerminatingResumesNobody) {
  Message("a");
  Open();
  EXPECT_EQ(m_history.Terminate(), 1);
  EXPECT_FALSE(m_history.IsOpen());
  EXPECT_EQ(m_owner.resumed, 0);
}

}  // namespace
