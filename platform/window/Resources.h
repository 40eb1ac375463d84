// The module's compiled-in resources: the string table and the icons. The program's
// resources register themselves once before the entry runs; LoadStringA and LoadIconA read them.
#pragma once

#include "platform/base/Types.h"

struct ResourceString {
  UINT id;
  const char* text;  // CP932
};

struct ResourceIcon {
  UINT id;
  int width;
  int height;
  const uint32_t* pixels;  // 0xAARRGGBB, rows top to bottom
};

struct ModuleResources {
  const ResourceString* strings;
  size_t stringCount;
  const ResourceIcon* icons;
  size_t iconCount;
};

namespace platform {

void RegisterModuleResources(const ModuleResources* resources);
const ModuleResources* GetModuleResources();
// The icon behind a handle from LoadIconA, or null.
const ResourceIcon* GetIconResource(HICON icon);

}  // namespace platform
