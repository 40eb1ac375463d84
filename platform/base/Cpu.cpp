#include "platform/base/Cpu.h"

BOOL IsProcessorFeaturePresent(DWORD feature) {
#if defined(__x86_64__) || defined(__i386__)
  switch (feature) {
    case PF_MMX_INSTRUCTIONS_AVAILABLE:
      return __builtin_cpu_supports("mmx") ? TRUE : FALSE;
    case PF_XMMI_INSTRUCTIONS_AVAILABLE:
      return __builtin_cpu_supports("sse") ? TRUE : FALSE;
    case PF_XMMI64_INSTRUCTIONS_AVAILABLE:
      return __builtin_cpu_supports("sse2") ? TRUE : FALSE;
    case PF_AVX2_INSTRUCTIONS_AVAILABLE:
      return __builtin_cpu_supports("avx2") ? TRUE : FALSE;
    default:
      return FALSE;
  }
#else
  // The MMX road exists only on x86; elsewhere every blitter takes the plain road.
  (void)feature;
  return FALSE;
#endif
}
