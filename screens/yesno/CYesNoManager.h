// Stand-in of the yes/no dialog until the screen is built: every question is answered yes at
// once, as the dialog does when confirmations are switched off, so a quit asked for ends the
// game in the next frame; no dialog opens and no sound plays. It keeps the type of the last
// question and how many were asked. Header only: the game core reaches it before the
// screens' library exists.
#pragma once

#include "framework/task/CGameTask.h"
#include "platform/base/Cp932.h"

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

  CYesNoManager() { SetNames("CYesNoManager", u8"CYesNoManager::【YESNOを管理】"_sj); }

  // 1: answered (yes) at once.
  int Ask(int type) {
    m_type = type;
    ++m_askCount;
    m_answer = 1;
    return 1;
  }
  // 1 from the opening until the dialog has faded out; the stand-in never opens.
  int IsOpen() const { return m_open; }
  // 0 none, 1 yes, 3 no; readable until the next question or a caller clears it.
  int GetAnswer() const { return m_answer; }
  void SetAnswer(int answer) { m_answer = answer; }
  int GetType() const { return m_type; }
  int GetAskCount() const { return m_askCount; }

 private:
  int m_type = 0;
  int m_open = 0;
  int m_answer = 0;
  int m_askCount = 0;
};
