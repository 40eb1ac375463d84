// The row of system buttons over the game screen. Which buttons exist, where they stand and
// how each state looks comes from a definition table (the layout archive's "system1.lib" or
// "system1-2.lib"); a button acts through its name, turned into a system command when it is
// clicked. Slot 0 is the first top-level button, which the game treats as the whole bar.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "framework/task/CGameTask.h"
#include "platform/base/Types.h"

class CDirectDrawSurface;

class CSystemButtonManager : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0xA0000000u;
  static constexpr int kSlotCount = 10;
  static constexpr int kStateCount = 5;
  static constexpr int kNameSize = 260;
  static constexpr int kTextSize = 260;
  // Without input for this long every drawn button shows its normal look.
  static constexpr DWORD kIdleMilliseconds = 10000;
  // The button whose family is never drawn nor hit, and the one hit but never drawn.
  static constexpr int kHiddenFamily = 12;
  static constexpr int kUndrawn = 20;
  // The setting (int of the settings record) of the bar's display mode.
  static constexpr int kSettingBarMode = 81;
  // The setting that lets skip pass unread text too.
  static constexpr int kSettingSkipUnread = 22;
  enum State { kNormal = 0, kHovered = 1, kOn = 2, kUnavailable = 3, kOverlay = 4 };

  struct StateRecord {
    int x, y, sourceX, sourceY, width, height, image;
  };
  // 416 bytes, as the game's other code knows it.
  struct Button {
    int clickable;
    int draggable;
    StateRecord states[kStateCount];
    char name[kNameSize];
    int parent;  // -1 for a top-level button
    int shown;
  };
  struct Point {
    int x, y;
  };

  CSystemButtonManager();
  ~CSystemButtonManager() override;

  int Start(CDirectDrawSurface* target);
  // Ends the task and frees the definition: 1.
  int End();
  // Frees the pictures and the buttons; the slot map stays until the next load.
  void Clear();
  // 1 when the table was read; 0 (no pictures, no buttons) when either end line is missing.
  // A button whose parent number lies outside the table is kept out of the bar (its number
  // still counts) with an error-log line.
  int LoadDefinition(const char* text, size_t size);
  // 1 when the last LoadDefinition read a table.
  int IsLoaded() const { return m_loaded; }

  const Button* GetButton(int n) const;
  int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
  int GetPictureCount() const { return static_cast<int>(m_pictures.size()); }
  CDirectDrawSurface* GetPicture(int n) const;
  int GetSlotCount() const { return m_slotCount; }
  // The slot's button number, -1 outside the slots.
  int GetSlotButton(int slot) const;
  // State s's (x, y), plus the parent's for a child; (0, 0) outside the table. Sums that
  // pass the range of int stop at its limit.
  Point GetButtonPos(int n, int state) const;
  // 1 when the button is shown: its own flag, or its parent's for a child; 0 for a button
  // kept out of the bar.
  int IsVisible(int n) const;
  int SetButtonEnabled(int slot, int value);
  int IsButtonEnabled(int slot) const;
  // Kept, each cut to 259 bytes; the bar does not show them. 1.
  int SetSaveCaption(const char* title, const char* date);
  const char* GetSaveTitle() const { return m_saveTitle; }
  const char* GetSaveDate() const { return m_saveDate; }

  // The button under the point (the last one wins where they overlap), -1 when none or while
  // the right-click menu is open.
  int HitTest(int x, int y) const;
  // HitTest at the mouse, -1 while the yes/no dialog is listed.
  int HitTestMouse() const;
  int SetClickedButton(int n);
  int GetClickedName(char* destination, size_t size) const;
  int GetPressed() const { return m_pressed; }

  void SetSkipIndicator(int flag) { m_skipIndicator = flag ? 1 : 0; }
  void SetAutoIndicator(int flag) { m_autoIndicator = flag ? 1 : 0; }
  // The system command that closes the menu part of the bar.
  void ToggleCollapsed() { m_collapsed = m_collapsed ? 0 : 1; }
  int IsCollapsed() const { return m_collapsed; }
  // The state each button was drawn in by the last Draw, -1 for one not drawn.
  int GetDrawnState(int n) const;
  // The button that got the hover overlay in the last Draw, -1 when none.
  int GetOverlayButton() const { return m_overlay; }

  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnUpdate();
  void OnDraw();
  int Draw(CDirectDrawSurface* target);

 private:
  bool InHiddenFamily(int n) const;
  // 1 when input reached the bar in the last ten seconds.
  int HadRecentInput() const;
  int ChooseState(int n, int hovered) const;
  void ReportBadParent(int button, int parent) const;

  std::vector<std::unique_ptr<CDirectDrawSurface>> m_pictures;
  std::vector<Button> m_buttons;
  // Buttons kept out of the bar for a bad parent number.
  std::vector<char> m_ignored;
  std::vector<int> m_drawnState;
  int m_slotCount = 0;
  int m_slots[kSlotCount] = {};
  char m_clickedName[kNameSize] = {};
  char m_saveTitle[kTextSize] = {};
  char m_saveDate[kTextSize] = {};
  int m_pressed = -1;
  Point m_pressPos = {0, 0};
  CDirectDrawSurface* m_target = nullptr;
  int m_leftState = 0;
  int m_skipIndicator = 0;
  int m_autoIndicator = 0;
  int m_lastHovered = -1;
  int m_collapsed = 0;
  int m_loaded = 0;
  int m_overlay = -1;
  DWORD m_lastInput = 0;
};
