// The top layers of the game screen, drawn by the message display task over the composed
// scene: the blinking eyes, the zoomed views and the three message windows with their text
// reveal, the speaker's name plate and the face picture; and the screens' ways of drawing
// the whole game underneath them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"

namespace {

constexpr int kPlateSize = 22;       // the plate's glyph size and full-width step
constexpr int kPlateHalfStep = 11;   // single-byte characters take half a step
constexpr int kPlateTop = 5;
constexpr int kPlateWidth = 296;     // the rectangle the plate is drawn as
constexpr int kPlateHeight = 42;
constexpr int kStyleSize = 20;
constexpr int kTextSpeedAtOnce = 10;
constexpr int kTextSpeedSteps = 8;   // a cell starts once the counter passes 8 - speed

void MarkRect(CDirectDrawSurface* target, int x, int y, int w, int h) {
  const int left = std::clamp(x, 0, CGameMain::kSceneWidth);
  const int top = std::clamp(y, 0, CGameMain::kSceneHeight);
  const int right = std::clamp(static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, CGameMain::kSceneWidth)), 0,
                               CGameMain::kSceneWidth);
  const int bottom = std::clamp(static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, CGameMain::kSceneHeight)),
                                0, CGameMain::kSceneHeight);
  if (right > left && bottom > top) target->AddDirtyRect(left, top, right, bottom);
}

// The surface's picture at (x, y) by its plane scaled by the opacity; such blits add nothing
// to the dirty rectangle, so the rectangle is marked here.
void BlendPicture(CDirectDrawSurface* target, int x, int y, int w, int h, CDirectDrawSurface* picture, int opacity) {
  if (!picture->GetSurface()) return;
  target->BitBltAlpha(x, y, w, h, picture, 0, 0, opacity);
  MarkRect(target, x, y, w, h);
}

}  // namespace

CGameMain::WindowSurfacePair* CGameMain::GetWindowSurface(int window) {
  if (window == -1) window = m_currentWindow;
  return (window >= 0 && window < kWindowCount) ? &m_windowSurfaces[window] : nullptr;
}

int CGameMain::DrawEyes(CDirectDrawSurface* target) {
  if (!target) return 0;
  for (int i = 0; i < m_imageCount; ++i) CObjectManager::DrawEye(&m_images[i], target);
  return 1;
}

int CGameMain::DrawZoomObjects(CDirectDrawSurface* target) {
  if (!target) return 0;
  for (int i = 0; i < m_zoomCount; ++i) {
    ZoomObjectRecord* zoom = &m_zooms[i];
    CObjectManager::CaptureZoom(zoom, &m_sceneCache);
    if (CObjectManager::DrawZoom(zoom, target)) MarkRect(target, zoom->dstX, zoom->dstY, zoom->dstW, zoom->dstH);
    // The views move on every call, whichever caller draws them.
    CObjectManager::StepZoomMovers(zoom);
  }
  return 1;
}

int CGameMain::DrawWindows(CDirectDrawSurface* target) {
  if (!target) return 0;
  DrawWindow(target, 2);
  DrawWindow(target, 1);
  DrawWindow(target, 0);
  DrawChoices(target);
  DrawZap(target);
  return 1;
}

