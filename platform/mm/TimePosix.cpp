// The clock over CLOCK_MONOTONIC, and the virtual clock of the test mode.
#include <time.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

#include "platform/base/TestModeReset.h"
#include "platform/display/Display.h"
#include "platform/base/TestMode.h"
#include "platform/mm/Time.h"

namespace {

// The mode and the clock are atomics outside TestState, so timeGetTime takes no mutex and can be
// called while the timer code holds its own.
std::atomic<bool> g_testMode{false};
std::atomic<DWORD> g_virtualClock{0};

// The lock guards all the other fields.
struct TestState {
  std::mutex lock;
  std::function<void(DWORD)> sleepHandler;
  bool fixedLocalTime = false;
  SYSTEMTIME localTime{};
  std::map<UINT, int> periods;  // timeBeginPeriod requests still open, by period
};

TestState& State() {
  static TestState* state = new TestState;  // outlives the static objects that end periods
  return *state;
}

DWORD RealMilliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The sum is made in 64 bits and cut only on return: 4294967 s and 300 ms make 4294967300, which
  // comes back as 4.
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);  // wraps like the platform's 32-bit millisecond count
}

constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;

}  // namespace

DWORD timeGetTime() { return g_testMode.load() ? g_virtualClock.load() : RealMilliseconds(); }

DWORD GetTickCount() { return timeGetTime(); }

UINT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = kPeriodMin;
  caps->wPeriodMax = kPeriodMax;
  return TIMERR_NOERROR;
}

// The request is only counted; the clock's resolution does not change. Two begins of one period
// need two ends.
UINT timeBeginPeriod(UINT period) {
  if (period < kPeriodMin || period > kPeriodMax) return TIMERR_NOCANDO;
  std::lock_guard<std::mutex> guard(State().lock);
  ++State().periods[period];
  return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT period) {
  std::lock_guard<std::mutex> guard(State().lock);
  auto it = State().periods.find(period);
  if (it == State().periods.end()) return TIMERR_NOCANDO;
  // A count that reaches zero is removed, so finding an entry means a request is open. If it
  // stayed, one end too many would succeed and leave the count at -1.
  if (--it->second == 0) State().periods.erase(it);
  return TIMERR_NOERROR;
}

void Sleep(DWORD milliseconds) {
  // The window thread's pause is where the frame presented so far reaches the screen.
  platform::Display::Instance().Flush();
  if (g_testMode.load()) {
    std::function<void(DWORD)> handler;
    {
      std::lock_guard<std::mutex> guard(State().lock);
      // The handler is copied under the lock and called after its release, so it may itself call
      // SetSleepHandler or GetLocalTime, which take the same non-recursive mutex.
      handler = State().sleepHandler;
    }
    if (handler) {
      // With a handler set the virtual clock stays put unless the handler moves it.
      handler(milliseconds);
    } else {
      // Moves the clock only; timers that become due do not run here.
      g_virtualClock.fetch_add(milliseconds);
    }
    return;
  }
  // nanosleep wants less than a full second in the nanoseconds, so 1500 ms becomes 1 s and
  // 500000000 ns.
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal ends the sleep early and leaves the remaining time in ts, so the loop sleeps only the
  // rest. Other errors end it.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void GetLocalTime(LPSYSTEMTIME out) {
  if (!out) return;
  if (g_testMode.load()) {
    std::lock_guard<std::mutex> guard(State().lock);
    if (State().fixedLocalTime) {
      *out = State().localTime;
      return;
    }
  }
  // Also reached in the test mode as long as no local time has been fixed.
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  out->wYear = static_cast<WORD>(local.tm_year + 1900);
  out->wMonth = static_cast<WORD>(local.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  out->wDay = static_cast<WORD>(local.tm_mday);
  out->wHour = static_cast<WORD>(local.tm_hour);
  out->wMinute = static_cast<WORD>(local.tm_min);
  // localtime_r may report second 60 for a leap second; it is held at 59.
  out->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  out->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000L);
}

namespace platform::internal {

// Leaves the mode and the open periods alone. The old local time stays stored but is ignored once
// its flag is cleared.
void ResetTestClock() {
  g_virtualClock.store(0);
  std::lock_guard<std::mutex> guard(State().lock);
  State().sleepHandler = nullptr;
  State().fixedLocalTime = false;
}

}  // namespace platform::internal

namespace platform::test {

void Enable(bool on, DWORD clockStart) {
  // The start value is stored before the mode is switched on, so a thread that sees the test mode
  // does not read the previous clock.
  g_virtualClock.store(clockStart);
  g_testMode.store(on);
}

bool IsEnabled() { return g_testMode.load(); }

// Sets the clock outright, backwards too, and runs no timers.
void SetClock(DWORD milliseconds) { g_virtualClock.store(milliseconds); }

void AdvanceClock(DWORD milliseconds) { g_virtualClock.fetch_add(milliseconds); }

// An empty handler makes Sleep advance the virtual clock itself again.
void SetSleepHandler(std::function<void(DWORD)> handler) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().sleepHandler = std::move(handler);
}

void SetLocalTime(int year, int month, int day, int hour, int minute, int second) {
  tm t{};
  // tm counts years from 1900 and months from 0. Only the weekday is taken from the result: 18
  // December 2026 gives 5. The other fields are stored as passed, so the date has to be a real
  // one.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  timegm(&t);  // normalises and fills in the weekday
  std::lock_guard<std::mutex> guard(State().lock);
  State().fixedLocalTime = true;
  State().localTime = SYSTEMTIME{static_cast<WORD>(year), static_cast<WORD>(month), static_cast<WORD>(t.tm_wday),
                                 static_cast<WORD>(day), static_cast<WORD>(hour), static_cast<WORD>(minute),
                                 static_cast<WORD>(second), 0};
}

// Adds up requests, not distinct periods: period 1 begun twice and period 5 once give 3.
int OpenTimerPeriods() {
  std::lock_guard<std::mutex> guard(State().lock);
  int n = 0;
  for (auto& [period, count] : State().periods) n += count;
  return n;
}

}  // namespace platform::test
