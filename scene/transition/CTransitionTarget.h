// Where a transition draws. Its pictures are the game area's size, but the back buffer may be
// larger: on a letterboxed display it is the whole display, with the game area at its top-left
// corner (the display shifts it to the middle when presenting). The blends work only on
// surfaces of one size, so on a larger destination the transition draws on a work surface of
// the pictures' size that stands for the game area: the area is fetched into it before each
// frame and the result copied back after, so the transition sees and leaves exactly what it
// would on a destination of its own size, with the same arithmetic.
#pragma once

#include "framework/image/CDirectDrawSurface.h"

class CTransitionTarget {
 public:
  // The surface to draw on: the destination itself when it has the picture's size (or there
  // is no picture, or the picture does not fit on it), else the work surface of the picture's
  // size. Null when there is no destination or the work surface cannot be made.
  CDirectDrawSurface* Bind(CDirectDrawSurface* destination, const CDirectDrawSurface* picture);
  // Forgets the destination (the work surface is kept for the next transition of its size).
  void Unbind();
  // With a work surface: the destination's game area into it.
  void Fetch();
  // With a work surface: it onto the destination's game area.
  void Present();
  int IsWorking() const { return m_destination && m_working ? 1 : 0; }

 private:
  CDirectDrawSurface* m_destination = nullptr;
  bool m_working = false;
  CDirectDrawSurface m_work;
};
