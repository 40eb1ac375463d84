// A task of the 3-D snow's private list. What a flake does in its phases is its derived
// class's; the snow only tells flakes it may thin out (keep 0) from those it must keep.
#pragma once

#include "framework/task/CTask.h"

class CSnowFlake : public CTask {
 public:
  static constexpr DWORD kPriority = 0x80000000u;

  CSnowFlake() { SetName("CSnowFlake"); }

  void SetKeep(int flag) { m_keep = flag ? 1 : 0; }
  int GetKeep() const { return m_keep; }

 private:
  int m_keep = 0;
};
