// What the scene objects need from the game's file layer, which sits above the scene: whole
// files from an archive, pictures from the picture archives, and the game's grey filter. The
// game supplies one over its archives; tests supply one over memory or a folder.
#pragma once

#include <vector>

#include "platform/base/Types.h"

class CDirectDrawSurface;

class CObjectLoader {
 public:
  // The main archive of the data files (animation definitions, frame lists).
  static constexpr int kDataArchive = 3;

  virtual ~CObjectLoader() = default;
  // The whole file into *bytes (replacing what it held): 1, or 0 when the file cannot be had.
  virtual int ReadFile(const char* name, int archiveIndex, std::vector<BYTE>* bytes) = 0;
  // Releases the surface's old picture and loads the named one: 1 when it was loaded, 0 when
  // the surface stays empty.
  virtual int LoadSurface(const char* name, CDirectDrawSurface* surface) = 0;
  // Every pixel to grey in the surface's own format: 1 when the pixels were reached.
  virtual int GreyFilter(CDirectDrawSurface* surface) = 0;
};