int CGameMain::DrawWindow(CDirectDrawSurface* target, int window) {
  if (window == -1) window = m_currentWindow;
  WindowTextState* text = GetWindowText(window);
  WindowSurfacePair* pair = GetWindowSurface(window);
  if (!target || !text || !pair) return 0;
  WindowFields fields = window_fields::Read(*text);
  // The fade of this frame: a hide or a show draws one frame at it, then it is spent.
  const int fade = std::clamp(fields.style.fade, 0, 255);
  const int framed = fields.style.frameOff != 1;
  const int opacity = m_settings[kSettingWindowOpacity];
  CDirectDrawSurface* image = &pair->image;
  if (fade > 0) {
    fields.style.fade = 0;
    window_fields::Write(fields, text);
    BlendPicture(target, fields.x, fields.y, image->GetWidth(), image->GetHeight(), image, opacity);
  } else if (framed && !m_windowHidden) {
    BlendPicture(target, fields.x, fields.y, image->GetWidth(), image->GetHeight(), image, opacity);
  }

  if (text->count > 0) {
    ApplyWindowStyle(window);
    m_messageLayout.BlitFade(text, target, fields.x, fields.y, &pair->text, m_windowHidden ? fade : 255);
    MarkRect(target, fields.x, fields.y, kSceneWidth, kSceneHeight);
    RevealText(text);
  }

  if (window == 0 && text->speaker[0] != '\0') {
    CDirectDrawSurface* plate = GetSurface(kNamePlateSurface);
    const int x = m_windowType == 1 ? 40 : 140;
    const int y = m_windowType == 1 ? 516 : 462;
    if (fade > 0) {
      BlendPicture(target, x, y, kPlateWidth, kPlateHeight, plate, (framed && !m_windowHidden) ? 255 - fade : fade);
    } else if (image->GetSurface() && framed && !m_windowHidden) {
      BlendPicture(target, x, y, kPlateWidth, kPlateHeight, plate, 255);
    }
  }

  if (!m_windowHidden && m_facePicture[0] != '\0' && m_settings[kSettingFaceShown] == 1) {
    CDirectDrawSurface* face = GetSurface(kFaceSurface);
    BlendPicture(target, 0, kSceneHeight - face->GetHeight(), face->GetWidth(), face->GetHeight(), face,
                 fade > 0 ? fade : 255);
  }
  return 1;
}

void CGameMain::RevealText(WindowTextState* text) {
  const int count = std::clamp(text->count, 0, WindowTextState::kMaxCells);
  if (text->revealIndex < 0 || text->revealIndex >= count) return;
  // The speed is compared as a signed number: at 9, 8 - speed is -1, which every count
  // passes, so a cell starts each frame as at 8.
  const int speed = m_settings[kSettingTextSpeed];
  if (speed >= kTextSpeedAtOnce) {
    CMessageLayout::ShowAll(text);
  } else {
    ++m_revealCounter;
    if (m_revealCounter > kTextSpeedSteps - speed) {
      CMessageLayout::SetCellFade(text, text->revealIndex, 1);
      text->revealIndex += 1;
      m_revealCounter = 0;
    }
  }
  // The auto delay counts from the moment the last cell begins to show.
  if (text->revealIndex >= count) RestartAutoClock();
}

void CGameMain::DrawNamePlate(const char* name) {
  m_namePlate = name ? name : "";
  ApplyWindowStyle(-1);
  CDirectDrawSurface* plate = GetSurface(kNamePlateSurface);
  if (!plate->GetSurface()) return;
  plate->Clear(0, 0, 0);
  if (plate->GetAlphaPlane()) plate->GetAlphaPlane()->Fill(0);
  const size_t length = m_namePlate.size();
  if (length < 2) return;
  // One character at a time: a name that mixes single and double bytes keeps every
  // character whole.
  int x = 0;
  for (size_t i = 0; i < length;) {
    const int wide = cp932::IsLeadByte(static_cast<unsigned char>(m_namePlate[i])) && i + 1 < length;
    char character[3] = {m_namePlate[i], wide ? m_namePlate[i + 1] : '\0', '\0'};
    m_messageLayout.DrawEdgedText(plate, character, x, kPlateTop, kPlateSize, 0, 0, 0);
    x += wide ? kPlateSize : kPlateHalfStep;
    i += wide ? 2 : 1;
  }
}

void CGameMain::SetWindowHidden(int flag) {
  for (WindowTextState& text : m_windowText) {
    WindowFields fields = window_fields::Read(text);
    if (fields.style.frameOff == 0) {
      fields.style.fade = 255;
      window_fields::Write(fields, &text);
    }
  }
  m_windowHidden = flag ? 1 : 0;
}

