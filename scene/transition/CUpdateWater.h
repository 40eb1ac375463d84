// A cross-fade seen through water: rings round the screen centre, one wave per 64 pixels of
// distance, run outwards while the ripple's strength rises to the middle of the fade and falls
// to nothing at its end.
#pragma once

#include <memory>

#include "platform/base/Types.h"
#include "scene/transition/CTransition.h"

class CDirectDrawSurface;

class CUpdateWater : public CTransition {
 public:
  static constexpr int kAmplitudes = 256;
  static constexpr int kSineCount = 1024;

  CUpdateWater();

  // The work surface receives the cross-fade that the ripple reads. The tables are built at
  // the first start for the destination's size. A missing destination or work surface, a work
  // surface smaller than the destination, or no memory for the tables calls the completion at
  // once (answer 1).
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
            CDirectDrawSurface* newPicture, CDirectDrawSurface* work, CGameTask* owner) {
    if (!Prepare(duration, destination, oldPicture, newPicture, work)) return Refuse<Completion>(owner);
    return Launch<Completion>(owner);
  }

  void OnDraw();
  // The new picture onto the destination, and the end.
  void Finish();
  // The displacement, sine and distance tables for a w x h screen; false without memory.
  bool BuildTables(int w, int h);
  // The whole destination is to be presented again.
  void InvalidateScreen();

  // The ripple's strength at a fade opacity: 0 at both ends, 254 at most.
  static int Amplitude(int opacity) { return opacity < 128 ? 2 * opacity : 2 * (255 - opacity); }
  // Horizontal shift of the 2 x 2 block at (x, y) at a phase and strength.
  int Shift(int x, int y, int phase, int amplitude) const;

 private:
  bool Prepare(DWORD duration, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
               CDirectDrawSurface* newPicture, CDirectDrawSurface* work);
  // One kernel for every pixel size: the copy is the same but for the bytes per pixel.
  template <int Bytes>
  void Ripple(int phase, int amplitude);
  void Ripple16(int phase, int amplitude) { Ripple<2>(phase, amplitude); }
  void Ripple24(int phase, int amplitude) { Ripple<3>(phase, amplitude); }
  void Ripple32(int phase, int amplitude) { Ripple<4>(phase, amplitude); }

  CDirectDrawSurface* m_destination = nullptr;
  CDirectDrawSurface* m_old = nullptr;
  CDirectDrawSurface* m_new = nullptr;
  CDirectDrawSurface* m_work = nullptr;
  std::unique_ptr<int[]> m_displacement;  // [r][a], 256 x 256
  std::unique_ptr<int[]> m_sine;          // 1024
  std::unique_ptr<int[]> m_distance;      // [y][x], w x h
  int m_tableWidth = 0;
  int m_tableHeight = 0;
};
