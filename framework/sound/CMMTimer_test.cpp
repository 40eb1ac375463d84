/*
 * Checks that CMMTimer pairs its timer period and that a killed timer stays silent while a
 * disarmed one still fires. The second test moves the audio clock of a test session by hand
 * instead of waiting.
 */
#include "framework/sound/CMMTimer.h"

#include <optional>
#include <gtest/gtest.h>

#include <atomic>

#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"

namespace {

std::atomic<int> g_calls{0};

void CALLBACK Tick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { ++g_calls; }

TEST(CMMTimerTest, HoldsTheFinestPeriodForItsLifetime) {
  // Compared as a difference, so periods held elsewhere do not matter.
  int before = platform::test::OpenTimerPeriods();
  {
    CMMTimer timer;
    EXPECT_EQ(platform::test::OpenTimerPeriods(), before + 1);
  }
  EXPECT_EQ(platform::test::OpenTimerPeriods(), before);
}

TEST(CMMTimerTest, SetKillAndDisarm) {
  std::optional<platform::test::Session> testMode(std::in_place);
  g_calls = 0;
  {
    CMMTimer timer;
    UINT id = timer.Set(100, Tick, 0);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(timer.GetTimerId(), id);
    timer.Kill();
    EXPECT_EQ(timer.GetTimerId(), 0u);
    // 200 is past the delay of 100, so a timer still armed would have fired.
    platform::test::AdvanceAudio(200);
    EXPECT_EQ(g_calls.load(), 0);
    // Disarm only forgets: the timer still runs, and the owner kills it later.
    UINT second = timer.Set(100, Tick, 0);
    EXPECT_EQ(timer.Disarm(), second);
    EXPECT_EQ(timer.GetTimerId(), 0u);
    platform::test::AdvanceAudio(200);
    EXPECT_EQ(g_calls.load(), 1);
    // Left armed on purpose: the scope ends before the clock moves on.
    timer.Set(100, Tick, 0);
  }
  // The destructor killed the last one.
  platform::test::AdvanceAudio(200);
  EXPECT_EQ(g_calls.load(), 1);
  testMode.reset();
}

}  // namespace
