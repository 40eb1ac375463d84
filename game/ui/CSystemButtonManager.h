// Stand-in of the system-button bar until it is built: start-up hands it its table and the
// commands ask whether a button lies under the mouse and show or hide the bar; the stand-in
// keeps whether a table was given and the bar's shown flag, draws nothing and has no buttons.
#pragma once

#include <cstddef>

#include "framework/task/CGameTask.h"

class CSystemButtonManager : public CGameTask {
 public:
  CSystemButtonManager();
  // 1 when a table text was given (it is not parsed), 0 otherwise.
  int LoadDefinition(const char* text, size_t size);
  int IsLoaded() const { return m_loaded; }
  // No buttons: never one under the mouse.
  int HitTestMouse() const { return -1; }
  // Slot 0 is the bar itself; the stand-in has no other slot.
  int SetButtonEnabled(int slot, int value);
  int IsButtonEnabled(int slot) const { return slot == 0 ? m_barShown : 0; }

 private:
  int m_loaded = 0;
  int m_barShown = 1;
};