int CGameMain::ApplyWindowStyle(int window) {
  WindowTextState* text = GetWindowText(window);
  if (!text) return 0;
  const WindowStyle style = window_fields::Read(*text).style;
  m_messageLayout.SetColor(style.red, style.green, style.blue);
  m_messageLayout.SetFontSize(style.sizes[0]);
  m_messageLayout.SetVertical(style.vertical);
  m_messageLayout.SetFont(GetFaceName().c_str());
  m_messageLayout.SetOrigin(style.originX, style.originY);
  return SetTextOrigin(-1);
}

int CGameMain::SetTextOrigin(int window) {
  WindowTextState* text = GetWindowText(window);
  WindowSurfacePair* pair = GetWindowSurface(window);
  if (!text || !pair) return 0;
  const WindowStyle style = window_fields::Read(*text).style;
  const long long width = static_cast<long long>(pair->image.GetWidth()) - 2LL * style.originX;
  const long long height = static_cast<long long>(pair->image.GetHeight()) - style.originY;
  m_messageLayout.SetArea(style.alignment, static_cast<int>(std::clamp<long long>(width, INT32_MIN, INT32_MAX)),
                          static_cast<int>(std::clamp<long long>(height, INT32_MIN, INT32_MAX)));
  return 1;
}

void CGameMain::ResetWindowStyle(int window) {
  WindowTextState* text = GetWindowText(window);
  if (!text) return;
  WindowFields fields = window_fields::Read(*text);
  WindowStyle& style = fields.style;
  std::memset(style.picture, 0, sizeof style.picture);
  // No window picture until the script turns the frame on.
  style.frameOff = 1;
  const unsigned colour = static_cast<unsigned>(m_settings[kSettingTextColour]);
  style.red = style.red2 = static_cast<uint8_t>(colour);
  style.green = style.green2 = static_cast<uint8_t>(colour >> 8);
  style.blue = style.blue2 = static_cast<uint8_t>(colour >> 16);
  for (int& size : style.sizes) size = kStyleSize;
  style.vertical = 0;
  style.alignment = 0;
  window_fields::Write(fields, text);
}

void CGameMain::ResetWindowStyles() {
  for (int i = 0; i < kWindowCount; ++i) ResetWindowStyle(i);
}

int CGameMain::SetFacePicture(const char* name) {
  std::memset(m_facePicture, 0, sizeof m_facePicture);
  CDirectDrawSurface* face = GetSurface(kFaceSurface);
  if (!name || name[0] == '\0') {
    face->Release();
    return 1;
  }
  if (std::strlen(name) >= sizeof m_facePicture) {
    face->Release();
    return 0;
  }
  std::memcpy(m_facePicture, name, std::strlen(name));
  return m_objectLoader.LoadSurface(name, face);
}

int CGameMain::DrawGameScreen(CDirectDrawSurface* target, int withWindows, int live) {
  if (!target) return 0;
  DrawScene(target, live, 1);
  DrawZoomObjects(target);
  if (withWindows) {
    DrawWindows(target);
    if (CGameApp* app = GetGameApp()) app->GetSystemButtons().Draw(target);
  }
  return 1;
}

int CGameMain::DrawGameScreenNoHighlight(CDirectDrawSurface* target, int withWindows, int live) {
  if (!target) return 0;
  DrawScene(target, live, 0);
  DrawZoomObjects(target);
  if (withWindows) {
    DrawWindows(target);
    if (CGameApp* app = GetGameApp()) app->GetSystemButtons().Draw(target);
  }
  return 1;
}

int CGameMain::DrawGameImage(CDirectDrawSurface* target) {
  if (!target) return 0;
  DrawScene(target, 1, 1);
  DrawZoomObjects(target);
  return 1;
}
