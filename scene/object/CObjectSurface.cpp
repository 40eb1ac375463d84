/*
 * Loads and draws the pictures behind one scene object: a base picture, filtered variants of it,
 * frames listed in a CSV file, and an eye animation. Each picture's opacity is learnt while it is
 * loaded or built, so that a draw need not scan its alpha plane. DrawBase, DrawVariant and
 * DrawAnimeFrame end in Draw, where ChooseBlit picks the copy from rate, opacity, scroll mode and
 * alpha. Variants are made from the base and dropped with it, so the order is LoadBase,
 * CreateVariants, BuildVariant. Rate and scroll belong to the surface, while the frame clock is
 * shared with other objects.
 */
#include "scene/object/CObjectSurface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"
#include "scene/object/CAnimation.h"
#include "scene/object/CFrameCsvReader.h"
#include "scene/object/CObjectLoader.h"
#include "scene/object/CSurfaceBank.h"
#include "scene/object/LittleEndian.h"
#include "scene/object/ScrollRecordLayout.h"

namespace {

bool HasPicture(const CDirectDrawSurface& s) { return s.GetSurface() != nullptr; }

// Learnt once per picture: every byte of its plane 255.
int PlaneOpaque(CDirectDrawSurface& picture) {
  const CAlphaPlane* plane = picture.GetAlphaPlane();
  // An empty plane is not opaque; all_of would answer true for no bytes.
  if (plane->IsEmpty()) return 0;
  const BYTE* data = plane->GetData();
  size_t n = static_cast<size_t>(plane->GetWidth()) * plane->GetHeight();
  return std::all_of(data, data + n, [](BYTE b) { return b == 255; }) ? 1 : 0;
}

// 1 when the name's extension (after the last dot of its last part) is `extension` without
// regard to ASCII case.
int HasExtension(const char* name, const char* extension) {
  const char* dot = nullptr;
  for (const char* p = name; *p; ++p) {
    if (*p == '.') dot = p;
    if (*p == '\\' || *p == '/') dot = nullptr;
  }
  if (!dot) return 0;
  const char* e = dot + 1;
  for (; *e && *extension; ++e, ++extension) {
    char c = *e >= 'A' && *e <= 'Z' ? static_cast<char>(*e - 'A' + 'a') : *e;
    if (c != *extension) return 0;
  }
  // Both must end together, so pn and pngx do not match png. The extension has to be given in
  // lower case, as the loop folds just the name.
  return *e == '\0' && *extension == '\0' ? 1 : 0;
}

bool FitsInt(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

// a + b, or false when it leaves the int range.
bool AddInt(int a, int b, int* out) {
  int64_t v = static_cast<int64_t>(a) + b;
  if (!FitsInt(v)) return false;
  *out = static_cast<int>(v);
  return true;
}

int BytesPerPixel(int format) {
  switch (format) {
    case 8888:
      return 4;
    case 888:
      return 3;
    case 565:
    case 555:
      return 2;
    default:
      return 0;
  }
}

// The picture and its plane mirrored left to right.
void Mirror(CDirectDrawSurface& picture) {
  int w = picture.GetWidth(), h = picture.GetHeight();
  int bpp = BytesPerPixel(picture.GetPixelFormat());
  BYTE* bits = bpp ? picture.Lock() : nullptr;
  if (bits) {
    for (int y = 0; y < h; ++y) {
      BYTE* row = bits + static_cast<ptrdiff_t>(y) * picture.GetPitch();
      // Swaps whole pixels and keeps the byte order inside each. In a row of 5, pixel 0 changes
      // with 4 and 1 with 3, and the middle one stays.
      for (int i = 0, j = w - 1; i < j; ++i, --j) std::swap_ranges(row + i * bpp, row + (i + 1) * bpp, row + j * bpp);
    }
    picture.Unlock();
  }
  CAlphaPlane* plane = picture.GetAlphaPlane();
  for (int y = 0; y < plane->GetHeight(); ++y) std::reverse(plane->GetRow(y), plane->GetRow(y) + plane->GetWidth());
}

bool SpeedFits(double v) { return le::FiniteWithin(v, scroll_record_layout::kMaxMagnitude); }

// An offset folded once into 0..size: a speed never exceeds a picture's largest side, so one
// fold brings a wrapped offset back.
double Fold(double offset, int size) {
  // With size 640, 639.5 + 1 = 640.5 becomes 0.5, and -0.5 becomes 639.5.
  if (offset < 0) {
    offset += size;
  } else if (offset >= size) {
    offset -= size;
  }
  return offset;
}

}  // namespace

CObjectSurface::Blit CObjectSurface::ChooseBlit(int zoom, int opacity, int scrolling, int hasAlpha, int opaque,
                                                int topLeftAlpha) {
  if (zoom <= 0) return Blit::kNothing;
  if (zoom == 100) {
    if (scrolling == 1) return Blit::kScrolled;
    if (opacity == 255) return hasAlpha && !opaque ? Blit::kAlphaCopy : Blit::kCopy;
    // At opacity 128 a picture whose first alpha byte is 0 goes on to kZoom, and so does an
    // opacity above 255.
    if (opacity < 255 && topLeftAlpha != 0) return Blit::kBlend;
    return Blit::kZoom;
  }
  // Away from rate 100 the scroll is not used, and a picture with alpha takes kZoomAlpha even when
  // its plane is 255 throughout.
  if (opacity == 255) return hasAlpha ? Blit::kZoomAlpha : Blit::kStretch;
  return Blit::kZoom;
}

CObjectSurface::CObjectSurface(const ObjectServices* services) : m_services(services) {
  SetNames("CObjectSurface", u8"CObjectSurface::【オブジェクトサーフェイスクラス】"_sj);
}

CObjectSurface::~CObjectSurface() = default;

// Also puts the rate back to 100 and ends scrolling, so both have to be set after a load. Of the
// eye, just the sheet goes; its state and record stay.
int CObjectSurface::Reset() {
  ReleaseFrames();
  ReleaseVariants();
  m_base.Release();
  m_baseOpaque = 0;
  m_eyeSheet.Release();
  std::memset(m_pictureName, 0, sizeof m_pictureName);
  m_zoom = 100;
  m_scroll = ScrollRecord{};
  return 1;
}

// Answers 1 even when the picture is missing. The name must not point into this surface's own
// m_pictureName, which Reset zeroes before the name is read.
int CObjectSurface::LoadBase(const char* name) {
  Reset();
  if (!name) return 1;
  // A missing picture keeps its name all the same: the save stores it and loads it again.
  if (m_services && m_services->loader) m_services->loader->LoadSurface(name, &m_base);
  m_baseOpaque = HasPicture(m_base) ? PlaneOpaque(m_base) : 0;
  CFrameCsvReader::CopyName(m_pictureName, sizeof m_pictureName, name);
  return 1;
}

int CObjectSurface::CreateBlank(int width, int height) {
  Reset();
  if (m_base.Create(width, height, DDSCAPS_SYSTEMMEMORY) != 0) return 0;
  m_base.GetAlphaPlane()->Fill(255);
  m_baseOpaque = 1;
  return 1;
}

void CObjectSurface::ReleaseFrames() {
  m_framePictures.reset();
  m_frames.reset();
  m_frameOpaque.reset();
  m_framePictureCount = 0;
  m_frameCount = 0;
  m_animationPresent = 0;
  std::memset(m_secondName, 0, sizeof m_secondName);
}

// Drops the old frames first, so a null name, an unreadable file or one without frames leaves the
// surface with none. The base picture stays, but on success m_pictureName takes the CSV's name.
int CObjectSurface::LoadFrameCsv(const char* name) {
  ReleaseFrames();
  if (!name || !m_services || !m_services->loader) return 0;
  std::vector<BYTE> bytes;
  if (!m_services->loader->ReadFile(name, CObjectLoader::kDataArchive, &bytes)) return 0;
  std::vector<FrameRecord> frames = CFrameCsvReader::Parse(bytes.data(), bytes.size());
  if (frames.empty()) return 0;
  size_t n = frames.size();
  // Three arrays share one index: the record, the frame's own picture and its opacity. make_unique
  // zeroes the flags, so a frame from the bank stays marked as not opaque.
  m_frames = std::make_unique<FrameRecord[]>(n);
  m_framePictures = std::make_unique<CDirectDrawSurface[]>(n);
  m_frameOpaque = std::make_unique<char[]>(n);
  m_frameCount = static_cast<int>(n);
  m_framePictureCount = static_cast<int>(n);
  for (size_t i = 0; i < n; ++i) {
    FrameRecord& frame = m_frames[i];
    frame = frames[i];
    frame.bankIndex = m_services->bank ? m_services->bank->FindByName(frame.name) : -1;
    // The ending decides the source: a bmp or png is loaded into the frame's own picture, and
    // another name is drawn from the bank at bankIndex.
    if (HasExtension(frame.name, "bmp") || HasExtension(frame.name, "png")) {
      m_services->loader->LoadSurface(frame.name, &m_framePictures[i]);
      m_frameOpaque[i] = static_cast<char>(HasPicture(m_framePictures[i]) ? PlaneOpaque(m_framePictures[i]) : 0);
      frame.fromBank = 0;
    } else {
      frame.fromBank = 1;
    }
  }
  m_animationPresent = 1;
  CFrameCsvReader::CopyName(m_pictureName, sizeof m_pictureName, name);
  return 1;
}

void CObjectSurface::SetScroll(int mode, double speedX, double speedY) {
  // One bad speed stops the scroll on both axes. The offsets are kept, so a new speed goes on from
  // the present place.
  if (!SpeedFits(speedX) || !SpeedFits(speedY)) {
    mode = 0;
    speedX = 0.0;
    speedY = 0.0;
  }
  m_scroll.mode = mode;
  m_scroll.speedX = speedX;
  m_scroll.speedY = speedY;
}

// Earlier variants are gone even when the count is refused. A count of 0 is accepted and leaves
// variants marked present with none to index.
int CObjectSurface::CreateVariants(int count) {
  ReleaseVariants();
  if (count < 0 || count > kMaxVariants) return 0;
  m_variantFilters = std::make_unique<FilterRecord[]>(static_cast<size_t>(count));
  m_variantPictures = std::make_unique<CDirectDrawSurface[]>(static_cast<size_t>(count));
  m_variantOpaque = std::make_unique<char[]>(static_cast<size_t>(count));
  m_variantCount = count;
  m_variantPictureCount = count;
  m_variantsPresent = 1;
  return 1;
}

void CObjectSurface::ReleaseVariants() {
  m_variantPictures.reset();
  m_variantFilters.reset();
  m_variantOpaque.reset();
  m_variantPictureCount = 0;
  m_variantCount = 0;
  m_variantsPresent = 0;
}

// Builds the variant in a fixed order: base pixels, alpha, part, mirror, effects, opacity. The
// filter is stored even when the base has no picture, and the answer is then still 1.
int CObjectSurface::BuildVariant(int index, const FilterRecord* filter) {
  if (!filter || index < 0 || index >= m_variantCount) return 0;
  m_variantFilters[static_cast<size_t>(index)] = *filter;
  CDirectDrawSurface& variant = m_variantPictures[static_cast<size_t>(index)];
  m_variantOpaque[static_cast<size_t>(index)] = 0;
  int w = m_base.GetWidth(), h = m_base.GetHeight();
  if (HasPicture(variant) && (variant.GetWidth() != w || variant.GetHeight() != h)) variant.Release();
  if (!HasPicture(variant) && HasPicture(m_base)) variant.Create(w, h, DDSCAPS_SYSTEMMEMORY);
  if (!HasPicture(variant)) return 1;
  variant.BitBlt(0, 0, w, h, &m_base, 0, 0, 0);
  CAlphaPlane* plane = variant.GetAlphaPlane();
  if (m_base.HasAlpha() && !m_base.GetAlphaPlane()->IsEmpty()) {
    plane->Blt(0, 0, w, h, m_base.GetAlphaPlane(), 0, 0, 0);
  } else {
    plane->Fill(255);
  }
  if (filter->partName[0] != '\0' && m_services && m_services->loader) {
    CDirectDrawSurface part;
    if (m_services->loader->LoadSurface(filter->partName, &part)) {
      variant.BitBlt(filter->partX, filter->partY, part.GetWidth(), part.GetHeight(), &part, 0, 0, 2);
    }
  }
  // Comes after the part so that the part is mirrored too: one 4 wide at x 2 on a picture 100 wide
  // ends up at 94 to 97.
  if (filter->reverse == 1) Mirror(variant);
  ApplyFilterEffects(&variant, filter);
  m_variantOpaque[static_cast<size_t>(index)] = static_cast<char>(PlaneOpaque(variant));
  return 1;
}

// Writes just the record; the picture changes with the next BuildVariant.
void CObjectSurface::SetParts(FilterRecord* filter, const char* name, int x, int y) {
  if (!filter) return;
  CFrameCsvReader::CopyName(filter->partName, sizeof filter->partName, name);
  filter->partX = x;
  filter->partY = y;
}

void CObjectSurface::ClearParts(FilterRecord* filter) {
  if (!filter) return;
  std::memset(filter->partName, 0, sizeof filter->partName);
  filter->partX = 0;
  filter->partY = 0;
}

int CObjectSurface::ApplyFilterEffects(CDirectDrawSurface* picture, const FilterRecord* filter) {
  if (!picture || !filter) return 0;
  // The order matters: the negative and the grey work on the picture's own colours, and the tone
  // is laid over them last, so it is neither inverted nor greyed.
  if (filter->negative == 1) picture->Negate();
  if (filter->mono == 1 && m_services && m_services->loader) m_services->loader->GreyFilter(picture);
  if (filter->toneStrength + filter->toneRed + filter->toneGreen + filter->toneBlue != 0) {
    picture->BlendColor(filter->toneStrength, filter->toneRed, filter->toneGreen, filter->toneBlue);
  }
  return 1;
}

int CObjectSurface::LoadEye(const char* name, int x, int y, const FilterRecord* filter) {
  m_eyeState.x = x;
  m_eyeState.y = y;
  int result = 0;
  if (m_services && m_services->animation) result = m_services->animation->Load(&m_eyeState, &m_eyeSheet, name);
  m_eye.loaded = 1;
  CFrameCsvReader::CopyName(m_eye.name, sizeof m_eye.name, name);
  m_eye.x = x;
  m_eye.y = y;
  // The filter is worked into the sheet's pixels, so a later change of filter needs another
  // LoadEye.
  if (result && filter) ApplyFilterEffects(&m_eyeSheet, filter);
  return result;
}

void CObjectSurface::ClearEye() {
  m_eyeState.x = 0;
  m_eyeState.y = 0;
  CAnimation::Clear(&m_eyeState, &m_eyeSheet);
  m_eye = EyeRecord{};
}

// Places the eye relative to the object and skips the draw when a sum leaves the int range. On
// average one call in 100 starts the animation over.
int CObjectSurface::DrawEye(CDirectDrawSurface* target, int x, int y) {
  int result = 0;
  int ex, ey;
  if (m_services && m_services->animation && AddInt(x, m_eyeState.x, &ex) && AddInt(y, m_eyeState.y, &ey)) {
    result = m_services->animation->Draw(&m_eyeState, target, ex, ey, 1);
  }
  // Drawn every frame whether or not an eye is loaded: the generator's sequence depends on it.
  if (crt::rand() % 100 == 0) CAnimation::Reset(&m_eyeState);
  return result;
}

int CObjectSurface::DrawBase(CDirectDrawSurface* target, int x, int y, int opacity) {
  return Draw(target, x, y, &m_base, m_zoom, opacity);
}

int CObjectSurface::DrawVariant(CDirectDrawSurface* target, int x, int y, int index, int opacity) {
  if (!m_variantsPresent || index < 0 || index >= m_variantCount) return 0;
  return Draw(target, x, y, &m_variantPictures[static_cast<size_t>(index)], m_zoom, opacity);
}

int CObjectSurface::DrawAnimeFrame(CDirectDrawSurface* target, int x, int y, int opacity) {
  if (!m_animationPresent || m_frameCount <= 0) return 1;
  if (!m_services || !m_services->clock) return 0;
  FrameClock& clock = *m_services->clock;
  // The clock is shared by objects of different frame counts: an index past this object's
  // frames reads its first frame.
  auto own = [this](int index) { return index >= 0 && index < m_frameCount ? index : 0; };
  // Each draw adds a tick to the shared clock. From tick 0, with duration 3 and a single object on
  // the clock, draws 1 and 2 show frame 0, and draw 3 moves on to frame 1 and shows it. A duration
  // of 0 moves on at each draw.
  if (clock.tick < INT_MAX) clock.tick += 1;
  int index = own(clock.index);
  if (clock.tick >= m_frames[static_cast<size_t>(index)].duration) {
    clock.index = index + 1;
    clock.tick = 0;
    if (clock.index >= m_frameCount) clock.index = 0;
  }
  // When no advance took place, an index past this object's frames stays in the clock for the
  // others.
  index = own(clock.index);
  const FrameRecord& frame = m_frames[static_cast<size_t>(index)];
  CDirectDrawSurface* picture = nullptr;
  if (frame.fromBank == 1) {
    picture = m_services->bank ? m_services->bank->GetSurface(frame.bankIndex) : nullptr;
  } else {
    picture = &m_framePictures[static_cast<size_t>(index)];
  }
  if (!picture) return 0;
  return Draw(target, x, y, picture, m_zoom, opacity);
}

// Finds the picture by its address. One that this surface does not own, such as a bank picture,
// answers 0 and at rate 100 is copied through its alpha.
int CObjectSurface::IsOpaque(const CDirectDrawSurface* picture) const {
  if (picture == &m_base) return m_baseOpaque;
  for (int i = 0; i < m_variantPictureCount; ++i) {
    if (picture == &m_variantPictures[static_cast<size_t>(i)]) return m_variantOpaque[static_cast<size_t>(i)];
  }
  for (int i = 0; i < m_framePictureCount; ++i) {
    if (picture == &m_framePictures[static_cast<size_t>(i)]) return m_frameOpaque[static_cast<size_t>(i)];
  }
  return 0;
}

int CObjectSurface::Draw(CDirectDrawSurface* target, int x, int y, CDirectDrawSurface* picture, int zoom,
                         int opacity) {
  if (!target || !picture || !HasPicture(*target) || !HasPicture(*picture)) return 0;
  // The rate in 1024ths, cut down: 150 gives 1536 and 33 gives 337. Computed in 64 bits because a
  // large rate times 1024 leaves the int range.
  int64_t scale64 = static_cast<int64_t>(zoom) * 1024 / 100;
  const CAlphaPlane* plane = picture->GetAlphaPlane();
  int topLeft = plane->IsEmpty() ? 0 : plane->GetData()[0];
  Blit blit = ChooseBlit(zoom, opacity, m_scroll.mode, picture->HasAlpha(), IsOpaque(picture), topLeft);
  if (blit == Blit::kNothing || !FitsInt(scale64)) return 0;
  int scale = static_cast<int>(scale64);
  int w = picture->GetWidth(), h = picture->GetHeight();
  switch (blit) {
    case Blit::kNothing:
      return 0;
    case Blit::kScrolled:
      return DrawScrolled(target, x, y, picture, scale, opacity);
    case Blit::kCopy:
      // Blending by a plane of 255 everywhere gives the picture itself.
      target->BitBlt(x, y, w, h, picture, 0, 0, 0);
      return 1;
    case Blit::kAlphaCopy:
      target->BitBlt(x, y, w, h, picture, 0, 0, 2);
      return 1;
    case Blit::kBlend:
      target->BlendBlt(target, x, y, w, h, picture, 0, 0, opacity);
      return 1;
    case Blit::kZoomAlpha:
      target->ZoomBltAlpha(x, y, picture, scale);
      // The alpha zoom keeps no dirty rectangle of its own.
      target->AddDirtyRect(0, 0, 1024, 768);
      return 1;
    case Blit::kStretch: {
      int64_t sw = static_cast<int64_t>(w) * zoom / 100, sh = static_cast<int64_t>(h) * zoom / 100;
      if (!FitsInt(sw) || !FitsInt(sh)) return 0;
      target->StretchBlt(x, y, static_cast<int>(sw), static_cast<int>(sh), picture, 0, 0, w, h);
      return 1;
    }
    case Blit::kZoom:
      target->ZoomBlt(x, y, picture, 0, 0, w, h, scale, opacity, 0);
      return 1;
  }
  return 0;
}

int CObjectSurface::DrawScrolled(CDirectDrawSurface* target, int x, int y, CDirectDrawSurface* picture, int scale,
                                 int opacity) {
  // The offset moves on before the draw, by one speed per call. A built variant has the base's
  // size, so the fold fits it too.
  m_scroll.offsetX = Fold(m_scroll.offsetX + m_scroll.speedX, m_base.GetWidth());
  m_scroll.offsetY = Fold(m_scroll.offsetY + m_scroll.speedY, m_base.GetHeight());
  double fx = std::trunc(x + m_scroll.offsetX), fy = std::trunc(y + m_scroll.offsetY);
  // Checked before the cast, because converting a double outside the int range is undefined.
  if (!std::isfinite(fx) || !std::isfinite(fy) || fx < INT_MIN || fx > INT_MAX || fy < INT_MIN || fy > INT_MAX) {
    return 0;
  }
  int X = static_cast<int>(fx), Y = static_cast<int>(fy);
  int w = picture->GetWidth(), h = picture->GetHeight();
  if (opacity != 255) {
    target->ZoomBlt(X, Y, picture, 0, 0, w, h, scale, opacity, 0);
    return 1;
  }
  int mode = picture->HasAlpha() && !IsOpaque(picture) ? 2 : 0;
  target->BitBlt(X, Y, w, h, picture, 0, 0, mode);
  // The second copy fills the gap that the shift leaves: X = 30 with w = 100 puts it at -70,
  // covering 0 to 29, and X = -30 puts it at 70. At 0 there is no gap.
  int64_t u = X == 0 ? 0 : X < 0 ? static_cast<int64_t>(X) + w : static_cast<int64_t>(X) - w;
  int64_t v = Y == 0 ? 0 : Y < 0 ? static_cast<int64_t>(Y) + h : static_cast<int64_t>(Y) - h;
  if (!FitsInt(u) || !FitsInt(v)) return 1;
  if (u != 0) target->BitBlt(static_cast<int>(u), Y, w, h, picture, 0, 0, mode);
  if (v != 0) target->BitBlt(X, static_cast<int>(v), w, h, picture, 0, 0, mode);
  if (u != 0 && v != 0) target->BitBlt(static_cast<int>(u), static_cast<int>(v), w, h, picture, 0, 0, mode);
  return 1;
}

CDirectDrawSurface* CObjectSurface::GetAnimeFrame(int index) {
  if (!m_framePictures || index < 0 || index >= m_frameCount) return nullptr;
  // For a bank frame this is its empty slot, not null.
  return &m_framePictures[static_cast<size_t>(index)];
}

CDirectDrawSurface* CObjectSurface::GetVariant(int index) {
  if (!m_variantPictures || index < 0 || index >= m_variantCount) return nullptr;
  // Points into the array that CreateVariants, ReleaseVariants and Reset free, so it has to be
  // fetched again after those.
  return &m_variantPictures[static_cast<size_t>(index)];
}

const FilterRecord* CObjectSurface::GetVariantFilter(int index) const {
  if (!m_variantFilters || index < 0 || index >= m_variantCount) return nullptr;
  return &m_variantFilters[static_cast<size_t>(index)];
}
