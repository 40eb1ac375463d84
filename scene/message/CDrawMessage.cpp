/*
 * Hooks the task to the update and draw phases, and while drawing hands its target surface to
 * whichever layers were set.
 */
#include "scene/message/CDrawMessage.h"

#include "framework/app/CQBLApp.h"
#include "platform/base/Cp932.h"

CDrawMessage::CDrawMessage() {
  SetNames("CDrawMessage", u8"CDrawMessage::【メッセージ表示を管理】"_sj);
  SetHandler<&CDrawMessage::OnUpdate>(0);
  SetHandler<&CDrawMessage::OnDraw>(1);
}

int CDrawMessage::Start(CDirectDrawSurface* surface) {
  m_target = surface;
  return CGameTask::Start(kPriority);
}

int CDrawMessage::Stop() {
  CQBLApp* app = GetApp();
  if (app == nullptr || !app->GetTaskList().Contains(this)) return 1;
  // Parent and callback are dropped before End, so that ending the task notifies nobody.
  SetParent(nullptr);
  ClearEndCallback();
  End();
  return 1;
}

void CDrawMessage::OnDraw() {
  if (m_layers == nullptr) return;
  m_layers->DrawEyes(m_target);
  m_layers->DrawZoomObjects(m_target);
  m_layers->DrawWindows(m_target);
}
