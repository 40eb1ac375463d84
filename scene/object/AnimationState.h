// The state of one sprite animation, owned by whoever plays it (an object's blinking eye, an
// effect object); CAnimation works on it and keeps nothing itself.
#pragma once

#include "scene/object/AnimationDefinition.h"

class CDirectDrawSurface;

struct AnimationState {
  int loaded = 0;        // 0: not drawn
  int tick = 0;          // draws of the current frame so far
  int currentFrame = 0;  // 0..39
  int passesDone = 0;
  int x = 0;  // offsets; the eye animation's place on its object
  int y = 0;
  AnimationDefinition definition;
  CDirectDrawSurface* sheet = nullptr;  // the caller's sprite sheet
};
