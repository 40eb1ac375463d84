/*
 * Runs the backlog screen as a small state machine driven by its two task handlers and the window
 * messages. Begin takes the pictures while the back buffer still shows what was there before; the
 * first draw lays out the page and fades in, later draws call Paint. Scrolling changes m_top
 * through SetTop, which renders the page surface anew, so Paint only copies finished bands.
 * Leaving takes two draws: one fades out and stops the voices, the next closes the screen.
 */
#include "screens/backlog/CHistory.h"

#include <algorithm>
#include <cstring>

#include "framework/image/CAlphaPlane.h"
#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "platform/base/Cp932.h"
#include "platform/window/Window.h"
#include "screens/frame/LayoutRows.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

constexpr const char* kFramePicture = "backrog.bmp";
constexpr const char* kPartsPicture = "backrog_parts.bmp";
constexpr const char* kRowTable = "system8.lib";
constexpr int kScreenWidth = 800;
constexpr int kThumbSourceX = 32, kThumbSourceY = 60;
constexpr int kIconSourceX = 0, kIconSourceY = 60;
// The band of an entry is cut in steps of this many pixels at the foot of the screen.
constexpr int kBandCut = 20;

int DialogOpen() {
  CGameApp* app = GetGameApp();
  return app && app->GetYesNo().IsOpen() ? 1 : 0;
}

}  // namespace

CHistory::CHistory() {
  SetNames("CHistory", u8"CHistory::【履歴】"_sj);
  SetHandler<&CHistory::OnUpdate>(0);
  SetHandler<&CHistory::OnDraw>(1);
}

CHistory::~CHistory() { Terminate(); }

CGameMain* CHistory::Game() const {
  CGameApp* app = GetGameApp();
  return app ? &app->GetGameMain() : nullptr;
}

int CHistory::GetEntryCount() const {
  CGameMain* game = Game();
  return game ? game->GetBacklog().count : 0;
}

int CHistory::BandHeight(int y) {
  int height = 0;
  for (int h = kBandCut; h <= kBandStep; h += kBandCut) {
    // A band may end exactly at the foot: y 540 + 60 = 600 still gets 60, while y 541 would reach
    // 601 with its third step and keeps 40.
    if (y + h > kScreenHeight) break;
    height = h;
  }
  return height;
}

int CHistory::ThumbY(int top, int count) {
  if (count <= 0) return kThumbTop;
  // Multiplying first keeps the fraction that integer division would lose: top 2 of 3 gives 936 /
  // 3 + 60 = 372. At top == count the thumb stands at its lowest point, 528.
  return top * kThumbTravel / count + kThumbTop;
}

int CHistory::ScrollByRow(int row, int top, int count) {
  // Indexed by the row number itself, so entry 0 only fills the place of row 0, which the range
  // check turns away.
  static constexpr int kSteps[] = {0, -4, -1, 1, 4};
  if (row < kRowFourBack || row > kRowFourForward) return top;
  return std::clamp(top + kSteps[row], 0, std::max(count, 0));
}

void CHistory::Begin() {
  m_frame.SetState(kStateFirst);
  m_frame.ClearClick();
  m_hover.Reset();
  m_count = GetEntryCount();
  // Start has refused an empty backlog, so this is 0 or more. The count is taken once here and the
  // scroll limits stay with it while the screen is open.
  m_top = m_count - 1;
  ReadLayoutRows(kRowTable, m_rows, kRowCount);
  ReleaseSurfaces();
  for (EntryRow& row : m_entries) row = EntryRow{};
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game) return;
  app->LoadSurface(kPartsPicture, &m_parts);
  BuildScreenPicture();
  if (m_page.Create(kScreenWidth, kScreenHeight, DDSCAPS_SYSTEMMEMORY) == 0) {
    // The page is transparent wherever no text is written.
    if (CAlphaPlane* plane = m_page.GetAlphaPlane()) plane->Create(kScreenWidth, kScreenHeight);
  }
  game->StopVoices();
}

