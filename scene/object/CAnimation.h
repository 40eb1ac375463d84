// Plays sprite animations from their definition files: each frame a rectangle of one sprite
// sheet shown for a number of draws, with a loop count. The state is the caller's
// (AnimationState); the loader brings the definition and the sheet.
//
// Definitions are outside input: the sheet name ends inside its field, and every frame is cut
// to the sheet before it is drawn, so a frame that reaches past the sheet draws only its part
// on the sheet.
#pragma once

#include "scene/object/AnimationState.h"

class CDirectDrawSurface;
class CObjectLoader;

class CAnimation {
 public:
  explicit CAnimation(CObjectLoader* loader) : m_loader(loader) {}

  // Reads the definition from the data archive and its sprite sheet into `sheet`: 1, or 0
  // when the definition cannot be read (the state is then not loaded). A sheet picture that
  // is missing leaves the state loaded with frames that draw nothing. Passes done and the
  // offsets are kept.
  int Load(AnimationState* state, CDirectDrawSurface* sheet, const char* name);
  // Draws the current frame at (x, y), by screen blend for blit mode 1, else by the sheet's
  // per-pixel alpha; then advances when `advance` is 1. 1, or 0 when not loaded, without a
  // sheet or without a target.
  int Draw(AnimationState* state, CDirectDrawSurface* target, int x, int y, int advance);
  // One draw's worth of time; 1 (0 for a null state).
  static int Advance(AnimationState* state);
  // Back to the first frame; loaded and passes done stay. 1.
  static int Reset(AnimationState* state);
  // Not loaded, the definition zeroed, the sheet released; 0.
  static int Clear(AnimationState* state, CDirectDrawSurface* sheet);

 private:
  CObjectLoader* m_loader;
};
