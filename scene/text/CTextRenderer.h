// Stand-in of the styled text renderer until it is built: start-up initialises it once the
// window exists; the stand-in enumerates no fonts and draws no text.
#pragma once

#include "platform/base/Types.h"

class CTextRenderer {
 public:
  // 1 when there is a window to take the fonts from, else 0; nothing is enumerated.
  int Init(HWND window);
  int IsInitialised() const { return m_initialised; }

 private:
  int m_initialised = 0;
};
