/*
 * Runs the backlog ring through a CGameMain taken from an app built on an empty member list. Text
 * is laid out into window 0, ClearWindow moves it into the entry at the ring's head, and the
 * checks then read the ring's own fields through GetBacklog. Voice names go into the head slot, so
 * they must be set before the clear that closes their message. Separators, and one record checked
 * for its layout, go straight to AddBacklog.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/testing/ScriptArchiveApp.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

using Ring = CGameMain::BacklogRing;

// Gives a _sj literal as a std::string, so that pieces can be joined with + and measured with
// size().
std::string Sj(const char* text) { return text; }

// The characters of a text record in order, a line break as "|".
std::string Text(const WindowTextState& state) {
  std::string text;
  // The second bound keeps the loop inside cells even if count holds more than the array does.
  for (int i = 0; i < state.count && i < WindowTextState::kMaxCells; ++i) {
    const MessageCell& cell = state.cells[i];
    text += cell.kind == MessageCell::kNewline ? std::string("|") : std::string(cell.character);
  }
  return text;
}

// gtest builds a new fixture for each test, so each starts with its own app and a ring with head
// and count at 0.
class BacklogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    m_app = std::make_unique<ScriptArchiveApp>(GameArchiveFixture::Members{});
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an archive that
    // did not open.
    ASSERT_TRUE(m_app->IsOpen());
  }
  void TearDown() override {
    // The app is destroyed while test mode is still on, the reverse of the order in SetUp.
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameMain& Main() { return m_app->App().GetGameMain(); }
  // The reference lasts only until ResetBacklog, which puts a new ring object in place of the old
  // one.
  const Ring& Backlog() { return Main().GetBacklog(); }
  // Puts the text into window 0 as the script would, then clears the window for the next
  // message.
  void Message(const std::string& text) {
    WindowTextState* window = Main().GetWindowText(0);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(window, nullptr);
    Main().GetMessageLayout().AddString(window, text.c_str(), text.size());
    ASSERT_EQ(Main().ClearWindow(0), 1);
  }
  std::string HeadVoice(int i) {
    // A refused index leaves this buffer as it is, so the return value decides: 0 gives "",
    // whether the index was refused or the name is empty.
    char name[Ring::kVoiceSize] = "stale";
    return Main().GetBacklogVoice(i, name, sizeof name) ? std::string(name) : std::string();
  }

  std::unique_ptr<ScriptArchiveApp> m_app;
};

TEST_F(BacklogTest, AfterOneHundredAndFiftyMessagesTheNewestNinetyNineRemainOldestFirst) {
  // Message 149 goes into slot 49 and leaves the head at 150 % 100 = 50. Slot 50 still holds m50,
  // but no position reaches it.
  for (int i = 0; i < 150; ++i) Message("m" + std::to_string(i));
  const Ring& ring = Backlog();
  EXPECT_EQ(ring.count, 99);
  EXPECT_EQ(ring.head, 50);
  for (int j = 0; j < 99; ++j) {
    // The oldest entry sits just after the head: j = 0 gives slot 51 with m51, and j = 49 wraps to
    // (50 + 1 + 49) % 100 = slot 0 with m100.
    const int slot = (ring.head + 1 + j) % Ring::kEntryCount;
    EXPECT_EQ(ring.Slot(j), slot) << j;
    EXPECT_EQ(Text(ring.entry[slot]), "m" + std::to_string(51 + j)) << j;
  }
  // The head holds what the next message will replace: the oldest 51 are gone.
  EXPECT_EQ(ring.Slot(99), -1);
  EXPECT_EQ(ring.Slot(-1), -1);
}

TEST_F(BacklogTest, BeforeTheRingIsFullPositionsAreSlots) {
  // With count below 99 the head has not wrapped, so Slot returns the position itself. At exactly
  // 99 the head is 99 and (position + 99 + 1) % 100 gives the same slot.
  for (int i = 0; i < 3; ++i) Message("t" + std::to_string(i));
  const Ring& ring = Backlog();
  EXPECT_EQ(ring.count, 3);
  EXPECT_EQ(ring.head, 3);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(ring.Slot(j), j);
    EXPECT_EQ(Text(ring.entry[j]), "t" + std::to_string(j));
  }
  EXPECT_EQ(ring.Slot(3), -1);
}

TEST_F(BacklogTest, ASeparatorHoldsNoTextEvenWhenTextIsGiven) {
  Message("before");
  WindowTextState text;
  Main().GetMessageLayout().AddString(&text, "ignored", 7);
  const int one = 1;
  // The separator pointer is tested first, so the text is not copied and the entry stays as it was
  // reset.
  ASSERT_EQ(Main().AddBacklog(&text, &one), 1);
  ASSERT_EQ(Main().AddBacklog(nullptr, &one), 1);
  const Ring& ring = Backlog();
  EXPECT_EQ(ring.count, 3);
  for (int slot : {1, 2}) {
    EXPECT_EQ(ring.separator[slot], 1) << slot;
    EXPECT_EQ(ring.entry[slot].count, 0) << slot;
    EXPECT_EQ(ring.entry[slot].speaker[0], '\0') << slot;
  }
  EXPECT_EQ(ring.separator[0], 0);
  EXPECT_EQ(Text(ring.entry[0]), "before");
}

TEST_F(BacklogTest, AClearedEmptyWindowAddsNothingAndEveryClearEmptiesTheWindowAndThePlate) {
  Main().DrawNamePlate(u8"【Ren】"_sj);
  // The window holds no cells, so AddBacklog is skipped, yet the clear still returns 1 and blanks
  // the plate.
  ASSERT_EQ(Main().ClearWindow(0), 1);
  EXPECT_EQ(Backlog().count, 0);
  EXPECT_EQ(Backlog().head, 0);
  EXPECT_TRUE(Main().GetNamePlateText().empty());

  Main().DrawNamePlate(u8"【Ren】"_sj);
  Message("said");
  EXPECT_EQ(Backlog().count, 1);
  EXPECT_EQ(Main().GetWindowText(0)->count, 0);
  EXPECT_TRUE(Main().GetNamePlateText().empty());
  EXPECT_EQ(Main().ClearWindow(3), 0);
  EXPECT_EQ(Main().ClearWindow(-2), 0);
}

TEST_F(BacklogTest, VoicesOfAMessageStayWithItsEntryAndTheNextHeadStartsWithout) {
  // Channels 5 and 7 while the message is on screen.
  ASSERT_EQ(Main().SetBacklogVoice(0, "v05.ogg"), 1);
  // The index is the channel less 5 here: channel 7 gives 2.
  ASSERT_EQ(Main().SetBacklogVoice(2, "v07.ogg"), 1);
  // The replay reads them from the head entry while the message is still shown.
  EXPECT_EQ(HeadVoice(0), "v05.ogg");
  EXPECT_EQ(HeadVoice(2), "v07.ogg");
  EXPECT_EQ(HeadVoice(1), "");
  Message("voiced");
  const Ring& ring = Backlog();
  EXPECT_STREQ(ring.voice[0][0], "v05.ogg");
  EXPECT_STREQ(ring.voice[0][2], "v07.ogg");
  for (int i = 0; i < Ring::kVoiceCount; ++i) {
    if (i != 0 && i != 2) {
      EXPECT_EQ(ring.voice[0][i][0], '\0') << i;
    }
    // The head has moved on to slot 1, whose names were zeroed as it became the head.
    EXPECT_EQ(HeadVoice(i), "") << i;
  }
}

TEST_F(BacklogTest, AWrappedRingDoesNotReplayTheVoicesOfAnEntryLongGone) {
  ASSERT_EQ(Main().SetBacklogVoice(4, "old.ogg"), 1);
  const int one = 1;
  // Separators go through AddBacklog alone, without the window's clear.
  for (int i = 0; i < Ring::kEntryCount; ++i) ASSERT_EQ(Main().AddBacklog(nullptr, &one), 1);
  ASSERT_EQ(Backlog().head, 0);
  EXPECT_EQ(HeadVoice(4), "");
}

TEST_F(BacklogTest, VoiceNamesAreCutAt31BytesAndIndexesOutsideAreRefused) {
  const std::string longName(40, 'a');
  // Index 14 is the last one accepted. The slot is zeroed and at most kVoiceSize - 1 bytes are
  // copied, so the final byte stays a terminator.
  ASSERT_EQ(Main().SetBacklogVoice(14, longName.c_str()), 1);
  EXPECT_EQ(HeadVoice(14), std::string(31, 'a'));
  for (int bad : {-1, 15, 1000}) {
    EXPECT_EQ(Main().SetBacklogVoice(bad, "x.ogg"), 0) << bad;
    EXPECT_EQ(HeadVoice(bad), "") << bad;
  }
  // A null file is accepted and leaves the name empty.
  EXPECT_EQ(Main().SetBacklogVoice(14, nullptr), 1);
  EXPECT_EQ(HeadVoice(14), "");
  // A short destination gets what fits, terminated.
  Main().SetBacklogVoice(3, "abcdef.ogg");
  char small[4] = "xyz";
  // Of the 10 characters min(10, 4 - 1) = 3 are copied; a cut name still returns 1.
  EXPECT_EQ(Main().GetBacklogVoice(3, small, sizeof small), 1);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(Main().GetBacklogVoice(3, nullptr, 8), 0);
}

TEST_F(BacklogTest, EntriesAreHorizontalLeftAlignedPagesAtSizeFifteenFromTheOrigin) {
  CMessageLayout& layout = Main().GetMessageLayout();
  WindowTextState* window = Main().GetWindowText(0);
  // A size other than 15 shows that the entry is laid out anew and not just copied.
  layout.SetFontSize(24);
  const std::string text = Sj(u8"あいう"_sj) + "\r\n" + Sj(u8"えお"_sj) + "\r\nxy";
  layout.AddString(window, text.c_str(), text.size());
  window->vertical = 1;
  std::strcpy(window->speaker, "Ren");
  WindowFields fields = window_fields::Read(*window);
  fields.x = 140;
  fields.y = 380;
  std::strcpy(fields.style.picture, "win.bmp");
  // The direction is held both in the record and in its style, and AddBacklog has to zero both.
  fields.style.vertical = 1;
  fields.style.alignment = 2;
  window_fields::Write(fields, window);
  layout.SetAlign(2);
  // What the entry's text should be before the lift: the same text laid out again at 15.
  WindowTextState reference = *window;
  reference.vertical = 0;
  CMessageLayout plain;
  plain.Relayout(&reference, 15);
  ASSERT_EQ(Main().ClearWindow(0), 1);

  const WindowTextState& entry = Backlog().entry[0];
  EXPECT_EQ(Text(entry), Text(reference));
  EXPECT_EQ(entry.vertical, 0);
  EXPECT_STREQ(entry.speaker, "Ren");
  const WindowFields kept = window_fields::Read(entry);
  EXPECT_EQ(kept.x, 0);
  EXPECT_EQ(kept.y, 0);
  EXPECT_EQ(kept.style.vertical, 0);
  EXPECT_EQ(kept.style.alignment, 0);
  EXPECT_STREQ(kept.style.picture, "win.bmp");
  // Counts cells below the first line; without them the lift would go untested.
  int lifted = 0;
  for (int k = 0; k < entry.count; ++k) {
    const MessageCell& cell = entry.cells[k];
    EXPECT_TRUE(cell.size == 0 || cell.size == 15) << k << " size " << cell.size;
    EXPECT_EQ(cell.x, reference.cells[k].x) << k;
    // The first line has y = 0 and stays there; later lines move up by 6.
    const int want = reference.cells[k].y == 0 ? 0 : reference.cells[k].y - 6;
    EXPECT_EQ(cell.y, want) << k;
    if (reference.cells[k].y != 0) ++lifted;
  }
  // The later lines are there to be lifted.
  EXPECT_GE(lifted, 4);
  // Adding leaves the layout as backlog pages want it (the empty name plate a clear draws
  // afterwards gives the layout the current window's style again).
  layout.SetVertical(1);
  // Values other than 0 are set first, so the zeros read back must come from AddBacklog.
  layout.SetAlign(2);
  ASSERT_EQ(Main().AddBacklog(&reference, nullptr), 1);
  EXPECT_EQ(layout.GetVertical(), 0);
  EXPECT_EQ(layout.GetAlign(), 0);
}

TEST_F(BacklogTest, AResetEmptiesTheRing) {
  Main().SetBacklogVoice(1, "v.ogg");
  Message("one");
  // This name goes into slot 1, the head after "one", so both slots in use hold a voice before the
  // reset.
  Main().SetBacklogVoice(1, "w.ogg");
  Main().ResetBacklog();
  const Ring& ring = Backlog();
  EXPECT_EQ(ring.count, 0);
  EXPECT_EQ(ring.head, 0);
  EXPECT_EQ(ring.entry[0].count, 0);
  EXPECT_EQ(ring.voice[0][1][0], '\0');
  EXPECT_EQ(HeadVoice(1), "");
}

}  // namespace
