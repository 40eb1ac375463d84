// The hover and click rules every menu screen shares: which row the mouse is over (the rows
// tested in ascending order, the last one hit winning, none while the yes/no dialog is
// open), the hover sound once each time the hovered row changes to another row, and the
// click sound.
#pragma once

#include <functional>

#include "screens/frame/LayoutRow.h"

class CGameMain;

class CScreenHover {
 public:
  static constexpr int kHoverChannel = 2;
  static constexpr int kClickChannel = 3;
  static constexpr const char* kHoverSound = "mouse.ogg";
  static constexpr const char* kClickSound = "ok.ogg";

  // The hover test of a frame: rows 1 to count - 1 at (x, y), skipping those `offered`
  // refuses (none skipped without it); 0 when nothing is hit or `blocked` is set. Answers
  // the hovered row.
  int Test(const LayoutRow* rows, int count, int x, int y, int blocked,
           const std::function<bool(int)>& offered = nullptr);
  // Test at the mouse's position, blocked while the yes/no dialog is open.
  int TestMouse(const LayoutRow* rows, int count, const std::function<bool(int)>& offered = nullptr);
  // When painting: a hovered row that differs from the last one painted is remembered and,
  // unless it is 0, sounds the hover sound on the game's system channel. 1 when it sounded.
  int PaintSound(CGameMain* game);
  // The click sound, before a row's action.
  static void ClickSound(CGameMain* game);

  int GetHovered() const { return m_hovered; }
  int GetPrevious() const { return m_previous; }
  // Forgets both rows (a screen that opens again starts without a hover).
  void Reset() {
    m_hovered = 0;
    m_previous = 0;
  }

 private:
  int m_hovered = 0;
  int m_previous = 0;
};
