// The engine's picture in memory: a top-down 24-bit DIB section (blue, green, red) selected
// into its own memory DC, with a table of row pointers, an embedded alpha plane and the
// picture's name. It reads BMP and PNG pictures from an archive member or a file, writes
// 24-bit BMP files and paints itself into a window on WM_PAINT. CDirectDrawSurface builds on
// it: without DirectDraw a surface is nothing but its CDIB.
//
// The section holds height + 2 rows; the two after the picture belong to no picture row.
// Rows are the section's own stride apart (width x 3 rounded up to 4), and every reader,
// writer and software operation addresses row y at GetBits() + y x stride.
//
// Pictures are outside input: every size, offset and length in a file is checked against the
// data, and a picture larger than kMaxSide on a side or kMaxPixels in all is refused.
#pragma once

#include <cstddef>

#include "framework/app/CMessageReceiver.h"
#include "framework/image/CAlphaPlane.h"
#include "platform/gdi/Gdi.h"

class CArchiveFile;
class CDirectDrawSurface;

class CDIB : public CMessageReceiver {
 public:
  static constexpr int kMaxSide = CAlphaPlane::kMaxSide;
  static constexpr int64_t kMaxPixels = CAlphaPlane::kMaxBytes;
  static constexpr size_t kNameSize = 256;

  // Results of Read and LoadFromMemory.
  enum LoadResult {
    kLoaded = 0,
    kNoPicture = 1,        // archive member missing, file unreadable, or no section could be made
    kUnknownFormat = 3,    // a BMP of a bit count other than 24 or 32
    kAlreadyLoaded = 4,    // a picture is loaded: Release first
    kNoPngSignature = 5,
    kNoPngReadStruct = 6,
    kNoPngInfoStruct = 7,
    kDamaged = 8,          // sizes, offsets or lengths that do not fit, or a PNG decoding error
  };

  CDIB();
  ~CDIB() override;
  CDIB(const CDIB&) = delete;
  CDIB& operator=(const CDIB&) = delete;

  // Paints the whole picture at (0, 0) of the window's client area on WM_PAINT; 0 always.
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Decodes a BMP (isBmp non-zero) or PNG picture held in memory; `reserved` is not used.
  virtual int LoadFromMemory(const BYTE* data, int reserved, size_t size, int isBmp);
  // Frees the section, the DC, the row table and the plane, and clears the sizes and the
  // name; nothing when no picture is held. The has-alpha flag stays.
  virtual void Release();

  // An empty (black) picture with an empty plane: 0, also when a picture exists already
  // (nothing is done then); 1 when no section can be made (planes 1 and bit count 24 are the
  // only supported form, the size 1..kMaxSide on each side).
  int Create(int width, int height, int planes, int bitCount);
  // Loads a BMP or PNG picture (by the name's extension: ".png" in any case, else BMP) from
  // the archive member, or without an archive from the file of that name relative to the
  // start-up folder. A LoadResult.
  int Read(const char* fileName, CArchiveFile* archive);
  // Writes the picture as a 24-bit BMP (bottom-up rows, last row first): 0; 1 no picture;
  // 2 the file cannot be created; 3 a write failed (the old file, if any, is left as it was).
  int SaveBmp(const char* path) const;

  HDC GetDC() const { return m_hdc; }
  BYTE* GetBits() const { return m_bits; }
  const char* GetName() const { return m_name; }
  int HasAlpha() const { return m_hasAlpha; }
  static int IsMMX();
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetStride() const { return m_stride; }
  int GetImageSize() const { return m_imageSize; }
  int IsCreated() const { return m_created; }
  CAlphaPlane* GetPlane() { return &m_alphaPlane; }
  const CAlphaPlane* GetPlane() const { return &m_alphaPlane; }
  // Row y, or null outside the picture.
  BYTE* GetRow(int y) const;
  // The address of pixel (x, y), or null outside the picture.
  BYTE* GetPixelPtr(int x, int y) const;

  // Copies a surface of this picture's size through GDI: 0; 1 when the sizes differ; 2 when
  // the surface gives no device context.
  int CopyFromSurface(CDirectDrawSurface* source);
  // GDI stretch copy (source copy) from another picture's memory DC: the GDI result.
  int StretchBltFrom(int x, int y, int w, int h, const CDIB* source, int sx, int sy, int sw, int sh);

  // ---- The DIB-mode blits (CDIBBlit.cpp, CDIBFill.cpp): the 24-bit variants that the
  // surface operations fall back to without DirectDraw. Rectangles are cut to both pictures;
  // a picture without pixels draws nothing.

