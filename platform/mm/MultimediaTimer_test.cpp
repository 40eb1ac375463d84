/*
 * Arms one-shot timers whose callbacks write into records on the test's stack, then checks count,
 * thread, order and times. Tests without a Session use the real clock and have to wait. Those with
 * one use the virtual clock, where AdvanceAudio runs the due callbacks on the timer thread and
 * returns once they are done. A record's address travels as the user value, so its timer must have
 * run or been killed before the test returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/mm/Multimedia.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/mm/Time.h"

namespace {

struct Record {
  std::atomic<int> calls{0};
  std::atomic<DWORD> time{0};
  std::thread::id thread;
  std::vector<int> order;
};

// The count goes up last: a test that sees it through the atomic can then read the plain thread
// field without a race.
void CALLBACK Count(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* r = reinterpret_cast<Record*>(user);
  r->thread = std::this_thread::get_id();
  r->time = timeGetTime();
  ++r->calls;
}

// The deadline turns a timer that never fires into a failure instead of a hang.
bool WaitFor(const std::atomic<int>& value, int wanted) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (value.load() < wanted && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return value.load() >= wanted;
}

TEST(MultimediaTimerTest, AOneShotTimerRunsOnceOnTheTimerThread) {
  Record r;
  UINT id = timeSetEvent(5, 1, Count, reinterpret_cast<DWORD_PTR>(&r), TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitFor(r.calls, 1));
  EXPECT_NE(r.thread, std::this_thread::get_id());
  // Long enough for a timer of 5 ms to show up again if it repeated.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(r.calls.load(), 1);
  // A timer leaves the armed list before its callback starts, so once that has ended its id is
  // unknown.
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

TEST(MultimediaTimerTest, PeriodicTimersAndMissingCallbacksAreRefused) {
  Record r;
  EXPECT_EQ(timeSetEvent(5, 1, Count, reinterpret_cast<DWORD_PTR>(&r), TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(5, 1, nullptr, 0, TIME_ONESHOT), 0u);
  // Ids start at 1, and 0 also marks that no callback is running, so killing 0 must not be taken
  // for killing the running timer.
  EXPECT_EQ(timeKillEvent(0), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

struct Slow {
  std::atomic<int> entered{0};
  std::atomic<int> finished{0};
};

void CALLBACK SlowCallback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* s = reinterpret_cast<Slow*>(user);
  ++s->entered;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ++s->finished;
}

TEST(MultimediaTimerTest, KillingARunningTimerWaitsForItsCallback) {
  Slow s;
  UINT id = timeSetEvent(0, 1, SlowCallback, reinterpret_cast<DWORD_PTR>(&s), TIME_ONESHOT);
  ASSERT_TRUE(WaitFor(s.entered, 1));
  // The callback has begun and sleeps 150 ms, so the kill arrives in the middle of it. It must
  // block until the callback is over, or the record would go out of scope while still in use.
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_EQ(s.finished.load(), 1);
}

struct Chain {
  std::atomic<int> runs{0};
  // Starts as something other than MMSYSERR_NOERROR, so that a callback that never ran fails the
  // check.
  MMRESULT killedItself = 99;
  std::vector<DWORD> times;
};

void CALLBACK ChainCallback(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* c = reinterpret_cast<Chain*>(user);
  c->times.push_back(timeGetTime());
  // Its own kill must neither wait for itself nor fail the callback's re-arming.
  c->killedItself = timeKillEvent(id);
  // The count rises before the test, so runs 1 and 2 arm a successor and run 3 ends the chain.
  // Each delay counts from the virtual time of the running callback.
  if (++c->runs < 3) timeSetEvent(500, 1, ChainCallback, user, TIME_ONESHOT);
}

TEST(MultimediaTimerTest, TestModeTimersRunByTheVirtualClock) {
  platform::test::Session session(10000);
  Chain c;
  ASSERT_NE(timeSetEvent(500, 1, ChainCallback, reinterpret_cast<DWORD_PTR>(&c), TIME_ONESHOT), 0u);
  platform::test::AdvanceAudio(499);
  EXPECT_EQ(c.runs.load(), 0);
  platform::test::AdvanceAudio(1);
  EXPECT_EQ(c.runs.load(), 1);
  EXPECT_EQ(c.killedItself, static_cast<MMRESULT>(MMSYSERR_NOERROR));
  // AdvanceAudio moves from one due time to the next, so timers armed by callbacks run within the
  // same call: 500 to 11000, 500 to 11500, then the remaining 4000 to 15500.
  platform::test::AdvanceAudio(5000);
  EXPECT_EQ(c.runs.load(), 3);
  EXPECT_EQ(c.times, (std::vector<DWORD>{10500, 11000, 11500}));
  EXPECT_EQ(timeGetTime(), 15500u);
}

TEST(MultimediaTimerTest, AKilledTimerNeverRuns) {
  platform::test::Session session(0);
  Record r;
  UINT id = timeSetEvent(100, 1, Count, reinterpret_cast<DWORD_PTR>(&r), TIME_ONESHOT);
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  platform::test::AdvanceAudio(1000);
  EXPECT_EQ(r.calls.load(), 0);
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

struct Ordered {
  std::vector<int>* order;
  int tag;
};

void CALLBACK Note(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* o = reinterpret_cast<Ordered*>(user);
  o->order->push_back(o->tag);
}

TEST(MultimediaTimerTest, TimersRunInDueOrderAndEqualOnesInArmingOrder) {
  platform::test::Session session(0xFFFFFF00u);  // across the wrap of the 32-bit clock
  std::vector<int> order;
  Ordered a{&order, 1}, b{&order, 2}, c{&order, 3}, d{&order, 4};
  // This timer and the third share a due time; the lower id, armed first, must win.
  timeSetEvent(400, 1, Note, reinterpret_cast<DWORD_PTR>(&a), TIME_ONESHOT);
  timeSetEvent(100, 1, Note, reinterpret_cast<DWORD_PTR>(&b), TIME_ONESHOT);
  timeSetEvent(400, 1, Note, reinterpret_cast<DWORD_PTR>(&c), TIME_ONESHOT);
  timeSetEvent(300, 1, Note, reinterpret_cast<DWORD_PTR>(&d), TIME_ONESHOT);
  platform::test::AdvanceAudio(1000);
  // The clock wraps after 256 ms, so the due times are 0xFFFFFF64 for tag 2, 44 for tag 4 and 144
  // for tags 1 and 3. Comparing them as plain unsigned numbers would put tag 2 last.
  EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
}

}  // namespace
