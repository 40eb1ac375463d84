// What a save file keeps of one image object, as read back before the object is rebuilt
// from it (ImageObjectRecordLayout).
#pragma once

#include "scene/object/EyeRecord.h"
#include "scene/object/FilterRecord.h"
#include "scene/object/RotationRecord.h"
#include "scene/object/ScrollRecord.h"

struct ImageObjectSave {
  static constexpr int kNameSize = 260;

  char pictureName[kNameSize] = {};  // the base picture, or the frame list ending in ".csv"
  char secondName[kNameSize] = {};   // written, not used on load
  int zoomRate = 0;
  FilterRecord filter;
  int filtered = 0;
  int visible = 0;
  int exists = 0;
  int drawMode = 0;
  int x = 0;
  int y = 0;
  int priority = 0;
  RotationRecord rotation;
  ScrollRecord scroll;
  EyeRecord eye;
};
