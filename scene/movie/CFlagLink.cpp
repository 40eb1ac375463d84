/*
 * Signals the linked peer once; with no peer, nothing happens.
 */
#include "scene/movie/CFlagLink.h"

void CFlagLink::Release() {
  if (!m_peer) return;
  m_peer->SetFlagB(1);
  m_peer = nullptr;
}
