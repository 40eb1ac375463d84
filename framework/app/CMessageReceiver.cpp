/*
 * Unlinks a dying receiver from its list; marking one removed only sets a flag.
 */
#include "framework/app/CMessageReceiver.h"

#include "framework/app/CMessageReceiverList.h"

CMessageReceiver::CMessageReceiver() = default;

CMessageReceiver::~CMessageReceiver() {
  if (m_list) m_list->Forget(this);
}

int CMessageReceiver::SetRemoved(int flag) {
  m_removed = flag;
  return flag;
}
