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
