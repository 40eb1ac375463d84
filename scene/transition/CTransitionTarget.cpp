/*
 * Decides whether a transition draws straight on its destination or on an intermediate surface,
 * and moves pixels between the two. Bind makes the choice and sets the state that Fetch and
 * Present test, so both do nothing on a directly used destination or after Unbind. The destination
 * is borrowed and must outlive the binding.
 */
#include "scene/transition/CTransitionTarget.h"

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"

CDirectDrawSurface* CTransitionTarget::Bind(CDirectDrawSurface* destination, const CDirectDrawSurface* picture) {
  Unbind();
  if (!destination) return nullptr;
  m_destination = destination;
  const int w = picture ? picture->GetWidth() : 0, h = picture ? picture->GetHeight() : 0;
  const bool sameSize = w == destination->GetWidth() && h == destination->GetHeight();
  // An 800x600 picture on 1280x768 goes on to the work surface; a missing picture counts as 0x0
  // and gets the destination itself.
  const bool fits = w > 0 && h > 0 && w <= destination->GetWidth() && h <= destination->GetHeight();
  if (sameSize || !fits) return destination;
  const int format = destination->GetPixelFormat();
  // A work surface of the same size and format is reused; its old content does not matter, since
  // Fetch overwrites it.
  if (m_work.GetWidth() != w || m_work.GetHeight() != h || m_work.GetPixelFormat() != format ||
      (format != 0 && !m_work.GetSurface())) {
    m_work.Release();
    // Not registered with the manager: it is fetched anew every frame, so nothing in it needs
    // restoring after a display change.
    if (m_work.CreateSurface(GetDirectDrawManager().GetDirectDraw(), w, h, DDSCAPS_SYSTEMMEMORY, format) != 0) {
      m_work.Release();
      m_destination = nullptr;
      return nullptr;
    }
  }
  m_working = true;
  return &m_work;
}

void CTransitionTarget::Unbind() {
  m_destination = nullptr;
  m_working = false;
}

void CTransitionTarget::Fetch() {
  if (!IsWorking()) return;
  m_work.BitBlt(0, 0, m_work.GetWidth(), m_work.GetHeight(), m_destination, 0, 0, 0);
}

void CTransitionTarget::Present() {
  if (!IsWorking()) return;
  m_destination->BitBlt(0, 0, m_work.GetWidth(), m_work.GetHeight(), &m_work, 0, 0, 0);
}