  // Mode 0 copies, mode 2 blends by the source's plane, any other mode copies every pixel but
  // pure green. 0; 1 nothing drawn (the source is this picture, a picture is missing, or
  // nothing is left after clipping).
  int BitBlt(int x, int y, int w, int h, const CDIB* source, int sx, int sy, int mode);
  // d = ((s - d) x a + 255 x d + 255) >> 8 per byte, a the source's plane byte: 0; 1 the
  // source is this picture or nothing is drawn.
  int InnerAlphaBlt(int x, int y, int w, int h, const CDIB* source, int sx, int sy);
  // This picture = background (at the destination position, this picture's size) mixed with
  // the source by the opacity 0..255: the clipped rectangle, all zero when nothing is drawn.
  RECT BlendBlt(const CDIB* background, int x, int y, int w, int h, const CDIB* source, int sx, int sy, int opacity);
  // This picture = a mixed with b per pixel by the map; all four share one size. 0; 1 a size
  // differs or a picture or the map is missing.
  int MaskBlend(const CDIB* a, const CDIB* b, const CAlphaPlane* map);
  int FillRect(int x, int y, int w, int h, int r, int g, int b);
  // 0; 1 no pixels or nothing of the rectangle on the picture.
  int FillRectAlpha(int x, int y, int w, int h, int alpha, int r, int g, int b);
  int BlendColor(int alpha, int r, int g, int b);
  // Every byte of every row inverted: 0; 1 no pixels.
  int Negate();
  // The lines lighten toward white, skipping pixels whose plane (or mask) byte is 255: 0; 1
  // no pixels.
  int DrawLine(int x1, int y1, int x2, int y2, int intensity);
  int DrawLineMasked(int x1, int y1, int x2, int y2, int intensity, const CAlphaPlane* mask);
  // 0; 1 this picture has no pixels; 2 the source has none; 3 clipped away.
  int ScreenBlt(int x, int y, int w, int h, const CDIB* source, int sx, int sy);
  // The whole source stretched (nearest pixel) and added with saturation, leaving the pixels
  // whose mask byte is 255 (no mask: every pixel): 0; 1 this picture has no pixels; 2 the
  // source has none; 3 an empty rectangle or clipped away.
  int StretchBltAdd(int x, int y, int w, int h, const CDIB* source, const CAlphaPlane* mask = nullptr);
  // The 24-bit ZoomBltAlpha (see CDirectDrawSurface), with this picture's plane.
  int ZoomBltAlpha(int x, int y, const CDIB* source, int scale);
  // Cohen-Sutherland against (0, 0) - (width - 1, height - 1): 1 with the ends moved onto the
  // rectangle, 0 when nothing of the line is to be drawn.
  static int ClipLine(int width, int height, int* x1, int* y1, int* x2, int* y2);

  // Builds the three blend tables (BlendTables.h); the application base calls it once before
  // the window exists.
  static void BuildBlendTables();

 protected:
  // 1 when the name ends in ".png" in any case: such a picture is read as a PNG, any other as a
  // BMP.
  static int IsPngName(const char* fileName);
  // The whole file, from the archive member or (without an archive) the file of that name
  // relative to the start-up folder: kLoaded, or kNoPicture when it is missing, unreadable,
  // empty in an archive or larger than any picture can be.
  static int ReadFileBytes(const char* fileName, CArchiveFile* archive, std::unique_ptr<BYTE[]>* data, DWORD* size);
  void SetHasAlpha(int flag) { m_hasAlpha = flag; }
  // Geometry of a picture whose pixels live elsewhere (a wrapped DirectDraw surface).
  void SetForeignGeometry(int width, int height, int stride);
  // Copies the name, cut to 255 bytes without splitting a double-byte character.
  void SetName(const char* name);

 private:
  class PngRows;

  // The top-down section of height + 2 rows, its DC and row table, all black; the plane is
  // the caller's. false when it cannot be made.
  bool CreateSection(int width, int height);
  int LoadBmp(const BYTE* data, size_t size);
  int LoadPng(const BYTE* data, size_t size);

  BYTE* m_bits = nullptr;
  std::unique_ptr<BYTE*[]> m_rows;
  int m_hasAlpha = 0;
  CAlphaPlane m_alphaPlane;
  HDC m_hdc = nullptr;
  int m_stride = 0;
  int m_width = 0;
  int m_height = 0;
  char m_name[kNameSize] = {};
  HBITMAP m_section = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  int m_imageSize = 0;
  int m_created = 0;
};
