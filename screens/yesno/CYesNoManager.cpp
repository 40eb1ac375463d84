/*
 * Asks the player a yes/no question over the running screen and leaves the answer in a member for
 * the caller to collect. Ask either settles the question from the settings or goes through
 * BuildLayout and Open, which list the task and prepare its pictures. From then on OnDraw carries
 * everything forward once per frame: fade in, hover, click, fade out and finally Close. WndProc
 * draws nothing and only sets flags and the answer, which the next OnDraw consumes. Each frame
 * must end with KeepShownFrame, because the next DimScene compares the back buffer with that copy.
 */
#include "screens/yesno/CYesNoManager.h"

#include <cstring>

#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "platform/window/Window.h"

namespace {

constexpr const char* kBasePicture = "dia_parts1.bmp";
constexpr const char* kButtonPicture = "dia_parts2.bmp";
constexpr const char* kQuestionPicture = "dia_parts3.bmp";
constexpr const char* kKeyListPicture = "config_s_cut.bmp";
constexpr const char* kDialogSound = "dialog.ogg";
constexpr const char* kYesSound = "ok.ogg";
constexpr const char* kNoSound = "cancel.ogg";
constexpr const char* kHoverSound = "mouse.ogg";
// Index of the setting that, when 1, moves the mouse cursor as a question opens.
constexpr int kCursorOption = 2;

// The question cell of each type 0 to 13 in the question picture.
constexpr int kQuestionCell[14][2] = {{224, 0},   {0, 0}, {0, 0}, {0, 0},    {0, 0},   {0, 96},  {224, 48},
                                      {224, 144}, {0, 0}, {0, 0}, {224, 96}, {0, 144}, {0, 192}, {0, 48}};

}  // namespace

CYesNoManager::CYesNoManager() {
  SetNames("CYesNoManager", u8"CYesNoManager::【YESNOを管理】"_sj);
  // The only handler registered here, so the fades, the hover and the clicks all advance at the
  // rate of drawing.
  SetHandler<&CYesNoManager::OnDraw>(1);
}

CYesNoManager::~CYesNoManager() = default;

CGameMain* CYesNoManager::Game() const {
  CGameApp* app = GetGameApp();
  return app ? &app->GetGameMain() : nullptr;
}

int CYesNoManager::OwnSwitch(int type) {
  switch (type) {
    case kQuestionLoad:
      return 83;
    case kQuestionSaveEmpty:
      return 82;
    case kQuestionOverwrite:
      return 86;
    case kQuestionQuickSave:
      return 84;
    case kQuestionQuickLoad:
      return 85;
    case kQuestionLastChoice:
      return 87;
    default:
      return -1;
  }
}

int CYesNoManager::BuildLayout(int type, YesNoLayout* layout) {
  if (!layout) return 0;
  *layout = YesNoLayout{};
  // Tested before the range check below, which would refuse it. The other parts stay disabled from
  // the reset, so nothing can be hovered or clicked.
  if (type == kQuestionKeyList) {
    DialogPart& base = layout->part[kPartBase];
    base.enabled = 1;
    base.w = CGameApp::kGameWidth;
    base.h = CGameApp::kGameHeight;
    return 1;
  }
  if (type < 0 || type > kQuestionResetConfig) return 0;
  DialogPart& base = layout->part[kPartBase];
  // The fields run enabled, size, normal, hover and pressed cell, then position. The yes button at
  // (99, 104) inside a base at (224, 210) therefore appears on screen at (323, 314).
  base = DialogPart{1, 352, 180, 0, 0, 0, 0, 0, 0, 224, 210};
  layout->part[kPartYes] = DialogPart{1, 152, 24, 0, 0, 0, 0, 0, 0, 99, 104};
  layout->part[kPartNo] = DialogPart{1, 152, 24, 0, 24, 0, 24, 0, 24, 99, 136};
  DialogPart& question = layout->part[kPartQuestion];
  question = DialogPart{1, 224, 48, 0, 0, 0, 0, 0, 0, 63, 41};
  // The cell depends on the type: 11 takes its text from (0, 144), for example, and always shows
  // it at (63, 41) in the base.
  question.normalX = kQuestionCell[type][0];
  question.normalY = kQuestionCell[type][1];
  return 1;
}

