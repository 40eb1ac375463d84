// An 8-bit plane of width x height bytes, one per pixel, 255 = opaque: the per-pixel opacity
// of every CDIB and surface, and on its own a mask or a rule picture of the transitions.
//
// Layout: rows exactly `width` bytes apart; the bytes lie in one heap block of
// width x (height + 2) + 8 bytes, starting at the block's address rounded down to 8 plus 8,
// so the data is 8-byte aligned and two spare rows follow the last one (the MMX loops may read
// a little past a row's end). An existing plane is never created over itself.
#pragma once

#include <memory>

#include "platform/base/Types.h"

class CArchiveFile;
struct ClipRecord;
struct RectClipRecord;

class CAlphaPlane {
 public:
  // The largest plane: the pictures' own limit (see CDIB).
  static constexpr int kMaxSide = 16384;
  static constexpr int64_t kMaxBytes = int64_t{1} << 26;

  CAlphaPlane();
  virtual ~CAlphaPlane();
  CAlphaPlane(const CAlphaPlane&) = delete;
  CAlphaPlane& operator=(const CAlphaPlane&) = delete;

  // All zero (transparent). 0; 1 when the plane exists; 2 when the memory cannot be had or the
  // size is not 1..kMaxSide on each side.
  int Create(int width, int height);
  // Like Create, then row i = source row height - 1 - i of a bottom-up source of width-byte
  // rows; 3 when the source holds fewer than width x height bytes (nothing is kept).
  int CreateFromBottomUp(int width, int height, const BYTE* source, size_t sourceSize);
  // Always 0; nothing when empty.
  int Release();

  // Row y, or null when y lies outside the plane or the plane is empty.
  BYTE* GetRow(int y) const;
  BYTE* GetData() const { return m_data; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  bool IsEmpty() const { return m_data == nullptr; }

  // Every byte to the value's low byte; 0.
  int Fill(int value);
  // The rectangle cut to the plane; 0, or 1 when nothing of it lies on the plane.
  int FillRect(int x, int y, int w, int h, int value);
  // Copies length bytes into the plane: 0; 1 when the plane is empty; 2 when length is not
  // width x height (nothing copied).
  int SetBits(const BYTE* source, size_t length);
  // Creates the plane (its code is returned) from the blue bytes of a 24-bit picture whose
  // rows are `stride` bytes apart.
  int FromRGB24(const BYTE* pixels, int width, int height, int stride);
  // Mode 0 copies a source rectangle onto (x, y); mode 1 adds it with saturation at 255.
  // 0; 1 an unknown mode; 2 this plane empty; 3 the source empty; 4 nothing left after
  // clipping.
  int Blt(int x, int y, int w, int h, const CAlphaPlane* source, int sx, int sy, int mode);
  // A grey picture (BMP or PNG) read with CDIB::Read whose blue bytes become the plane: the
  // FromRGB24 code, or 1 when the picture cannot be read.
  int Load(const char* fileName, CArchiveFile* archive);
  // Writes the plane as a 24-bit BMP whose pixel (x, y) is grey (v, v, v), v = byte (x, y):
  // the CDIB::SaveBmp code, or 1 when the plane is empty.
  int SaveBmp(const char* path) const;

  static int ClipRect(RectClipRecord* clip);
  static int ClipBlt(ClipRecord* clip);

 private:
  int Allocate(int width, int height);

  BYTE* m_data = nullptr;
  std::unique_ptr<BYTE*[]> m_rows;
  std::unique_ptr<BYTE[]> m_block;
  int m_height = 0;
  int m_width = 0;
};
