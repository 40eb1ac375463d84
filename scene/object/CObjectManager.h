// The operations on image and zoom objects. It keeps no state of its own: every call works on
// the record its caller passes, and a null record makes it answer 0 without effect.
//
// Indices from scripts reach records only through GetImage and GetZoom, which check them
// against the array first.
#pragma once

#include "platform/base/Types.h"
#include "scene/object/ImageObjectRecord.h"
#include "scene/object/ObjectServices.h"
#include "scene/object/ZoomObjectRecord.h"

class CDirectDrawSurface;

class CObjectManager {
 public:
  // Where a new zoom view is drawn and what it captures.
  static constexpr RECT kDefaultZoomDst{580, 430, 200, 150};  // x, y, w, h
  static constexpr RECT kDefaultZoomSrc{0, 0, 800, 600};
  // The phase at which a swing starts again: just short of 2 pi, as saved swings expect.
  static constexpr double kSwingRestart = 6.27;

  explicit CObjectManager(const ObjectServices* services) : m_services(services) {}

  // The record of that index, or null when the index lies outside 0..count - 1.
  static ImageObjectRecord* GetImage(ImageObjectRecord* array, int count, int index);
  static ZoomObjectRecord* GetZoom(ZoomObjectRecord* array, int count, int index);

  // Clears the object: pictures, position, tone, part picture, eye; the reverse, mono and
  // negative flags, the shake offsets, alpha and priority stay.
  static int Init(ImageObjectRecord* record);
  static int LoadImage(ImageObjectRecord* record, const char* name);
  static int LoadAnime(ImageObjectRecord* record, const char* csvName);
  // The eye, filtered like the object when the object is filtered: the load's result.
  static int LoadEye(ImageObjectRecord* record, const char* name, int x, int y);
  static int ClearEye(ImageObjectRecord* record);
  // Builds variant `index` (only 0 exists) from the filter: 1, or 0 for an empty filter
  // (filtered becomes 0; a variant built earlier stays unused).
  static int ApplyFilter(ImageObjectRecord* record, const FilterRecord* filter, int index);
  // The tone bytes (their low 8 bits); the caller applies the filter.
  static int SetRGBA(ImageObjectRecord* record, int r, int g, int b, int a);
  static int SetParts(ImageObjectRecord* record, const char* name, int x, int y);
  static int ClearParts(ImageObjectRecord* record);
  static int SetPos(ImageObjectRecord* record, int x, int y);
  // (x + dx, y + dy), held at the int range; (0, 0) for a null record.
  static POINT GetDrawPos(const ImageObjectRecord* record);
  static int SetVisible(ImageObjectRecord* record, int flag);
  static int SetVisible(ZoomObjectRecord* record, int flag);
  static int SetDrawMode(ImageObjectRecord* record, int mode);
  static int SetPriority(ImageObjectRecord* record, int priority);
  static int SetRate(ImageObjectRecord* record, int percent);
  static int GetRate(const ImageObjectRecord* record);
  // Stores the rotation; with reset 1 the swing starts at phase and angle 0 and the turns at
  // their start angle. Draw mode 2 for any mode but 0. 0 for a speed that is not finite.
  static int SetRotate(ImageObjectRecord* record, int mode, double speed, int start, int centreX, int centreY,
                       int reset);
  // One draw of the rotation; the angle is folded into 0..360 once.
  static int UpdateRotate(ImageObjectRecord* record);
  // Draws the object: 0 when it is not drawn.
  static int Draw(ImageObjectRecord* record, CDirectDrawSurface* target);
  static int DrawEye(ImageObjectRecord* record, CDirectDrawSurface* target);
  static CObjectSurface* GetObjectSurface(ImageObjectRecord* record);
  static int Exists(const ImageObjectRecord* record) { return record ? 1 : 0; }
  // One frame of every active mover of the object, in the order position, rate, shake, alpha.
  static int StepMovers(ImageObjectRecord* record);

  // Clears the filter and both rectangles; visible 0, reserved 0, exists 1.
  static int InitZoom(ZoomObjectRecord* record);
  // A blank opaque capture picture of 1280 x 720 (the surface made when there is none), then
  // InitZoom.
  int CreateZoom(ZoomObjectRecord* record);
  // CreateZoom and the default rectangles: a new view as the game makes it.
  int CreateZoomWithDefaults(ZoomObjectRecord* record);
  static int SetZoomDst(ZoomObjectRecord* record, int x, int y, int w, int h);
  static int SetZoomSrc(ZoomObjectRecord* record, int x, int y, int w, int h);
  // The source rectangle of the scene stretched into the capture picture, then negative and
  // tone; only for a view that exists and is visible.
  static int CaptureZoom(ZoomObjectRecord* record, CDirectDrawSurface* scene);
  // The captured picture at the destination: blended by alpha while the alpha mover runs,
  // else copied when the view exists and is visible. The rectangle read from the capture is
  // cut to it.
  static int DrawZoom(ZoomObjectRecord* record, CDirectDrawSurface* target);
  static int RestoreZoom(ZoomObjectRecord* record, const RECT* rect) { return 1; }
  // One frame of every active mover of the view: destination position, source position,
  // destination size, source size, alpha.
  static int StepZoomMovers(ZoomObjectRecord* record);

 private:
  const ObjectServices* m_services;
};
