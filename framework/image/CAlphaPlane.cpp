/*
 * Owns the bytes of an 8-bit plane and a table of row pointers into them. Creation goes through
 * Allocate, which sets the members only once both blocks exist, so a failed allocation leaves the
 * plane empty. FillRect and Blt have ClipBltRecord cut the rectangle and then work from the
 * record's out fields, with filling and adding done four bytes at a time and a byte tail. Load and
 * SaveBmp pass through a temporary CDIB.
 */
#include "framework/image/CAlphaPlane.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "framework/image/CDIB.h"
#include "framework/image/ClipRecord.h"

CAlphaPlane::CAlphaPlane() = default;

CAlphaPlane::~CAlphaPlane() = default;

int CAlphaPlane::Allocate(int width, int height) {
  if (m_data) return 1;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return 2;
  // A plane within both side limits can still be too large: 16000 x 16000 is 256000000 bytes, over
  // the 67108864 of kMaxBytes.
  if (static_cast<int64_t>(width) * height > kMaxBytes) return 2;
  size_t blockSize = static_cast<size_t>(width) * (static_cast<size_t>(height) + 2) + 8;
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[blockSize]);
  std::unique_ptr<BYTE*[]> rows(new (std::nothrow) BYTE*[height]);
  if (!block || !rows) return 2;
  // Rounded down to 8, plus 8: still inside the block, which has those 8 bytes to spare.
  auto address = reinterpret_cast<uintptr_t>(block.get());
  BYTE* data = block.get() + (8 - (address & 7));
  std::memset(data, 0, static_cast<size_t>(width) * (static_cast<size_t>(height) + 2));
  for (int y = 0; y < height; ++y) rows[y] = data + static_cast<size_t>(y) * width;
  m_block = std::move(block);
  m_rows = std::move(rows);
  m_data = data;
  m_width = width;
  m_height = height;
  return 0;
}

int CAlphaPlane::Create(int width, int height) { return Allocate(width, height); }

int CAlphaPlane::CreateFromBottomUp(int width, int height, const BYTE* source, size_t sourceSize) {
  if (m_data) return 1;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return 2;
  // The check above has ruled out a zero width. For 2 x 3 from 5 bytes, 5 / 2 = 2 is less than 3,
  // so the answer is 3 before anything is allocated.
  if (!source || sourceSize / static_cast<size_t>(width) < static_cast<size_t>(height)) return 3;
  int result = Allocate(width, height);
  if (result != 0) return result;
  for (int i = 0; i < height; ++i) {
    std::memcpy(m_rows[i], source + static_cast<size_t>(height - 1 - i) * width, width);
  }
  return 0;
}

int CAlphaPlane::Release() {
  m_rows.reset();
  m_block.reset();
  // Allocate and IsEmpty judge by this pointer, which led into the block just freed; null lets the
  // plane be created again.
  m_data = nullptr;
  m_width = 0;
  m_height = 0;
  return 0;
}

BYTE* CAlphaPlane::GetRow(int y) const {
  if (!m_rows || y < 0 || y >= m_height) return nullptr;
  return m_rows[y];
}

int CAlphaPlane::Fill(int value) {
  if (m_data) std::memset(m_data, value & 0xFF, static_cast<size_t>(m_width) * m_height);
  return 0;
}

int CAlphaPlane::FillRect(int x, int y, int w, int h, int value) {
  // Clipped as a blit from a virtual w x h plane read at (0, 0): only the destination cuts.
  ClipRecord clip{x, y, m_width, m_height, w, h, 0, 0, 0, 0, 0, 0, x, y, w, h, 0, 0, w, h};
  if (!m_data || !ClipBltRecord(&clip)) return 1;
  BYTE byte = static_cast<BYTE>(value & 0xFF);
  // The multiplication repeats the byte in all four places, 7 becoming 0x07070707. A width of 5
  // then takes one word and one single byte.
  uint32_t word = byte * 0x01010101u;
  int words = clip.outWidth / 4;
  for (int row = 0; row < clip.outHeight; ++row) {
    BYTE* p = m_rows[clip.outY + row] + clip.outX;
    for (int i = 0; i < words; ++i, p += 4) std::memcpy(p, &word, 4);
    for (int i = words * 4; i < clip.outWidth; ++i) *p++ = byte;
  }
  return 0;
}

int CAlphaPlane::SetBits(const BYTE* source, size_t length) {
  if (!m_data) return 1;
  if (!source || length != static_cast<size_t>(m_width) * m_height) return 2;
  std::memcpy(m_data, source, length);
  return 0;
}

