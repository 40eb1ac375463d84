// One frame of each screen transition at 800 x 600 in 8888: the clock moves 33 ms a frame, as
// at 30 frames per second, and a transition that has ended is started again outside the
// timing, so the figure is the mean over whole runs (their first and last frames included).
// The frame budget is 33 ms; a transition should take well under a tenth of it.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "framework/app/CEngineStatics.h"
#include "framework/app/CQBLApp.h"
#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/CEffectTable.h"
#include "platform/base/TestMode.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/TestModeDisplay.h"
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

namespace {

// Supplies the object and member function that every Start below is given as its callback; each
// call of Done adds one to the count.
struct Owner : CGameTask {
  int ended = 0;
  void Done() { ++ended; }
};

// The surfaces and the rule plane that a benchmark hands to its transition. This struct owns them
// while Start receives only raw pointers, so it has to stay alive for as long as a started
// transition may still run.
struct Pictures {
  IDirectDraw* directDraw = nullptr;
  std::unique_ptr<CDirectDrawSurface> back, oldPicture, newPicture, work, pattern;
  CAlphaPlane rule;

  // Returns a system-memory surface filled with a byte pattern, so that pictures made with
  // different seeds differ. Sums above 255 wrap in the cast: with seed 5, x = 60 and y = 0 give
  // 300, stored as 44.
  std::unique_ptr<CDirectDrawSurface> Make(int w, int h, int seed) {
    auto s = std::make_unique<CDirectDrawSurface>();
    s->CreateSurface(directDraw, w, h, DDSCAPS_SYSTEMMEMORY, 8888);
    BYTE* bits = s->Lock();
    for (int y = 0; y < h; ++y) {
      // Rows are stepped by the surface's pitch, which may be larger than the 4 * w bytes of
      // pixels that the inner loop fills.
      BYTE* row = bits + static_cast<ptrdiff_t>(y) * s->GetPitch();
      for (int x = 0; x < 4 * w; ++x) row[x] = static_cast<BYTE>(x * seed + y * 3);
    }
    s->Unlock();
    return s;
  }
  Pictures() {
    // The DirectDraw object has to exist before the first Make, which creates its surface from it.
    DirectDrawCreate(nullptr, &directDraw, nullptr);
    directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    back = Make(800, 600, 1);
    oldPicture = Make(800, 600, 5);
    newPicture = Make(800, 600, 7);
    work = Make(800, 600, 3);
    // A strip of 320 x 40, that is 8 cells of 40 x 40, agreeing with the 8, 40, 40 that
    // TransitionPattern passes to Start.
    pattern = Make(8 * 40, 40, 11);
    pattern->GetAlphaPlane()->Fill(160);
    rule.Create(800, 600);
    for (int y = 0; y < 600; ++y) {
      // A diagonal ramp that stays within a byte: 0 at the top left, 127 at (400, 300), and 1997 *
      // 255 / 2000 = 254 at the bottom right.
      for (int x = 0; x < 800; ++x) rule.GetRow(y)[x] = static_cast<BYTE>((x + 2 * y) * 255 / 2000);
    }
  }
  ~Pictures() {
    // The surfaces are reset by hand because members are destroyed only after this body, which
    // would be after the DirectDraw object they came from is released.
    back.reset();
    oldPicture.reset();
    newPicture.reset();
    work.reset();
    pattern.reset();
    directDraw->Release();
  }
};

// Frames of 33 ms of a transition that `start` starts over 1000 ms.
void RunFrames(benchmark::State& state, CTransition& transition,
               const std::function<int(Pictures&, Owner&)>& start) {
  // Test mode gives a clock that moves only by AdvanceClock, so each frame advances by the same 33
  // ms however long it takes to draw.
  platform::test::Enable(true, 1000);
  platform::test::ResetDisplay();
  CQBLApp app;
  SetApp(&app);
  // The effect table is a static object that outlasts each benchmark, so it is built only when its
  // size is not already 800 x 600.
  if (GetEffectTable().GetWidth() != 800 || GetEffectTable().GetHeight() != 600) GetEffectTable().Build(800, 600);
  {
    Pictures p;
    Owner owner;
    if (start(p, owner) != 0) {
      state.SkipWithError("the transition did not start");
    } else {
      for (auto _ : state) {
        // A transition missing from the task list has finished its run; the same object is then
        // started again on the same pictures.
        if (!app.GetTaskList().Contains(&transition)) {
          state.PauseTiming();
          app.GetTaskList().RunPhase(1);  // the sweep of the ended task
          start(p, owner);
          state.ResumeTiming();
        }
        // The clock moves before the tasks run, so the first frame already sees 33 ms. A run of
        // 1000 ms is passed on the 31st frame, at 1023 ms.
        platform::test::AdvanceClock(33);
        app.GetTaskList().RunPhase(1);
      }
    }
    // The measurement can stop in the middle of a run, so the list is emptied while the pictures
    // and the owner that the transition was given still exist.
    app.GetTaskList().RemoveAll();
  }
  SetApp(nullptr);
  platform::test::ResetDisplay();
  platform::test::Enable(false);
}

void TransitionMaskCross(benchmark::State& state) {
  CUpdateMaskCross t;
  RunFrames(state, t, [&](Pictures& p, Owner& o) {
    return t.Start<&Owner::Done>(1000, &p.rule, p.back.get(), p.oldPicture.get(), p.newPicture.get(), 0, &o);
  });
}
void TransitionImageBlind(benchmark::State& state) {
  CUpdateImageBlind t;
  RunFrames(state, t, [&](Pictures& p, Owner& o) {
    return t.Start<&Owner::Done>(1000, &p.rule, p.back.get(), p.oldPicture.get(), p.newPicture.get(), 1, &o);
  });
}
void TransitionImageCross(benchmark::State& state) {
  CUpdateImageCross t;
  RunFrames(state, t, [&](Pictures& p, Owner& o) {
    return t.Start<&Owner::Done>(1000, &p.rule, p.back.get(), p.oldPicture.get(), p.newPicture.get(), &o);
  });
}
void TransitionImageCrossDirection(benchmark::State& state) {
  CUpdateImageCross_Direction t;
  RunFrames(state, t, [&](Pictures& p, Owner& o) {
    return t.Start<&Owner::Done>(1000, &p.rule, p.back.get(), p.oldPicture.get(), p.newPicture.get(), 0, &o);
  });
}
void TransitionPattern(benchmark::State& state) {
  CUpdatePattern t;
  RunFrames(state, t, [&](Pictures& p, Owner& o) {
    return t.Start<&Owner::Done>(1000, 8, 40, 40, p.back.get(), p.newPicture.get(), p.pattern.get(), &o);
  });
}
void TransitionBlind(benchmark::State& state) {
  CUpdateBlind t;
  RunFrames(state, t, [&](Pictures& p, Owner& o) {
    return t.Start<&Owner::Done>(1000, 0, static_cast<int>(state.range(0)), p.back.get(), p.oldPicture.get(),
                                 p.newPicture.get(), p.work.get(), &o);
  });
}
void TransitionCircle(benchmark::State& state) {
  CUpdateCircle t;
  RunFrames(state, t, [&](Pictures& p, Owner& o) {
    return t.Start<&Owner::Done>(1000, static_cast<int>(state.range(0)), p.back.get(), p.oldPicture.get(),
                                 p.newPicture.get(), &o);
  });
}
void TransitionNoise(benchmark::State& state) {
  CUpdateNoise t;
  RunFrames(state, t, [&](Pictures& p, Owner& o) {
    return t.Start<&Owner::Done>(1000, p.back.get(), p.oldPicture.get(), p.newPicture.get(), p.work.get(), nullptr,
                                 &o);
  });
}
// Runs for 3000 ms instead of 1000, so a run spans about 91 frames and the restarts are rarer.
void TransitionWater(benchmark::State& state) {
  CUpdateWater t;
  RunFrames(state, t, [&](Pictures& p, Owner& o) {
    return t.Start<&Owner::Done>(3000, p.back.get(), p.oldPicture.get(), p.newPicture.get(), p.work.get(), &o);
  });
}
void TransitionCross(benchmark::State& state) {
  CUpdateCross t;
  RunFrames(state, t, [&](Pictures& p, Owner& o) {
    return t.Start<&Owner::Done>(1000, p.back.get(), p.oldPicture.get(), p.newPicture.get(), nullptr, &o);
  });
}

BENCHMARK(TransitionCross)->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionMaskCross)->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionImageBlind)->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionImageCross)->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionImageCrossDirection)->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionPattern)->Unit(benchmark::kMillisecond);
// Each Arg registers a separate benchmark, whose value reaches Start through state.range(0).
BENCHMARK(TransitionBlind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionCircle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionWater)->Unit(benchmark::kMillisecond);

}  // namespace
