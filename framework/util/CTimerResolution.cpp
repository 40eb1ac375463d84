#include "framework/util/CTimerResolution.h"

#include <atomic>

#include "platform/mm/Time.h"

namespace {
// Read from any thread (GetTime runs on the sound timer thread too).
std::atomic<int> g_fine{0};
std::atomic<UINT> g_minPeriod{0};
std::atomic<UINT> g_maxPeriod{0};
}  // namespace

CTimerResolution::CTimerResolution() {
  TIMECAPS caps{};
  timeGetDevCaps(&caps, sizeof caps);
  g_minPeriod = caps.wPeriodMin;
  g_maxPeriod = caps.wPeriodMax;
  g_fine = caps.wPeriodMin < 10 ? 1 : 0;
  timeBeginPeriod(1);  // 1 ms whatever the minimum is
}

CTimerResolution::~CTimerResolution() { timeEndPeriod(1); }

int CTimerResolution::IsFine() { return g_fine; }
UINT CTimerResolution::GetMinPeriod() { return g_minPeriod; }
UINT CTimerResolution::GetMaxPeriod() { return g_maxPeriod; }
