// The tarot draw in the running program: the deal, the cards that react, the pictures and
// their fades on the frames read back, the question, the jump on a yes and the ways the
// screen does not close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GameRunTest.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/main/CGameMain.h"
#include "platform/base/Crt.h"
#include "screens/tarot/CTarot.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

using picture_test::Rgb;

constexpr Rgb kBackground{20, 30, 40};
constexpr Rgb kCardBack{90, 90, 90};
// Indexed by entry, not by place. Entries 1 and 4 hold 0 and so have no card, which leaves four
// that react; entries 2, 3 and 5 hold the 7, 12 and 21 the tests point at.
constexpr int kValues[CTarot::kPlaceCount] = {3, 0, 7, 12, 0, 21};
constexpr int kCardW = 40, kCardH = 60;
constexpr int kLargeW = 100, kLargeH = 150;
constexpr int kNameW = 150, kNameH = 40;
// The yes button of the dialog, on the screen.
constexpr int kYesX = 400, kYesY = 325;

// Distinct colours for each value's small face, large picture and name picture.
Rgb Small(int value) { return Rgb{static_cast<uint8_t>(200 + value), 10, 10}; }
// The value goes into a different channel for each kind of picture, so one pixel tells both the
// kind and the value: 7 gives (207,10,10) small, (10,207,10) large and (10,10,207) as a name. The
// highest value, 21, gives 221 and still fits a byte.
Rgb Large(int value) { return Rgb{10, static_cast<uint8_t>(200 + value), 10}; }
Rgb Name(int value) { return Rgb{10, 10, static_cast<uint8_t>(200 + value)}; }

// Not padded, unlike the card files: 7 gives name7.bmp here but tarot_r07.bmp there. The entries
// and the archive both take the name from here, so the two agree.
std::string NameFile(int value) { return "name" + std::to_string(value) + ".bmp"; }

// Counts how often the screen hands control back: once after a yes that jumped, not at all after
// Terminate.
struct Owner : CGameTask {
  int resumed = 0;
  void Resume() { ++resumed; }
};

// Reads one pixel of the back buffer, four bytes each with blue first; rows lie a pitch apart,
// which need not be the width times four. Black is returned when the surface can't be locked. The
// coordinates must lie on the surface.
Rgb BackPixel(CGameApp& app, int x, int y) {
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  Rgb out{0, 0, 0};
  BYTE* p = back->Lock();
  if (!p) return out;
  const BYTE* px = p + static_cast<size_t>(y) * static_cast<size_t>(back->GetPitch()) + static_cast<size_t>(x) * 4;
  out = Rgb{px[2], px[1], px[0]};
  back->Unlock();
  return out;
}

::testing::AssertionResult NearRgb(Rgb actual, Rgb expected, int slack) {
  // The channels arrive as ints, so the differences can go negative without wrapping. Both
  // directions are tested: with a slack of 3, 100 matches 97 to 103.
  auto near = [slack](int a, int e) { return a - e <= slack && e - a <= slack; };
  if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b)) {
    return ::testing::AssertionSuccess();
  }
  // The casts make the channels print as numbers; a uint8_t would be streamed as a character.
  return ::testing::AssertionFailure() << "(" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                       << ") instead of (" << int(expected.r) << "," << int(expected.g) << ","
                                       << int(expected.b) << ")";
}
::testing::AssertionResult SameRgb(Rgb actual, Rgb expected) { return NearRgb(actual, expected, 0); }

// Moves d towards s by a/255, cutting each product down separately. For d = 20, s = 10, a = 45: 1
// + 20 - 3 = 18. At a = 0 the result is d, at a = 255 exactly s.
int Toward(int d, int s, int a) { return a * s / 255 + d - a * d / 255; }
Rgb Blend(Rgb d, Rgb s, int a) {
  return Rgb{static_cast<uint8_t>(Toward(d.r, s.r, a)), static_cast<uint8_t>(Toward(d.g, s.g, a)),
             static_cast<uint8_t>(Toward(d.b, s.b, a))};
}

