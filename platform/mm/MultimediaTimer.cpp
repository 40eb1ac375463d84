// One-shot multimedia timers on one timer thread. The thread starts with the first timer and
// lives until the process ends; its state is never destroyed, so that timers killed by static
// objects at exit still find it.
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "platform/audio/AudioInternal.h"
#include "platform/mm/Multimedia.h"
#include "platform/base/TestMode.h"
#include "platform/base/TestModeReset.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/mm/Time.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  LPTIMECALLBACK callback;
  DWORD_PTR user;
  bool virtualClock;           // armed in the test mode: due by the virtual clock
  Clock::time_point realDue;   // otherwise
  DWORD virtualDue;
};

struct TimerState {
  std::mutex lock;
  std::condition_variable wake;     // the timer thread waits on it
  std::condition_variable changed;  // a callback ended, or a test run finished
  std::map<UINT, Timer> armed;      // by id: ids grow, so equal due times run in arming order
  UINT nextId = 1;
  UINT runningId = 0;
  bool started = false;
  std::thread::id thread;
  // A test run: the virtual timers due by `testNow` run, then `testRunning` is cleared.
  bool testRunning = false;
  DWORD testNow = 0;
};

TimerState& State() {
  static TimerState* state = new TimerState;
  return *state;
}

// Signed distance of a virtual due time from `now`, so that the 32-bit clock may wrap.
int32_t VirtualDelta(DWORD due, DWORD now) { return static_cast<int32_t>(due - now); }

// The timer to run now, or 0.
UINT NextRunnable(TimerState& s, Clock::time_point now) {
  UINT best = 0;
  for (auto& [id, t] : s.armed) {
    bool due = t.virtualClock ? (s.testRunning && VirtualDelta(t.virtualDue, s.testNow) <= 0) : t.realDue <= now;
    if (!due) continue;
    if (best == 0) {
      best = id;
      continue;
    }
    const Timer& b = s.armed[best];
    bool earlier = t.virtualClock ? (b.virtualClock && VirtualDelta(t.virtualDue, b.virtualDue) < 0)
                                  : (!b.virtualClock && t.realDue < b.realDue);
    if (earlier) best = id;
  }
  return best;
}

void TimerThread() {
  TimerState& s = State();
  std::unique_lock<std::mutex> guard(s.lock);
  for (;;) {
    UINT id = NextRunnable(s, Clock::now());
    if (id != 0) {
      Timer t = s.armed[id];
      s.armed.erase(id);
      s.runningId = id;
      guard.unlock();
      t.callback(id, 0, t.user, 0, 0);
      guard.lock();
      s.runningId = 0;
      s.changed.notify_all();
      continue;
    }
    if (s.testRunning) {
      s.testRunning = false;
      s.changed.notify_all();
    }
    bool anyReal = false;
    Clock::time_point first{};
    for (auto& [tid, t] : s.armed) {
      if (t.virtualClock) continue;
      if (!anyReal || t.realDue < first) first = t.realDue;
      anyReal = true;
    }
    if (anyReal) {
      s.wake.wait_until(guard, first);
    } else {
      s.wake.wait(guard);
    }
  }
}

}  // namespace

MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (!callback || (flags & TIME_PERIODIC)) return 0;
  TimerState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.started) {
    std::thread thread(TimerThread);
    s.thread = thread.get_id();
    thread.detach();
    s.started = true;
  }
  Timer t{callback, user, platform::test::IsEnabled(), {}, 0};
  if (t.virtualClock) {
    t.virtualDue = timeGetTime() + delay;
  } else {
    t.realDue = Clock::now() + std::chrono::milliseconds(delay);
  }
  UINT id = s.nextId++;
  if (s.nextId == 0) s.nextId = 1;
  s.armed[id] = t;
  s.wake.notify_all();
  return id;
}

MMRESULT timeKillEvent(UINT timerId) {
  TimerState& s = State();
  std::unique_lock<std::mutex> guard(s.lock);
  if (s.armed.erase(timerId) != 0) return MMSYSERR_NOERROR;
  if (timerId != 0 && s.runningId == timerId) {
    if (std::this_thread::get_id() != s.thread) {
      s.changed.wait(guard, [&] { return s.runningId != timerId; });
    }
    return MMSYSERR_NOERROR;
  }
  return MMSYSERR_INVALPARAM;
}

namespace platform::internal {

bool NextVirtualTimerDue(DWORD* milliseconds) {
  TimerState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  DWORD now = timeGetTime();
  bool any = false;
  int32_t best = 0;
  for (auto& [id, t] : s.armed) {
    if (!t.virtualClock) continue;
    int32_t d = VirtualDelta(t.virtualDue, now);
    if (!any || d < best) best = d;
    any = true;
  }
  if (any) *milliseconds = best < 0 ? 0 : static_cast<DWORD>(best);
  return any;
}

void RunVirtualTimersDue() {
  TimerState& s = State();
  std::unique_lock<std::mutex> guard(s.lock);
  if (!s.started || std::this_thread::get_id() == s.thread) return;
  s.testNow = timeGetTime();
  s.testRunning = true;
  s.wake.notify_all();
  s.changed.wait(guard, [&] { return !s.testRunning; });
}

}  // namespace platform::internal

namespace platform::test {

void RunDueTimers() {
  internal::MixAudioToClock();
  internal::RunVirtualTimersDue();
}

void AdvanceAudio(DWORD milliseconds) {
  DWORD remaining = milliseconds;
  for (;;) {
    DWORD due = 0;
    if (internal::NextVirtualTimerDue(&due) && due <= remaining) {
      AdvanceClock(due);
      remaining -= due;
      RunDueTimers();
      continue;
    }
    AdvanceClock(remaining);
    RunDueTimers();
    return;
  }
}

}  // namespace platform::test

namespace platform::internal {

void ResetTestTimers() {
  TimerState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  for (auto it = s.armed.begin(); it != s.armed.end();) {
    it = it->second.virtualClock ? s.armed.erase(it) : std::next(it);
  }
}

}  // namespace platform::internal
