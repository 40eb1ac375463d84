// The registry of the receivers of one window, offered every message in registration order.
#pragma once

#include <list>
#include <vector>

#include "framework/app/CMessageReceiver.h"
#include "framework/util/CCriticalSection.h"

class CMessageReceiverList {
 public:
  static constexpr int kMaxReceivers = 256;

  CMessageReceiverList() = default;
  ~CMessageReceiverList();
  CMessageReceiverList(const CMessageReceiverList&) = delete;
  CMessageReceiverList& operator=(const CMessageReceiverList&) = delete;

  // 1 when added (or already listed: then only its removed flag is cleared), 0 when the
  // list is full.
  int Add(CMessageReceiver* receiver, int keep);
  // Offers the message to every receiver that is neither removed nor disabled until one
  // answers non-zero; without such an answer, the window's default procedure answers.
  LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Unlinks the removed receivers.
  void Purge();

  int GetCount() const { return m_count; }
  int Contains(const CMessageReceiver* receiver) const;
  // The receivers in the order they are offered messages.
  std::vector<CMessageReceiver*> Snapshot() const;

 private:
  friend class CMessageReceiver;
  // A receiver being destroyed leaves the list at once (its slot is emptied while a dispatch
  // walks the list, and dropped by the next purge).
  void Forget(CMessageReceiver* receiver);

  CCriticalSection m_lock;
  std::list<CMessageReceiver*> m_receivers;  // null: a receiver destroyed during a dispatch
  int m_count = 0;
  int m_dispatchDepth = 0;
};
