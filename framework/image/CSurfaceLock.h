// Holds a surface locked for the length of one blit and describes its pixels: Lock on
// construction, Unlock on destruction when the lock was had. A surface that cannot be locked
// (or a null surface) gives an empty view.
#pragma once

#include "framework/image/pixel/PixelFormat.h"

class CDIB;
class CDirectDrawSurface;

class CSurfaceLock {
 public:
  explicit CSurfaceLock(CDirectDrawSurface* surface);
  ~CSurfaceLock();
  CSurfaceLock(const CSurfaceLock&) = delete;
  CSurfaceLock& operator=(const CSurfaceLock&) = delete;

  bool IsLocked() const { return m_view.bits != nullptr; }
  const pixel::PixelView& View() const { return m_view; }

  // The pixels of a 24-bit picture (empty when it holds none); a picture needs no lock.
  static pixel::PixelView DibView(const CDIB* picture);

 private:
  CDirectDrawSurface* m_surface = nullptr;
  pixel::PixelView m_view;
};
