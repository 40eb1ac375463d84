/*
 * Runs the save and load screen, over the title or over the running game. Begin resets the state,
 * clamps the remembered page and slot and fills the slot panels. Then OnUpdate serves answered
 * questions and finds the hovered row, while OnDraw steps through first, running, leaving and
 * final, painting and handling the click in the running state. A slot click just asks a question
 * and notes the action in m_pending, which ServeQuestions carries out after a yes. Finish closes
 * the screen and, over the title, starts the chosen save or brings the title back.
 */
#include "screens/saveload/CSaveLoad.h"

#include <algorithm>
#include <cstring>

#include "framework/image/CAlphaPlane.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "game/save/SaveNames.h"
#include "platform/base/Cp932.h"
#include "platform/window/Window.h"
#include "screens/frame/LayoutRows.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

constexpr const char* kRowTable = "system5-1.lib";
constexpr int kScreenWidth = 800, kScreenHeight = 600;
// The highlight over the hovered slot's thumbnail: a translucent yellow.
constexpr int kHighlightOffsetY = 10, kHighlightAlpha = 128, kHighlightR = 255, kHighlightG = 242, kHighlightB = 0;
constexpr int kThumbnailW = 120, kThumbnailH = 90;
// The music of the title fades as the chosen game starts.
constexpr DWORD kTitleMusicFade = 1000;

const char* BackgroundPicture(int mode) { return mode == CSaveLoad::kModeSave ? "save_bg.bmp" : "load_bg.bmp"; }
const char* PartsPicture(int mode) { return mode == CSaveLoad::kModeSave ? "save_parts.bmp" : "load_parts.bmp"; }

int DialogOpen() {
  CGameApp* app = GetGameApp();
  return app && app->GetYesNo().IsOpen() ? 1 : 0;
}

}  // namespace

CSaveLoad::CSaveLoad() {
  SetNames("CSaveLoad", u8"CSaveLoad::【セーブロード】"_sj);
  SetHandler<&CSaveLoad::OnUpdate>(0);
  SetHandler<&CSaveLoad::OnDraw>(1);
}

// Terminate and not Close, so that destruction resumes no owner; it does nothing once the screen
// is closed.
CSaveLoad::~CSaveLoad() { Terminate(); }

CGameMain* CSaveLoad::Game() const {
  CGameApp* app = GetGameApp();
  return app ? &app->GetGameMain() : nullptr;
}

// Numbers the files through all pages from 0: slot 2 of page 1 is file kSlots + 2.
std::string CSaveLoad::SlotFileName(int page, int slot) { return save_names::SlotFile(page * kSlots + slot); }

// The upper limit depends on the mode: kQuickPage when loading, kSlotPages - 1 otherwise.
int CSaveLoad::ClampPage(int page, int mode) { return std::clamp(page, 0, mode == kModeLoad ? kQuickPage : kSlotPages - 1); }

int CSaveLoad::ClampSlot(int slot) { return std::clamp(slot, 0, kSlots - 1); }

int CSaveLoad::OpenOverTitle() {
  if (!m_frame.StartWithoutOwner(this, kPriority)) return 0;
  Begin(kModeLoad, 1);
  return 1;
}

void CSaveLoad::Begin(int mode, int overTitle) {
  m_mode = mode;
  m_overTitle = overTitle;
  m_frame.SetState(kStateFirst);
  m_frame.ClearClick();
  m_hover.Reset();
  m_pending = kPendingNone;
  m_pendingTitle = 0;
  m_handedOver = 0;
  std::memset(m_handedOverName, 0, sizeof m_handedOverName);
  m_drawnRow = 0;
  CGameMain* game = Game();
  // The settings come from a file: a page or slot out of range must not name another file.
  m_page = ClampPage(game ? game->GetSetting(CGameMain::kSettingSaveLoadPage) : 0, mode);
  m_selected = ClampSlot(game ? game->GetSetting(CGameMain::kSettingSaveLoadSlot) : 0);
  ReadLayoutRows(kRowTable, m_rows, kRowCount);
  for (int row = 0; row < kRowCount; ++row) {
    // m_hitRows is what the mouse is tested against, m_rows what is drawn. The slots' hit rows get
    // a size of their own in all four groups, while x and y stay the table's.
    m_hitRows[row] = m_rows[row];
    if (row < kRowFirstSlot || row > kRowLastSlot) continue;
    for (LayoutRow::Group& g : m_hitRows[row].state) {
      g.w = kSlotHitWidth;
      g.h = kPanelHeight;
    }
  }
  ReleaseSurfaces();
  for (CDirectDrawSurface& panel : m_panels) {
    // A panel that cannot be created is left out; FillPage and Paint pass over panels without a
    // width.
    if (panel.Create(kPanelWidth, kPanelHeight, DDSCAPS_SYSTEMMEMORY) != 0) continue;
    if (CAlphaPlane* plane = panel.GetAlphaPlane()) {
      plane->Create(kPanelWidth, kPanelHeight);
      plane->FillRect(0, 0, kPanelWidth, kPanelHeight, 255);
    }
  }
  FillPage(m_page);
  if (game) game->SetWeatherVisible(0);
}

