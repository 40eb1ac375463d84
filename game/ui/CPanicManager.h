// Stand-in of the panic cover until it is built: it takes its place in the task list at
// start-up and answers whether the cover shows; it draws no picture. The cover's switch is the
// one thing the rest of the program asks of it.
#pragma once

#include "framework/task/CGameTask.h"

class CDirectDrawSurface;

class CPanicManager : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0xFFFFFFFDu;

  CPanicManager();
  // Listed after every task but the display's; the cover is off.
  int Start(CDirectDrawSurface* target, CDirectDrawSurface* picture);
  int IsActive() const { return m_active; }
  void SetActive(int flag) { m_active = flag ? 1 : 0; }

 private:
  int m_active = 0;
  CDirectDrawSurface* m_target = nullptr;
  CDirectDrawSurface* m_picture = nullptr;
};