int CYesNoManager::Ask(int type) {
  if (m_open) return 0;
  CGameMain* game = Game();
  if (!game) return 0;
  ++m_askCount;
  int own = OwnSwitch(type);
  // A question settled by its own switch makes no sound and leaves m_type as it was; the general
  // switch below comes after both.
  if (own >= 0 && game->GetSetting(own) == 0) {
    m_answer = kAnswerYes;
    return 1;
  }
  game->PlaySystemSound(kDialogChannel, kDialogSound, 0, 0);
  m_type = type;
  // The general switch reaches types 0 to 9 only. Quick save, quick load, last choice and the
  // configuration reset still ask when it is off, and so does the key list.
  if (game->GetSetting(CGameMain::kSettingConfirm) == 0 && type >= 0 && type <= 9) {
    m_answer = kAnswerYes;
    return 1;
  }
  m_previousAnswer = m_answer;
  YesNoLayout layout;
  BuildLayout(type, &layout);
  const bool keyList = type == kQuestionKeyList;
  if (!keyList && type >= 0 && type <= kQuestionResetConfig && game->GetSetting(kCursorOption) == 1) {
    RECT r{};
    CGameApp* app = GetGameApp();
    // Both calls use screen coordinates, so the 400s count from the window's outer corner, frame
    // and title bar included.
    if (app && GetWindowRect(app->GetHwnd(), &r)) SetCursorPos(r.left + 400, r.top + 400);
  }
  // Makes WndProc ignore mouse releases until OnDraw finds the dialog at full opacity.
  m_fadeIn = 1;
  if (keyList) return Open(kKeyListPicture, "", "", layout);
  return Open(kBasePicture, kButtonPicture, kQuestionPicture, layout);
}

int CYesNoManager::Open(const char* basePicture, const char* buttonPicture, const char* questionPicture,
                        const YesNoLayout& layout) {
  CGameApp* app = GetGameApp();
  if (!app || app->GetTaskList().Contains(this)) return 0;
  m_layout = layout;
  // Any answer but 0 means the task was not listed; nothing has been loaded by then, so there is
  // nothing to release.
  if (CGameTask::Start(kPriority) != 0) return 0;
  if (basePicture && *basePicture) app->LoadSurface(basePicture, &m_base);
  if (buttonPicture && *buttonPicture) app->LoadSurface(buttonPicture, &m_buttons);
  if (questionPicture && *questionPicture) app->LoadSurface(questionPicture, &m_questions);
  const DialogPart& question = m_layout.part[kPartQuestion];
  if (question.enabled && m_base.GetWidth() > 0 && m_questions.GetWidth() > 0) {
    // The question is pasted into the base picture once, so that both fade as one image. Its x and
    // y need no base offset here, as the target is the base itself.
    m_base.BitBlt(question.x, question.y, question.w, question.h, &m_questions, question.normalX, question.normalY, 2);
  }
  CDirectDrawSurface* back = app->GetDraw().GetBackBuffer();
  m_scene.Release();
  m_shown.Release();
  m_sceneValid = 0;
  if (back && back->GetWidth() > 0) {
    // Both copies take the back buffer's size, because DimScene and KeepShownFrame skip a copy
    // whose size differs.
    m_scene.Create(back->GetWidth(), back->GetHeight(), DDSCAPS_SYSTEMMEMORY);
    m_shown.Create(back->GetWidth(), back->GetHeight(), DDSCAPS_SYSTEMMEMORY);
  }
  m_open = 1;
  m_closing = 0;
  m_clicked = 0;
  // Makes the first fully shown frame look under the mouse even if it has not moved since the
  // opening.
  m_mouseMoved = 1;
  m_opacity = 0;
  return 1;
}

// Leaves m_answer and m_type alone, so the caller can still read them after the dialog is gone.
void CYesNoManager::Close() {
  End();
  m_base.Release();
  m_buttons.Release();
  m_questions.Release();
  m_scene.Release();
  m_shown.Release();
  m_sceneValid = 0;
  m_open = 0;
  m_closing = 0;
}