// Each run needs WriteTarotGame before the game starts and Open inside a step, once the program is
// up. The hooks are filled in SetUp; a test that wants another jump result replaces the hook
// before calling Open.
class TarotTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    for (int i = 0; i < CTarot::kPlaceCount; ++i) {
      m_entries[i].value = kValues[i];
      // The kind and the label repeat the entry's index, so a label read back through a jump shows
      // which entry was picked.
      m_entries[i].kind = i;
      std::string name = NameFile(kValues[i]);
      std::strncpy(m_entries[i].picture, name.c_str(), TarotEntry::kPictureSize - 1);
      std::string label = "card" + std::to_string(i);
      std::strncpy(m_entries[i].label, label.c_str(), TarotEntry::kLabelSize - 1);
    }
    // Notes the picked entry and reports success, on which the screen closes; a result of 0 leaves
    // it open.
    m_hooks.jump = [this](int entry) {
      m_jumps.push_back(entry);
      return 1;
    };
    // Black differs from kBackground, so a black pixel after the closing fade shows that the game
    // picture is back.
    m_hooks.gamePicture = [](CDirectDrawSurface* s) { s->FillRect(0, 0, 800, 600, 0, 0, 0); };
  }
  void WriteTarotGame() {
    // The inner lambda keeps its own copy of the colour, as it is called after flat has returned.
    auto flat = [](Rgb colour) { return [colour](int, int) { return colour; }; };
    GameArchiveFixture::Members pictures = {
        {"sys_trtbg.bmp", picture_test::Bmp24(800, 600, flat(kBackground))},
        {"tarot_r99.bmp", picture_test::Bmp24(kCardW, kCardH, flat(kCardBack))},
        {"tarot_s99.bmp", picture_test::Bmp24(kLargeW, kLargeH, flat(Rgb{1, 2, 3}))},
        // The entries without a card name a picture too: it must never show.
        {NameFile(0), picture_test::Bmp24(kNameW, kNameH, flat(Name(0)))},
    };
    for (int value : kValues) {
      // For these values CardFile gives the 99 names, which are in the list already, and 0 occurs
      // twice in kValues.
      if (value <= 0) continue;
      char file[32];
      CTarot::CardFile("tarot_r", value, file, sizeof file);
      pictures.push_back({file, picture_test::Bmp24(kCardW, kCardH, flat(Small(value)))});
      CTarot::CardFile("tarot_s", value, file, sizeof file);
      pictures.push_back({file, picture_test::Bmp24(kLargeW, kLargeH, flat(Large(value)))});
      pictures.push_back({NameFile(value), picture_test::Bmp24(kNameW, kNameH, flat(Name(value)))});
    }
    WriteGame(GameRun::KeyTable({}), ButtonTable(), pictures);
  }
  // The place an entry was dealt onto.
  static int PlaceOf(const CTarot& tarot, int entry) {
    // GetDealt goes from place to entry; this searches the other way. It has a meaning only after
    // a deal, and -1 says that the entry lies nowhere.
    for (int place = 0; place < CTarot::kPlaceCount; ++place) {
      if (tarot.GetDealt(place) == entry) return place;
    }
    return -1;
  }
  static void PointAt(int place) {
    platform::test::MouseMove(CTarot::PlaceX(place) + kCardW / 2, CTarot::PlaceY(place) + kCardH / 2);
  }
  // Press and release are sent in the same step, with no frame between them, so the result is
  // looked at in a later step.
  static void ClickAt(int x, int y) {
    platform::test::MouseMove(x, y);
    platform::test::MouseButton(0, true, x, y);
    platform::test::MouseButton(0, false, x, y);
  }
  // The seed is set right before Start so that nothing else draws a random number in between: the
  // same seed then gives the same deal.
  int Open(CTarot& tarot, Owner& owner, unsigned seed) {
    crt::srand(seed);
    return tarot.Start<&Owner::Resume>(m_entries, &owner, m_hooks);
  }

  TarotEntry m_entries[CTarot::kPlaceCount];
  CTarot::Hooks m_hooks;
  // The entry indices given to the jump hook, in order; empty as long as nothing was picked.
  std::vector<int> m_jumps;
};

TEST_F(TarotTest, FileNamesUseTheBackForValuesOfZeroOrLess) {
  struct Case {
    const char* prefix;
    int value;
    const char* file;
  } cases[] = {{"tarot_r", 7, "tarot_r07.bmp"}, {"tarot_s", 21, "tarot_s21.bmp"}, {"tarot_r", 0, "tarot_r99.bmp"},
               {"tarot_s", -4, "tarot_s99.bmp"}, {"tarot_r", 123, "tarot_r123.bmp"}};
  for (const Case& c : cases) {
    // Starts as "x" so that a call that writes nothing fails the comparison.
    char out[32] = "x";
    CTarot::CardFile(c.prefix, c.value, out, sizeof out);
    EXPECT_STREQ(out, c.file) << c.value;
  }
}

