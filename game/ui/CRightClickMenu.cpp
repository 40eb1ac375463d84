/*
 * Keeps the fixed layout of a base picture and six buttons, draws it while open and finds the
 * button under a point. Load copies the layout and has the application read the pictures; Open and
 * Close change just the open flag and the hover state. Draw paints with the hover found by the
 * previous Draw and then looks at the mouse again, so the hover look follows one draw behind.
 */
#include "game/ui/CRightClickMenu.h"

#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"

namespace {

// Screen positions; the parts picture holds the six buttons side by side, normal at source
// y 0 and hovered at source y 50. The base is wider than the game's screen: the blit clips.
constexpr CRightClickMenu::EntryRecord kLayout[CRightClickMenu::kEntryCount] = {
    {0, 0, 0, 0, 0, 0, 1024, 600, 0},        {190, 530, 0, 0, 0, 50, 56, 50, 1},
    {305, 530, 56, 0, 56, 50, 64, 50, 1},    {415, 530, 120, 0, 120, 50, 80, 50, 1},
    {535, 530, 200, 0, 200, 50, 80, 50, 1},  {650, 530, 280, 0, 280, 50, 80, 50, 1},
    {755, 530, 360, 0, 360, 50, 112, 50, 1},
};
// The order matters: the last number of a kLayout row indexes this list, 0 for the base and 1 for
// the buttons.
constexpr const char* kPictureNames[2] = {"menu_base.bmp", "menu_parts.bmp"};

}  // namespace

CRightClickMenu::CRightClickMenu() {
  for (auto& picture : m_pictures) picture = std::make_unique<CDirectDrawSurface>();
}

// Defined here because unique_ptr needs the complete CDirectDrawSurface to delete it, and the
// header just declares the class.
CRightClickMenu::~CRightClickMenu() {
  for (auto& picture : m_pictures) picture->Release();
}

int CRightClickMenu::Load() {
  m_open = 0;
  m_hovered = kNone;
  m_lastHovered = kNone;
  for (int i = 0; i < kEntryCount; ++i) m_entries[i] = kLayout[i];
  if (CGameApp* app = GetGameApp()) {
    for (int i = 0; i < 2; ++i) app->LoadSurface(kPictureNames[i], m_pictures[i].get());
  }
  return 1;
}

int CRightClickMenu::Open() {
  m_open = 1;
  m_hovered = kNone;
  m_lastHovered = kNone;
  return 1;
}

int CRightClickMenu::Close() {
  m_hovered = kNone;
  m_open = 0;
  return 1;
}

const CRightClickMenu::EntryRecord& CRightClickMenu::GetEntry(int n) const {
  // A number out of range falls back to the base entry, so the reference is valid for every n.
  return m_entries[(n >= 0 && n < kEntryCount) ? n : 0];
}

CDirectDrawSurface* CRightClickMenu::GetPicture(int n) const {
  return (n >= 0 && n < 2) ? m_pictures[n].get() : nullptr;
}

int CRightClickMenu::DrawEntry(CDirectDrawSurface* target, int n) {
  if (!target || n < 0 || n >= kEntryCount) return 1;
  const EntryRecord& e = m_entries[n];
  CDirectDrawSurface* picture = GetPicture(e.picture);
  if (!picture || !picture->GetSurface()) return 1;
  const bool hover = n == m_hovered;
  target->BitBlt(e.x, e.y, e.width, e.height, picture, hover ? e.hoverX : e.sourceX, hover ? e.hoverY : e.sourceY, 2);
  return 1;
}

int CRightClickMenu::EntryAt(int x, int y) const {
  // The search starts after the base, whose 1024 by 600 rectangle would otherwise answer for
  // nearly every point.
  for (int n = kSave; n <= kQuit; ++n) {
    const EntryRecord& e = m_entries[n];
    if (CGameApp::PtInRect(x, y, e.x, e.y, e.width, e.height)) return n;
  }
  return kNone;
}

int CRightClickMenu::Draw(CDirectDrawSurface* target) {
  if (!m_open) return 0;
  for (int n = 0; n < kEntryCount; ++n) DrawEntry(target, n);
  MousePosition pos = CMouse::GetPos();
  m_hovered = EntryAt(CMouse::PosX(pos), CMouse::PosY(pos));
  // Leaving for empty space keeps m_lastHovered, so coming back to the same button is silent until
  // another button is hovered or Open or Load resets it.
  if (m_hovered != kNone && m_hovered != m_lastHovered) {
    m_lastHovered = m_hovered;
    if (CGameApp* app = GetGameApp()) app->GetGameMain().PlaySystemSound(2, "mouse.ogg", 0, 0);
  }
  return 1;
}
