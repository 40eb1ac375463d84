// The save/load screen: pages of eight slots, each a panel with the save's thumbnail, its
// label, date and caption; page buttons (twelve pages of slots, and in load mode a thirteenth
// with the eight quick saves); and buttons to leave, to return to the title and to quit. It
// opens in save mode or in load mode over the game, or in load mode over the title. Every
// save and load is asked through the yes/no dialog first (which answers at once when the
// player switched that question off) and carried out by the game.
#pragma once

#include <string>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CGameTask.h"
#include "screens/frame/CScreenFrame.h"
#include "screens/frame/CScreenHover.h"
#include "screens/frame/LayoutRow.h"

class CGameMain;

class CSaveLoad : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0x80000000u;
  static constexpr int kRowCount = 25;  // row 0 and the 24 rows of the table
  static constexpr int kSlots = 8;
  static constexpr int kSlotPages = 12;
  static constexpr int kQuickPage = 12;  // load mode only: the quick saves 96 to 103
  static constexpr int kPanelWidth = 352;
  static constexpr int kPanelHeight = 108;
  // A slot's row is hit over this width whatever the table says.
  static constexpr int kSlotHitWidth = 365;
  static constexpr int kPanelOffsetX = 11, kPanelOffsetY = 4;
  static constexpr int kThumbnailY = 6;
  static constexpr DWORD kPageFade = 200;

  enum Mode { kModeSave = 0, kModeLoad = 1 };
  enum Pending { kPendingNone = 0, kPendingLoad = 1, kPendingSave = 2 };
  enum State { kStateFirst = 0, kStateRunning = 1, kStateLeaving = 2, kStateFinal = 4 };
  enum RowNumber {
    kRowFirstSlot = 1,
    kRowLastSlot = 8,
    kRowFirstPage = 9,
    kRowQuickPage = 21,
    kRowBack = 22,
    kRowTitle = 23,
    kRowQuit = 24,
  };

  CSaveLoad();
  ~CSaveLoad() override;

  // Opens over `owner` (resumed through its member Completion when the screen closes) in
  // save or load mode: 0 when already open or the mode is neither; else 1.
  template <auto Completion>
  int Open(int mode, CGameTask* owner) {
    if (mode != kModeSave && mode != kModeLoad) return 0;
    if (!m_frame.Start<Completion>(this, owner, kPriority)) return 0;
    Begin(mode, 0);
    return 1;
  }
  // The load screen over the title, which ends while the screen is open: when the screen
  // closes it starts the game with the save chosen, or the title again at its menu.
  int OpenOverTitle();
  void Close();
  int Terminate();
  int IsOpen() const { return m_frame.IsRunning(); }

  // 1 and the save file's name when a load was chosen on the screen opened over the title;
  // else 0 and an empty buffer. The name is always terminated inside the buffer.
  int GetPendingLoad(char* buffer, size_t size) const;

  void OnUpdate();
  void OnDraw();
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(CDirectDrawSurface* target);
  // Clears the eight panels and draws into each the thumbnail and the texts of its save.
  void FillPage(int page);

  // "save%d.sav" of slot 0 to 7 on a page; the number the slot's label shows is one more.
  static std::string SlotFileName(int page, int slot);
  // The stored page and slot held to what the mode offers (pages 0 to 11 in save mode, 0 to
  // 12 in load mode; slots 0 to 7).
  static int ClampPage(int page, int mode);
  static int ClampSlot(int slot);

  int GetMode() const { return m_mode; }
  int GetPage() const { return m_page; }
  int GetSelected() const { return m_selected; }
  int GetPending() const { return m_pending; }
  int GetState() const { return m_frame.GetState(); }
  int GetHovered() const { return m_hover.GetHovered(); }
  // The row the last paint drew in its hover or pressed state (0 none).
  int GetDrawnRow() const { return m_drawnRow; }
  int IsOverTitle() const { return m_overTitle; }
  const LayoutRow& GetRow(int n) const { return m_rows[(n >= 0 && n < kRowCount) ? n : 0]; }
  CDirectDrawSurface& GetPanel(int slot) { return m_panels[(slot >= 0 && slot < kSlots) ? slot : 0]; }

 private:
  void Begin(int mode, int overTitle);
  CGameMain* Game() const;
  void Resume();
  void LoadPictures();
  void ReleaseSurfaces();
  // 1 when the row is on offer in this mode (the quick-save page only in load mode).
  int IsOffered(int row) const;
  void ServeQuestions();
  void HandleClick();
  void ClickSlot(int slot);
  void ChangePage(int page);
  void Finish();

  CScreenFrame m_frame;
  CScreenHover m_hover;
  int m_mode = kModeSave;
  int m_pending = kPendingNone;
  int m_pendingTitle = 0;
  int m_overTitle = 0;
  int m_handedOver = 0;
  char m_handedOverName[260] = {};
  int m_page = 0;
  int m_selected = 0;
  int m_drawnRow = 0;
  CDirectDrawSurface m_background;
  CDirectDrawSurface m_parts;
  CDirectDrawSurface m_panels[kSlots];
  LayoutRow m_rows[kRowCount];
  // The rows as they are hit: the slots over their fixed area.
  LayoutRow m_hitRows[kRowCount];
};