// Points at the card of value 7, then straight at that of 12, and follows the cross-fade of the
// names frame by frame before leaving the cards and ending the screen from outside.
TEST_F(TarotTest, PointingFadingCrossFadingAndClearing) {
  WriteTarotGame();
  CTarot tarot;
  Owner owner;
  int place7 = -1, place12 = -1;
  std::vector<int> levels, previous;
  // Do only queues a step; nothing runs before run.Run() below. The steps hold the locals above by
  // reference, so these must live until the run is over.
  GameSteps steps;
  steps.Do([&](CGameApp&) {
    // A corner clear of every card, so that none is pointed when the screen opens.
    platform::test::MouseMove(5, 595);
    ASSERT_EQ(Open(tarot, owner, 7), 1);
    // A second start is refused while the screen runs.
    EXPECT_EQ(tarot.StartWithoutOwner(m_entries, m_hooks), 0);
    // Every entry dealt once, and only the four with a card react.
    std::vector<int> dealt;
    int reacting = 0;
    for (int place = 0; place < CTarot::kPlaceCount; ++place) {
      dealt.push_back(tarot.GetDealt(place));
      int value = kValues[tarot.GetDealt(place)];
      int x = CTarot::PlaceX(place), y = CTarot::PlaceY(place);
      int hit = tarot.IsCardHitAt(place + 1, x + kCardW, y + kCardH);  // the far corner counts
      EXPECT_EQ(hit, value > 0 ? 1 : 0) << place;
      // The edge is inclusive: with a width of 40, x + 40 still hits and x + 41 does not.
      EXPECT_EQ(tarot.IsCardHitAt(place + 1, x + kCardW + 1, y), 0) << place;
      reacting += hit;
    }
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(reacting, 4);
    // Cards are numbered from 1 here, place + 1, so 0 and 7 are the numbers just outside 1 to 6.
    EXPECT_EQ(tarot.IsCardHitAt(0, 0, 0), 0);
    EXPECT_EQ(tarot.IsCardHitAt(7, 0, 0), 0);
    place7 = PlaceOf(tarot, 2);
    place12 = PlaceOf(tarot, 3);
  }, 30);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(tarot.GetState(), CTarot::kRunning);
    EXPECT_EQ(app.GetTaskList().Contains(&tarot), 1);
    EXPECT_TRUE(SameRgb(BackPixel(app, 300, 100), kBackground));
    for (int place = 0; place < CTarot::kPlaceCount; ++place) {
      // The places without a card show the same back, so the picture does not give them away.
      EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::PlaceX(place) + 5, CTarot::PlaceY(place) + 5), kCardBack));
    }
    PointAt(place7);
  }, 40);
  steps.Do([&](CGameApp& app) {
    // Both fades ended at full strength, the large one clamped rather than wrapped.
    EXPECT_EQ(tarot.GetPointed(), place7);
    EXPECT_EQ(tarot.GetNameLevel(), 255);
    EXPECT_EQ(tarot.GetLargeLevel(), 255);
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::PlaceX(place7) + 5, CTarot::PlaceY(place7) + 5), Small(7)));
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::kLargeX, CTarot::kLargeY), Large(7)));
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::kLargeX + kLargeW - 1, CTarot::kLargeY + kLargeH - 1), Large(7)));
    // One pixel past the right edge of the 100-wide picture: it is drawn in its own size, not
    // stretched.
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::kLargeX + kLargeW, CTarot::kLargeY), kBackground));
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::kNameX, CTarot::kNameY), Name(7)));
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::kNameX + kNameW - 1, kNameH - 1), Name(7)));
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::kNameX - 1, 0), kBackground));
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::PlaceX(place12) + 5, CTarot::PlaceY(place12) + 5), kCardBack));
    // No extra wait after the move, so that the steps below catch the fade from its first level.
    PointAt(place12);
  }, 0);
  for (int frame = 0; frame < 22; ++frame) {
    steps.Do([&](CGameApp& app) {
      // The move may not have been taken up yet; frames that still point at the old card don't
      // count. The 22 steps leave room for this beyond the 17 levels.
      if (tarot.GetPointed() != place12) return;
      int level = tarot.GetNameLevel();
      // Stops after the first 255, so full strength is listed once however many frames follow.
      if (levels.empty() || levels.back() != 255) {
        levels.push_back(level);
        previous.push_back(tarot.GetPreviouslyPointed());
      }
      if (level == 45) {
        // The new name goes over the background at 45, then the old one over that at 210. In blue:
        // 40 becomes 37 + 40 - 7 = 70, then 170 + 70 - 57 = 183. The slack of 3 allows for other
        // rounding.
        Rgb expected = Blend(Blend(kBackground, Name(12), 45), Name(7), 255 - 45);
        EXPECT_TRUE(NearRgb(BackPixel(app, CTarot::kNameX + 10, 10), expected, 3));
        EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::PlaceX(place7) + 5, CTarot::PlaceY(place7) + 5), kCardBack));
      }
    }, 0);
  }
  steps.Do([&](CGameApp& app) {
    std::vector<int> expected;
    // 15 to 240 makes 16 levels, and the 255 added below is the 17th.
    for (int level = 15; level < 255; level += 15) expected.push_back(level);
    expected.push_back(255);
    EXPECT_EQ(levels.size(), 17u);
    EXPECT_EQ(levels, expected);
    // The card left behind stays known for the whole fade, the last level included.
    EXPECT_EQ(previous, std::vector<int>(levels.size(), place7));
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::kNameX + 10, 10), Name(12)));
    platform::test::MouseMove(5, 595);
  }, 2);
  steps.Do([&](CGameApp& app) {
    // Off every card: both pictures gone at once.
    EXPECT_EQ(tarot.GetPointed(), CTarot::kNoPlace);
    EXPECT_EQ(tarot.GetPreviouslyPointed(), CTarot::kNoPlace);
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::kNameX + 10, 10), kBackground));
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::kLargeX + 10, CTarot::kLargeY + 10), kBackground));
    EXPECT_TRUE(SameRgb(BackPixel(app, CTarot::PlaceX(place12) + 5, CTarot::PlaceY(place12) + 5), kCardBack));
    // The right button does not leave.
    platform::test::MouseButton(1, true, 5, 595);
    platform::test::MouseButton(1, false, 5, 595);
  }, 30);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(tarot.GetState(), CTarot::kRunning);
    EXPECT_EQ(app.GetTaskList().Contains(&tarot), 1);
    EXPECT_EQ(owner.resumed, 0);
    EXPECT_TRUE(m_jumps.empty());
    // Ends the screen without resuming the owner. It leaves the task list only later, hence the
    // check in a step of its own.
    EXPECT_EQ(tarot.Terminate(), 1);
    EXPECT_EQ(tarot.IsRunning(), 0);
  }, 3);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetTaskList().Contains(&tarot), 0);
    EXPECT_EQ(owner.resumed, 0);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(TarotTest, ANoKeepsItOpenAClickUnderTheQuestionDoesNothingAndAYesJumps) {
  WriteTarotGame();
  CTarot tarot;
  Owner owner;
  int place7 = -1, place21 = -1, asked = 0;
  GameSteps steps;
  steps.Do([&](CGameApp& app) {
    platform::test::MouseMove(5, 595);
    // A yes left in the dialog by an earlier question is no pick of this screen's.
    app.GetYesNo().SetAnswer(CYesNoManager::kAnswerYes);
    ASSERT_EQ(Open(tarot, owner, 11), 1);
    place7 = PlaceOf(tarot, 2);
    place21 = PlaceOf(tarot, 5);
  }, 30);
  steps.Do([&](CGameApp&) { PointAt(place7); }, 3);
  steps.Do([&](CGameApp& app) {
    // Nor is a yes some other question leaves while a card is pointed.
    EXPECT_EQ(tarot.GetPointed(), place7);
    app.GetYesNo().SetAnswer(CYesNoManager::kAnswerYes);
  }, 3);
  steps.Do([&](CGameApp&) {
    EXPECT_TRUE(m_jumps.empty());
    EXPECT_EQ(tarot.GetState(), CTarot::kRunning);
    // A click beside every card asks nothing.
    ClickAt(5, 595);
  }, 3);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 0);
    ClickAt(CTarot::PlaceX(place7) + 5, CTarot::PlaceY(place7) + 5);
  }, 3);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionTarot);
    EXPECT_EQ(tarot.IsAsking(), 1);
    // Compared in the next step: an unchanged count shows that the click under the dialog did not
    // ask a second time.
    asked = app.GetYesNo().GetAskCount();
    // With the question open a click on another card and the right button change nothing.
    ClickAt(CTarot::PlaceX(place21) + 5, CTarot::PlaceY(place21) + 5);
    platform::test::MouseButton(1, true, CTarot::PlaceX(place21) + 5, CTarot::PlaceY(place21) + 5);
    platform::test::MouseButton(1, false, CTarot::PlaceX(place21) + 5, CTarot::PlaceY(place21) + 5);
  }, 5);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().GetAskCount(), asked);
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    // The mouse is over place21 by now, but the pointed card is held while the question is open.
    EXPECT_EQ(tarot.GetPointed(), place7);
    EXPECT_EQ(tarot.GetState(), CTarot::kRunning);
    // Escape answers the dialog with no.
    platform::test::Key(VK_ESCAPE, true);
    platform::test::Key(VK_ESCAPE, false);
  }, 20);
  steps.Wait(1);
  steps.Do([&](CGameApp& app) {
    // Answered no: open, nothing picked, the pointed card follows the mouse again.
    EXPECT_EQ(app.GetYesNo().IsOpen(), 0);
    EXPECT_EQ(tarot.IsAsking(), 0);
    EXPECT_TRUE(m_jumps.empty());
    EXPECT_EQ(tarot.GetState(), CTarot::kRunning);
    EXPECT_EQ(tarot.GetPointed(), place21);
    ClickAt(CTarot::PlaceX(place7) + 5, CTarot::PlaceY(place7) + 5);
  }, 20);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    ClickAt(kYesX, kYesY);
  }, 20);
  steps.Do([&](CGameApp&) {
    // The hook gets the entry's index, 2, not its place or its value 7.
    EXPECT_EQ(m_jumps, std::vector<int>{2});
    EXPECT_EQ(std::string(m_entries[m_jumps[0]].label), "card2");
  }, 40);
  steps.Do([&](CGameApp& app) {
    // Faded back to the game picture and closed, its owner resumed once.
    EXPECT_TRUE(SameRgb(BackPixel(app, 300, 100), Rgb{0, 0, 0}));
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_EQ(tarot.IsRunning(), 0);
    EXPECT_EQ(app.GetTaskList().Contains(&tarot), 0);
    // Still one after the whole fade: the answer is used up by the first jump.
    EXPECT_EQ(m_jumps.size(), 1u);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(TarotTest, AFailedJumpLeavesTheScreenOpen) {
  WriteTarotGame();
  m_hooks.jump = [this](int entry) {
    m_jumps.push_back(entry);
    return 0;
  };
  CTarot tarot;
  Owner owner;
  GameSteps steps;
  steps.Do([&](CGameApp& app) {
    platform::test::MouseMove(5, 595);
    // Confirmations off: the question is answered yes at once.
    app.GetGameMain().SetSetting(CGameMain::kSettingConfirm, 0);
    ASSERT_EQ(Open(tarot, owner, 3), 1);
  }, 30);
  steps.Do([&](CGameApp&) {
    int place = PlaceOf(tarot, 3);
    ClickAt(CTarot::PlaceX(place) + 5, CTarot::PlaceY(place) + 5);
  }, 30);
  steps.Do([&](CGameApp& app) {
    // Exactly one call although many frames passed: a failed jump is not tried again by itself.
    EXPECT_EQ(m_jumps, std::vector<int>{3});
    EXPECT_EQ(tarot.GetState(), CTarot::kRunning);
    EXPECT_EQ(app.GetTaskList().Contains(&tarot), 1);
    EXPECT_EQ(owner.resumed, 0);
    tarot.Terminate();
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(TarotTest, TwoSeedsDealTheSameEntriesOntoDifferentPlaces) {
  WriteTarotGame();
  CTarot tarot;
  Owner owner;
  std::vector<std::vector<int>> deals;
  GameSteps steps;
  // A closed screen leaves the task list in the next frame: one deal every few frames.
  for (unsigned seed : {1u, 2u, 1u}) {
    // The seed is captured by value, since the loop variable is gone when the step runs.
    steps.Do([&, seed](CGameApp&) {
      ASSERT_EQ(Open(tarot, owner, seed), 1);
      std::vector<int> dealt;
      for (int place = 0; place < CTarot::kPlaceCount; ++place) dealt.push_back(tarot.GetDealt(place));
      deals.push_back(dealt);
      // Needed before the next deal, as Start refuses while the screen runs.
      tarot.Terminate();
    }, 3);
  }
  steps.Do([&](CGameApp&) {
    ASSERT_EQ(deals.size(), 3u);
    // Compared before the sorting below, which changes the deals in place and would make all three
    // equal.
    EXPECT_NE(deals[0], deals[1]);
    EXPECT_EQ(deals[0], deals[2]);
    for (std::vector<int>& dealt : deals) {
      std::sort(dealt.begin(), dealt.end());
      EXPECT_EQ(dealt, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }
    EXPECT_EQ(owner.resumed, 0);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

}  // namespace
