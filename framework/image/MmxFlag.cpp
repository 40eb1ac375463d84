#include "framework/image/MmxFlag.h"

#include "platform/base/Cpu.h"

namespace {

// Written on the window thread before any blitter runs, read by the blitters on the same
// thread.
int g_mmxAvailable = 0;
int g_forced = -1;

}  // namespace

int GetMmxAvailable() { return g_mmxAvailable; }

void DetectMmxAvailable() {
  if (g_forced >= 0) {
    g_mmxAvailable = g_forced;
    return;
  }
  g_mmxAvailable = IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE) ? 1 : 0;
}

void ForceMmxAvailable(int value) {
  g_forced = value < 0 ? -1 : (value ? 1 : 0);
  DetectMmxAvailable();
}
