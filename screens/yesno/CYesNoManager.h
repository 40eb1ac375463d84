// The game's one confirmation dialog. A question is asked with Ask(type); the dialog fades in
// over the current screen at a priority after every screen (so it is drawn on top), dims the
// scene under it, takes the mouse and the keyboard, and fades out with an answer that the
// caller reads in a later frame, once IsOpen is 0: 1 yes, anything else no. Some question
// types are answered yes at once when the player switched their confirmation off. The key
// list is no question: a full-screen picture shown until Escape or F1 dismisses it.
#pragma once

#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CGameTask.h"
#include "platform/base/Cp932.h"

class CGameMain;

class CYesNoManager : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0xB0000000u;

  // The question types, by what each asks; types 4 and 8 are asked by nothing. The key list
  // is no question: a full-screen picture the dialog shows until it is dismissed.
  enum QuestionType {
    kQuestionQuit = 0,
    kQuestionQuitReplay = 1,  // quitting in scene replay or the music room
    kQuestionTitle = 2,
    kQuestionTitleReplay = 3,  // returning to the title from scene replay
    kQuestionLoad = 5,
    kQuestionSaveEmpty = 6,  // saving into an empty slot
    kQuestionOverwrite = 7,  // saving over a save
    kQuestionTarot = 9,      // drawing a tarot card
    kQuestionQuickSave = 10,
    kQuestionQuickLoad = 11,
    kQuestionLastChoice = 12,   // going back to the last choice
    kQuestionResetConfig = 13,  // the configuration back to its defaults
    kQuestionKeyList = 14,
  };
  enum Answer { kAnswerNone = 0, kAnswerYes = 1, kAnswerNo = 3 };
  enum PartIndex { kPartBase = 0, kPartYes = 1, kPartUnused = 2, kPartNo = 3, kPartQuestion = 4, kPartCount = 5 };

  // One part of the dialog; the base's x, y are screen positions, the others' lie in the base.
  struct DialogPart {
    int enabled = 0;
    int w = 0, h = 0;
    int normalX = 0, normalY = 0;
    int hoverX = 0, hoverY = 0;
    int pressedX = 0, pressedY = 0;
    int x = 0, y = 0;
  };
  struct YesNoLayout {
    int flag = 0;  // always 0: the parts are blended by their alpha
    DialogPart part[kPartCount];
  };

  static constexpr int kStep = 50;  // opacity per frame of a fade
  static constexpr int kDialogChannel = 4;
  static constexpr int kNoChannel = 3;
  static constexpr int kYesChannel = 4;
  static constexpr int kHoverChannel = 2;

  CYesNoManager();
  ~CYesNoManager() override;

  // 1 when the question was answered at once or the dialog opened; 0 when the dialog is
  // already open: then nothing changes (no sound, the open question stays).
  int Ask(int type);
  // 0 when already listed; else lists the dialog with the layout and the pictures (an empty
  // name loads none) and answers 1.
  int Open(const char* basePicture, const char* buttonPicture, const char* questionPicture, const YesNoLayout& layout);
  // Ends the task, releases the pictures, clears the open flag.
  void Close();
  void OnDraw();
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The layout of a type: 1 for types 0 to 14; 0 and an empty layout for any other.
  static int BuildLayout(int type, YesNoLayout* layout);
  // The settings int that switches a type's confirmation off on its own, or -1.
  static int OwnSwitch(int type);

  // 1 from the opening until the dialog has faded out.
  int IsOpen() const { return m_open; }
  // 0 none, 1 yes, 3 no; readable until the next question or a caller clears it.
  int GetAnswer() const { return m_answer; }
  void SetAnswer(int answer) { m_answer = answer; }
  int GetType() const { return m_type; }
  // The questions asked and not refused (an Ask on the open dialog does not count).
  int GetAskCount() const { return m_askCount; }
  int GetOpacity() const { return m_opacity; }
  int IsClosing() const { return m_closing; }
  int IsFadingIn() const { return m_fadeIn; }
  const YesNoLayout& GetLayout() const { return m_layout; }

 private:
  CGameMain* Game() const;
  // Dims the scene by the opacity; the scene is taken from the back buffer whenever someone
  // repainted it since the last frame, so the dim never falls on an already dimmed frame.
  void DimScene(CDirectDrawSurface* back);
  void KeepShownFrame(CDirectDrawSurface* back);
  // Puts the undimmed scene back when nobody repainted it (the frame the dialog closes).
  void RestoreScene(CDirectDrawSurface* back);
  void DrawBase(CDirectDrawSurface* back, int withOpacity);
  void UpdateHover();
  int HitPart(int index, int x, int y) const;

  CDirectDrawSurface m_base;
  CDirectDrawSurface m_buttons;
  CDirectDrawSurface m_questions;
  // The scene under the dialog and the last frame the dialog left in the back buffer.
  CDirectDrawSurface m_scene;
  CDirectDrawSurface m_shown;
  int m_sceneValid = 0;
  int m_type = 0;
  int m_open = 0;
  int m_closing = 0;
  int m_clicked = 0;
  int m_mouseMoved = 0;
  int m_answer = 0;
  int m_previousAnswer = 0;
  int m_opacity = 0;
  YesNoLayout m_layout;
  int m_fadeIn = 0;
  int m_askCount = 0;
};
