// Force-included (after every other option) into each production source of framework/,
// scene/ and the game library (game/, screens/, debug/). Above the platform, files, the
// environment, randomness, the clock and processes go through the platform's calls, so that
// tests can drive them and the program behaves the same on every host; this header turns the
// C library's direct roads into compile errors whose message names the call to use: files are
// opened with CreateFileA, settings read from the registry (RegQueryValueExA, not the
// environment), random numbers drawn from crt::rand, the clock read with timeGetTime (the
// calendar with GetLocalTime), and the program runs no commands.
//
// A forced header is read before the source's own includes, so every C and C++ header that
// declares these names, or calls them in an inline body (<algorithm>'s random_shuffle calls
// std::rand()), is included here first: its include guard then keeps the macros away from it.
//
// The macros are function-like, so a name that is not called (`using std::time;`, a member
// `m_time`, `SYSTEMTIME`) is left alone. They rename the call, not the name, and the new names
// exist in the platform's namespace only: `crt::srand(seed)` becomes
// `crt::srand_is_forbidden_use_crt_srand(seed)`, defined below as the platform's own srand, so
// the platform's calls keep their spelling, while `srand(seed)`, `::srand(seed)` and
// `std::srand(seed)` name nothing and fail with the replacement in the message.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "platform/base/Crt.h"

namespace crt {

inline int rand_is_forbidden_use_crt_rand() { return rand(); }
inline void srand_is_forbidden_use_crt_srand(unsigned int seed) { srand(seed); }

}  // namespace crt

#define fopen(...) fopen_is_forbidden_use_CreateFileA(__VA_ARGS__)
#define getenv(...) getenv_is_forbidden_use_RegQueryValueExA(__VA_ARGS__)
#define rand(...) rand_is_forbidden_use_crt_rand(__VA_ARGS__)
#define srand(...) srand_is_forbidden_use_crt_srand(__VA_ARGS__)
#define time(...) time_is_forbidden_use_timeGetTime_or_GetLocalTime(__VA_ARGS__)
#define system(...) system_is_forbidden_the_program_starts_no_commands(__VA_ARGS__)
