// What every transition of the family shares: a release finishes it at once and its owner is
// called back once; a start that cannot run calls the owner back at once; on a back buffer
// larger than its pictures it draws the same frames into the game area as on one of their size.
#include "scene/transition/CTransition.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/display/CDirectDrawManager.h"
#include "framework/image/NoiseGenerator.h"
#include "scene/transition/CUpdateBlind.h"
#include "scene/transition/CUpdateCircle.h"
#include "scene/transition/CUpdateCross.h"
#include "scene/transition/CUpdateImageBlind.h"
#include "scene/transition/CUpdateImageCross.h"
#include "scene/transition/CUpdateImageCross_Direction.h"
#include "scene/transition/CUpdateMaskCross.h"
#include "scene/transition/CUpdateNoise.h"
#include "scene/transition/CUpdatePattern.h"
#include "scene/transition/CUpdateWater.h"
#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

// Holds one object of each transition and the surfaces they borrow. The members are public because
// the lambdas in the tables below reach them from outside the class. The surfaces are declared
// before the transitions and so are destroyed after them.
class FamilyTest : public World {
 public:
  void SetUp() override {
    World::SetUp();
    // Green for untouched, red for old and blue for new: one pixel tells which of them is showing.
    back = Make(8888, 0, 255, 0);
    oldPicture = Make(8888, 255, 0, 0);
    newPicture = Make(8888, 0, 0, 255);
    work = Make(8888, 0, 0, 0);
    // A sheet of five opaque white 100x100 tiles side by side, matching the 5, 100, 100 passed to
    // the pattern's Start.
    pattern = Make(8888, 255, 255, 255, 5 * 100, 100);
    if (pattern->GetAlphaPlane()->IsEmpty()) pattern->GetAlphaPlane()->Create(5 * 100, 100);
    pattern->GetAlphaPlane()->Fill(255);
    // The values run from 0 to 255 across and then repeat: column 300 holds 44.
    rule = MakePlane(kW, kH, [](int x, int) { return x & 0xFF; });
  }

  std::unique_ptr<CDirectDrawSurface> back, oldPicture, newPicture, work, pattern;
  std::unique_ptr<CAlphaPlane> rule;
  // The tests start these same objects again and again, so each run also depends on Start
  // resetting what the run before left.
  CUpdateMaskCross maskCross;
  CUpdateImageBlind imageBlind;
  CUpdateImageCross imageCross;
  CUpdateImageCross_Direction direction;
  CUpdatePattern patternTiles;
  CUpdateBlind blind;
  CUpdateCircle circle;
  CUpdateNoise noise;
  CUpdateWater water;
  CUpdateCross cross;
};

// One row of the family table, which lets a test run the same steps on every transition although
// their Start arguments differ.
struct Member {
  const char* name;
  // Starts the transition over 2000 ms; the answer of its Start.
  std::function<int(FamilyTest&, Owner&)> start;
  // Finds the object in the fixture passed in, so the table holds no pointers into a particular
  // test.
  CTransition* (*task)(FamilyTest&);
  // What a release leaves at a pixel: the new picture, or what was drawn before it.
  bool showsNew;
};

