/*
 * Checks a wipe that covers the destination with tiles cut from a strip of animation frames and
 * calls its owner back at the last frame. The timed tests start it on in-memory surfaces, move the
 * virtual clock with Frame and compare raw destination pixels with the strip's colours. Elapsed
 * time picks the frame, so clock steps and strip colours have to be changed together.
 */
#include "scene/transition/CUpdatePattern.h"

#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

class PatternTest : public World {};

// The strip is laid on with its own alpha: here all opaque.
void Opaque(CDirectDrawSurface& s) {
  CAlphaPlane* plane = s.GetAlphaPlane();
  if (plane->IsEmpty()) {
    ASSERT_EQ(plane->Create(s.GetWidth(), s.GetHeight()), 0);
  }
  plane->Fill(255);
}

TEST_F(PatternTest, TilesRoundToTheNearestCount) {
  EXPECT_EQ(CUpdatePattern::TileCount(800, 100), 8);
  EXPECT_EQ(CUpdatePattern::TileCount(800, 96), 8);  // 8.33
  EXPECT_EQ(CUpdatePattern::TileCount(800, 90), 9);  // 8.89
  EXPECT_EQ(CUpdatePattern::TileCount(800, 160), 5);
  EXPECT_EQ(CUpdatePattern::TileCount(600, 80), 8);  // 7.5, halves up
  EXPECT_EQ(CUpdatePattern::TileCount(800, 1600), 1);  // 0.5
}

TEST_F(PatternTest, Tile96MakesEightColumnsAndLeavesTheRight32PixelsAlone) {
  for (int code : {8888, 565}) {
    SCOPED_TRACE(code);
    auto back = Make(code, 0, 255, 0), newPicture = Make(code, 0, 0, 255);
    // Four frames of 96 x 100, frame f filled with red 60 f + 20.
    auto pattern = Make(code, 0, 0, 0, 4 * 96, 100);
    for (int f = 0; f < 4; ++f) pattern->FillRect(f * 96, 0, 96, 100, 60 * f + 20, 0, 0);
    Opaque(*pattern);
    Owner owner;
    CUpdatePattern tiles;
    DWORD start = timeGetTime();
    // 400 ms over 4 frames: a frame every 100 ms.
    ASSERT_EQ(tiles.Start<&Owner::Resume>(400, 4, 96, 100, back.get(), newPicture.get(), pattern.get(), &owner), 0);
    // 800 / 96 rounds to 8 columns, which cover x 0 to 767; the pixels from 768 on keep the
    // destination's green.
    EXPECT_EQ(tiles.GetColumns(), 8);
    EXPECT_EQ(tiles.GetRows(), 6);
    EXPECT_EQ(tiles.GetStep(), 100u);
    // One step of 100 ms brings up frame 1, whose red is 60 * 1 + 20 = 80.
    Frame(100);
    EXPECT_EQ(Raw(*back, 0, 0), Colour(code, 80, 0, 0));
    EXPECT_EQ(Raw(*back, 767, 599), Colour(code, 80, 0, 0));
    EXPECT_EQ(Raw(*back, 768, 0), Colour(code, 0, 255, 0)) << "right of the last tile";
    EXPECT_EQ(Raw(*back, 799, 300), Colour(code, 0, 255, 0));
    Frame(100);
    EXPECT_EQ(Raw(*back, 400, 300), Colour(code, 140, 0, 0));
    EXPECT_EQ(owner.resumed, 0);
    Frame(100);
    EXPECT_EQ(owner.resumed, 1) << "the last frame ends it";
    EXPECT_EQ(owner.resumedAt - start, 300u);
    EXPECT_EQ(Raw(*back, 100, 100), Colour(code, 200, 0, 0));
    EXPECT_EQ(Raw(*back, 780, 100), Colour(code, 0, 255, 0));
  }
}

TEST_F(PatternTest, TheEdgeTilesAreCutAndTheProgressZeroFrameShowsTheNewPicture) {
  auto back = Make(8888, 0, 255, 0), newPicture = Make(8888, 0, 0, 255);
  auto pattern = Make(8888, 255, 0, 0, 2 * 90, 90);
  Opaque(*pattern);
  Owner owner;
  CUpdatePattern tiles;
  // 90 x 90: 9 columns (the last cut to 80 pixels) and 7 rows (the last cut to 60).
  ASSERT_EQ(tiles.Start<&Owner::Resume>(1000, 3, 90, 90, back.get(), newPicture.get(), pattern.get(), &owner), 0);
  // The clock has not moved since Start, so this draw is at progress 0 and the corner is still
  // without the strip's red.
  m_app.GetTaskList().RunPhase(1);
  EXPECT_EQ(Raw(*back, 799, 599), 0x0000FFu);
  // 400 ms is past one third of 1000 ms but short of two thirds: frame 1 of 3 is up and the owner
  // must still wait.
  Frame(400);
  EXPECT_EQ(Raw(*back, 799, 599), 0xFF0000u);
  EXPECT_EQ(owner.resumed, 0);
}

}  // namespace
