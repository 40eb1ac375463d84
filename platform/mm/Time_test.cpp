/*
 * Checks the clock, the period requests and the local time, in the test mode through a Session and
 * otherwise against the real clock. The virtual clock starts just below its 32-bit wrap, so the
 * first test crosses it.
 */
#include "platform/mm/Time.h"

#include <gtest/gtest.h>

#include "platform/base/TestMode.h"

namespace {

TEST(Time, VirtualClockMovesOnlyWhenTold) {
  platform::test::Session session(0xFFFFFFF0u);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
  EXPECT_EQ(GetTickCount(), timeGetTime());
  DWORD start = timeGetTime();
  Sleep(33);  // advances the virtual clock, across the wrap
  // 0xFFFFFFF0 + 33 is 0x100000011, of which the low 32 bits remain.
  EXPECT_EQ(timeGetTime(), 0x11u);
  EXPECT_EQ(timeGetTime() - start, 33u);  // unsigned differences survive the wrap
  platform::test::AdvanceClock(7);
  EXPECT_EQ(timeGetTime(), 0x18u);
  DWORD slept = 0;
  platform::test::SetSleepHandler([&](DWORD ms) { slept += ms; });
  Sleep(5);
  EXPECT_EQ(slept, 5u);
  // The handler took the 5 ms in place of the clock.
  EXPECT_EQ(timeGetTime(), 0x18u);
  // The handler refers to a local variable, so it is removed before that goes out of scope.
  platform::test::SetSleepHandler(nullptr);
}

TEST(Time, RealClockIsMonotonic) {
  DWORD a = timeGetTime();
  Sleep(2);
  DWORD b = timeGetTime();
  EXPECT_GE(b - a, 1u);
  // The difference is unsigned: a clock that stepped back by 1 would give 4294967295 and fail
  // here.
  EXPECT_LT(b - a, 1000u);
}

TEST(Time, TimerCapsAndPeriods) {
  TIMECAPS caps{};
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), static_cast<UINT>(TIMERR_NOERROR));
  EXPECT_LT(caps.wPeriodMin, 10u);  // fine enough for GetTime to follow timeGetTime
  // TIMECAPS holds two 32-bit values, so 4 bytes are too few.
  EXPECT_EQ(timeGetDevCaps(&caps, 4), static_cast<UINT>(TIMERR_NOCANDO));
  // Compared relative to this count, since other code may have periods open.
  int open = platform::test::OpenTimerPeriods();
  EXPECT_EQ(timeBeginPeriod(1), static_cast<UINT>(TIMERR_NOERROR));
  EXPECT_EQ(platform::test::OpenTimerPeriods(), open + 1);
  EXPECT_EQ(timeEndPeriod(1), static_cast<UINT>(TIMERR_NOERROR));
  EXPECT_EQ(timeEndPeriod(3), static_cast<UINT>(TIMERR_NOCANDO));
  // The refused end of period 3 must not change the count.
  EXPECT_EQ(platform::test::OpenTimerPeriods(), open);
}

TEST(Time, LocalTimeInTheTestMode) {
  platform::test::Session session;
  platform::test::SetLocalTime(2026, 12, 18, 23, 59, 58);
  SYSTEMTIME t{};
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2026);
  EXPECT_EQ(t.wMonth, 12);
  EXPECT_EQ(t.wDay, 18);
  EXPECT_EQ(t.wDayOfWeek, 5);  // a Friday
  EXPECT_EQ(t.wHour, 23);
  EXPECT_EQ(t.wMinute, 59);
  EXPECT_EQ(t.wSecond, 58);
}

}  // namespace
