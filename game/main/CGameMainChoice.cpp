// The ordinary choice at run time: up to four text buttons, pointed at with the mouse or the
// arrow keys, and the pick that jumps to the entry's target.
#include <cstring>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "game/data/CKidokuManager.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/save/SaveNames.h"
#include "platform/base/Cp932.h"
#include "platform/window/Window.h"

namespace {

// Left edge shared by the four buttons. The hit test counts both edges, so at a width of 480 a
// button answers from x 164 to x 644.
constexpr int kChoiceX = 164;
constexpr int kChoiceFirstY = 210;
// Must stay above the button height of 43. Since the hit test includes the bottom edge, entry 0
// ends at y 253 and entry 1 begins at 255, leaving row 254 free and the rectangles apart.
constexpr int kChoiceStepY = 45;
constexpr int kChoiceTextDown = 8;  // the text sits this far below its button's top
constexpr int kCentreX = 400;

// Stops at the field's end where strlen would run on, because a field filled to its last byte has
// no terminator.
size_t FieldLength(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return n;
}

}  // namespace

// Copies whole characters only, keeping one byte for the terminator: three double-byte characters
// into a field of 4 leave one character, since the second would need byte 3. A null text leaves
// the field empty. The text must not lie inside the field, which is zeroed first.
void CGameMain::CopyCut(char* field, size_t size, const char* text) {
  if (!field || size == 0) return;
  std::memset(field, 0, size);
  if (!text) return;
  const size_t length = std::strlen(text);
  size_t i = 0;
  while (i < length) {
    // A lead byte that ends the text counts as a single byte, so the step never passes the
    // terminator.
    const size_t step = (cp932::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length) ? 2 : 1;
    if (i + step > size - 1) break;
    i += step;
  }
  std::memcpy(field, text, i);
}

int CGameMain::HasPicture(const CDirectDrawSurface* surface) {
  if (!surface) return 0;
  if (surface->GetPixelFormat() == 0) return surface->GetWidth() > 0 ? 1 : 0;
  return surface->GetSurface() ? 1 : 0;
}

// Drops the input and resume flags along with the blocks, so that a key or mouse move noted
// earlier cannot act on the next choice.
void CGameMain::ResetChoices() {
  m_choice = ChoiceBlock{};
  CMessageLayout::ClearBuffer(&m_choiceText);
  m_resumeSkip = 0;
  m_followMouse = 0;
  m_arrowKey = 0;
  ClearMaskEntry(-1);
  m_mask = MaskChoiceBlock{};
  m_maskPicture.Release();
  m_zap = ZapBlock{};
  m_zapDisplay = ZapDisplayState{};
  ClearTarotEntry(-1);
  m_tarotResult = 0;
}

// Entry 3 stands at y 210 + 45 * 3 = 345. A number outside the block gives 0,0, where no button
// stands.
POINT CGameMain::GetChoiceSlotPos(int i) {
  if (i < 0 || i >= ChoiceBlock::kEntries) return POINT{0, 0};
  return POINT{kChoiceX, kChoiceFirstY + kChoiceStepY * i};
}

// Looks at the entries alone, not at the block's own active flag, so OpenChoice can ask before it
// opens the block.
int CGameMain::CountActiveChoices() const {
  int n = 0;
  for (const ChoiceEntry& entry : m_choice.entries) n += entry.active ? 1 : 0;
  return n;
}

// Buttons stand at their entry's own position, so that a deleted entry in the middle leaves
// a gap rather than a button whose text and target belong to another entry.
int CGameMain::HitTestChoiceAt(int x, int y) const {
  int hit = -1;
  for (int i = 0; i < ChoiceBlock::kEntries; ++i) {
    if (!m_choice.entries[i].active) continue;
    const POINT p = GetChoiceSlotPos(i);
    if (CGameApp::PtInRect(x, y, p.x, p.y, kChoiceButtonWidth, kChoiceButtonHeight)) hit = i;
  }
  return hit;
}

int CGameMain::HitTestChoice() const {
  const MousePosition p = CMouse::GetPos();
  return HitTestChoiceAt(CMouse::PosX(p), CMouse::PosY(p));
}

