// Base of every object that sees window messages.
#pragma once

#include <string>

#include "platform/window/Window.h"

class CMessageReceiverList;

class CMessageReceiver {
 public:
  CMessageReceiver();
  virtual ~CMessageReceiver();
  // Non-zero ends the dispatch of the message and becomes the window procedure's answer.
  virtual int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;

  int SetRemoved(int flag);
  int IsRemoved() const { return m_removed; }
  void SetDisabled(int flag) { m_disabled = flag; }
  int IsDisabled() const { return m_disabled; }
  int GetKeep() const { return m_keep; }
  const std::string& GetClassNameText() const { return m_className; }

 protected:
  void SetClassNameText(const char* name) { m_className = name; }

 private:
  friend class CMessageReceiverList;
  std::string m_className = "Default Name";
  int m_removed = 0;
  int m_disabled = 0;
  int m_keep = 0;
  // The list this receiver is in, so that a receiver destroyed while listed (an owned task
  // deleted after its last frame) leaves the list before its memory goes.
  CMessageReceiverList* m_list = nullptr;
};
