// The scene objects' loader over the running game: whole files and pictures through the
// application's file layer, and its grey filter. It holds nothing; each call reaches the
// application as it is at that moment, so it answers 0 while there is none.
#pragma once

#include <vector>

#include "scene/object/CObjectLoader.h"

class CGameObjectLoader : public CObjectLoader {
 public:
  int ReadFile(const char* name, int archiveIndex, std::vector<BYTE>* bytes) override;
  int LoadSurface(const char* name, CDirectDrawSurface* surface) override;
  int GreyFilter(CDirectDrawSurface* surface) override;
};