// Counts two bytes as one full-width character: 20 bytes at size 23 are 230 pixels wide, so the
// text starts at 400 - 115 = 285. An odd last byte is left out of the width.
int CGameMain::ChoiceTextX(const char* text) {
  const int length = text ? static_cast<int>(std::strlen(text)) : 0;
  return kCentreX - ((length / 2) * kChoiceTextSize) / 2;
}

int CGameMain::ChoiceCharacters(const char* text, int* offsets, int* xs, int max) {
  if (!text || !offsets || !xs) return 0;
  const int length = static_cast<int>(std::strlen(text));
  const int x = ChoiceTextX(text);
  int count = 0;
  int offset = 0;
  while (offset < length && count < max) {
    offsets[count] = offset;
    // A byte is half a character wide. Multiplying before halving keeps the rounding from adding
    // up: offset 3 at size 23 gives 34, not 3 * 11.
    xs[count] = x + offset * kChoiceTextSize / 2;
    ++count;
    offset += (cp932::IsLeadByte(static_cast<unsigned char>(text[offset])) && offset + 1 < length) ? 2 : 1;
  }
  return count;
}

// Draws the texts once onto a layer of the game's size, which DrawChoices then lays over the
// buttons, and fills m_choiceText, which ServeChoice hands to the backlog.
int CGameMain::RenderChoiceTexts() {
  CDirectDrawSurface* surface = GetSurface(kChoiceTextSurface);
  if (!surface) return 0;
  surface->Release();
  if (surface->Create(CGameApp::kGameWidth, CGameApp::kGameHeight, DDSCAPS_SYSTEMMEMORY) == 0) {
    m_messageLayout.ClearSurface(surface);
  }
  for (int i = 0; i < ChoiceBlock::kEntries; ++i) {
    const ChoiceEntry& entry = m_choice.entries[i];
    if (!entry.active) continue;
    // One byte longer than the field, so that a completely filled text still ends in a zero.
    char text[ChoiceEntry::kTextSize + 1] = {};
    std::memcpy(text, entry.text, FieldLength(entry.text, sizeof entry.text));
    const int y = GetChoiceSlotPos(i).y + kChoiceTextDown;
    // One place per byte is enough, as a character takes at least one byte.
    int offsets[ChoiceEntry::kTextSize];
    int xs[ChoiceEntry::kTextSize];
    const int count = ChoiceCharacters(text, offsets, xs, ChoiceEntry::kTextSize);
    for (int k = 0; k < count; ++k) {
      char character[3] = {};
      const int next = k + 1 < count ? offsets[k + 1] : static_cast<int>(std::strlen(text));
      std::memcpy(character, text + offsets[k], static_cast<size_t>(next - offsets[k]));
      m_messageLayout.DrawEdgedText(surface, character, xs[k], y, kChoiceTextSize, 255, 255, 255);
    }
    CMessageLayout::SetSlotStart(&m_choiceText, i, -1);
    CMessageLayout::SetSlotEnd(&m_choiceText, i, -1);
    CMessageLayout::SetSlotText(&m_choiceText, i, text);
  }
  return 1;
}

// Hidden windows answer 1 even with no choice open, because they are tested first; 0 means nothing
// is open or there is no target.
int CGameMain::DrawChoices(CDirectDrawSurface* target) {
  if (m_windowHidden) return 1;
  if (!m_choice.active || !target) return 0;
  CDirectDrawSurface* parts = GetSurface(kChoicePartsSurface);
  for (int i = 0; i < ChoiceBlock::kEntries; ++i) {
    if (!m_choice.entries[i].active || !HasPicture(parts)) continue;
    const POINT p = GetChoiceSlotPos(i);
    // The parts picture holds two rows, the plain button above and the one for the cursor below.
    const int sy = (i == m_choice.cursor) ? kChoiceButtonHeight : 0;
    target->InnerAlphaBlt(p.x, p.y, kChoiceButtonWidth, kChoiceButtonHeight, parts, 0, sy);
  }
  CDirectDrawSurface* texts = GetSurface(kChoiceTextSurface);
  if (HasPicture(texts)) {
    // Comes after the buttons so that the texts lie on top. The layer already has screen
    // positions, hence 0,0.
    target->InnerAlphaBlt(0, 0, texts->GetWidth(), texts->GetHeight(), texts, 0, 0);
  }
  return 1;
}