void CSaveLoad::LoadPictures() {
  CGameApp* app = GetGameApp();
  if (!app) return;
  // A failed load leaves an empty surface, whose missing width makes Paint clear to black instead.
  if (!app->LoadSurface(BackgroundPicture(m_mode), &m_background)) m_background.Release();
  if (!app->LoadSurface(PartsPicture(m_mode), &m_parts)) m_parts.Release();
}

void CSaveLoad::ReleaseSurfaces() {
  m_background.Release();
  m_parts.Release();
  for (CDirectDrawSurface& panel : m_panels) panel.Release();
}

void CSaveLoad::FillPage(int page) {
  CGameMain* game = Game();
  for (int slot = 0; slot < kSlots; ++slot) {
    CDirectDrawSurface& panel = m_panels[slot];
    if (panel.GetWidth() <= 0) continue;
    // Wipes colour and alpha first, or a slot without a thumbnail would keep the one of the page
    // shown before.
    panel.Clear(0, 0, 0);
    if (CAlphaPlane* plane = panel.GetAlphaPlane()) plane->FillRect(0, 0, kPanelWidth, kPanelHeight, 0);
    if (!game) continue;
    const std::string name = SlotFileName(page, slot);
    if (game->SaveFileReadable(name.c_str())) {
      game->DrawSaveThumbnail(name.c_str(), &panel, 0, kThumbnailY, kThumbnailW, kThumbnailH);
    }
    // Drawn for unreadable files too. The number passed counts from 1: page 0, slot 0 gives 1.
    game->DrawSaveCaption(name.c_str(), &panel, 0, 0, page * kSlots + slot + 1);
  }
  LoadPictures();
}

void CSaveLoad::Close() {
  m_frame.Close(this);
  ReleaseSurfaces();
}

int CSaveLoad::Terminate() {
  if (!m_frame.IsRunning()) return 1;
  m_frame.Terminate(this);
  ReleaseSurfaces();
  return 1;
}

void CSaveLoad::Resume() { CScreenFrame::ResumeScreen(this); }

int CSaveLoad::GetPendingLoad(char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  std::memset(buffer, 0, size);
  if (!m_handedOver) return 0;
  // Copies at most size - 1 characters, so the zeroed buffer stays terminated: a size of 4 takes 3
  // characters. A cut name still answers 1.
  std::memcpy(buffer, m_handedOverName, std::min(size - 1, strnlen(m_handedOverName, sizeof m_handedOverName - 1)));
  return 1;
}

int CSaveLoad::IsOffered(int row) const { return row != kRowQuickPage || m_mode == kModeLoad; }

void CSaveLoad::ServeQuestions() {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game) return;
  CYesNoManager& yesNo = app->GetYesNo();
  if (yesNo.IsOpen()) return;
  if (m_pendingTitle) {
    m_pendingTitle = 0;
    game->SetTitleReturnPending(0);
    if (yesNo.GetAnswer() == CYesNoManager::kAnswerYes) {
      yesNo.SetAnswer(CYesNoManager::kAnswerNone);
      // The return ends this screen with the others, without resuming anyone.
      game->ReturnToTitle();
      return;
    }
  }
  // A question answered no drops its action: a later yes to another question (the quit)
  // must not carry it out.
  const int pending = m_pending;
  m_pending = kPendingNone;
  if (yesNo.GetAnswer() == CYesNoManager::kAnswerYes && pending != kPendingNone) {
    const std::string name = SlotFileName(m_page, m_selected);
    game->SetSaveLoadPosition(m_page, m_selected);
    if (pending == kPendingLoad) {
      m_frame.SetState(kStateLeaving);
      // Over the title the load waits: the name is kept for Finish, which starts the game with it.
      // Over the game it is loaded at once, ahead of the leaving fade.
      if (m_overTitle) {
        std::memset(m_handedOverName, 0, sizeof m_handedOverName);
        std::memcpy(m_handedOverName, name.c_str(), std::min(name.size(), sizeof m_handedOverName - 1));
        m_handedOver = 1;
      } else {
        game->Load(name.c_str());
      }
    } else {
      game->Save(name.c_str());
      // Redraws the panels so that the new save shows; the screen stays open.
      FillPage(m_page);
    }
  }
  yesNo.SetAnswer(CYesNoManager::kAnswerNone);
}

