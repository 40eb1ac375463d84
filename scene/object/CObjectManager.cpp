/*
 * Operates on image and zoom records that the caller holds: loading pictures, filtering, moving,
 * rotating and drawing them. Setters mostly just store values; ApplyFilter turns a filter into
 * variant 0 of the surface, and the filtered flag tells Draw to use it. StepMovers writes the
 * position, shake offset, rate and alpha that the next Draw reads, while rotation advances inside
 * Draw itself. A zoom view needs CreateZoom first, then per frame CaptureZoom to fetch the scene
 * and DrawZoom to show it.
 */
#include "scene/object/CObjectManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "framework/image/CDirectDrawSurface.h"
#include "scene/object/CMoveManager.h"

namespace {

// Holds a 64-bit sum at the int limits, so a far position plus a shake offset cannot wrap to the
// opposite side.
int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The angle in the rotation blit's 1024 steps to a turn, truncated toward zero; the blit takes
// it modulo 1024, so the remainder is all that is passed. false for an angle that is not a
// number.
bool AngleSteps(double degrees, int* steps) {
  // 100 degrees is 284.4 and gives 284; 400 degrees is 1137.7, cut to 1137, and leaves a remainder
  // of 113.
  double turns = std::trunc(degrees * 1024.0 * (1.0 / 360.0));
  // Checked before the cast, because converting an infinity or a NaN to int is undefined.
  if (!std::isfinite(turns)) return false;
  *steps = static_cast<int>(std::fmod(turns, 1024.0));
  return true;
}

}  // namespace

// The pointer goes into the caller's array. A bad index gives null, which the methods below accept
// as a record and answer with 0 or an empty result, so the lookup can be passed straight on.
ImageObjectRecord* CObjectManager::GetImage(ImageObjectRecord* array, int count, int index) {
  if (!array || index < 0 || index >= count) return nullptr;
  return &array[index];
}

ZoomObjectRecord* CObjectManager::GetZoom(ZoomObjectRecord* array, int count, int index) {
  if (!array || index < 0 || index >= count) return nullptr;
  return &array[index];
}

// Resets the picture, position, flags and tone, but not the priority, rotation, alpha, shake
// offset or movers: a mover still active keeps running on whatever is loaded next. exists and
// visible end at 0, and the two loads that call this do not raise them again.
int CObjectManager::Init(ImageObjectRecord* record) {
  if (!record) return 0;
  if (record->surface) record->surface->Reset();
  record->exists = 0;
  record->visible = 0;
  record->drawMode = 0;
  record->x = 0;
  record->y = 0;
  record->filter.toneStrength = 0;
  record->filter.toneRed = 0;
  record->filter.toneGreen = 0;
  record->filter.toneBlue = 0;
  if (record->surface) record->surface->SetRate(100);
  CObjectSurface::ClearParts(&record->filter);
  // Runs after the tone and parts are cleared: an empty filter just drops the filtered flag, while
  // anything still set in it gets a variant built.
  ApplyFilter(record, &record->filter, 0);
  if (record->surface) record->surface->ClearEye();
  return 1;
}

int CObjectManager::LoadImage(ImageObjectRecord* record, const char* name) {
  if (!record) return 0;
  Init(record);
  if (record->surface) record->surface->LoadBase(name);
  // Init may have set the flag for a filter that was not empty; clearing it makes Draw show the
  // newly loaded base until a filter is applied again.
  record->filtered = 0;
  // The 1 says only that there was a record, not that the picture was loaded.
  return 1;
}

int CObjectManager::LoadAnime(ImageObjectRecord* record, const char* csvName) {
  if (!record) return 0;
  Init(record);
  // A list that cannot be read leaves no animation; the object then draws nothing.
  if (record->surface) record->surface->LoadFrameCsv(csvName);
  return 1;
}

int CObjectManager::LoadEye(ImageObjectRecord* record, const char* name, int x, int y) {
  if (!record || !record->surface) return 0;
  // The filter goes along only while the object itself is drawn filtered; otherwise null is
  // passed.
  return record->surface->LoadEye(name, x, y, record->filtered ? &record->filter : nullptr);
}

int CObjectManager::ClearEye(ImageObjectRecord* record) {
  if (!record) return 0;
  if (record->surface) record->surface->ClearEye();
  return 1;
}