int CGameMain::MoveChoiceCursor(int key) {
  if (key != kArrowUp && key != kArrowDown) return m_choice.cursor;
  const int n = ChoiceBlock::kEntries;
  const int cursor = m_choice.cursor;
  const bool fromNone = cursor < 0 || cursor >= n;
  // Tries the neighbours in turn and comes back to the cursor itself at k = n, so a lone entry
  // keeps it. With entries 0 and 2 active, down from 2 tries 3, then finds 0.
  for (int k = 1; k <= n; ++k) {
    int i = 0;
    if (key == kArrowDown) {
      i = fromNone ? k - 1 : (cursor + k) % n;
    } else {
      // Adding n keeps the remainder from going negative: up from 0 gives (0 - 1 + 4) % 4 = 3.
      i = fromNone ? n - k : (cursor - k + n) % n;
    }
    if (m_choice.entries[i].active) {
      m_choice.cursor = i;
      break;
    }
  }
  return m_choice.cursor;
}

int CGameMain::OpenChoice() {
  CMessageLayout::ClearBuffer(&m_choiceText);
  RenderChoiceTexts();
  if (CountActiveChoices() == 0) return kStepContinue;

  // The choice texts stand where the current window stands.
  if (WindowTextState* window = GetWindowText(-1)) {
    const WindowFields from = window_fields::Read(*window);
    WindowFields fields = window_fields::Read(m_choiceText);
    fields.x = from.x;
    fields.y = from.y;
    window_fields::Write(fields, &m_choiceText);
  }
  m_choice.active = 1;
  // Taken before the mouse may be moved below; -1 when it is over no button.
  m_choice.cursor = HitTestChoice();

  CGameApp* app = GetGameApp();
  if (m_settings[kSettingCursorToChoice] && app) {
    RECT r{};
    if (GetWindowRect(app->GetHwnd(), &r)) SetCursorPos(r.left + 166, r.top + 296);
  }
  if (m_settings[kSettingSkipStopsAtChoice]) {
    // m_resumeSkip carries the skip mode across the choice, and ServeChoice starts it again after
    // the pick.
    m_resumeSkip = 0;
  } else if (m_skip) {
    m_resumeSkip = 1;
  }
  // The point that going back to the last choice returns to (refused outside normal play).
  Save(save_names::kSelection);
  return kStepChoice;
}

void CGameMain::ServeChoice() {
  if (!m_choice.active || m_windowHidden) return;
  // The mouse sets the cursor only after a move; a resting mouse would otherwise undo the arrow
  // keys in every frame.
  if (m_followMouse) {
    m_choice.cursor = HitTestChoice();
    m_followMouse = 0;
  }
  MoveChoiceCursor(m_arrowKey);
  m_arrowKey = 0;

  const int cursor = m_choice.cursor;
  // The click picks the entry under the cursor, wherever the mouse is, so an entry reached by key
  // can be clicked too.
  if (m_leftClick != kReleased || cursor < 0 || cursor >= ChoiceBlock::kEntries) return;
  const ChoiceEntry& entry = m_choice.entries[cursor];
  if (!entry.active) return;
  if (CGameApp* app = GetGameApp()) app->GetKidokuManager().SetChoiceRead(entry.flagId);
  // A target whose script cannot be read or whose label is missing is no pick: the choice
  // stays open and can be clicked again.
  if (!JumpTo(entry.script, entry.label)) return;
  m_choice.active = 0;
  ClearWindow(-1);
  // Must come before the buffer is cleared, or the backlog would get no texts.
  AddBacklog(&m_choiceText, nullptr);
  CMessageLayout::ClearBuffer(&m_choiceText);
  if (m_resumeSkip) {
    TryStartSkip();
    m_resumeSkip = 0;
  }
}
