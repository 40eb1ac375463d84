// One zoomed view: a rectangle of the composed scene captured and drawn elsewhere on it.
#pragma once

#include <memory>

#include "scene/object/CObjectSurface.h"
#include "scene/object/FilterRecord.h"
#include "scene/object/MoverRecord.h"

struct ZoomObjectRecord {
  // The capture picture, and so the largest rectangle a view can show.
  static constexpr int kCaptureWidth = 1280;
  static constexpr int kCaptureHeight = 720;

  int exists = 0;
  int visible = 0;   // 1: captured and drawn
  int reserved = 0;  // kept in saves, read by nothing
  int dstX = 0;
  int dstY = 0;
  int dstW = 0;
  int dstH = 0;
  int srcX = 0;
  int srcY = 0;
  int srcW = 0;
  int srcH = 0;
  int alpha = 0;  // opacity 0..255, used only while the alpha mover runs
  std::unique_ptr<CObjectSurface> surface;
  FilterRecord filter;  // only the negative flag and the tone act
  MoverRecord srcPosMover;
  MoverRecord dstPosMover;
  MoverRecord srcSizeMover;
  MoverRecord dstSizeMover;
  MoverRecord alphaMover;
};
