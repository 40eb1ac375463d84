// The backlog screen: the messages already read, the newest at the top of the view when it
// opens and older ones brought in above it as the player scrolls back, each with its
// speaker's name and, when voices were played with it, a voice icon that plays them again
// on the system channels. It is drawn over a picture of the scene framed by "backrog.bmp";
// its buttons are areas of that frame and are not drawn. It opens over the game only.
#pragma once

#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CGameTask.h"
#include "game/main/CGameMain.h"
#include "screens/frame/CScreenFrame.h"
#include "screens/frame/CScreenHover.h"
#include "screens/frame/LayoutRow.h"

class CHistory : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0x80000000u;
  static constexpr int kRowCount = 7;  // row 0 and the six rows of the table
  static constexpr int kEntryRowCount = 20;
  static constexpr int kPageEntries = 8;
  static constexpr int kVoiceCount = CGameMain::BacklogRing::kVoiceCount;
  static constexpr int kVoiceSize = CGameMain::BacklogRing::kVoiceSize;
  static constexpr int kFirstVoiceChannel = CGameMain::BacklogRing::kFirstVoiceChannel;
  static constexpr int kFirstBandY = 60, kBandStep = 60, kScreenHeight = 600;
  static constexpr int kTextX = 268, kTextRise = 12;
  static constexpr int kNameX = 38, kNameSize = 20;
  static constexpr int kIconX = 242, kIconW = 32, kIconH = 18;
  static constexpr int kThumbX = 738, kThumbTop = 60, kThumbTravel = 468, kThumbW = 24, kThumbH = 13;

  enum State { kStateFirst = 0, kStateRunning = 1, kStateLeaving = 2, kStateFinal = 3 };
  enum RowNumber { kRowFourBack = 1, kRowOneBack = 2, kRowOneForward = 3, kRowFourForward = 4, kRowClose = 5 };

  // One entry shown on the page: its band and its voices.
  struct EntryRow {
    int bandTop = 0;
    int bandHeight = 0;
    int iconX = 0;  // kIconX when the entry has a voice, else 0
    int iconY = 0;
    char voice[kVoiceCount][kVoiceSize] = {};
  };

  CHistory();
  ~CHistory() override;

  // Opens over `owner` (resumed through its member Completion when the screen closes): 0 when
  // the backlog is empty or the screen is open; else 1 with the newest entry at the top.
  template <auto Completion>
  int Start(CGameTask* owner) {
    if (GetEntryCount() <= 0) return 0;
    if (!m_frame.Start<Completion>(this, owner, kPriority)) return 0;
    Begin();
    return 1;
  }
  // The game's backlog entry count (0 without a game).
  int GetEntryCount() const;
  void Close();
  int Terminate();
  int IsOpen() const { return m_frame.IsRunning(); }

  void OnUpdate();
  void OnDraw();
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(CDirectDrawSurface* target);
  // Clears the page and the entry rows, then lays out the entries from top on.
  void LayoutPage();

  // The height of a band that starts at y: 60, or less where 20, 40 or 60 would pass the
  // screen's foot (0 when even 20 would).
  static int BandHeight(int y);
  // Where the scroll thumb stands for top among count entries.
  static int ThumbY(int top, int count);
  // Top moved by a scroll row (1 to 4), held to 0 ... count; other rows leave it.
  static int ScrollByRow(int row, int top, int count);

  int GetTop() const { return m_top; }
  int GetCount() const { return m_count; }
  int GetState() const { return m_frame.GetState(); }
  int GetHovered() const { return m_hover.GetHovered(); }
  const EntryRow& GetEntryRow(int n) const { return m_entries[n]; }
  const LayoutRow& GetRow(int n) const { return m_rows[n]; }
  CDirectDrawSurface& GetPage() { return m_page; }

 private:
  void Begin();
  CGameMain* Game() const;
  void Resume();
  void BuildScreenPicture();
  void ReleaseSurfaces();
  void SetTop(int top);
  // Plays the entry row's voices on the system channels 5 + k.
  void PlayVoices(const EntryRow& row);
  void ClickRow(int row);

  CScreenFrame m_frame;
  CScreenHover m_hover;
  int m_top = 0;
  int m_count = 0;
  CDirectDrawSurface m_screen;
  CDirectDrawSurface m_parts;
  CDirectDrawSurface m_page;
  // What was shown when the screen opened: the picture it fades back to.
  CDirectDrawSurface m_under;
  EntryRow m_entries[kEntryRowCount];
  LayoutRow m_rows[kRowCount];
};