// Rebuilds the filtered variant and raises the flag. An empty filter also answers 0, but it does
// take effect: the flag drops and Draw returns to the base picture. The filter given is not stored
// in the record, so a later SetParts or ClearParts builds from record->filter instead.
int CObjectManager::ApplyFilter(ImageObjectRecord* record, const FilterRecord* filter, int index) {
  if (!record || !filter) return 0;
  if (filter->IsEmpty()) {
    record->filtered = 0;
    return 0;
  }
  // Only index 0 is accepted, matching the single variant created below and the one Draw asks for.
  if (!record->surface || index != 0) return 0;
  // Copied first: the filter may be the surface's own variant filter, which CreateVariants
  // frees.
  FilterRecord copy = *filter;
  record->surface->CreateVariants(1);
  record->surface->BuildVariant(index, &copy);
  record->filtered = 1;
  return 1;
}

// Stores the tone without rebuilding the variant, so a change shows only after the next
// ApplyFilter. Each value keeps its low 8 bits: 256 becomes 0 and -1 becomes 255.
int CObjectManager::SetRGBA(ImageObjectRecord* record, int r, int g, int b, int a) {
  if (!record) return 0;
  record->filter.toneStrength = static_cast<uint8_t>(a);
  record->filter.toneRed = static_cast<uint8_t>(r);
  record->filter.toneGreen = static_cast<uint8_t>(g);
  record->filter.toneBlue = static_cast<uint8_t>(b);
  return 1;
}

int CObjectManager::SetParts(ImageObjectRecord* record, const char* name, int x, int y) {
  if (!record) return 0;
  CObjectSurface::SetParts(&record->filter, name, x, y);
  ApplyFilter(record, &record->filter, 0);
  return 1;
}

int CObjectManager::ClearParts(ImageObjectRecord* record) {
  if (!record) return 0;
  CObjectSurface::ClearParts(&record->filter);
  // Rebuilds from what is left, such as a tone, or drops the filtered flag when nothing is.
  ApplyFilter(record, &record->filter, 0);
  return 1;
}

int CObjectManager::SetPos(ImageObjectRecord* record, int x, int y) {
  if (!record) return 0;
  record->x = x;
  record->y = y;
  return 1;
}

// The shake offset is added only here and never written into x and y, so a shake cannot drift the
// object from its position.
POINT CObjectManager::GetDrawPos(const ImageObjectRecord* record) {
  if (!record) return POINT{0, 0};
  return POINT{ClampInt(static_cast<int64_t>(record->x) + record->dx),
               ClampInt(static_cast<int64_t>(record->y) + record->dy)};
}

int CObjectManager::SetVisible(ImageObjectRecord* record, int flag) {
  if (!record) return 0;
  record->visible = flag;
  return 1;
}

int CObjectManager::SetVisible(ZoomObjectRecord* record, int flag) {
  if (!record) return 0;
  record->visible = flag;
  return 1;
}

int CObjectManager::SetDrawMode(ImageObjectRecord* record, int mode) {
  if (!record) return 0;
  record->drawMode = mode;
  return 1;
}

int CObjectManager::SetPriority(ImageObjectRecord* record, int priority) {
  if (!record) return 0;
  record->priority = priority;
  return 1;
}

int CObjectManager::SetRate(ImageObjectRecord* record, int percent) {
  if (!record || !record->surface) return 0;
  record->surface->SetRate(percent);
  return 1;
}

// The rate is kept by the surface, not the record; 0 is also the answer when there is no surface.
int CObjectManager::GetRate(const ImageObjectRecord* record) {
  if (!record || !record->surface) return 0;
  return record->surface->GetRate();
}

// The meaning of start depends on the mode: the first angle in degrees for modes 1 and 2, the
// width of the swing in degrees for mode 3. Without reset == 1 the phase and angle carry on, so
// the speed can change in mid-turn without a jump.
int CObjectManager::SetRotate(ImageObjectRecord* record, int mode, double speed, int start, int centreX, int centreY,
                              int reset) {
  // A speed that is not finite would be added into the angle and stay there through later updates.
  if (!record || !std::isfinite(speed)) return 0;
  RotationRecord& r = record->rotation;
  r.mode = mode;
  r.speed = speed;
  r.start = start;
  r.centreX = centreX;
  r.centreY = centreY;
  if (reset == 1) {
    // A swing begins at its middle, angle 0, because start is its amplitude and not a place to
    // begin.
    if (mode == 3) {
      r.phase = 0.0;
      r.angle = 0.0;
      record->drawMode = 2;
      return 1;
    }
    r.phase = start;
    r.angle = start;
  }
  // Mode 0 goes back to the plain picture, also for an object that was showing an animation
  // before.
  record->drawMode = mode != 0 ? 2 : 0;
  return 1;
}

