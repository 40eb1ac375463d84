/*
 * Finds the row under the mouse and sounds it. Test stores the row in m_hovered and PaintSound
 * later compares it with m_previous, so the rows must be tested before painting.
 */
#include "screens/frame/CScreenHover.h"

#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "screens/frame/LayoutRows.h"
#include "screens/yesno/CYesNoManager.h"

int CScreenHover::Test(const LayoutRow* rows, int count, int x, int y, int blocked,
                       const std::function<bool(int)>& offered) {
  m_hovered = 0;
  if (blocked || !rows) return 0;
  // Row 0 stands for no hit. The loop runs on after a hit, so a later overlapping row replaces it.
  for (int row = 1; row < count; ++row) {
    if (offered && !offered(row)) continue;
    if (HitLayoutRow(rows[row], x, y)) m_hovered = row;
  }
  return m_hovered;
}

int CScreenHover::TestMouse(const LayoutRow* rows, int count, const std::function<bool(int)>& offered) {
  CGameApp* app = GetGameApp();
  int blocked = app && app->GetYesNo().IsOpen() ? 1 : 0;
  MousePosition p = CMouse::GetPos();
  return Test(rows, count, CMouse::PosX(p), CMouse::PosY(p), blocked, offered);
}

int CScreenHover::PaintSound(CGameMain* game) {
  if (m_hovered == m_previous) return 0;
  // Remembered even when it is 0, so going 2, 0, 2 sounds row 2 twice.
  m_previous = m_hovered;
  if (m_hovered == 0 || !game) return 0;
  game->PlaySystemSound(kHoverChannel, kHoverSound, 0, 0);
  return 1;
}

void CScreenHover::ClickSound(CGameMain* game) {
  if (game) game->PlaySystemSound(kClickChannel, kClickSound, 0, 0);
}