namespace {

// Whether two surfaces of one size and format hold the same pixels.
bool SamePixels(CDirectDrawSurface* a, CDirectDrawSurface* b) {
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() || a->GetPitch() != b->GetPitch() ||
      a->GetPixelFormat() != b->GetPixelFormat()) {
    return false;
  }
  DWORD bits = a->GetSurfaceDesc()->ddpfPixelFormat.dwRGBBitCount;
  // Only the visible bytes of a row count, not the padding up to the pitch: 800 pixels at 24 bits
  // give 2400 bytes. An unusable result falls back to the whole pitch.
  size_t rowBytes = static_cast<size_t>(a->GetWidth()) * ((bits + 7) / 8);
  if (rowBytes == 0 || rowBytes > static_cast<size_t>(a->GetPitch())) rowBytes = static_cast<size_t>(a->GetPitch());
  BYTE* pa = a->Lock();
  // A failed lock counts as different, which makes DimScene take the scene anew.
  if (!pa) return false;
  BYTE* pb = b->Lock();
  bool same = pb != nullptr;
  for (int y = 0; same && y < a->GetHeight(); ++y) {
    size_t offset = static_cast<size_t>(y) * static_cast<size_t>(a->GetPitch());
    same = std::memcmp(pa + offset, pb + offset, rowBytes) == 0;
  }
  if (pb) b->Unlock();
  a->Unlock();
  return same;
}

}  // namespace

void CYesNoManager::DimScene(CDirectDrawSurface* back) {
  const int w = back->GetWidth(), h = back->GetHeight();
  if (m_scene.GetWidth() == w && m_scene.GetHeight() == h) {
    // An unchanged back buffer still holds the dialog's own last frame, so the clean scene is put
    // back before dimming. Otherwise a screen has drawn, and its picture becomes the new scene.
    if (m_sceneValid && SamePixels(back, &m_shown)) {
      back->BitBlt(0, 0, w, h, &m_scene, 0, 0, 0);
    } else {
      m_scene.BitBlt(0, 0, w, h, back, 0, 0, 0);
      m_sceneValid = 1;
    }
  }
  // The dim follows the fade but stays light: at full opacity 255 / 4 gives 63.
  back->BlendColor(m_opacity / 4, 0, 0, 0);
  back->AddDirtyRect(0, 0, w, h);
}

void CYesNoManager::KeepShownFrame(CDirectDrawSurface* back) {
  if (m_shown.GetWidth() == back->GetWidth() && m_shown.GetHeight() == back->GetHeight()) {
    m_shown.BitBlt(0, 0, back->GetWidth(), back->GetHeight(), back, 0, 0, 0);
  }
}

void CYesNoManager::RestoreScene(CDirectDrawSurface* back) {
  if (m_sceneValid && m_scene.GetWidth() == back->GetWidth() && SamePixels(back, &m_shown)) {
    back->BitBlt(0, 0, back->GetWidth(), back->GetHeight(), &m_scene, 0, 0, 0);
  }
  back->AddDirtyRect(0, 0, back->GetWidth(), back->GetHeight());
}

void CYesNoManager::DrawBase(CDirectDrawSurface* back, int withOpacity) {
  const DialogPart& base = m_layout.part[kPartBase];
  if (!base.enabled || m_base.GetWidth() <= 0) return;
  if (withOpacity) {
    back->BitBltAlpha(base.x, base.y, base.w, base.h, &m_base, base.normalX, base.normalY, m_opacity);
  } else {
    back->BitBlt(base.x, base.y, base.w, base.h, &m_base, base.normalX, base.normalY, 2);
  }
}

// Takes screen coordinates and adds the base's position to the part's own. A disabled part is
// never hit.
int CYesNoManager::HitPart(int index, int x, int y) const {
  const DialogPart& part = m_layout.part[index];
  if (!part.enabled) return 0;
  const DialogPart& base = m_layout.part[kPartBase];
  return CGameApp::PtInRect(x, y, base.x + part.x, base.y + part.y, part.w, part.h);
}

// Does nothing unless the mouse moved, which lets a choice made with the arrow keys stand. A move
// off both buttons clears the answer, and the hover sound plays only when the answer changes to a
// button.
void CYesNoManager::UpdateHover() {
  if (m_mouseMoved) {
    m_mouseMoved = 0;
    MousePosition p = CMouse::GetPos();
    int x = CMouse::PosX(p), y = CMouse::PosY(p);
    m_answer = kAnswerNone;
    if (HitPart(kPartYes, x, y)) m_answer = kAnswerYes;
    if (HitPart(kPartNo, x, y)) m_answer = kAnswerNo;
    if (m_answer != m_previousAnswer) {
      m_previousAnswer = m_answer;
      if (m_answer != kAnswerNone) {
        if (CGameMain* game = Game()) game->PlaySystemSound(kHoverChannel, kHoverSound, 0, 0);
      }
    }
  }
}

