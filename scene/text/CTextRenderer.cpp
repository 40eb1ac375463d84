#include "scene/text/CTextRenderer.h"

int CTextRenderer::Init(HWND window) {
  m_initialised = window ? 1 : 0;
  return m_initialised;
}
