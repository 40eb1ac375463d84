/*
 * Checks the strip wipe against a clock that the tests move by hand: how many steps it takes and
 * how long each one is, which rows every strip shows at a given step, and what opacity the alpha
 * flag gives. Each test starts a wipe between two plain pictures, moves it on with Frame and reads
 * pixels of the destination back. The owner's counter tells whether the wipe has ended.
 */
#include "scene/transition/CUpdateBlind.h"

#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

class BlindTest : public World {};

TEST_F(BlindTest, StepsFollowTheSide) {
  // Both values fit the side divided by 16, rounded down, plus 16: 600 gives 37 + 16 = 53 and 800
  // gives 50 + 16 = 66.
  EXPECT_EQ(CUpdateBlind::TotalSteps(600), 53u);
  EXPECT_EQ(CUpdateBlind::TotalSteps(800), 66u);
  struct Case {
    int vertical;
    DWORD total, step;
  };
  // The nominal 1000 ms are divided by the steps and rounded down, 18 and 15 ms, so the wipes last
  // 954 and 990 ms and not 1000.
  for (Case c : {Case{1, 53, 18}, Case{0, 66, 15}}) {
    SCOPED_TRACE(c.vertical);
    auto back = Make(8888, 0, 0, 0), oldPicture = Make(8888, 255, 0, 0), newPicture = Make(8888, 0, 0, 255),
         work = Make(8888, 0, 0, 0);
    Owner owner;
    CUpdateBlind blind;
    DWORD start = timeGetTime();
    ASSERT_EQ(blind.Start<&Owner::Resume>(1000, c.vertical, 0, back.get(), oldPicture.get(), newPicture.get(),
                                          work.get(), &owner),
              0);
    EXPECT_EQ(blind.GetTotal(), c.total);
    EXPECT_EQ(blind.GetStep(), c.step);
    EXPECT_EQ(blind.GetFactor(), 1u);
    // The bound makes a wipe that does not end fail the checks below instead of hanging the test.
    for (DWORD i = 0; i < 2000 && !owner.resumed; ++i) Frame(3);
    EXPECT_EQ(owner.resumed, 1);
    // The first frame of 3 ms steps at or after total x step.
    EXPECT_EQ(owner.resumedAt - start, (c.total * c.step + 2) / 3 * 3);
    EXPECT_EQ(Raw(*back, 799, 599), 0x0000FFu);
  }
}

TEST_F(BlindTest, EveryStripPassesThroughSixteenRowsEvenWhenFramesSkipSteps) {
  for (int code : {8888, 565}) {
    SCOPED_TRACE(code);
    auto back = Make(code, 0, 0, 0), oldPicture = Make(code, 255, 0, 0), newPicture = Make(code, 0, 0, 255),
         work = Make(code, 0, 0, 0);
    uint32_t o = Raw(*oldPicture, 0, 0), n = Raw(*newPicture, 0, 0);
    Owner owner;
    CUpdateBlind blind;
    blind.Start<&Owner::Resume>(1000, 1, 0, back.get(), oldPicture.get(), newPicture.get(), work.get(), &owner);
    m_app.GetTaskList().RunPhase(1);
    EXPECT_EQ(Raw(*back, 5, 5), o);
    // At step k strip s shows k - s + 1 rows, at most 16: here strip 2 has 15 - 2 + 1 = 14 and
    // strip 15 its first.
    Frame(18 * 15);  // step 15 in one frame: strip 0 complete, strip 1 at 15 of its 16 rows
    for (int y = 0; y < 31; ++y) EXPECT_EQ(Raw(*back, 400, y), n) << y;
    EXPECT_EQ(Raw(*back, 400, 31), o);
    EXPECT_EQ(Raw(*back, 400, 32), n) << "strip 2 has 14 rows";
    EXPECT_EQ(Raw(*back, 400, 46), o);
    EXPECT_EQ(Raw(*back, 400, 240), n) << "strip 15 has begun";
    EXPECT_EQ(Raw(*back, 400, 241), o);
    EXPECT_EQ(Raw(*back, 400, 256), o) << "strip 16 has not";
    Frame(18 * 37);  // step 52: strip 37, the last, 8 of its rows on the screen, is complete
    for (int y = 576; y < 600; ++y) EXPECT_EQ(Raw(*back, 0, y), n) << y;
    EXPECT_EQ(owner.resumed, 0);
    // Step 53 is the total, so the completion comes one step after the last strip is full.
    Frame(18);
    EXPECT_EQ(owner.resumed, 1);
  }
}

TEST_F(BlindTest, WithTheAlphaFlagAStripBeginsAtOpacity15) {
  // The expected colours come from the table blend, so the MMX road has to be off.
  ForceMmxAvailable(0);
  auto back = Make(8888, 0, 0, 0), oldPicture = Make(8888, 200, 0, 0), newPicture = Make(8888, 0, 0, 200),
       work = Make(8888, 0, 0, 0);
  Owner owner;
  CUpdateBlind blind;
  // Vertical strips running to the right: 66 steps of 15 ms.
  blind.Start<&Owner::Resume>(1000, 0, 1, back.get(), oldPicture.get(), newPicture.get(), work.get(), &owner);
  Frame(15);  // step 1: strip 1 at level 0, strip 0 at level 1
  // A strip at level k is blended at 15 + 16 * k, so level 15 gives 255, the new picture alone.
  auto blend = [](int g) {
    return static_cast<uint32_t>(blit_reference::Table(200, 0, g)) << 16 |
           static_cast<uint32_t>(blit_reference::Table(0, 200, g));
  };
  EXPECT_EQ(Raw(*back, 16, 300), blend(15));
  EXPECT_EQ(Raw(*back, 31, 599), blend(15));
  EXPECT_EQ(Raw(*back, 0, 0), blend(31));
  EXPECT_EQ(Raw(*back, 32, 0), 0xC80000u);
  Frame(15 * 15);  // step 16: strip 1 at level 15 shows the new picture
  EXPECT_EQ(Raw(*back, 16, 0), 0x0000C8u);
  EXPECT_EQ(Raw(*back, 32, 0), blend(15 + 16 * 14));
}

}  // namespace