// The family's members, each started with sound arguments.
std::vector<Member> Members() {
  using F = FamilyTest;
  // A transition added here is covered by the name, release and larger back buffer tests; refusals
  // have their own table.
  return {
      {"CUpdateMaskCross",
       [](F& f, Owner& o) {
         return f.maskCross.Start<&Owner::Resume>(2000, f.rule.get(), f.back.get(), f.oldPicture.get(),
                                                  f.newPicture.get(), 0, &o);
       },
       [](F& f) -> CTransition* { return &f.maskCross; }, true},
      {"CUpdateImageBlind",
       [](F& f, Owner& o) {
         return f.imageBlind.Start<&Owner::Resume>(2000, f.rule.get(), f.back.get(), f.oldPicture.get(),
                                                   f.newPicture.get(), 1, &o);
       },
       [](F& f) -> CTransition* { return &f.imageBlind; }, true},
      {"CUpdateImageCross",
       [](F& f, Owner& o) {
         return f.imageCross.Start<&Owner::Resume>(2000, f.rule.get(), f.back.get(), f.oldPicture.get(),
                                                   f.newPicture.get(), &o);
       },
       [](F& f) -> CTransition* { return &f.imageCross; }, true},
      {"CUpdateImageCross_Direction",
       [](F& f, Owner& o) {
         return f.direction.Start<&Owner::Resume>(2000, f.rule.get(), f.back.get(), f.oldPicture.get(),
                                                  f.newPicture.get(), 2, &o);
       },
       [](F& f) -> CTransition* { return &f.direction; }, true},
      {"CUpdatePattern",
       [](F& f, Owner& o) {
         return f.patternTiles.Start<&Owner::Resume>(2000, 5, 100, 100, f.back.get(), f.newPicture.get(),
                                                     f.pattern.get(), &o);
       },
       [](F& f) -> CTransition* { return &f.patternTiles; }, false},
      {"CUpdateBlind",
       [](F& f, Owner& o) {
         // Vertical strips without blending. On an 800-pixel width this gives (800 + 256) / 16 =
         // 66 steps of 2000 / 66 = 30 ms, so it ends at 1980 ms.
         return f.blind.Start<&Owner::Resume>(2000, 0, 0, f.back.get(), f.oldPicture.get(), f.newPicture.get(),
                                              f.work.get(), &o);
       },
       [](F& f) -> CTransition* { return &f.blind; }, true},
      {"CUpdateCircle",
       [](F& f, Owner& o) {
         return f.circle.Start<&Owner::Resume>(2000, 0, f.back.get(), f.oldPicture.get(), f.newPicture.get(), &o);
       },
       [](F& f) -> CTransition* { return &f.circle; }, false},
      {"CUpdateNoise",
       [](F& f, Owner& o) {
         // The null before the owner is an accepted value: this start must answer 0, while a null
         // in the place of `work` is refused further down.
         return f.noise.Start<&Owner::Resume>(2000, f.back.get(), f.oldPicture.get(), f.newPicture.get(),
                                              f.work.get(), nullptr, &o);
       },
       [](F& f) -> CTransition* { return &f.noise; }, false},
      {"CUpdateWater",
       [](F& f, Owner& o) {
         return f.water.Start<&Owner::Resume>(2000, f.back.get(), f.oldPicture.get(), f.newPicture.get(),
                                              f.work.get(), &o);
       },
       [](F& f) -> CTransition* { return &f.water; }, true},
      {"CUpdateCross",
       [](F& f, Owner& o) {
         return f.cross.Start<&Owner::Resume>(2000, f.back.get(), f.oldPicture.get(), f.newPicture.get(), nullptr,
                                              &o);
       },
       [](F& f) -> CTransition* { return &f.cross; }, true},
  };
}

// The base constructor sets both names from its one argument, so a wrong string in a derived
// constructor shows up in both.
TEST_F(FamilyTest, EachIsNamedAfterItsClass) {
  for (const Member& m : Members()) {
    EXPECT_EQ(m.task(*this)->GetName(), m.name);
    EXPECT_EQ(m.task(*this)->GetClassNameText(), m.name);
  }
}

