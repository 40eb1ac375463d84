// The grey-noise generator of the noise blit: one process-wide 32-bit state, 1 when the
// program starts, stepped as state = state x 1103515245 + 12345 (modulo 2^32) once per pair of
// pixels and never reset, so the noise runs on across rows, calls and surfaces. Window thread
// only.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// Steps the state and answers its bits 16..23.
BYTE NextNoiseGrey();
// The state as it stands, and a way to set it (tests start from the program's 1).
uint32_t GetNoiseState();
void SetNoiseState(uint32_t state);