int CObjectManager::UpdateRotate(ImageObjectRecord* record) {
  if (!record) return 0;
  RotationRecord& r = record->rotation;
  switch (r.mode) {
    case 1:
      r.angle -= r.speed;
      break;
    case 2:
      r.angle += r.speed;
      break;
    case 3:
      r.phase += r.speed;
      // Saved swings restart here, not at 2 pi: the small jump is part of how they look.
      if (r.phase >= kSwingRestart) r.phase = 0.0;
      // The phase is in radians and the result in degrees: with start 30 the angle swings between
      // -30 and 30.
      r.angle = std::sin(r.phase) * r.start;
      break;
    default:
      break;
  }
  // One turn is added or taken per call, so a swing at -30 becomes 330. A start of several turns
  // needs several calls to come into range, but AngleSteps takes the remainder, so the drawn angle
  // is right meanwhile.
  if (r.angle < 0.0) r.angle += 360.0;
  if (r.angle >= 360.0) r.angle -= 360.0;
  return 1;
}

int CObjectManager::Draw(ImageObjectRecord* record, CDirectDrawSurface* target) {
  if (!record) return 0;
  int opacity;
  // A running fade comes before the visible flag, so a hidden object can still be seen fading.
  // Once the mover stops, alpha is ignored and visible alone chooses between 255 and nothing.
  if (record->alphaMover.active) {
    opacity = record->alpha;
  } else if (record->visible) {
    opacity = 255;
  } else {
    return 0;
  }
  CObjectSurface* surface = record->surface.get();
  if (!surface) return 0;
  POINT at = GetDrawPos(record);
  switch (record->drawMode) {
    case 0:
      if (record->filtered) return surface->DrawVariant(target, at.x, at.y, 0, opacity);
      return surface->DrawBase(target, at.x, at.y, opacity);
    case 1:
      return surface->DrawAnimeFrame(target, at.x, at.y, opacity);
    case 2: {
      // The angle moves once per draw and before it is used, so the first picture is already one
      // speed step past the start, and drawing twice in a frame turns twice as fast.
      UpdateRotate(record);
      CDirectDrawSurface* base = surface->GetSurface();
      int steps;
      if (!target || !AngleSteps(record->rotation.angle, &steps)) return 0;
      int result = target->RotateBltAlpha(at.x, at.y, base, 0, 0, base->GetWidth(), base->GetHeight(), steps,
                                          1024.0f, record->rotation.centreX, record->rotation.centreY);
      // The blit's result is turned round to fit this class: 0 becomes 1, and anything else
      // becomes 0.
      return result == 0 ? 1 : 0;
    }
    default:
      return 1;
  }
}

// Follows the shaken position like the picture, but looks at neither visible nor the fade.
int CObjectManager::DrawEye(ImageObjectRecord* record, CDirectDrawSurface* target) {
  if (!record || !record->surface) return 0;
  POINT at = GetDrawPos(record);
  return record->surface->DrawEye(target, at.x, at.y);
}

CObjectSurface* CObjectManager::GetObjectSurface(ImageObjectRecord* record) {
  return record ? record->surface.get() : nullptr;
}

int CObjectManager::StepMovers(ImageObjectRecord* record) {
  if (!record) return 0;
  CMoveManager::Step(&record->positionMover, MoverKind::kCurve, &record->x, &record->y);
  // The rate has no field in the record, so the mover works on a copy, which is written back only
  // when the mover ran.
  int rate = GetRate(record), unused = 0;
  if (CMoveManager::Step(&record->rateMover, MoverKind::kCurve, &rate, &unused)) SetRate(record, rate);
  CMoveManager::Step(&record->shakeMover, MoverKind::kShake, &record->dx, &record->dy);
  CMoveManager::Step(&record->alphaMover, MoverKind::kLinear, &record->alpha, &unused);
  return 1;
}

// Unlike Init for images, this leaves exists at 1. The movers, alpha and surface are not touched.
int CObjectManager::InitZoom(ZoomObjectRecord* record) {
  if (!record) return 0;
  record->filter = FilterRecord{};
  record->dstX = record->dstY = record->dstW = record->dstH = 0;
  record->srcX = record->srcY = record->srcW = record->srcH = 0;
  record->visible = 0;
  record->reserved = 0;
  record->exists = 1;
  return 1;
}

int CObjectManager::CreateZoom(ZoomObjectRecord* record) {
  if (!record) return 0;
  // A second call keeps the surface object and only makes its blank picture again.
  if (!record->surface) record->surface = std::make_unique<CObjectSurface>(m_services);
  record->surface->CreateBlank(ZoomObjectRecord::kCaptureWidth, ZoomObjectRecord::kCaptureHeight);
  // InitZoom clears both rectangles, so they have to be set after this call, as
  // CreateZoomWithDefaults does.
  return InitZoom(record);
}

