// The C library's pseudo-random generator as the system's data relies on: the classic
// sequence seed * 214013 + 2531011, answering (seed >> 16) & 0x7FFF. One generator per
// process, used from the window thread only.
#pragma once

namespace crt {

inline constexpr int RAND_MAX_VALUE = 0x7FFF;

int rand();
void srand(unsigned int seed);

}  // namespace crt
