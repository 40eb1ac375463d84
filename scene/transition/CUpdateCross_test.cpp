/*
 * Tests the integer timing that the transitions share, then the cross-fade and the plain wait that
 * run on it. The fixture supplies a display, an application with a task list and a clock that
 * moves only when a test advances it, so the moment of a completion can be checked to the
 * millisecond. A test starts a transition with an Owner, calls Frame to let it draw, and looks at
 * the owner's counter and at pixels of the destination.
 */
#include "scene/transition/CUpdateCross.h"

#include <optional>
#include <gtest/gtest.h>

#include <memory>

#include "framework/app/CQBLApp.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/MmxFlag.h"
#include "platform/base/TestMode.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/mm/Time.h"
#include "platform/window/Window.h"
#include "scene/transition/CTimeWait.h"

namespace {

// Counts its completions, so that a second call is noticed as well as a missing one, and keeps the
// clock value of the last.
struct Owner : CGameTask {
  int resumed = 0;
  DWORD resumedAt = 0;
  void Resume() {
    ++resumed;
    resumedAt = timeGetTime();
  }
};

class TransitionTest : public ::testing::Test {
 protected:
  // The test session is opened before anything else and closed last in TearDown, so the display
  // and the DirectDraw object live wholly inside it. The application must be set before a
  // transition starts.
  void SetUp() override {
    m_testMode.emplace(1000);
    platform::test::ResetDisplay();
    SetApp(&m_app);
    DirectDrawCreate(nullptr, &m_directDraw, nullptr);
    m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  }
  void TearDown() override {
    // Transitions still running are taken off the list while the application is set and the
    // surfaces' DirectDraw object exists.
    m_app.GetTaskList().RemoveAll();
    SetApp(nullptr);
    m_directDraw->Release();
    platform::test::ResetDisplay();
    m_testMode.reset();
  }
  // Needs the DirectDraw object from SetUp. The surface is filled with one colour, so a test can
  // name the expected value of any pixel.
  std::unique_ptr<CDirectDrawSurface> Make(int r, int g, int b) {
    auto s = std::make_unique<CDirectDrawSurface>();
    EXPECT_EQ(s->CreateSurface(m_directDraw, 800, 600, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    s->FillRect(0, 0, 800, 600, r, g, b);
    return s;
  }
  // One frame's draw phase, after the clock moved by `ms`.
  void Frame(DWORD ms = 1) {
    platform::test::AdvanceClock(ms);
    m_app.GetTaskList().RunPhase(1);
  }
  // (r, g, b) of a pixel of an 8888 surface.
  static uint32_t Rgb(CDirectDrawSurface& s, int x, int y) {
    // The pitch counts bytes and a pixel takes 4, stored blue, green, red, which is why p[2] goes
    // to the top.
    const BYTE* p = s.Lock() + static_cast<ptrdiff_t>(y) * s.GetPitch() + x * 4;
    uint32_t v = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    s.Unlock();
    return v;
  }

  CQBLApp m_app;
  IDirectDraw* m_directDraw = nullptr;
  std::optional<platform::test::Session> m_testMode;
};

// Nominal milliseconds to the milliseconds until full progress, as the integer timing gives them.
TEST(TransitionTiming, RealDurationsFollowTheIntegerSteps) {
  struct Case {
    DWORD nominal, real, step, factor;
  };
  // Up to 256 ms the step is 1 ms and the factor 256 / nominal; above, the step is nominal / 256,
  // both rounded down. 100 ms gives factor 2 and needs 128 ms, as 127 * 2 = 254 falls short of
  // 255; 1000 ms gives step 3 and ends at 255 * 3 = 765.
  const Case cases[] = {{0, 1, 1, 256},     {1, 1, 1, 256},      {50, 51, 1, 5},      {100, 128, 1, 2},
                        {200, 255, 1, 1},   {256, 255, 1, 1},    {500, 255, 1, 1},    {511, 255, 1, 1},
                        {512, 510, 2, 1},   {1000, 765, 3, 1},   {1500, 1275, 5, 1},  {2000, 1785, 7, 1},
                        {3000, 2805, 11, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nominal);
    CTransition::Timing t = CTransition::MakeTiming(c.nominal);
    EXPECT_EQ(t.step, c.step);
    EXPECT_EQ(t.factor, c.factor);
    EXPECT_EQ(CTransition::Progress(t, c.real), 255u);
    EXPECT_LT(CTransition::Progress(t, c.real - 1), 255u);
  }
  // The 512-step timing and its cap; a huge elapsed time stays at the cap.
  CTransition::Timing t = CTransition::MakeTiming(1000, 9);
  EXPECT_EQ(t.step, 1u);
  EXPECT_EQ(t.factor, 1u);
  EXPECT_EQ(CTransition::Progress(t, 600, 511), 511u);
  // Factor 256 times the largest DWORD does not fit 32 bits, yet the progress must come out at the
  // cap.
  EXPECT_EQ(CTransition::Progress(CTransition::MakeTiming(1), 0xFFFFFFFFu), 255u);
}

TEST_F(TransitionTest, CrossFadeEndsAtItsRealDurationAndCallsTheOwnerOnce) {
  auto back = Make(0, 0, 0), from = Make(255, 0, 0), to = Make(0, 0, 255);
  struct Case {
    DWORD nominal, real;
  };
  for (Case c : {Case{1, 1}, {50, 51}, {100, 128}, {200, 255}, {256, 255}, {500, 255}, {1000, 765}, {2000, 1785}}) {
    SCOPED_TRACE(c.nominal);
    Owner owner;
    CUpdateCross cross;
    DWORD start = timeGetTime();
    // A small area keeps the thousands of frames quick.
    CTransition::Area area{396, 296, 8, 8};
    ASSERT_EQ(cross.Start<&Owner::Resume>(c.nominal, back.get(), from.get(), to.get(), &area, &owner), 0);
    // Draws once with the clock still at the start time, where the fade copies the old picture
    // instead of blending.
    m_app.GetTaskList().RunPhase(1);
    EXPECT_EQ(Rgb(*back, 400, 300), 0xFF0000u) << "progress 0 shows the old picture";
    // Frames of 1 ms make the completion time exact; 3000 of them are more than the longest case,
    // 1785 ms, needs.
    for (DWORD i = 0; i < 3000 && !owner.resumed; ++i) Frame();
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_EQ(owner.resumedAt - start, c.real);
    EXPECT_EQ(Rgb(*back, 400, 300), 0x0000FFu);
    // Further frames after the end would show a transition that stayed on the task list and
    // completed again.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(owner.resumed, 1) << "the completion runs once";
    EXPECT_EQ(m_app.GetTaskList().Contains(&cross), 0);
  }
}

TEST_F(TransitionTest, CrossFadeBlendsInsideItsAreaOnly) {
  // The two blend roads round differently, so each is forced in turn and has its own expected
  // colour.
  for (int mmx : {0, 1}) {
    SCOPED_TRACE(mmx);
    ForceMmxAvailable(mmx);
    auto back = Make(0, 255, 0), from = Make(200, 0, 0), to = Make(0, 0, 200);
    Owner owner;
    CUpdateCross cross;
    CTransition::Area area{100, 50, 20, 10};
    ASSERT_EQ(cross.Start<&Owner::Resume>(1000, back.get(), from.get(), to.get(), &area, &owner), 0);
    Frame(3 * 64);  // progress 64
    // 200 toward 0 and 0 toward 200 at 64: the table blend, or the MMX road's (255 - g) d + g s >> 8.
    uint32_t red = mmx ? (191 * 200) >> 8 : 200 - 64 * 200 / 255;
    uint32_t blue = mmx ? (64 * 200) >> 8 : 64 * 200 / 255;
    EXPECT_EQ(Rgb(*back, 105, 55), red << 16 | blue);
    // The area covers x 100 to 119 and y 50 to 59, so these four points lie one pixel outside each
    // edge and keep the green of the destination.
    EXPECT_EQ(Rgb(*back, 99, 55), 0x00FF00u);
    EXPECT_EQ(Rgb(*back, 120, 55), 0x00FF00u);
    EXPECT_EQ(Rgb(*back, 105, 60), 0x00FF00u);
    EXPECT_EQ(Rgb(*back, 105, 49), 0x00FF00u);
    Frame(1000);
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_EQ(Rgb(*back, 119, 59), 0x0000C8u);
    EXPECT_EQ(Rgb(*back, 0, 0), 0x00FF00u);
  }
  // The last pass left the MMX road forced on; this takes the forcing back.
  ForceMmxAvailable(-1);
}

TEST_F(TransitionTest, AReleaseFinishesAtOnceWithTheNewPicture) {
  auto back = Make(0, 0, 0), from = Make(255, 0, 0), to = Make(0, 0, 255);
  struct Case {
    UINT message;
    WPARAM key;
  };
  for (Case c : {Case{WM_LBUTTONUP, 0}, Case{WM_RBUTTONUP, 0}, Case{WM_KEYUP, VK_RETURN}}) {
    SCOPED_TRACE(c.message);
    Owner owner;
    CUpdateCross cross;
    cross.Start<&Owner::Resume>(2000, back.get(), from.get(), to.get(), nullptr, &owner);
    Frame(100);
    EXPECT_NE(Rgb(*back, 10, 10), 0x0000FFu);
    // The message only asks for the end; the next draw carries it out. At about 100 ms of a fade
    // that needs 1785, nothing but the release can explain the completion.
    cross.WndProc(nullptr, c.message, c.key, 0);
    Frame();
    EXPECT_EQ(owner.resumed, 1);
    // Without an area the whole game screen is shown.
    EXPECT_EQ(Rgb(*back, 0, 0), 0x0000FFu);
    EXPECT_EQ(Rgb(*back, 799, 599), 0x0000FFu);
    Frame();
    EXPECT_EQ(owner.resumed, 1);
  }
  // A key other than Enter does not finish it.
  Owner owner;
  CUpdateCross cross;
  cross.Start<&Owner::Resume>(2000, back.get(), from.get(), to.get(), nullptr, &owner);
  // After the space key the fade must go on, so the owner is not called in the next frame.
  cross.WndProc(nullptr, WM_KEYUP, VK_SPACE, 0);
  Frame();
  EXPECT_EQ(owner.resumed, 0);
}

TEST_F(TransitionTest, TimeWaitEndsWithTheTransitionsTimingOrOnARelease) {
  struct Case {
    DWORD nominal, real;
  };
  for (Case c : {Case{0, 1}, Case{100, 128}, Case{1000, 765}}) {
    SCOPED_TRACE(c.nominal);
    Owner owner;
    CTimeWait wait;
    DWORD start = timeGetTime();
    ASSERT_EQ(wait.Start<&Owner::Resume>(c.nominal, &owner), 0);
    m_app.GetTaskList().RunPhase(1);
    // Even a wait of 0 ms needs the clock to move by one, as the progress is still 0 at the start
    // time.
    EXPECT_EQ(owner.resumed, 0) << "not in a draw at the start time";
    for (DWORD i = 0; i < 3000 && !owner.resumed; ++i) Frame();
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_EQ(owner.resumedAt - start, c.real);
  }
  Owner owner;
  CTimeWait wait;
  wait.Start<&Owner::Resume>(5000, &owner);
  wait.WndProc(nullptr, WM_LBUTTONUP, 0, 0);
  // One millisecond into a wait of 5000, only the release can end it.
  Frame();
  EXPECT_EQ(owner.resumed, 1);
  EXPECT_EQ(wait.GetName(), "CTimeWait");
  EXPECT_EQ(wait.GetClassNameText(), "CTimeWait");
}

}  // namespace
