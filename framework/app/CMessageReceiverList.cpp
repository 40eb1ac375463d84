#include "framework/app/CMessageReceiverList.h"

CMessageReceiverList::~CMessageReceiverList() {
  for (CMessageReceiver* r : m_receivers) {
    if (r) r->m_list = nullptr;
  }
}

int CMessageReceiverList::Add(CMessageReceiver* receiver, int keep) {
  if (!receiver) return 0;
  m_lock.Enter();
  if (receiver->m_list == this) {
    receiver->m_removed = 0;
    m_lock.Leave();
    return 1;
  }
  if (m_count >= kMaxReceivers || receiver->m_list) {
    m_lock.Leave();
    return 0;
  }
  receiver->m_keep = keep;
  receiver->m_list = this;
  m_receivers.push_back(receiver);
  ++m_count;
  m_lock.Leave();
  return 1;
}

LRESULT CMessageReceiverList::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  m_lock.Enter();
  ++m_dispatchDepth;
  LRESULT answer = 0;
  // Receivers added during the walk are appended and still offered this message; iterators
  // of the list stay valid because nothing is unlinked until the walk is over.
  for (auto it = m_receivers.begin(); it != m_receivers.end(); ++it) {
    CMessageReceiver* r = *it;
    if (!r || r->m_removed || r->m_disabled) continue;
    answer = r->WndProc(hwnd, message, wParam, lParam);
    if (answer != 0) break;
  }
  --m_dispatchDepth;
  // A dispatch nested in another (a SendMessage from a receiver) leaves the purge to the
  // outermost one, whose walk still stands on the list.
  if (m_dispatchDepth == 0) Purge();
  m_lock.Leave();
  if (answer != 0) return answer;
  if (GetWindowLongA(hwnd, DWLP_DLGPROC) != 0) return 0;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void CMessageReceiverList::Purge() {
  m_lock.Enter();
  for (auto it = m_receivers.begin(); it != m_receivers.end();) {
    CMessageReceiver* r = *it;
    if (!r) {
      it = m_receivers.erase(it);
      continue;
    }
    if (r->m_removed) {
      r->m_removed = 0;
      if (r->m_keep != 1) r->m_disabled = 0;
      r->m_list = nullptr;
      it = m_receivers.erase(it);
      --m_count;
      continue;
    }
    ++it;
  }
  m_lock.Leave();
}

int CMessageReceiverList::Contains(const CMessageReceiver* receiver) const {
  return receiver && receiver->m_list == this ? 1 : 0;
}

void CMessageReceiverList::Forget(CMessageReceiver* receiver) {
  m_lock.Enter();
  for (auto it = m_receivers.begin(); it != m_receivers.end(); ++it) {
    if (*it != receiver) continue;
    if (m_dispatchDepth > 0) {
      *it = nullptr;
    } else {
      m_receivers.erase(it);
    }
    --m_count;
    break;
  }
  receiver->m_list = nullptr;
  m_lock.Leave();
}

std::vector<CMessageReceiver*> CMessageReceiverList::Snapshot() const {
  std::vector<CMessageReceiver*> out;
  for (CMessageReceiver* r : m_receivers) {
    if (r) out.push_back(r);
  }
  return out;
}
