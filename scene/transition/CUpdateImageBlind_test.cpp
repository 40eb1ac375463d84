/*
 * Follows single pixels of the rule-shaped wipe through their change, reading both the weight map
 * and the blended destination. Start times and progress are tied by the timing of a 1000 ms run, 3
 * ms for each unit of progress, so a test reaches a chosen progress by advancing three times as
 * many milliseconds. The cases cover the soft ramp, the hard edge and a rule smaller than the
 * screen.
 */
#include "scene/transition/CUpdateImageBlind.h"

#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

class ImageBlindTest : public World {};

TEST_F(ImageBlindTest, RuleValue200GoesThroughTheSoftEdge) {
  struct Case {
    DWORD progress;
    int map;
  };
  // Rule 200 plus progress 35 is 235, just below the ramp; 36 gives 236 and the first value 46, 54
  // gives 254 and 244, and 55 reaches 255.
  const Case soft[] = {{35, 0}, {36, 46}, {37, 57}, {38, 68}, {54, 244}, {55, 255}, {60, 255}};
  for (int code : {8888, 565}) {
    for (int mmx : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << code << " mmx " << mmx);
      ForceMmxAvailable(mmx);
      auto back = Make(code, 0, 0, 0), oldPicture = Make(code, 240, 20, 100), newPicture = Make(code, 10, 200, 30);
      // The left half has rule 200 and changes early, while the right half has 0 and would enter
      // the ramp only at progress 236.
      auto rule = MakePlane(kW, kH, [](int x, int) { return x < 400 ? 200 : 0; });
      uint32_t o = Raw(*oldPicture, 0, 0), n = Raw(*newPicture, 0, 0);
      Owner owner;
      CUpdateImageBlind blind;
      // 1000 ms: a step of 3 ms, factor 1.
      ASSERT_EQ(blind.Start<&Owner::Resume>(1000, rule.get(), back.get(), oldPicture.get(), newPicture.get(), 1,
                                            &owner),
                0);
      m_app.GetTaskList().RunPhase(1);
      EXPECT_EQ(Raw(*back, 10, 10), o) << "progress 0 shows the old picture";
      DWORD at = 0;
      for (const Case& c : soft) {
        SCOPED_TRACE(c.progress);
        // Frame takes a difference, so the time already passed is subtracted to land exactly on
        // the wanted progress.
        Frame(3 * c.progress - at);
        at = 3 * c.progress;
        EXPECT_EQ(blind.GetMap().GetRow(10)[10], c.map);
        EXPECT_EQ(Raw(*back, 10, 10), MaskOf(code, o, n, c.map));
        EXPECT_EQ(Raw(*back, 500, 10), MaskOf(code, o, n, 0)) << "rule 0 waits for the end";
      }
      // Progress 255 ends the run, and the closing copy gives both halves the exact new picture.
      Frame(3 * 255 - at);
      EXPECT_EQ(owner.resumed, 1);
      EXPECT_EQ(Raw(*back, 500, 10), n);
      EXPECT_EQ(Raw(*back, 10, 599), n);
    }
  }
}

TEST_F(ImageBlindTest, WithoutTheSoftFlagAPixelTurnsAtOnce) {
  // The sums of rule and progress reach at most 510, so the range covers them with room to spare.
  for (int e = 0; e < 600; ++e) {
    int hard = CUpdateImageBlind::MapValue(e, 0);
    EXPECT_EQ(hard, e >= 255 ? 255 : -1) << e;
    int soft = CUpdateImageBlind::MapValue(e, 1);
    if (e >= 236 && e <= 254) {
      EXPECT_EQ(soft, 46 + 11 * (e - 236)) << e;
    }
  }
  auto back = Make(8888, 0, 0, 0), oldPicture = Make(8888, 255, 0, 0), newPicture = Make(8888, 0, 0, 255);
  auto rule = MakePlane(kW, kH, [](int, int) { return 200; });
  Owner owner;
  CUpdateImageBlind blind;
  blind.Start<&Owner::Resume>(1000, rule.get(), back.get(), oldPicture.get(), newPicture.get(), 0, &owner);
  // 200 + 54 = 254 would be the top of the soft ramp, but without the flag the weight is still 0;
  // one more unit makes it 255.
  Frame(3 * 54);
  EXPECT_EQ(blind.GetMap().GetRow(0)[0], 0);
  EXPECT_EQ(Raw(*back, 0, 0), MaskOf(8888, 0xFF0000u, 0x0000FFu, 0));
  Frame(3);
  EXPECT_EQ(blind.GetMap().GetRow(0)[0], 255);
}

TEST_F(ImageBlindTest, ASmallRuleIsPaddedWithZero) {
  auto back = Make(8888, 0, 0, 0), oldPicture = Make(8888, 255, 0, 0), newPicture = Make(8888, 0, 0, 255);
  auto rule = MakePlane(16, 8, [](int, int) { return 255; });
  Owner owner;
  CUpdateImageBlind blind;
  ASSERT_EQ(blind.Start<&Owner::Resume>(1000, rule.get(), back.get(), oldPicture.get(), newPicture.get(), 1, &owner), 0);
  // At progress 1 a rule value of 255 is already past the threshold, while the padding has a sum
  // of 1 and stays at 0. Column 16 is the first one beyond the small rule.
  Frame(3);
  EXPECT_EQ(blind.GetMap().GetRow(0)[0], 255);
  EXPECT_EQ(blind.GetMap().GetRow(0)[16], 0);
  EXPECT_EQ(blind.GetMap().GetRow(599)[799], 0);
}

}  // namespace
