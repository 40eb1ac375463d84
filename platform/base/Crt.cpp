#include "platform/base/Crt.h"

namespace crt {
namespace {
unsigned int g_seed = 1;  // the C library's generator starts as if seeded with 1
}

int rand() {
  g_seed = g_seed * 214013u + 2531011u;
  return static_cast<int>((g_seed >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { g_seed = seed; }

}  // namespace crt
