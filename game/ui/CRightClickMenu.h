// Stand-in of the right-click menu until it is built: start-up asks it to load its pictures
// and the commands ask whether it is open; it loads nothing and never opens.
#pragma once

class CRightClickMenu {
 public:
  // Loads nothing: 1.
  int Load();
  int IsOpen() const { return 0; }
};
