/*
 * Steps a linear congruential generator whose one state, a function-local static, is shared by all
 * three functions.
 */
#include "framework/image/NoiseGenerator.h"

namespace {

uint32_t& State() {
  static uint32_t state = 1;
  return state;
}

}  // namespace

BYTE NextNoiseGrey() {
  uint32_t& state = State();
  state = state * 1103515245u + 12345u;
  return static_cast<BYTE>(state >> 16);
}

uint32_t GetNoiseState() { return State(); }

void SetNoiseState(uint32_t state) { State() = state; }
