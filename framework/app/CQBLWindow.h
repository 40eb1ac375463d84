// The main window, with its registry of message receivers.
#pragma once

#include "framework/app/CMessageReceiver.h"
#include "framework/app/CMessageReceiverList.h"

class CQBLWindow : public CMessageReceiver {
 public:
  // The window property that holds the window object.
  static constexpr const char* kPropertyName = "QBL_CLASS";

  CQBLWindow();
  ~CQBLWindow() override;

  // Registers the class and creates the window: 1 on success, 0 on failure.
  int Create();
  void Destroy();
  BOOL Show(int cmdShow);
  void Center();
  void SetClientSize(int w, int h);
  CMessageReceiverList& GetReceiverList() { return m_receivers; }
  void SetBlockedMessage(UINT message) { m_blockedMessage = message; }
  HWND GetHandle() const { return m_hwnd; }
  int IsDialog() const { return m_dialog; }
  int HasMenu() const { return m_menu; }

  // Answers 0 to every message: the window's own entry in its list does nothing.
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The one window procedure of every window of the program.
  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  int m_dialog = 0;

 private:
  UINT m_blockedMessage = WM_NULL;
  CMessageReceiverList m_receivers;
  HWND m_hwnd = nullptr;
  int m_menu = 0;
};