void CSaveLoad::OnUpdate() {
  ServeQuestions();
  // A yes to the title question may have ended this screen in the call above.
  if (!m_frame.IsRunning()) return;
  m_hover.TestMouse(m_hitRows, kRowCount, [this](int row) { return IsOffered(row) != 0; });
}

// Draws a whole frame into the target: the back buffer when running, the new-screen surface for a
// fade. The order decides what covers what: background, hovered row's picture, slot panels, then
// the highlight.
void CSaveLoad::Paint(CDirectDrawSurface* target) {
  CGameMain* game = Game();
  if (!target) return;
  if (game) m_hover.PaintSound(game);
  if (m_background.GetWidth() > 0) {
    target->BitBlt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
  } else {
    target->Clear(0, 0, 0);
  }
  const int hovered = m_hover.GetHovered();
  m_drawnRow = 0;
  if (hovered > 0 && IsOffered(hovered)) {
    const LayoutRow& r = m_rows[hovered];
    const LayoutRow::Group& g = r.state[m_frame.IsPressed() ? LayoutRow::kPressed : LayoutRow::kHover];
    // A state whose source lies at x = -1 has no picture.
    if (g.sx != -1 && m_parts.GetWidth() > 0) {
      target->BitBlt(r.X(), r.Y(), r.W(), r.H(), &m_parts, g.sx, g.sy, 2);
      m_drawnRow = hovered;
    }
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    const LayoutRow& r = m_rows[kRowFirstSlot + slot];
    CDirectDrawSurface& panel = m_panels[slot];
    if (panel.GetWidth() <= 0 || r.W() <= 0) continue;
    target->BitBlt(r.X() + kPanelOffsetX, r.Y() + kPanelOffsetY, kPanelWidth, kPanelHeight, &panel, 0, 0, 2);
  }
  if (hovered >= kRowFirstSlot && hovered <= kRowLastSlot) {
    const LayoutRow& r = m_rows[hovered];
    target->FillRectAlpha(r.X() + kPanelOffsetX, r.Y() + kHighlightOffsetY, kThumbnailW, kThumbnailH, kHighlightAlpha,
                          kHighlightR, kHighlightG, kHighlightB);
  }
}

// Selects the slot even when no question follows. The pending action is set only if Ask accepts,
// so a refused question leaves nothing for a later yes. In load mode an empty slot asks nothing.
void CSaveLoad::ClickSlot(int slot) {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game) return;
  m_selected = ClampSlot(slot);
  const std::string name = SlotFileName(m_page, m_selected);
  const int exists = game->SaveFileExists(name.c_str());
  CYesNoManager& yesNo = app->GetYesNo();
  if (m_mode == kModeSave) {
    if (yesNo.Ask(exists ? CYesNoManager::kQuestionOverwrite : CYesNoManager::kQuestionSaveEmpty)) {
      m_pending = kPendingSave;
    }
  } else if (exists && yesNo.Ask(CYesNoManager::kQuestionLoad)) {
    m_pending = kPendingLoad;
  }
}

void CSaveLoad::ChangePage(int page) {
  CGameApp* app = GetGameApp();
  m_page = ClampPage(page, m_mode);
  FillPage(m_page);
  CDirectDrawSurface* back = app ? app->GetDraw().GetBackBuffer() : nullptr;
  CDirectDrawSurface* to = app ? app->GetWorkSurface(CScreenFrame::kNewScreenSurface) : nullptr;
  CDirectDrawSurface* from = app ? app->GetWorkSurface(CScreenFrame::kOldScreenSurface) : nullptr;
  if (!back || !to || !from) return;
  // The panels already hold the new page here, while the back buffer still shows the old one
  // painted earlier in this OnDraw; the fade runs between the two.
  Paint(to);
  from->BitBlt(0, 0, kScreenWidth, kScreenHeight, back, 0, 0, 0);
  // Start answers 0 for success, and the screen is suspended just then: without a running fade
  // nothing would call Resume to list it again.
  if (m_frame.GetCross().Start<&CSaveLoad::Resume>(kPageFade, back, from, to, nullptr, this) == 0) Suspend(1);
}

