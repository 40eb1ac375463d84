#include "game/ui/CSystemButtonManager.h"

#include "platform/base/Cp932.h"

CSystemButtonManager::CSystemButtonManager() {
  SetNames("CSystemButtonManager", u8"CSystemButtonManager::【システムボタンを管理】"_sj);
}

int CSystemButtonManager::LoadDefinition(const char* text, size_t size) {
  m_loaded = (text && size > 0) ? 1 : 0;
  return m_loaded;
}

int CSystemButtonManager::SetButtonEnabled(int slot, int value) {
  if (slot != 0) return 0;
  m_barShown = value ? 1 : 0;
  return 1;
}