void CYesNoManager::OnDraw() {
  CGameApp* app = GetGameApp();
  CDirectDrawSurface* back = app ? app->GetDraw().GetBackBuffer() : nullptr;
  if (!back) return;
  if (m_closing) {
    DimScene(back);
    DrawBase(back, 1);
    KeepShownFrame(back);
    // Lowered after drawing: the frames show 255, 205, 155, 105, 55 and 5, and the sixth falls
    // below 0 and closes.
    m_opacity -= kStep;
    if (m_opacity < 0) {
      m_opacity = 0;
      // Must come before Close, which releases the two copies it needs.
      RestoreScene(back);
      Close();
    }
    m_clicked = 0;
    return;
  }
  DimScene(back);
  if (m_opacity < 255) {
    DrawBase(back, 1);
    KeepShownFrame(back);
    // Raised after drawing: six frames show 0 to 250 in steps of 50, then 300 is capped to 255 and
    // the next frame takes input.
    m_opacity += kStep;
    if (m_opacity > 255) m_opacity = 255;
    // Drops clicks made during the fade, so they cannot answer once the dialog is fully shown.
    m_clicked = 0;
    return;
  }
  m_fadeIn = 0;
  DrawBase(back, 0);
  UpdateHover();
  // A click or Return with no button chosen is discarded and the dialog stays open.
  if (m_clicked && m_answer != kAnswerNone) {
    CGameMain* game = Game();
    if (game && m_answer == kAnswerNo) {
      game->PlaySystemSound(kNoChannel, kNoSound, 0, 0);
    } else if (game && m_type != kQuestionQuit) {
      game->PlaySystemSound(kYesChannel, kYesSound, 0, 0);
    }
    // The fade out starts with the next frame; this one still draws the chosen button highlighted.
    m_closing = 1;
  }
  const DialogPart& base = m_layout.part[kPartBase];
  int hovered = m_answer == kAnswerYes ? kPartYes : (m_answer == kAnswerNo ? kPartNo : -1);
  // Only the chosen button is drawn from the button picture. The enabled test matters for the key
  // list, where Escape answers no although there is no such button.
  if (hovered > 0 && m_layout.part[hovered].enabled && m_buttons.GetWidth() > 0) {
    const DialogPart& part = m_layout.part[hovered];
    back->BitBlt(base.x + part.x, base.y + part.y, part.w, part.h, &m_buttons, part.hoverX, part.hoverY, 2);
  }
  KeepShownFrame(back);
  m_clicked = 0;
}

int CYesNoManager::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The key list offers no buttons: the arrows choose nothing there, so that it closes only
  // with Escape or F1.
  const bool keyList = m_type == kQuestionKeyList;
  switch (message) {
    case WM_KEYDOWN:
      if (!keyList && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
        m_answer = wParam == VK_LEFT ? kAnswerYes : kAnswerNo;
        // The keys' choice stands until the mouse really moves again, also when it was made
        // during the fade-in.
        m_mouseMoved = 0;
      }
      return 1;
    case WM_KEYUP:
      if (wParam == VK_RETURN) {
        // Return confirms whatever m_answer holds when the next frame is drawn, whether it came
        // from the arrows or the mouse.
        if (!keyList) m_clicked = 1;
      } else if (wParam == VK_ESCAPE || (keyList && wParam == VK_F1)) {
        m_answer = kAnswerNo;
        // Once shown, the next frame takes this click: a mouse move pending with it must not
        // turn the no into the button under the mouse. While opening the click is dropped,
        // and the first shown frame reads the mouse as usual.
        if (m_opacity >= 255) m_mouseMoved = 0;
        m_clicked = 1;
      }
      return 1;
    case WM_LBUTTONDOWN:
      return 1;
    case WM_LBUTTONUP:
      if (!m_fadeIn && !keyList) m_clicked = 1;
      return 1;
    case WM_MOUSEMOVE:
      m_mouseMoved = 1;
      return CGameTask::WndProc(hwnd, message, wParam, lParam);
    default:
      return CGameTask::WndProc(hwnd, message, wParam, lParam);
  }
}