TEST_F(FamilyTest, AReleaseFinishesEachAtOnceAndCallsTheOwnerOnce) {
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.name);
    // The member before left its last frame here; without the reset its blue could pass for this
    // one's result.
    back->Clear(0, 255, 0);
    Owner owner;
    // An assertion rather than an expectation, because the steps below need a running task.
    ASSERT_EQ(m.start(*this, owner), 0);
    EXPECT_TRUE(Listed(m.task(*this)));
    Frame(40);
    EXPECT_EQ(owner.resumed, 0);
    // Kept for the members that end without drawing: their last pixel must be the same after the
    // release.
    uint32_t before = Raw(*back, 799, 599);
    if (m.showsNew) {
      // If the corner were blue already, finding it blue after the release would prove nothing.
      EXPECT_NE(before, 0x0000FFu) << "not yet the new picture";
    }
    // The message alone does not end the transition. The next draw phase sees it through
    // SkipRequested, shows the new picture where the member does so, and calls End, hence the
    // short frame that follows.
    m.task(*this)->WndProc(nullptr, WM_LBUTTONUP, 0, 0);
    Frame(1);
    EXPECT_EQ(owner.resumed, 1);
    if (m.showsNew) {
      // Opposite corners, so a new picture copied only in part is noticed.
      EXPECT_EQ(Raw(*back, 799, 599), 0x0000FFu);
      EXPECT_EQ(Raw(*back, 0, 0), 0x0000FFu);
    } else if (std::string(m.name) == "CUpdatePattern") {
      EXPECT_EQ(Raw(*back, 0, 0), 0xFFFFFFu) << "the last frame stays over the new picture";
    } else {
      EXPECT_EQ(Raw(*back, 799, 599), before) << "ends without drawing";
    }
    // Well beyond the nominal 2000 ms, so that a task still running would reach its normal end and
    // call the owner a second time.
    for (int i = 0; i < 5; ++i) Frame(500);
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_FALSE(Listed(m.task(*this)));
  }
}

