// The configuration screen: the player's settings as option buttons, toggles and sliders,
// with a preview of the text speed. Every click writes the whole working copy back into the
// settings and applies it at once (screen mode, sound volumes), so leaving asks nothing and
// nothing is cancelled; the settings file is written when the screen closes. It opens over
// the game or over the title; over the title it offers no way back into a game.
#pragma once

#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CGameTask.h"
#include "scene/message/CMessageLayout.h"
#include "scene/text/CFontDIB.h"
#include "screens/frame/CScreenFrame.h"
#include "screens/frame/CScreenHover.h"
#include "screens/frame/LayoutRow.h"

class CGameMain;

class CConfig : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0x90000000u;
  static constexpr DWORD kRunPriority = 0x80000000u;
  static constexpr int kRowCount = 40;  // row 0 and the 39 rows of the table
  static constexpr int kSliderCount = 8;
  static constexpr int kWorkIntCount = 66;
  static constexpr int kFaceSize = 32;
  static constexpr int kPreviewCharacters = 8;
  static constexpr int kCharacterCount = 7;
  // The settings ints held in the working copy, in its order; -1 is a spare int.
  static const int kWorkSettings[kWorkIntCount];

  enum State { kStateFirst = 0, kStateRunning = 1, kStateLeaving = 3, kStateFinal = 4 };
  enum RowNumber {
    kRowKeyList = 1,
    kRowDefaults = 2,
    kRowBack = 3,
    kRowTitle = 4,
    kRowQuit = 5,
    kRowWindow = 6,
    kRowFullScreen = 7,
    kRowFaceGothic = 12,
    kRowFaceMincho = 13,
    kRowMuteCharacter = 32,
    kRowFirstCharacter = 33,
  };

  // The working copy: the settings ints of kWorkSettings and the face (74 ints in all).
  struct Settings {
    int value[kWorkIntCount] = {};
    char face[kFaceSize] = {};
  };
  struct Slider {
    int x, y, w, h;
    int setting;  // the settings int; -1: the selected character's voice level
  };
  static const Slider kSliders[kSliderCount];

  CConfig();
  ~CConfig() override;

  // 0 when already open; else opens over `owner` (the game or the title), which is resumed
  // through its member Completion when the screen closes, and answers 1. The owner leaves the
  // task list itself.
  template <auto Completion>
  int Start(CGameTask* owner) {
    if (!m_frame.Start<Completion>(this, owner, kPriority)) return 0;
    Begin();
    return 1;
  }
  // Writes the working copy into the settings, each ranged value held to its range, switches
  // the screen mode and recomputes the volumes.
  void Apply();
  void Close();
  int Terminate();
  int IsOpen() const { return m_frame.IsRunning(); }

  void OnUpdate();
  void OnDraw();
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The value a slider takes with the mouse at x (held to the slider's ends), and where its
  // knob stands for a value.
  static int SliderValue(int slider, int mouseX);
  static int KnobX(int slider, int value);
  // The slider (1 to 8) whose rectangle holds the point, or 0.
  static int HitSlider(int x, int y);
  // The defaults the reset restores.
  static Settings Defaults();
  // The working copy's slot of a settings int, or -1.
  static int WorkSlot(int setting);
  // The preview's word: eight two-byte characters.
  static const char* PreviewText();
  // Frames between two preview characters at a text speed below 10, and how long the full
  // preview stays at an auto speed.
  static int PreviewStep(int speed) { return speed >= 9 ? 1 : 9 - speed; }
  static int PreviewHold(int autoSpeed) { return 5500 - 500 * autoSpeed; }

  int GetWork(int setting) const;
  void SetWork(int setting, int value);
  const char* GetWorkFace() const { return m_work.face; }
  int GetSelectedCharacter() const { return m_selected; }
  int GetHovered() const { return m_hover.GetHovered(); }
  int GetPreviewCount() const { return m_previewCount; }
  int GetDraggedSlider() const { return m_dragged; }
  // Whether the last painted frame drew the row lit, and where it drew a slider's knob.
  int IsRowLit(int row) const { return row > 0 && row < kRowCount ? m_lit[row] : 0; }
  int GetKnobDrawnX(int slider) const { return slider >= 1 && slider <= kSliderCount ? m_knobX[slider - 1] : 0; }
  int GetState() const { return m_frame.GetState(); }
  const LayoutRow& GetRow(int n) const { return m_rows[n]; }
  int IsOverGame() const;

 private:
  void Begin();
  CGameMain* Game() const;
  void Resume();
  void Paint(CDirectDrawSurface* target);
  void PaintRows(CDirectDrawSurface* target);
  void PaintKnobs(CDirectDrawSurface* target);
  void PaintPreview(CDirectDrawSurface* target);
  void UpdatePreview();
  void DrawPreviewText();
  void ClickRow(int row);
  void DropSlider(int slider, int mouseX);
  void ReleaseSurfaces();
  // The row of an option pair that the working copy chooses, or 0 for a row of no pair.
  int ChosenOfPair(int row, int* partner) const;
  int IsToggleOn(int row) const;

  CScreenFrame m_frame;
  CScreenHover m_hover;
  LayoutRow m_rows[kRowCount];
  CDirectDrawSurface m_background;
  CDirectDrawSurface m_parts;
  CDirectDrawSurface m_preview;
  // The preview's letters are drawn by a layout and an edged renderer of the screen's own, so
  // that the game's message face is not touched and the preview shows over the title too.
  CMessageLayout m_previewLayout;
  CFontDIB m_previewFont;
  Settings m_work;
  Settings m_defaults;
  int m_previewCount = 0;
  int m_dragged = 0;
  int m_selected = 0;
  int m_pendingReset = 0;
  int m_pendingTitle = 0;
  int m_lit[kRowCount] = {};
  int m_knobX[kSliderCount] = {};
};
