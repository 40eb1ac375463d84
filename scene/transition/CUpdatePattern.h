// The new picture covered tile by tile with the frames of an animated strip (each frame one
// tile wide, side by side), the last frame staying over it at the end.
#pragma once

#include "platform/base/Types.h"
#include "scene/transition/CTransition.h"

class CDirectDrawSurface;

class CUpdatePattern : public CTransition {
 public:
  CUpdatePattern();

  // A frame count of 0, a tile side below 1 or a missing destination cannot be drawn: the
  // completion is called at once (answer 1).
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, DWORD frames, int tileWidth, int tileHeight, CDirectDrawSurface* destination,
            CDirectDrawSurface* newPicture, CDirectDrawSurface* pattern, CGameTask* owner) {
    if (!Prepare(duration, frames, tileWidth, tileHeight, destination, newPicture, pattern)) {
      return Refuse<Completion>(owner);
    }
    return Launch<Completion>(owner);
  }

  void OnDraw();
  // Every tile with the last frame, and the end.
  void Finish();

  int GetColumns() const { return m_columns; }
  int GetRows() const { return m_rows; }
  // side / tile rounded to the nearest whole number, halves up.
  static int TileCount(int side, int tile) { return (2 * side + tile) / (2 * tile); }

 private:
  bool Prepare(DWORD duration, DWORD frames, int tileWidth, int tileHeight, CDirectDrawSurface* destination,
               CDirectDrawSurface* newPicture, CDirectDrawSurface* pattern);
  void DrawTiles(DWORD frame);

  CDirectDrawSurface* m_destination = nullptr;
  CDirectDrawSurface* m_new = nullptr;
  CDirectDrawSurface* m_pattern = nullptr;
  DWORD m_frames = 1;
  int m_tileWidth = 1;
  int m_tileHeight = 1;
  int m_columns = 0;
  int m_rows = 0;
};