// Each case spoils one argument of an otherwise sound start. The answer must be 1 and the owner
// called before Start returns, or a script waiting for the completion would hang.
TEST_F(FamilyTest, AStartThatCannotRunCallsTheOwnerBackAtOnce) {
  auto small = Make(8888, 0, 0, 0, 64, 64);
  using F = FamilyTest;
  struct Refusal {
    const char* what;
    std::function<int(F&, Owner&)> start;
  };
  const Refusal refusals[] = {
      {"mask cross without a mask",
       [](F& f, Owner& o) {
         return f.maskCross.Start<&Owner::Resume>(100, nullptr, f.back.get(), f.oldPicture.get(), f.newPicture.get(),
                                                  0, &o);
       }},
      {"image blind without a destination",
       [](F& f, Owner& o) {
         return f.imageBlind.Start<&Owner::Resume>(100, f.rule.get(), nullptr, f.oldPicture.get(),
                                                   f.newPicture.get(), 0, &o);
       }},
      {"image cross with an empty rule",
       [](F& f, Owner& o) {
         CAlphaPlane empty;
         // The plane lives only as long as this call; a refused start is not launched, so no later
         // frame reads it.
         return f.imageCross.Start<&Owner::Resume>(100, &empty, f.back.get(), f.oldPicture.get(), f.newPicture.get(),
                                                   &o);
       }},
      {"direction 4",
       [](F& f, Owner& o) {
         // 4 and -1 are refused, while the family table starts the same transition with 2.
         return f.direction.Start<&Owner::Resume>(100, f.rule.get(), f.back.get(), f.oldPicture.get(),
                                                  f.newPicture.get(), 4, &o);
       }},
      {"direction -1",
       [](F& f, Owner& o) {
         return f.direction.Start<&Owner::Resume>(100, f.rule.get(), f.back.get(), f.oldPicture.get(),
                                                  f.newPicture.get(), -1, &o);
       }},
      {"pattern of 0 frames",
       [](F& f, Owner& o) {
         return f.patternTiles.Start<&Owner::Resume>(100, 0, 100, 100, f.back.get(), f.newPicture.get(),
                                                     f.pattern.get(), &o);
       }},
      {"pattern tile width 0",
       [](F& f, Owner& o) {
         return f.patternTiles.Start<&Owner::Resume>(100, 5, 0, 100, f.back.get(), f.newPicture.get(),
                                                     f.pattern.get(), &o);
       }},
      {"pattern tile height 0",
       [](F& f, Owner& o) {
         return f.patternTiles.Start<&Owner::Resume>(100, 5, 100, 0, f.back.get(), f.newPicture.get(),
                                                     f.pattern.get(), &o);
       }},
      {"pattern tile width -8",
       [](F& f, Owner& o) {
         // A negative width as well as 0, so a check for zero alone would not pass.
         return f.patternTiles.Start<&Owner::Resume>(100, 5, -8, 100, f.back.get(), f.newPicture.get(),
                                                     f.pattern.get(), &o);
       }},
      {"blind without a work surface",
       [](F& f, Owner& o) {
         // Prepare returns false on the null work surface, Start goes to Refuse, and that sets the
         // owner, calls End and answers 1.
         return f.blind.Start<&Owner::Resume>(100, 0, 0, f.back.get(), f.oldPicture.get(), f.newPicture.get(),
                                              nullptr, &o);
       }},
      {"circle without a destination",
       [](F& f, Owner& o) {
         return f.circle.Start<&Owner::Resume>(100, 1, nullptr, f.oldPicture.get(), f.newPicture.get(), &o);
       }},
      {"noise without a noise surface",
       [](F& f, Owner& o) {
         return f.noise.Start<&Owner::Resume>(100, f.back.get(), f.oldPicture.get(), f.newPicture.get(), nullptr,
                                              nullptr, &o);
       }},
      {"water without a work surface",
       [](F& f, Owner& o) {
         return f.water.Start<&Owner::Resume>(100, f.back.get(), f.oldPicture.get(), f.newPicture.get(), nullptr,
                                              &o);
       }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    back->Clear(0, 255, 0);
    Owner owner;
    EXPECT_EQ(r.start(*this, owner), 1);
    EXPECT_EQ(owner.resumed, 1) << "called back in the Start itself";
    // A frame longer than the 100 ms: a transition launched in spite of the refusal would draw or
    // call back again here.
    Frame(200);
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_EQ(Raw(*back, 400, 300), 0x00FF00u) << "nothing drawn";
  }
  // A circle over a screen of another size than its patterns, and water over a small work
  // surface, would read or write past them.
  Owner a, b;
  // Destination and pictures agree in size, so a check that only compares them with each other
  // would let this through.
  EXPECT_EQ(circle.Start<&Owner::Resume>(100, 0, small.get(), small.get(), small.get(), &a), 1);
  EXPECT_EQ(a.resumed, 1);
  EXPECT_EQ(water.Start<&Owner::Resume>(100, back.get(), oldPicture.get(), newPicture.get(), small.get(), &b), 1);
  EXPECT_EQ(b.resumed, 1);
  // After a refusal the same object starts normally.
  Owner c;
  // The object refused just above: what that attempt left in it must not hinder a sound start.
  ASSERT_EQ(circle.Start<&Owner::Resume>(100, 0, back.get(), oldPicture.get(), newPicture.get(), &c), 0);
  Frame(200);
  EXPECT_EQ(c.resumed, 1);
}

// Bands of colours across and down, so that a frame drawn at other coordinates or by another
// size's arithmetic shows.
void Paint(CDirectDrawSurface& s, int seed) {
  for (int band = 0; band < 16; ++band) {
    // Band 1 with seed 1 gives 37 + 91 = 128. The seed moves `v` by 91, so pictures of seeds 1 and
    // 2 differ in every band.
    const int v = (band * 37 + seed * 91) & 0xFF;
    s.FillRect(band * 50, 0, 50, kH, v, 255 - v, (v * 3) & 0xFF);
    // Laid over the columns, 12 rows in every 40, so a shift up or down shows as well as one
    // sideways.
    s.FillRect(0, band * 40 + 10, kW, 12, (v + 60) & 0xFF, v, 255 - v);
  }
}

// FNV-1a of the top-left w x h pixels.
uint64_t AreaHash(CDirectDrawSurface& s, int w, int h) {
  const BYTE* p = s.Lock();
  // Two runs that both fail to lock would compare equal, but the check that the first and last
  // frames differ then fails.
  if (!p) return 0;
  const int bpp = blit_reference::Bpp(s.GetPixelFormat());
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < h; ++y) {
    // Rows are found by pitch and only w pixels of each are hashed, so the same area gives the
    // same hash on a wider surface.
    const BYTE* row = p + static_cast<ptrdiff_t>(y) * s.GetPitch();
    for (int i = 0; i < w * bpp; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
  }
  s.Unlock();
  return hash;
}

// Larger than the game area both ways, so there are outside pixels to the right and below.
constexpr int kDisplayW = 1280, kDisplayH = 768;

// Runs each transition twice with the same clock steps, first on a back buffer of the pictures'
// size and then on the larger display, and compares the game area frame by frame. The first run is
// the reference, so no expected images are stored.
TEST_F(FamilyTest, EachDrawsTheSameFramesIntoTheGameAreaOfALargerBackBuffer) {
  ASSERT_EQ(GetDirectDrawManager().Init(nullptr, 0, 0), 0);
  Paint(*oldPicture, 1);
  Paint(*newPicture, 2);
  // What lies right of and below the game area on the display; no transition may touch it.
  const uint32_t outside = Colour(8888, 10, 20, 30);
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.name);
    std::vector<uint64_t> frames[2];
    int resumedAfter[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
      // The old back buffer is freed here; its transition has ended, and BeginStart drops the
      // stale binding before the new surface is bound.
      back = run == 0 ? Make(8888, 0, 255, 0) : Make(8888, 10, 20, 30, kDisplayW, kDisplayH);
      // Gives both runs the same green start, since a transition may leave pixels of the
      // destination showing in its early frames.
      back->FillRect(0, 0, kW, kH, 0, 255, 0);
      // The generator's state carries on between runs; without the same start, noise frames would
      // differ for no fault of the drawing.
      SetNoiseState(1);
      Owner owner;
      ASSERT_EQ(m.start(*this, owner), 0);
      // `run` is also the expected answer: 0 draws directly, 1 on the work surface.
      EXPECT_EQ(m.task(*this)->IsDrawingOnWork(), run);
      // At most 200 x 33 = 6600 ms, over three times the duration, so a transition that does not
      // end fails the test instead of hanging it.
      for (int i = 0; i < 200 && !owner.resumed; ++i) {
        Frame(33);
        // Taken after the whole dispatch, so on the display it covers what Present copied back,
        // the ending frame included.
        frames[run].push_back(AreaHash(*back, kW, kH));
        if (run == 1) {
          // Column kW and row kH are the first ones outside, where a copy one pixel too large
          // would show; the far column catches one as wide as the display.
          for (int y : {0, 300, kH - 1}) ASSERT_EQ(Raw(*back, kW, y), outside) << "frame " << i;
          for (int y : {0, 300, kH, kDisplayH - 1}) ASSERT_EQ(Raw(*back, kDisplayW - 1, y), outside) << "frame " << i;
          for (int x : {0, 400, kW - 1}) ASSERT_EQ(Raw(*back, x, kH), outside) << "frame " << i;
        }
      }
      // The number of frames until the callback, or 0 if it did not come.
      resumedAfter[run] = owner.resumed ? static_cast<int>(frames[run].size()) : 0;
      EXPECT_EQ(owner.resumed, 1);
    }
    EXPECT_EQ(resumedAfter[1], resumedAfter[0]);
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the length of
    // the first.
    ASSERT_EQ(frames[1].size(), frames[0].size());
    for (size_t i = 0; i < frames[0].size(); ++i) EXPECT_EQ(frames[1][i], frames[0][i]) << "frame " << i;
    // The frames moved on: the game area was not simply left as it was.
    EXPECT_GT(frames[0].size(), 3u);
    EXPECT_NE(frames[0].front(), frames[0].back());
  }
}

}  // namespace