void CSaveLoad::HandleClick() {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  const int row = m_hover.GetHovered();
  // Consumed before any return, so a click on empty space does not fire later when a row comes
  // under the mouse.
  m_frame.ClearClick();
  if (!app || !game || row <= 0 || !IsOffered(row)) return;
  if (row >= kRowFirstSlot && row <= kRowLastSlot) {
    // The slots sound nothing of their own: the dialog has its sounds.
    ClickSlot(row - kRowFirstSlot);
    return;
  }
  CScreenHover::ClickSound(game);
  if (row >= kRowFirstPage && row <= kRowQuickPage) {
    // The page rows lie in page order: kRowFirstPage + 2 opens page 2.
    ChangePage(row - kRowFirstPage);
  } else if (row == kRowBack) {
    m_frame.SetState(kStateLeaving);
  } else if (row == kRowTitle) {
    if (app->GetYesNo().Ask(CYesNoManager::kQuestionTitle)) {
      m_pendingTitle = 1;
      game->SetTitleReturnPending(1);
    }
  } else if (row == kRowQuit) {
    app->OnQuitCommand();
  }
}

void CSaveLoad::OnDraw() {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game) return;
  CDirectDrawSurface* back = app->GetDraw().GetBackBuffer();
  switch (m_frame.GetState()) {
    case kStateFirst:
      // Set before the fade, since the next draw comes after Resume has listed the screen again
      // and must go on as running. A fade that fails to start also continues there.
      m_frame.SetState(kStateRunning);
      m_frame.FadeIn<&CSaveLoad::Resume>(this, [this](CDirectDrawSurface* target) { Paint(target); });
      game->SuspendMessageDisplay(1);
      break;
    case kStateRunning:
      if (back) Paint(back);
      if (m_frame.IsClicked()) HandleClick();
      break;
    case kStateLeaving:
      game->SetWeatherVisible(1);
      m_frame.SetState(kStateFinal);
      // Without a fade, over the title or under another parent, the next draw goes straight to
      // Finish; with one, Finish waits until Resume lists the screen again.
      if (!m_overTitle && GetParent() == game) {
        m_frame.FadeOut<&CSaveLoad::Resume>(this, [game, app](CDirectDrawSurface* target) {
          game->DrawGameScreen(target, 1, app->IsMovieEnabled() ? 1 : 0);
        });
      }
      break;
    default:
      Finish();
      break;
  }
}

// The order matters: the over-title flag and the chosen name are copied before Close, and the game
// or the title is started after it, once this screen has ended.
void CSaveLoad::Finish() {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (game) game->SetSaveRequest(0);
  const int overTitle = m_overTitle;
  char name[sizeof m_handedOverName];
  const int load = GetPendingLoad(name, sizeof name);
  Close();
  if (!overTitle || !app || !game) return;
  // The title ended when it opened the screen: a chosen save starts the game with it, and
  // anything else brings the title back at its menu.
  if (load) {
    game->StopSystemSound(0, kTitleMusicFade);
    game->StopSystemSound(1, kTitleMusicFade);
    game->SetGameMode(CGameMain::kModeNormal);
    // A save that fails to start falls through to the title menu.
    if (game->StartFromSave(name)) return;
  }
  app->GetTitle().Start(CTitle::kMenu);
}

int CSaveLoad::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const int dialogOpen = DialogOpen();
  // A right click while fading out or closing must not start the leaving over again.
  const int leaving = m_frame.GetState() == kStateRunning ? kStateLeaving : m_frame.GetState();
  // Outside the running state the current state is passed back in, so OnMessage still consumes a
  // right release but changes nothing. Messages it does not consume, left clicks among them, go on
  // to the task.
  if (m_frame.OnMessage(message, dialogOpen, leaving)) return 1;
  return CGameTask::WndProc(hwnd, message, wParam, lParam);
}
