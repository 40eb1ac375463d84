// Stand-in of the title screen until it is built: start-up starts it, and it stays listed at
// the screens' priority with the mode it was started in; it shows no logo, picture or menu.
// Header only: the game core reaches it before the screens' library exists.
#pragma once

#include "framework/task/CGameTask.h"
#include "platform/base/Cp932.h"

class CTitle : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0x80000000u;
  enum Mode { kBoot = 0, kMenu = 1, kSpecialMenu = 2 };

  CTitle() { SetNames("CTitle", u8"CTitle::【タイトル】"_sj); }

  int Start(int mode) {
    m_mode = mode;
    ++m_startCount;
    return CGameTask::Start(kPriority);
  }
  int GetMode() const { return m_mode; }
  int GetStartCount() const { return m_startCount; }

 private:
  int m_mode = kBoot;
  int m_startCount = 0;
};
