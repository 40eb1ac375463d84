/*
 * Checks the timing table of a half, a full run through both halves with its exact end, and an
 * early end by mouse. The full run uses a small area, so pixels outside it show that the old
 * picture is left alone there, and it compares the screen with the noise surface where pure noise
 * must show.
 */
#include "scene/transition/CUpdateNoise.h"

#include "framework/image/NoiseGenerator.h"
#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

class NoiseTest : public World {};

bool Grey(uint32_t rgb) { return (rgb >> 16 & 0xFF) == (rgb >> 8 & 0xFF) && (rgb >> 8 & 0xFF) == (rgb & 0xFF); }

TEST_F(NoiseTest, HalfTimings) {
  struct Case {
    DWORD duration, step, factor;
  };
  // 0 is raised to 1 ms, whose half is also held at 1, so the factor is 256 / 1. 2000 has a half
  // of 1000 and 1000 >> 8 = 3.
  for (Case c : {Case{0, 1, 256}, Case{100, 1, 5}, Case{511, 1, 1}, Case{512, 1, 1}, Case{1000, 1, 1},
                 Case{2000, 3, 1}}) {
    SCOPED_TRACE(c.duration);
    CTransition::Timing t = CUpdateNoise::HalfTiming(c.duration);
    EXPECT_EQ(t.step, c.step);
    EXPECT_EQ(t.factor, c.factor);
  }
}

TEST_F(NoiseTest, AThousandMillisecondsRunsTwoHalvesOf255AndShowsNoiseBetweenThem) {
  // A fixed noise state makes the run repeatable.
  SetNoiseState(1);
  auto back = Make(8888, 0, 0, 0), oldPicture = Make(8888, 255, 0, 0), newPicture = Make(8888, 0, 0, 255),
       noise = Make(8888, 0, 0, 0);
  Owner owner;
  CUpdateNoise fade;
  // Covers columns 100 to 163 and rows 100 to 131, which the samples below touch at their edges.
  CTransition::Area area{100, 100, 64, 32};
  DWORD start = timeGetTime();
  ASSERT_EQ(fade.Start<&Owner::Resume>(1000, back.get(), oldPicture.get(), newPicture.get(), noise.get(), &area,
                                       &owner),
            0);
  m_app.GetTaskList().RunPhase(1);
  EXPECT_EQ(Raw(*back, 0, 0), 0xFF0000u) << "progress 0 shows the old picture";
  Frame(254);
  EXPECT_EQ(fade.GetPhase(), 0);
  // Progress reaches 255 here; the frame draws the end of the first half and changes the phase in
  // one go.
  Frame(1);
  EXPECT_EQ(fade.GetPhase(), 1);
  // At 255 the first half shows the noise itself.
  for (int x : {100, 131, 163}) EXPECT_EQ(Raw(*back, x, 110), Raw(*noise, x, 110));
  // The frame between the halves (progress 0 of the second) draws fresh noise, not the old picture.
  uint32_t before = GetNoiseState();
  // Runs a frame with no time passed, so the second half is at progress 0.
  Frame(0);
  EXPECT_NE(GetNoiseState(), before);
  int grey = 0;
  for (int x = 100; x < 164; ++x) {
    EXPECT_NE(Raw(*back, x, 120), 0xFF0000u);
    EXPECT_EQ(Raw(*back, x, 120), Raw(*noise, x, 120));
    grey += Grey(Raw(*back, x, 120)) ? 1 : 0;
  }
  EXPECT_EQ(grey, 64);
  EXPECT_EQ(Raw(*back, 99, 120), 0xFF0000u) << "outside the area";
  Frame(254);
  EXPECT_EQ(owner.resumed, 0);
  Frame(1);
  EXPECT_EQ(owner.resumed, 1);
  // Two halves of 255 ms at step 1, not the 1000 ms asked for.
  EXPECT_EQ(owner.resumedAt - start, 510u);
  EXPECT_EQ(Raw(*back, 100, 100), 0x0000FFu);
  EXPECT_EQ(Raw(*back, 163, 131), 0x0000FFu);
}

TEST_F(NoiseTest, AReleaseEndsItWithoutDrawing) {
  auto back = Make(565, 0, 0, 0), oldPicture = Make(565, 255, 0, 0), newPicture = Make(565, 0, 0, 255),
       noise = Make(565, 0, 0, 0);
  Owner owner;
  CUpdateNoise fade;
  fade.Start<&Owner::Resume>(1000, back.get(), oldPicture.get(), newPicture.get(), noise.get(), nullptr, &owner);
  Frame(100);
  uint32_t shown = Raw(*back, 400, 300);
  // The release is only noted here; the next frame ends the run and must leave the last blend on
  // the screen.
  fade.WndProc(nullptr, WM_RBUTTONUP, 0, 0);
  Frame(10);
  EXPECT_EQ(owner.resumed, 1);
  EXPECT_EQ(Raw(*back, 400, 300), shown);
  // Long after the end the completion must not come a second time.
  Frame(1000);
  EXPECT_EQ(owner.resumed, 1);
}

}  // namespace