int CAlphaPlane::FromRGB24(const BYTE* pixels, int width, int height, int stride) {
  // Compared in 64 bits, as the width is still unchecked and three times it could overflow an int.
  // A width below 1 may pass here and is left to Create.
  if (!pixels || stride < static_cast<int64_t>(width) * 3) return 2;
  int result = Create(width, height);
  if (result != 0) return result;
  for (int y = 0; y < height; ++y) {
    const BYTE* from = pixels + static_cast<size_t>(y) * stride;
    BYTE* to = m_rows[y];
    for (int x = 0; x < width; ++x) to[x] = from[x * 3];
  }
  return 0;
}

namespace {

// min(255, d + s) for four bytes at once, with no carry from one byte into the next: the top
// bit of each byte's average is its carry, which becomes a 0xFF mask for that byte.
uint32_t AddSaturated(uint32_t s, uint32_t d) {
  // Half of each byte's sum, rounded down; the 0x7F mask drops the bit shifted in from the byte
  // above. For 200 and 56 it is 120 + 8 = 128, whose top bit tells that the sum passed 255.
  uint32_t average = (((s ^ d) >> 1) & 0x7F7F7F7Fu) + (s & d);
  uint32_t carry = (average >> 7) & 0x01010101u;
  uint32_t mask = (carry + 0x7F7F7F7Fu) ^ 0x7F7F7F7Fu;
  // Under a 0xFF mask a sum of 256 to 510 less 255 is 1 to 255, so it stays in its byte, and the
  // OR makes it 255. Under a 0 mask the sum stands.
  return (s + d - mask) | mask;
}

}  // namespace

int CAlphaPlane::Blt(int x, int y, int w, int h, const CAlphaPlane* source, int sx, int sy, int mode) {
  if (!m_data) return 2;
  if (!source || !source->m_data) return 3;
  ClipRecord clip{x, y, m_width, m_height, source->m_width, source->m_height, 0, 0, 0, 0, 0, 0,
                  x, y, w, h, sx, sy, w, h};
  if (!ClipBltRecord(&clip)) return 4;
  // Judged after clipping, so an unknown mode with nothing left to draw gives 4, not 1.
  if (mode != 0 && mode != 1) return 1;
  int words = clip.outWidth / 4;
  for (int row = 0; row < clip.outHeight; ++row) {
    BYTE* to = m_rows[clip.outY + row] + clip.outX;
    const BYTE* from = source->m_rows[clip.outSourceY + row] + clip.outSourceX;
    if (mode == 0) {
      // A plane may be copied onto itself: memmove.
      std::memmove(to, from, clip.outWidth);
      continue;
    }
    for (int i = 0; i < words; ++i, to += 4, from += 4) {
      uint32_t s, d;
      std::memcpy(&s, from, 4);
      std::memcpy(&d, to, 4);
      uint32_t sum = AddSaturated(s, d);
      std::memcpy(to, &sum, 4);
    }
    for (int i = words * 4; i < clip.outWidth; ++i, ++to, ++from) {
      int sum = *to + *from;
      *to = static_cast<BYTE>(sum > 255 ? 255 : sum);
    }
  }
  return 0;
}

int CAlphaPlane::Load(const char* fileName, CArchiveFile* archive) {
  CDIB picture;
  if (picture.Read(fileName, archive) != 0) return 1;
  // The bytes are copied out before the picture goes out of scope. A result of 1 can thus mean an
  // unreadable picture or a plane that already existed.
  return FromRGB24(picture.GetBits(), picture.GetWidth(), picture.GetHeight(), picture.GetStride());
}

int CAlphaPlane::SaveBmp(const char* path) const {
  if (!m_data) return 1;
  CDIB picture;
  int result = picture.Create(m_width, m_height, 1, 24);
  if (result != 0) return result;
  for (int y = 0; y < m_height; ++y) {
    BYTE* p = picture.GetPixelPtr(0, y);
    const BYTE* v = m_rows[y];
    for (int x = 0; x < m_width; ++x, p += 3) p[0] = p[1] = p[2] = v[x];
  }
  return picture.SaveBmp(path);
}

int CAlphaPlane::ClipRect(RectClipRecord* clip) { return clip ? ClipRectRecord(clip) : 0; }

int CAlphaPlane::ClipBlt(ClipRecord* clip) { return clip ? ClipBltRecord(clip) : 0; }
