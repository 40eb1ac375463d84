/*
 * Copies a picture over the target surface while a flag is on; Toggle flips the flag and OnDraw
 * checks it through IsShowing.
 */
#include "game/ui/CPanicManager.h"

#include "framework/image/CDirectDrawSurface.h"
#include "platform/base/Cp932.h"

CPanicManager::CPanicManager() {
  SetNames("CPanicManager", u8"CPanicManager::【パニックモード】"_sj);
  SetHandler<&CPanicManager::OnDraw>(1);
}

int CPanicManager::Start(CDirectDrawSurface* target, CDirectDrawSurface* picture) {
  m_target = target;
  m_picture = picture;
  // A new start begins uncovered, even if the cover was showing before.
  m_active = 0;
  return CGameTask::Start(kPriority);
}

bool CPanicManager::HasPicture() const { return m_picture && m_picture->GetSurface(); }

int CPanicManager::IsShowing() const {
  return (m_active && HasPicture() && m_target && m_target->GetSurface()) ? 1 : 0;
}

int CPanicManager::Toggle() {
  // Without a picture surface the flag keeps its value, and 0 reports that nothing flipped.
  if (!HasPicture()) return 0;
  m_active = m_active ? 0 : 1;
  return 1;
}

void CPanicManager::OnDraw() {
  // IsShowing has already ruled out a null target or picture.
  if (IsShowing()) m_target->BitBlt(0, 0, kCoverWidth, kCoverHeight, m_picture, 0, 0, 0);
}
