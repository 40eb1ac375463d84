// What the stand-ins of the debug viewers share until the viewers are built: the system
// commands and the debug menu show and hide a viewer, so each keeps its shown flag; none has a
// dialog window and no viewer task runs. Header only: the game core reaches the viewers before
// their library exists.
#pragma once

#include "framework/task/CGameTask.h"

class CViewerStandIn : public CGameTask {
 public:
  int Show(int flag) {
    m_visible = flag ? 1 : 0;
    return 1;
  }
  int IsVisible() const { return m_visible; }

 protected:
  CViewerStandIn(const char* className, const char* description) { SetNames(className, description); }

 private:
  int m_visible = 0;
};
