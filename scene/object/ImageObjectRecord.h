// One image layer of the scene (background, character, effect). The game main task owns the
// array, gives every record its own surface and sets each priority to the record's index.
#pragma once

#include <memory>

#include "scene/object/CObjectSurface.h"
#include "scene/object/FilterRecord.h"
#include "scene/object/MoverRecord.h"
#include "scene/object/RotationRecord.h"

struct ImageObjectRecord {
  int exists = 0;    // kept in saves; nothing sets it to 1
  int visible = 0;   // 1: drawn
  int filtered = 0;  // 1: the first filter variant is drawn instead of the base picture
  int x = 0;         // the picture's top-left corner on the 800 x 600 scene
  int y = 0;
  int dx = 0;  // shake offsets
  int dy = 0;
  int alpha = 0;     // opacity 0..255, used only while the alpha mover runs
  int priority = 0;  // the composition's drawing order
  int drawMode = 0;  // 0 picture, 1 frame animation, 2 rotation
  std::unique_ptr<CObjectSurface> surface;
  FilterRecord filter;
  MoverRecord positionMover;  // x, y
  MoverRecord alphaMover;     // alpha, linear
  MoverRecord shakeMover;     // dx, dy
  MoverRecord rateMover;      // the surface's zoom percentage
  RotationRecord rotation;
};