int CObjectManager::CreateZoomWithDefaults(ZoomObjectRecord* record) {
  if (!CreateZoom(record)) return 0;
  // The default rectangles hold a width and height in right and bottom, not edges.
  SetZoomDst(record, kDefaultZoomDst.left, kDefaultZoomDst.top, kDefaultZoomDst.right, kDefaultZoomDst.bottom);
  SetZoomSrc(record, kDefaultZoomSrc.left, kDefaultZoomSrc.top, kDefaultZoomSrc.right, kDefaultZoomSrc.bottom);
  return 1;
}

int CObjectManager::SetZoomDst(ZoomObjectRecord* record, int x, int y, int w, int h) {
  if (!record) return 0;
  record->dstX = x;
  record->dstY = y;
  record->dstW = w;
  record->dstH = h;
  return 1;
}

int CObjectManager::SetZoomSrc(ZoomObjectRecord* record, int x, int y, int w, int h) {
  if (!record) return 0;
  record->srcX = x;
  record->srcY = y;
  record->srcW = w;
  record->srcH = h;
  return 1;
}

// Does nothing while the view is hidden, so the picture keeps its last capture, which DrawZoom
// relies on during a fade.
int CObjectManager::CaptureZoom(ZoomObjectRecord* record, CDirectDrawSurface* scene) {
  if (!record || record->exists != 1 || record->visible != 1 || !record->surface || !scene) return 0;
  CDirectDrawSurface* picture = record->surface->GetSurface();
  // The view never needs more than the capture holds.
  int w = std::min(record->dstW, ZoomObjectRecord::kCaptureWidth);
  int h = std::min(record->dstH, ZoomObjectRecord::kCaptureHeight);
  // The whole source rectangle is stretched into w by h, so a view limited to the capture size
  // shows the same part of the scene, only smaller.
  picture->StretchBlt(0, 0, w, h, scene, record->srcX, record->srcY, record->srcW, record->srcH);
  const FilterRecord& f = record->filter;
  // Negated before the tone is blended, so the tone keeps its own colour instead of being
  // inverted.
  if (f.negative == 1) picture->Negate();
  if (f.toneStrength + f.toneRed + f.toneGreen + f.toneBlue != 0) {
    picture->BlendColor(f.toneStrength, f.toneRed, f.toneGreen, f.toneBlue);
  }
  return 1;
}

int CObjectManager::DrawZoom(ZoomObjectRecord* record, CDirectDrawSurface* target) {
  if (!record || !record->surface || !target) return 0;
  CDirectDrawSurface* picture = record->surface->GetSurface();
  // Also limited by the real size of the picture, which keeps the blits from reading beyond it.
  int w = std::min({record->dstW, ZoomObjectRecord::kCaptureWidth, picture->GetWidth()});
  int h = std::min({record->dstH, ZoomObjectRecord::kCaptureHeight, picture->GetHeight()});
  if (w <= 0 || h <= 0) return 0;
  if (record->alphaMover.active) {
    // The picture captured last, whether or not the view is shown: a fade-out ends on it.
    target->ZoomBlt(record->dstX, record->dstY, picture, 0, 0, w, h, 1024, record->alpha, 0);
    return 1;
  }
  // The same two flags that CaptureZoom asks for, so an unfaded view is drawn only while captures
  // are being taken.
  if (record->exists == 1 && record->visible == 1) {
    target->BitBlt(record->dstX, record->dstY, w, h, picture, 0, 0, 0);
    return 1;
  }
  return 0;
}

// The x and y of a size mover stand for width and height. Each pair has its own mover, so position
// and size can run over different counts, and a pair whose mover is inactive keeps its values.
int CObjectManager::StepZoomMovers(ZoomObjectRecord* record) {
  if (!record) return 0;
  int unused = 0;
  CMoveManager::Step(&record->dstPosMover, MoverKind::kCurve, &record->dstX, &record->dstY);
  CMoveManager::Step(&record->srcPosMover, MoverKind::kCurve, &record->srcX, &record->srcY);
  CMoveManager::Step(&record->dstSizeMover, MoverKind::kCurve, &record->dstW, &record->dstH);
  CMoveManager::Step(&record->srcSizeMover, MoverKind::kCurve, &record->srcW, &record->srcH);
  CMoveManager::Step(&record->alphaMover, MoverKind::kLinear, &record->alpha, &unused);
  return 1;
}
