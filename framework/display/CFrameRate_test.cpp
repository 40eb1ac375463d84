#include "framework/display/CFrameRate.h"

#include <optional>
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/TestMode.h"
#include "platform/mm/Time.h"

namespace {

constexpr DWORD kStart = 5000;

// The virtual clock; each Sleep is recorded and, unless the test says otherwise, moves the
// clock on by its length.
class CFrameRateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_testMode.emplace(kStart);
    platform::test::SetSleepHandler([this](DWORD ms) {
      sleeps.push_back(ms);
      if (sleepAdvances) platform::test::AdvanceClock(ms);
    });
  }
  void TearDown() override {
    platform::test::SetSleepHandler(nullptr);
    m_testMode.reset();
  }

  std::vector<DWORD> sleeps;
  bool sleepAdvances = true;
  std::optional<platform::test::Session> m_testMode;
};

TEST_F(CFrameRateTest, ThirtyFramesAddTheirFractionsUp) {
  CFrameRate pacer;
  EXPECT_EQ(pacer.GetFps(), 60u);
  EXPECT_EQ(pacer.GetPeriod(), 1092266u);
  pacer.SetFps(30);
  EXPECT_EQ(pacer.GetPeriod(), 2184533u);
  std::vector<DWORD> steps;
  DWORD before = pacer.GetBaseTime();
  for (int frame = 0; frame < 90; ++frame) {
    pacer.Wait();
    steps.push_back(pacer.GetBaseTime() - before);
    before = pacer.GetBaseTime();
  }
  const std::vector<DWORD> first = {33, 33, 33, 34, 33, 33, 34};
  EXPECT_EQ(std::vector<DWORD>(steps.begin(), steps.begin() + 7), first);
  // Every step is the whole milliseconds of the frames so far less those before.
  for (size_t i = 0; i < steps.size(); ++i) {
    uint64_t upTo = (i + 1) * uint64_t{2184533} >> 16;
    uint64_t below = i * uint64_t{2184533} >> 16;
    EXPECT_EQ(steps[i], upTo - below) << "frame " << i;
  }
  EXPECT_EQ(pacer.GetBaseTime(), kStart + 2999);
  EXPECT_EQ(timeGetTime(), kStart + 2999);
  // Nothing else took time, so every frame slept its whole step.
  EXPECT_EQ(sleeps, steps);
}

TEST_F(CFrameRateTest, AFrameLateByLessThanAStallIsCaughtUpWithoutSleeping) {
  CFrameRate pacer;
  pacer.SetFps(30);
  platform::test::AdvanceClock(33 + 100);
  // 33 + 33 + 33 + 34 = 133: the first four frames are due by now.
  for (int frame = 0; frame < 4; ++frame) pacer.Wait();
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(pacer.GetBaseTime(), kStart + 133);
  pacer.Wait();
  EXPECT_EQ(sleeps, std::vector<DWORD>{33});
  EXPECT_EQ(pacer.GetBaseTime(), kStart + 166);
}

TEST_F(CFrameRateTest, AStallRestartsTheScheduleFromNow) {
  CFrameRate pacer;
  pacer.SetFps(30);
  platform::test::AdvanceClock(33 + 300);
  pacer.Wait();
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(pacer.GetBaseTime(), kStart + 333);
  pacer.Wait();
  EXPECT_EQ(sleeps, std::vector<DWORD>{33});
  EXPECT_EQ(pacer.GetBaseTime(), kStart + 366);
  // Just under the stall the lost time is kept.
  pacer.SetFps(30);
  DWORD base = pacer.GetBaseTime();
  platform::test::AdvanceClock(33 + 249);
  pacer.Wait();
  EXPECT_EQ(pacer.GetBaseTime(), base + 33);
}

TEST_F(CFrameRateTest, ZeroFramesPerSecondNeverWaits) {
  CFrameRate pacer;
  pacer.SetFps(30);
  pacer.SetFps(0);
  EXPECT_EQ(pacer.GetPeriod(), 2184533u);  // kept, unused
  for (int frame = 0; frame < 10; ++frame) pacer.Wait();
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(timeGetTime(), kStart);
}

TEST_F(CFrameRateTest, ABaseTimeAheadOfTheClockIsAnEarlyFrame) {
  // Sleeps that come back at once leave the base time ahead of the clock.
  sleepAdvances = false;
  CFrameRate pacer;
  pacer.SetFps(30);
  pacer.Wait();
  pacer.Wait();
  EXPECT_EQ(sleeps, (std::vector<DWORD>{33, 66}));
  EXPECT_EQ(pacer.GetBaseTime(), kStart + 66);
  // Far ahead (the clock went back): the schedule starts again from now.
  sleeps.clear();
  platform::test::SetClock(kStart - 1000);
  pacer.Wait();
  EXPECT_EQ(sleeps, std::vector<DWORD>{33});
  EXPECT_EQ(pacer.GetBaseTime(), kStart - 1000 + 33);
}

}  // namespace
