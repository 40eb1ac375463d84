// The mask choice: the hit picture is an ordinary picture in which each clickable region has
// a colour of its own; an entry names a colour, an optional hover picture and a target.
#include <cstring>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"

namespace {

// The hover picture and the position do not count. Black with a label is an entry in use, and so
// is any other colour without one.
bool IsCleared(const MaskChoiceEntry& entry) {
  return entry.red == 0 && entry.green == 0 && entry.blue == 0 && entry.label[0] == '\0' &&
         entry.script[0] == '\0';
}

}  // namespace

// The old picture and its name go first, so every failure leaves neither. The name is stored only
// after the load, and therefore a name in the block means a picture was loaded.
int CGameMain::SetMaskPicture(const char* name) {
  std::memset(m_mask.hitPicture, 0, sizeof m_mask.hitPicture);
  m_maskPicture.Release();
  CGameApp* app = GetGameApp();
  if (!name || name[0] == '\0' || !app) return 0;
  if (!app->LoadImageFile(name, &m_maskPicture)) return 0;
  CopyCut(m_mask.hitPicture, sizeof m_mask.hitPicture, name);
  return 1;
}

// A hover picture that is missing or fails to load is no error: its name stays empty, the position
// is still set and the answer is 1.
int CGameMain::SetMaskEntryPicture(int i, const char* picture, int x, int y) {
  MaskChoiceEntry* entry = GetMaskChoiceEntry(i);
  if (!entry) return 0;
  m_maskHover[i].Release();
  std::memset(entry->hoverPicture, 0, sizeof entry->hoverPicture);
  CGameApp* app = GetGameApp();
  if (picture && picture[0] != '\0' && app && app->LoadSurface(picture, &m_maskHover[i])) {
    CopyCut(entry->hoverPicture, sizeof entry->hoverPicture, picture);
  }
  entry->x = x;
  entry->y = y;
  return 1;
}

// Clearing first also drops the hover picture and position, so SetMaskEntryPicture has to come
// after this call. Colours keep their low eight bits, so 256 becomes 0.
int CGameMain::SetMaskEntry(int i, const char* first, const char* second, int red, int green, int blue) {
  if (!GetMaskChoiceEntry(i)) return 0;
  ClearMaskEntry(i);
  MaskChoiceEntry& entry = m_mask.entries[i];
  entry.red = static_cast<uint8_t>(red);
  entry.green = static_cast<uint8_t>(green);
  entry.blue = static_cast<uint8_t>(blue);
  // With two names the first is the script and the second the label; a single name is a label, and
  // the script stays empty.
  if (second && second[0] != '\0') {
    CopyCut(entry.script, sizeof entry.script, first);
    CopyCut(entry.label, sizeof entry.label, second);
  } else {
    CopyCut(entry.label, sizeof entry.label, first);
  }
  return 1;
}

int CGameMain::ClearMaskEntry(int i) {
  if (i == -1) {
    for (int k = 0; k < MaskChoiceBlock::kEntries; ++k) ClearMaskEntry(k);
    return 1;
  }
  MaskChoiceEntry* entry = GetMaskChoiceEntry(i);
  if (!entry) return 0;
  // The surfaces are kept beside the entries, so resetting the entry alone would leave its picture
  // loaded.
  m_maskHover[i].Release();
  *entry = MaskChoiceEntry{};
  return 1;
}

MaskChoiceEntry* CGameMain::GetMaskChoiceEntry(int i) {
  return (i >= 0 && i < MaskChoiceBlock::kEntries) ? &m_mask.entries[i] : nullptr;
}

CDirectDrawSurface* CGameMain::GetMaskHoverPicture(int i) {
  return (i >= 0 && i < MaskChoiceBlock::kEntries) ? &m_maskHover[i] : nullptr;
}

CGameMain::MaskColour CGameMain::GetMaskColour(const CDIB& picture, int x, int y) {
  MaskColour colour;
  const BYTE* pixel = picture.GetPixelPtr(x, y);
  if (!pixel) return colour;
  // The bytes of a pixel lie in the order blue, green, red.
  colour.blue = pixel[0];
  colour.green = pixel[1];
  colour.red = pixel[2];
  return colour;
}

// A cleared entry (black and no target) would otherwise hit every black pixel and the whole
// outside of the picture; an entry the script set to black still does.
int CGameMain::HitTestMaskChoice(int x, int y) const {
  const MaskColour colour = GetMaskColour(m_maskPicture, x, y);
  // When two entries share a colour, the lower index wins.
  for (int i = 0; i < MaskChoiceBlock::kEntries; ++i) {
    const MaskChoiceEntry& entry = m_mask.entries[i];
    if (IsCleared(entry)) continue;
    if (entry.red == colour.red && entry.green == colour.green && entry.blue == colour.blue) return i;
  }
  return -1;
}

int CGameMain::DrawMaskHover(CDirectDrawSurface* target, int x, int y) {
  if (!m_mask.active || !target) return 0;
  const int hit = HitTestMaskChoice(x, y);
  if (hit < 0) return 0;
  CDirectDrawSurface& picture = m_maskHover[hit];
  if (!HasPicture(&picture)) return 0;
  const MaskChoiceEntry& entry = m_mask.entries[hit];
  target->InnerAlphaBlt(entry.x, entry.y, picture.GetWidth(), picture.GetHeight(), &picture, 0, 0);
  return 1;
}

void CGameMain::ServeMaskChoice() {
  // A release lasts until the click state decays, so this must run before DecayClickState in an
  // update.
  if (!m_mask.active || m_leftClick != kReleased) return;
  const MousePosition p = CMouse::GetPos();
  const int hit = HitTestMaskChoice(CMouse::PosX(p), CMouse::PosY(p));
  if (hit < 0) return;
  const MaskChoiceEntry& entry = m_mask.entries[hit];
  // A region without a label swallows the click and the choice stays open.
  if (entry.label[0] == '\0') return;
  // The choice ends only when the jump succeeds; otherwise the player can click again.
  if (JumpTo(entry.script, entry.label)) m_mask.active = 0;
}