// Builds the still background in layers: the back buffer, the scene, the zoom objects and last the
// frame picture on top. m_under is copied separately, without scene or frame, for the fade out.
// Without a back buffer of some width both pictures stay empty, and Paint skips an empty one.
void CHistory::BuildScreenPicture() {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  CDirectDrawSurface* back = app ? app->GetDraw().GetBackBuffer() : nullptr;
  if (!game || !back || back->GetWidth() <= 0) return;
  const int w = back->GetWidth(), h = back->GetHeight();
  if (m_under.Create(w, h, DDSCAPS_SYSTEMMEMORY) == 0) m_under.BitBlt(0, 0, w, h, back, 0, 0, 0);
  if (m_screen.Create(kScreenWidth, kScreenHeight, DDSCAPS_SYSTEMMEMORY) != 0) return;
  m_screen.BitBlt(0, 0, w, h, back, 0, 0, 0);
  game->DrawScene(&m_screen, 1, 1);
  game->DrawZoomObjects(&m_screen);
  CDirectDrawSurface frame;
  if (app->LoadSurface(kFramePicture, &frame)) {
    m_screen.InnerAlphaBlt(0, 0, frame.GetWidth(), frame.GetHeight(), &frame, 0, 0);
  }
}

void CHistory::ReleaseSurfaces() {
  m_screen.Release();
  m_parts.Release();
  m_page.Release();
  m_under.Release();
}

void CHistory::Close() {
  m_frame.Close(this);
  ReleaseSurfaces();
}

// Ends the screen without resuming the owner, unlike Close. The running check makes a repeated
// call, such as the one from the destructor after Close, do nothing.
int CHistory::Terminate() {
  if (!m_frame.IsRunning()) return 1;
  m_frame.Terminate(this);
  ReleaseSurfaces();
  return 1;
}

void CHistory::Resume() { CScreenFrame::ResumeScreen(this); }

void CHistory::LayoutPage() {
  for (EntryRow& row : m_entries) row = EntryRow{};
  CGameMain* game = Game();
  if (!game) return;
  CMessageLayout& layout = game->GetMessageLayout();
  // The rows and the page are cleared before the range check because m_top == m_count is a
  // permitted position: it shows an empty page.
  layout.ClearSurface(&m_page);
  if (m_top < 0 || m_top >= m_count) return;
  const CGameMain::BacklogRing& ring = game->GetBacklog();
  for (int k = 0; k < kPageEntries && k < kEntryRowCount; ++k) {
    const int position = m_top + k;
    const int y = kFirstBandY + kBandStep * k;
    // Entry k takes the band at 60 + 60 k, so eight entries end at 540. The rows not reached keep
    // a band height of 0, which Paint takes as nothing to draw.
    if (position > m_count - 1 || y > kScreenHeight) break;
    const int slot = ring.Slot(position);
    if (slot < 0) break;
    const WindowTextState& entry = ring.entry[slot];
    EntryRow& row = m_entries[k];
    game->ResetTextLayout(entry.vertical);
    layout.RenderSmall(&entry, &m_page, kTextX, y - kTextRise, 0, 0);
    row.bandTop = y;
    for (int v = 0; v < kVoiceCount; ++v) {
      std::memcpy(row.voice[v], ring.voice[slot][v], kVoiceSize);
      // The last byte is forced to zero so that a name filling its whole field still ends within
      // the row's copy.
      row.voice[v][kVoiceSize - 1] = '\0';
      // One voice on any channel is enough for the icon; a click on it plays all that the row
      // holds.
      if (row.voice[v][0]) {
        row.iconX = kIconX;
        row.iconY = y;
      }
    }
    // The buffer is one byte longer than the speaker field and zeroed, so a name that fills the
    // field is still terminated.
    char speaker[WindowTextState::kSpeakerSize + 1] = {};
    std::memcpy(speaker, entry.speaker, WindowTextState::kSpeakerSize);
    if (speaker[0]) layout.DrawStyledText(&m_page, speaker, kNameX, y, kNameSize, 0, 0, 0);
    row.bandHeight = BandHeight(y);
  }
}

void CHistory::SetTop(int top) {
  // The upper limit is the count and not count - 1, which leaves room for the empty page after the
  // newest entry.
  m_top = std::clamp(top, 0, std::max(m_count, 0));
  LayoutPage();
}

void CHistory::PlayVoices(const EntryRow& row) {
  CGameMain* game = Game();
  if (!game) return;
  for (int k = 0; k < kVoiceCount; ++k) {
    if (row.voice[k][0]) game->PlaySystemSound(kFirstVoiceChannel + k, row.voice[k], 0, 0);
  }
}

void CHistory::ClickRow(int row) {
  if (row >= kRowFourBack && row <= kRowFourForward) {
    CScreenHover::ClickSound(Game());
    SetTop(ScrollByRow(row, m_top, m_count));
  } else if (row == kRowClose) {
    // Only the state changes here; the fade out is started by the next OnDraw.
    m_frame.SetState(kStateLeaving);
  }
}

void CHistory::OnUpdate() {
  m_hover.TestMouse(m_rows, kRowCount, [](int row) { return row <= kRowClose; });
}

