/*
 * Copies a surface's or picture's address, pitch, size and alpha plane into a view for the
 * blitters. The surface's geometry is read only after Lock has succeeded, and the view's bits then
 * serve as the record of that lock.
 */
#include "framework/image/CSurfaceLock.h"

#include "framework/image/CDIB.h"
#include "framework/image/CDirectDrawSurface.h"

CSurfaceLock::CSurfaceLock(CDirectDrawSurface* surface) : m_surface(surface) {
  if (!surface) return;
  BYTE* bits = surface->Lock();
  if (!bits) return;
  m_view.bits = bits;
  m_view.pitch = surface->GetPitch();
  m_view.width = surface->GetWidth();
  m_view.height = surface->GetHeight();
  m_view.plane = surface->GetAlphaPlane();
}

CSurfaceLock::~CSurfaceLock() {
  // Null bits mean a null surface or a failed Lock, so there is nothing to undo.
  if (m_view.bits) m_surface->Unlock();
}

pixel::PixelView CSurfaceLock::DibView(const CDIB* picture) {
  pixel::PixelView view;
  if (!picture || !picture->IsCreated() || !picture->GetBits()) return view;
  view.bits = picture->GetBits();
  view.pitch = picture->GetStride();
  view.width = picture->GetWidth();
  view.height = picture->GetHeight();
  view.plane = picture->GetPlane();
  return view;
}
