// The timed choice: a bar and up to three picture buttons that slide in at the right edge.
// The bar and the buttons are 256 pixels wide at x 768, so on the 800-pixel screen only their
// leftmost 32 pixels show; the blit clips the rest.
#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

constexpr int kAppearMax = 40;
constexpr int kAppearShown = 20;  // from here the buttons slide and react
constexpr int kRestX = 768;
constexpr int kBarY = 251;
constexpr int kBarWidth = 256;
constexpr int kBarHeight = 32;
constexpr int kBarSourceY = 384;
constexpr int kButtonFirstY = 283;
constexpr int kButtonStepY = 74;
constexpr int kButtonWidth = 256;
constexpr int kButtonHeight = 64;
// The bar (at y 384) and the buttons (a row of 64 pixels each, the hovered look at x 256).
constexpr const char* kZapPartsFile = "zap_parts.bmp";

}  // namespace

int CGameMain::ZapButtonX(int slide) { return kRestX + slide * slide; }

int CGameMain::ZapButtonY(int slot) { return kButtonFirstY + kButtonStepY * slot; }

void CGameMain::RebuildZapDisplay() {
  m_zapDisplay = ZapDisplayState{};
  for (int i = 0; i < ZapBlock::kEntries; ++i) {
    m_zapDisplay.rows[i] = m_zap.entries[i].pictureRow;
    m_zapDisplay.shown[i] = m_zap.entries[i].shown;
    m_zapDisplay.slide[i] = m_zap.active ? kZapSlideStart : 0;
  }
  m_zapDisplay.running = m_zap.active ? 1 : 0;
}

int CGameMain::UpdateZap() {
  ZapDisplayState& d = m_zapDisplay;
  // Nothing else reads the bar's and buttons' picture: it is loaded as a run begins (from the
  // script or from a save), before the bar first shows, and kept until the game is torn down.
  // Only the first frame of a run tries, so a game without it is not searched for every frame.
  if (d.running && d.appear == 0) {
    CDirectDrawSurface* parts = GetSurface(kZapPartsSurface);
    CGameApp* app = GetGameApp();
    if (app && parts && !HasPicture(parts)) app->LoadSurface(kZapPartsFile, parts);
  }
  if (d.running) {
    if (d.appear < kAppearMax) ++d.appear;
  } else if (d.appear > 0) {
    --d.appear;
  }
  if (d.appear >= kAppearShown) {
    for (int& slide : d.slide) {
      if (d.running) {
        if (slide > 0) --slide;
      } else {
        ++slide;
      }
    }
  }
  if (!d.running) return 0;
  if (d.hovered >= 0 && d.hovered < ZapBlock::kEntries && m_leftClick == kReleased) {
    const ZapEntry& entry = m_zap.entries[d.hovered];
    ClearWindow(0);
    if (JumpTo(entry.first, entry.label)) {
      d.running = 0;
      m_zap.active = 0;
      for (int& slide : d.slide) slide = 0;
    }
  }
  return 1;
}

int CGameMain::DrawZap(CDirectDrawSurface* target) {
  if (!target) return 0;
  ZapDisplayState& d = m_zapDisplay;
  CDirectDrawSurface* parts = GetSurface(kZapPartsSurface);
  const bool havePicture = HasPicture(parts) != 0;
  if (havePicture && d.appear > 0) {
    if (d.appear < kAppearShown) {
      target->BitBltAlpha(kRestX, kBarY, kBarWidth, kBarHeight, parts, 0, kBarSourceY,
                          d.appear * 256 / kAppearShown);
    } else {
      target->InnerAlphaBlt(kRestX, kBarY, kBarWidth, kBarHeight, parts, 0, kBarSourceY);
    }
  }
  if (d.appear < kAppearShown) return 1;

  d.hovered = -1;
  CGameApp* app = GetGameApp();
  const bool dialogOpen = app && app->GetYesNo().IsOpen();
  const MousePosition mouse = CMouse::GetPos();
  for (int i = 0; i < ZapBlock::kEntries; ++i) {
    if (!d.shown[i]) continue;
    const int x = ZapButtonX(d.slide[i]);
    const int y = ZapButtonY(i);
    if (!dialogOpen &&
        CGameApp::PtInRect(CMouse::PosX(mouse), CMouse::PosY(mouse), x, y, kButtonWidth, kButtonHeight)) {
      d.hovered = i;
    }
    // A row outside the parts picture (a cleared entry) has no button to show.
    if (!havePicture || d.rows[i] < 0 || d.rows[i] > ZapEntry::kMaxRow) continue;
    const int sx = (d.hovered == i) ? kButtonWidth : 0;
    target->InnerAlphaBlt(x, y, kButtonWidth, kButtonHeight, parts, sx, d.rows[i] * kButtonHeight);
  }
  return 1;
}