void CHistory::Paint(CDirectDrawSurface* target) {
  CGameMain* game = Game();
  if (!game || !target) return;
  m_hover.PaintSound(game);
  // With a dialog open the mouse is taken to be at (0, 0), which lies outside every voice icon, so
  // a click meant for the dialog plays nothing here.
  int mx = 0, my = 0;
  if (!DialogOpen()) {
    const MousePosition p = CMouse::GetPos();
    mx = CMouse::PosX(p);
    my = CMouse::PosY(p);
  }
  if (m_screen.GetWidth() > 0) target->BitBlt(0, 0, m_screen.GetWidth(), m_screen.GetHeight(), &m_screen, 0, 0, 0);
  if (m_parts.GetWidth() > 0) {
    target->BitBlt(kThumbX, ThumbY(m_top, m_count), kThumbW, kThumbH, &m_parts, kThumbSourceX, kThumbSourceY, 2);
  }
  const int click = m_frame.IsClicked() && !m_frame.IsPressed();
  for (const EntryRow& row : m_entries) {
    if (row.iconX != 0) {
      if (m_parts.GetWidth() > 0) {
        target->BitBlt(row.iconX, row.iconY, kIconW, kIconH, &m_parts, kIconSourceX, kIconSourceY, 2);
      }
      if (click && CGameApp::PtInRect(mx, my, row.iconX, row.iconY, kIconW, kIconH)) PlayVoices(row);
    }
    if (row.bandHeight > 0 && m_page.GetWidth() > 0) {
      // Source and target share the same y because LayoutPage has already written the text at its
      // screen position.
      target->BitBlt(0, row.bandTop, kScreenWidth, row.bandHeight, &m_page, 0, row.bandTop, 2);
    }
  }
  // This follows the loop because a scroll row rebuilds m_entries, the array being walked there.
  // The new page is seen from the next Paint on.
  if (m_frame.IsClicked()) ClickRow(m_hover.GetHovered());
  // Cleared after both the icons and the rows have looked at the click; otherwise one click would
  // act again on the next frame.
  m_frame.ClearClick();
}

void CHistory::OnDraw() {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game) return;
  switch (m_frame.GetState()) {
    case kStateFirst:
      // The page has to be laid out first, as the fade paints the screen through the callback.
      LayoutPage();
      m_frame.FadeIn<&CHistory::Resume>(this, [this](CDirectDrawSurface* target) { Paint(target); });
      m_frame.SetState(kStateRunning);
      break;
    case kStateRunning:
      Paint(app->GetDraw().GetBackBuffer());
      break;
    case kStateLeaving:
      if (GetParent() == game) {
        // The game's own drawing of its screen is not built yet: what it showed when the
        // screen opened stands for it.
        m_frame.FadeOut<&CHistory::Resume>(this, [this](CDirectDrawSurface* target) {
          if (m_under.GetWidth() > 0) target->BitBlt(0, 0, m_under.GetWidth(), m_under.GetHeight(), &m_under, 0, 0, 0);
        });
      }
      // These are the channels PlayVoices uses, so a replayed voice does not run on after the
      // screen.
      for (int k = 0; k < kVoiceCount; ++k) game->StopSystemSound(kFirstVoiceChannel + k, 0);
      m_frame.SetState(kStateFinal);
      break;
    default:
      Close();
      break;
  }
}

int CHistory::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const int dialogOpen = DialogOpen();
  if (!dialogOpen && m_frame.GetState() == kStateRunning) {
    if (message == WM_KEYDOWN && wParam == VK_PRIOR) {
      SetTop(m_top - 1);
    } else if (message == WM_KEYDOWN && wParam == VK_NEXT) {
      // With 3 entries, top goes from 2 to 3, the empty page, and only the next press leaves.
      if (m_top + 1 > m_count) {
        m_frame.SetState(kStateLeaving);
      } else {
        SetTop(m_top + 1);
      }
    } else if (message == WM_MOUSEWHEEL) {
      // Only the sign of the wheel movement counts: each message moves one entry, however large
      // its delta.
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (delta < 0 && m_top >= m_count) {
        m_frame.SetState(kStateLeaving);
      } else if (delta != 0) {
        SetTop(m_top + (delta < 0 ? 1 : -1));
      }
    }
  }
  // A right click while fading out or closing must not start the leaving over again.
  const int leaving = m_frame.GetState() == kStateRunning ? kStateLeaving : m_frame.GetState();
  if (m_frame.OnMessage(message, dialogOpen, leaving)) return 1;
  return CGameTask::WndProc(hwnd, message, wParam, lParam);
}
