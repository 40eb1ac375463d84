/*
 * Checks which surface Bind hands out and that Fetch and Present move the game area and nothing
 * around it. The first test walks through the size cases; the second follows pixels from the
 * display to the work surface and back, in two pixel formats.
 */
#include "scene/transition/CTransitionTarget.h"

#include "framework/display/CDirectDrawManager.h"
#include "framework/task/CGameTask.h"
#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

class TransitionTargetTest : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    // Bind creates its work surface through the manager's DirectDraw, so the manager is
    // initialised before a test binds.
    ASSERT_EQ(GetDirectDrawManager().Init(nullptr, 0, 0), 0);
  }
};

TEST_F(TransitionTargetTest, OnlyADestinationLargerThanThePictureGetsAWorkSurface) {
  auto same = Make(8888, 0, 0, 0), large = Make(8888, 0, 0, 0, 1280, 768), small = Make(8888, 0, 0, 0, 64, 48);
  auto picture = Make(8888, 1, 2, 3);
  auto wide = Make(8888, 1, 2, 3, 1280, 300);
  CTransitionTarget target;
  EXPECT_EQ(target.Bind(nullptr, picture.get()), nullptr);
  EXPECT_EQ(target.Bind(same.get(), picture.get()), same.get());
  EXPECT_EQ(target.IsWorking(), 0);
  // No picture, or one that does not fit: drawn straight on, as always.
  EXPECT_EQ(target.Bind(large.get(), nullptr), large.get());
  // The 64x48 destination is smaller than the picture, so no game area could be cut from it.
  EXPECT_EQ(target.Bind(small.get(), picture.get()), small.get());
  EXPECT_EQ(target.IsWorking(), 0);
  CDirectDrawSurface* work = target.Bind(large.get(), picture.get());
  ASSERT_NE(work, nullptr);
  EXPECT_NE(work, large.get());
  EXPECT_EQ(target.IsWorking(), 1);
  EXPECT_EQ(work->GetWidth(), kW);
  EXPECT_EQ(work->GetHeight(), kH);
  EXPECT_EQ(work->GetPixelFormat(), 8888);
  // Only as wide as the picture, however tall the destination.
  CDirectDrawSurface* strip = target.Bind(large.get(), wide.get());
  // Equal width alone is not enough for direct drawing: 300 rows against 768 still need a work
  // surface. It is the same member object, made anew, so `work` now has this size too.
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetWidth(), 1280);
  EXPECT_EQ(strip->GetHeight(), 300);
  target.Unbind();
  EXPECT_EQ(target.IsWorking(), 0);
}

TEST_F(TransitionTargetTest, TheGameAreaGoesInAndComesBackAtTheTopLeftAndNothingElse) {
  for (int code : {8888, 565}) {
    SCOPED_TRACE(code);
    auto display = Make(code, 10, 20, 30, 1280, 768);
    display->FillRect(0, 0, kW, kH, 200, 0, 0);
    // One odd pixel in the last row and column shows a copy that stops short or is shifted.
    display->FillRect(kW - 1, kH - 1, 1, 1, 0, 0, 248);
    auto picture = Make(code, 0, 0, 0);
    const uint32_t outside = Colour(code, 10, 20, 30), red = Colour(code, 200, 0, 0), corner = Colour(code, 0, 0, 248);
    CTransitionTarget target;
    CDirectDrawSurface* work = target.Bind(display.get(), picture.get());
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->GetPixelFormat(), code);
    target.Fetch();
    EXPECT_EQ(Raw(*work, 0, 0), red);
    EXPECT_EQ(Raw(*work, kW - 1, kH - 1), corner);
    work->Clear(0, 255, 0);
    // Marks the right end of the first row, the last pixel before the outside columns checked
    // below.
    work->FillRect(kW - 1, 0, 1, 1, 255, 255, 255);
    // Drawn on the work surface only, until presented.
    EXPECT_EQ(Raw(*display, 0, 0), red);
    target.Present();
    EXPECT_EQ(Raw(*display, 0, 0), Colour(code, 0, 255, 0));
    EXPECT_EQ(Raw(*display, kW - 1, kH - 1), Colour(code, 0, 255, 0));
    EXPECT_EQ(Raw(*display, kW - 1, 0), Colour(code, 255, 255, 255));
    // The first column beyond the game area, one further out and the display's last; the rows
    // below are probed the same way.
    for (int x : {kW, 1000, 1279}) EXPECT_EQ(Raw(*display, x, 0), outside) << x;
    for (int y : {kH, 700, 767}) EXPECT_EQ(Raw(*display, 0, y), outside) << y;
    // Unbound, neither call touches anything.
    target.Unbind();
    // The work surface belongs to `target` and outlives Unbind, so it can still be painted; a
    // Present that copied would turn the display's green pixel dark.
    work->Clear(1, 1, 1);
    target.Present();
    EXPECT_EQ(Raw(*display, 0, 0), Colour(code, 0, 255, 0));
  }
}

}  // namespace
