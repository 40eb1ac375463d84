#include "game/ui/CPanicManager.h"

#include "platform/base/Cp932.h"

CPanicManager::CPanicManager() { SetNames("CPanicManager", u8"CPanicManager::【パニックモード】"_sj); }

int CPanicManager::Start(CDirectDrawSurface* target, CDirectDrawSurface* picture) {
  m_target = target;
  m_picture = picture;
  m_active = 0;
  return CGameTask::Start(kPriority);
}
