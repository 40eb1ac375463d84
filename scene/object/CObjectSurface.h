// The pictures of one image or zoom object: the base picture, filter variants built from it
// (part picture, negative, grey, tone, mirror), a frame animation from a CSV list, a blinking
// eye, a zoom percentage and wrap-around scrolling. It draws one picture onto a target with
// the blit that fits the zoom, the opacity and the picture's alpha (ChooseBlit).
//
// Every picture is decoded once, when it is loaded or built; whether its plane is wholly
// opaque is learnt then too, so that an opaque unzoomed picture is drawn as a plain copy.
#pragma once

#include <memory>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CGameTask.h"
#include "scene/object/AnimationState.h"
#include "scene/object/EyeRecord.h"
#include "scene/object/FilterRecord.h"
#include "scene/object/FrameRecord.h"
#include "scene/object/ObjectServices.h"
#include "scene/object/ScrollRecord.h"

class CObjectSurface : public CGameTask {
 public:
  static constexpr int kNameSize = 260;
  static constexpr int kMaxVariants = 16;

  // The blit rules, in the order they are tried.
  enum class Blit {
    kNothing,       // no surface on either side, or a zoom of 0 or less
    kScrolled,      // zoom 100 with scrolling: the wrapped tiles
    kCopy,          // zoom 100, opacity 255, an opaque picture
    kAlphaCopy,     // zoom 100, opacity 255, blended by the picture's plane
    kBlend,         // zoom 100, opacity below 255, top-left plane byte not 0: whole rectangle
    kZoomAlpha,     // zoomed, opacity 255, picture with alpha: the filtered alpha zoom
    kStretch,       // zoomed, opacity 255, picture without alpha
    kZoom,          // everything else: the zoom blit with the opacity
  };
  static Blit ChooseBlit(int zoom, int opacity, int scrolling, int hasAlpha, int opaque, int topLeftAlpha);

  explicit CObjectSurface(const ObjectServices* services);
  ~CObjectSurface() override;

  // Reset, then the named picture from the picture archives; the name is kept as the picture
  // name even when the picture is missing (saves store it). 1.
  int LoadBase(const char* name);
  // Reads a frame-animation list from the data archive and loads its file pictures: 1, or 0
  // when the file cannot be read or holds no frame line.
  int LoadFrameCsv(const char* name);
  // Reset, then an empty picture of that size in system memory whose plane is all 255: 1, or
  // 0 when it cannot be made.
  int CreateBlank(int width, int height);
  // Frames, variants, base picture and eye sheet released, the name cleared, zoom 100,
  // scrolling off and at 0. 1.
  int Reset();

  void SetRate(int percent) { m_zoom = percent; }
  int GetRate() const { return m_zoom; }
  // Mode and speeds; the offsets stay. Speeds that are not finite or beyond a picture's
  // largest side stop the scrolling.
  void SetScroll(int mode, double speedX, double speedY);
  int GetScrollMode() const { return m_scroll.mode; }
  ScrollRecord* GetScrollInfo() { return &m_scroll; }
  EyeRecord* GetEyeInfo() { return &m_eye; }

  // Replaces the variant table by `count` empty variants (0..kMaxVariants): 1, or 0 for a
  // count outside that range.
  int CreateVariants(int count);
  // Variant `index` from the base picture and the filter: copy, part picture over it, mirror,
  // then the effects. 1; 0 for an index without a variant.
  int BuildVariant(int index, const FilterRecord* filter);
  void ReleaseVariants();
  // The part picture name (cut to 259 bytes of whole characters) and position of a filter.
  static void SetParts(FilterRecord* filter, const char* name, int x, int y);
  static void ClearParts(FilterRecord* filter);
  // Negative, grey and tone on the picture, in that order. 1.
  int ApplyFilterEffects(CDirectDrawSurface* picture, const FilterRecord* filter);

  // Loads the eye animation drawn at (x, y) from the object's drawing point. When `filter`
  // is given (the object is filtered) its effects are applied to the eye's sheet. The load's
  // result: 1, or 0 when the definition cannot be read.
  int LoadEye(const char* name, int x, int y, const FilterRecord* filter);
  void ClearEye();
  // Draws the eye at (x, y) + its offset and advances it; one time in a hundred (by the
  // game's generator) it restarts, so blinks come at random intervals.
  int DrawEye(CDirectDrawSurface* target, int x, int y);

  int DrawBase(CDirectDrawSurface* target, int x, int y, int opacity);
  int DrawVariant(CDirectDrawSurface* target, int x, int y, int index, int opacity);
  // Advances the shared frame clock and draws the frame it names (frame 0 when the clock
  // stands past this object's frames). 1 also without an animation; 0 for a frame with no
  // picture.
  int DrawAnimeFrame(CDirectDrawSurface* target, int x, int y, int opacity);
  // The one drawing routine: 1 when a blit was made, 0 when nothing was drawn.
  int Draw(CDirectDrawSurface* target, int x, int y, CDirectDrawSurface* picture, int zoom, int opacity);

  const char* GetFileName() const { return m_pictureName; }
  const char* GetSecondName() const { return m_secondName; }
  CDirectDrawSurface* GetSurface() { return &m_base; }
  CDirectDrawSurface* GetAnimeFrame(int index);
  CDirectDrawSurface* GetVariant(int index);
  const FilterRecord* GetVariantFilter(int index) const;
  int GetFrameCount() const { return m_frameCount; }
  int GetVariantCount() const { return m_variantCount; }
  const AnimationState& GetEyeState() const { return m_eyeState; }

 private:
  void ReleaseFrames();
  // Whether the picture (one of this surface's) has a wholly opaque plane, as learnt when it
  // was made; 0 for any other picture.
  int IsOpaque(const CDirectDrawSurface* picture) const;
  int DrawScrolled(CDirectDrawSurface* target, int x, int y, CDirectDrawSurface* picture, int scale, int opacity);

  const ObjectServices* m_services;
  char m_pictureName[kNameSize] = {};
  char m_secondName[kNameSize] = {};
  int m_zoom = 0;
  int m_variantsPresent = 0;
  int m_variantCount = 0;
  std::unique_ptr<FilterRecord[]> m_variantFilters;
  int m_animationPresent = 0;
  int m_frameCount = 0;
  std::unique_ptr<FrameRecord[]> m_frames;
  AnimationState m_eyeState;
  ScrollRecord m_scroll;
  EyeRecord m_eye;
  CDirectDrawSurface m_base;
  std::unique_ptr<CDirectDrawSurface[]> m_variantPictures;
  std::unique_ptr<CDirectDrawSurface[]> m_framePictures;
  CDirectDrawSurface m_eyeSheet;
  int m_variantPictureCount = 0;
  int m_framePictureCount = 0;
  int m_baseOpaque = 0;
  std::unique_ptr<char[]> m_variantOpaque;
  std::unique_ptr<char[]> m_frameOpaque;
};
