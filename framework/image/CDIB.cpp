/*
 * Loads, holds, paints and saves 24-bit pictures. Read fetches the whole file, picks a decoder by
 * the name's extension and hands the bytes to LoadFromMemory, which leads to the BMP or the PNG
 * decoder. Both decoders, like Create, get their pixels from CreateSection and then add the alpha
 * plane, calling Release if that second step fails. CreateSection sets m_created last and Release
 * clears it; the pixel accessors, the GDI copies and SaveBmp test it, and a further load is
 * refused while it is set.
 */
#include "framework/image/CDIB.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "framework/app/CQBLApp.h"
#include "framework/archive/CArchiveFile.h"
#include "framework/image/pixel/BlendTables.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/CPngDecoder.h"
#include "framework/image/MmxFlag.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"
#include "platform/system/Files.h"

namespace {

// A picture file larger than this is refused before it is read: no picture within the size
// limits comes near it.
constexpr DWORD kMaxFileSize = DWORD{1} << 29;
// The BMP headers: 14 bytes of file header, then at least the 40-byte info header.
constexpr size_t kBmpHeaderSize = 54;

// Puts the bytes together one at a time, so p may have any alignment; the caller must already have
// checked that they lie inside the data. The bytes 36 00 (hex) give 54.
uint16_t U16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const BYTE* p) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // shifted by 24 would not fit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
// The same bits read as signed: 0xFFFFFFFD becomes -3, which is how LoadBmp notices a top-down
// height.
int32_t S32(const BYTE* p) { return static_cast<int32_t>(U32(p)); }

void PutU16(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
void PutU32(BYTE* p, uint32_t v) {
  // Lowest byte first whatever the machine's own order: 78 is written as 4E 00 00 00.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

bool HasPngExtension(const char* name) {
  size_t n = std::strlen(name);
  // With fewer than four characters, ext would point before the start of the name.
  if (n < 4) return false;
  // Comparing raw bytes is sound in code page 932: its trail bytes start at 0x40, so a '.' (0x2E)
  // cannot be the second half of a character.
  const char* ext = name + n - 4;
  static const char kPng[] = ".png";
  for (int i = 0; i < 4; ++i) {
    char c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPng[i]) return false;
  }
  return true;
}

// The part of a path after its last separator; a trail byte 0x5C of a double-byte character
// is no separator.
const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (cp932::IsLeadByte(static_cast<unsigned char>(*p))) {
      // A lead byte directly before the terminator has no partner; skipping two bytes there would
      // step over the end of the string.
      if (!p[1]) break;
      ++p;
      continue;
    }
    // "a/b\c.bmp" gives "c.bmp"; a path that ends in a separator gives an empty string.
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  return base;
}

}  // namespace

CDIB::CDIB() {
  SetClassNameText("CDIB");
  std::strcpy(m_name, "none");
  DetectMmxAvailable();
}

// A destructor does not dispatch to a derived override, so the call names its class; a derived
// class has to free its own resources in its own destructor.
CDIB::~CDIB() { CDIB::Release(); }

int CDIB::IsMMX() { return GetMmxAvailable(); }

void CDIB::BuildBlendTables() { ScaleTable(); }

void CDIB::SetName(const char* name) {
  // Clearing the whole buffer supplies the terminator for the copy below. It also means that name
  // must not point into m_name, which is wiped before name is read.
  std::memset(m_name, 0, sizeof m_name);
  size_t n = 0;
  while (name[n] && n < kNameSize - 1) {
    bool lead = cp932::IsLeadByte(static_cast<unsigned char>(name[n]));
    size_t length = lead && name[n + 1] ? 2 : 1;
    // With 254 bytes taken, a double-byte character would make 256, more than the 255 available,
    // so the name ends at 254 rather than with half a character.
    if (n + length > kNameSize - 1) break;
    n += length;
  }
  std::memcpy(m_name, name, n);
}

// Sets the three numbers and leaves m_created alone. On an object without a section, GetRow and
// GetPixelPtr therefore still give null, and Release returns early with these values in place.
void CDIB::SetForeignGeometry(int width, int height, int stride) {
  m_width = width;
  m_height = height;
  m_stride = stride;
}

// Everything is built in locals and stored in the members after the last possible failure, so a
// false result leaves the object as it was. The caller must make sure that no section is held,
// because the old handles are overwritten here without being freed.
bool CDIB::CreateSection(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  // Widened before the multiplication so that the product is compared with the limit in 64 bits.
  if (static_cast<int64_t>(width) * height > kMaxPixels) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // Negative: top-down, row 0 first; two spare rows after the picture.
  info.bmiHeader.biHeight = -(height + 2);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The pixel memory behind bits belongs to the section and goes away with DeleteObject; it is not
  // freed separately.
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return false;
  std::unique_ptr<BYTE*[]> rows(new (std::nothrow) BYTE*[height]);
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = hdc ? SelectObject(hdc, section) : nullptr;
  if (!rows || !hdc || !old) {
    if (hdc) DeleteDC(hdc);
    DeleteObject(section);
    return false;
  }
  m_section = section;
  m_hdc = hdc;
  // Kept for Release: the section cannot be deleted while it is selected, so the DC's first bitmap
  // has to go back in.
  m_oldBitmap = old;
  m_bits = static_cast<BYTE*>(bits);
  m_width = width;
  m_height = height;
  // Width 121 needs 363 bytes, rounded up to 364; width 4 needs 12 and gets no padding.
  m_stride = (width * 3 + 3) & ~3;
  // Counts pixel bytes without the row padding: 121 x 5 gives 1815, while stride x height is 1820.
  m_imageSize = width * height * 3;
  std::memset(m_bits, 0, static_cast<size_t>(m_stride) * (height + 2));
  for (int y = 0; y < height; ++y) rows[y] = m_bits + static_cast<size_t>(y) * m_stride;
  m_rows = std::move(rows);
  m_created = 1;
  return true;
}

// An existing picture wins over the other checks: the call then gives 0 even for a form or size
// that would otherwise be refused, so 0 does not promise that the picture has the size asked for.
int CDIB::Create(int width, int height, int planes, int bitCount) {
  if (m_created) return 0;
  if (planes != 1 || bitCount != 24) return 1;
  if (!CreateSection(width, height)) return 1;
  m_alphaPlane.Release();
  if (m_alphaPlane.Create(width, height) != 0) {
    // CreateSection has already set m_created, which is what lets Release free the section here
    // instead of returning early.
    Release();
    return 1;
  }
  return 0;
}

void CDIB::Release() {
  if (!m_created) return;
  // The order matters to GDI: the old bitmap goes back first, then the DC is deleted, and then the
  // section, which no DC holds any more. Pointers handed out earlier by GetBits, GetRow or
  // GetPixelPtr are dead afterwards.
  SelectObject(m_hdc, m_oldBitmap);
  DeleteDC(m_hdc);
  DeleteObject(m_section);
  m_hdc = nullptr;
  m_section = nullptr;
  m_oldBitmap = nullptr;
  m_bits = nullptr;
  m_rows.reset();
  m_alphaPlane.Release();
  m_width = 0;
  m_height = 0;
  m_stride = 0;
  m_imageSize = 0;
  m_created = 0;
  std::memset(m_name, 0, sizeof m_name);
}

BYTE* CDIB::GetRow(int y) const {
  // The bound is m_height, so the two spare rows cannot be reached through this table.
  if (!m_created || y < 0 || y >= m_height) return nullptr;
  return m_rows[y];
}

BYTE* CDIB::GetPixelPtr(int x, int y) const {
  if (!m_created || x < 0 || x >= m_width || y < 0 || y >= m_height) return nullptr;
  return m_rows[y] + x * 3;
}

int CDIB::IsPngName(const char* fileName) { return fileName && HasPngExtension(fileName) ? 1 : 0; }

// The outputs are written on success alone; after kNoPicture the caller's buffer and size are as
// they were.
int CDIB::ReadFileBytes(const char* fileName, CArchiveFile* archive, std::unique_ptr<BYTE[]>* data, DWORD* size) {
  if (!fileName || !data || !size) return kNoPicture;
  if (archive) {
    DWORD length = 0;
    if (!archive->GetSize(fileName, &length) || length == 0 || length > kMaxFileSize) return kNoPicture;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[length]);
    if (!buffer || !archive->Read(fileName, buffer.get())) return kNoPicture;
    *data = std::move(buffer);
    *size = length;
    return kLoaded;
  }
  const std::string& startDir = CQBLApp::GetCurrentDir();
  // Changes the current directory of the whole process and does not set it back. A relative name
  // is then looked up from the start-up folder; an absolute one is unaffected.
  if (!startDir.empty()) SetCurrentDirectoryA(startDir.c_str());
  HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return kNoPicture;
  DWORD high = 0;
  // A low part equal to INVALID_FILE_SIZE can be a real length of a very large file, but such a
  // file is over the limit anyway, so GetLastError need not be asked.
  DWORD length = GetFileSize(file, &high);
  std::unique_ptr<BYTE[]> buffer;
  bool ok = length != INVALID_FILE_SIZE && high == 0 && length <= kMaxFileSize;
  if (ok) {
    // An empty file on disk passes with size 0 and is turned down later by the decoder, whereas an
    // empty archive member is refused above.
    buffer.reset(new (std::nothrow) BYTE[length > 0 ? length : 1]);
    ok = buffer != nullptr;
  }
  DWORD total = 0;
  while (ok && total < length) {
    DWORD got = 0;
    // A successful read of 0 bytes means the file ended before the length taken earlier; without
    // this test the loop would not end.
    if (!ReadFile(file, buffer.get() + total, length - total, &got, nullptr) || got == 0) ok = false;
    total += got;
  }
  CloseHandle(file);
  if (!ok) return kNoPicture;
  *data = std::move(buffer);
  *size = length;
  return kLoaded;
}

int CDIB::Read(const char* fileName, CArchiveFile* archive) {
  if (!fileName) return kNoPicture;
  int isBmp = HasPngExtension(fileName) ? 0 : 1;
  std::unique_ptr<BYTE[]> buffer;
  DWORD size = 0;
  if (ReadFileBytes(fileName, archive, &buffer, &size) != kLoaded) return kNoPicture;
  // Set once the bytes are there but before they are decoded: a missing file keeps the old name,
  // while a load refused as kAlreadyLoaded or kUnknownFormat leaves the new one. An archive member
  // keeps its full name, a disk file just its last part.
  SetName(archive ? fileName : BaseName(fileName));
  int result = LoadFromMemory(buffer.get(), 0, size, isBmp);
  if (archive && result == kUnknownFormat) {
    GetEngineLog().Print(u8"CDIB::Readで無効なフォーマットのファイル %s"_sj, fileName);
  }
  return result;
}

int CDIB::LoadFromMemory(const BYTE* data, int, size_t size, int isBmp) {
  // Protects the held picture, since CreateSection further down does not look for one.
  if (m_created) return kAlreadyLoaded;
  if (!data && size != 0) return kDamaged;
  return isBmp ? LoadBmp(data, size) : LoadPng(data, size);
}

// Works in two stages: every field is checked against size before anything is created, so a
// refused file leaves the object untouched; then the rows are copied without further tests.
int CDIB::LoadBmp(const BYTE* data, size_t size) {
  if (size < kBmpHeaderSize) return kDamaged;
  uint16_t reserved1 = U16(data + 6);
  uint32_t pixelOffset = U32(data + 10);
  uint32_t infoSize = U32(data + 14);
  int32_t width = S32(data + 18);
  int32_t height = S32(data + 22);
  uint16_t bitCount = U16(data + 28);
  uint32_t compression = U32(data + 30);
  // Tested before the dimensions, so a 16-bit picture reports kUnknownFormat even if its sizes are
  // bad too.
  if (bitCount != 24 && bitCount != 32) return kUnknownFormat;
  // Older headers put the fields elsewhere; a negative height (rows top-down) is not a form
  // the pictures of this program take.
  if (infoSize < 40 || width <= 0 || height <= 0) return kDamaged;
  if (width > kMaxSide || height > kMaxSide || static_cast<int64_t>(width) * height > kMaxPixels) return kDamaged;
  if (compression != BI_RGB) {
    // 32-bit pictures written with explicit masks are accepted when the masks are the plain
    // blue-green-red-alpha order, which is the same layout.
    bool plainMasks = bitCount == 32 && compression == BI_BITFIELDS && size >= kBmpHeaderSize + 12 &&
                      U32(data + 54) == 0xFF0000 && U32(data + 58) == 0xFF00 && U32(data + 62) == 0xFF;
    if (!plainMasks) return kDamaged;
  }
  // A 24-bit row is padded to a multiple of 4 (width 5: 15 becomes 16); a 32-bit row already is
  // one.
  uint64_t fileStride = bitCount == 24 ? (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3}
                                       : static_cast<uint64_t>(width) * 4;
  // In 64 bits, an offset such as 0xFFFFFFF0 gives an end far beyond size instead of wrapping
  // round to a small, acceptable number.
  uint64_t pixelEnd = static_cast<uint64_t>(pixelOffset) + fileStride * static_cast<uint64_t>(height);
  if (pixelOffset < kBmpHeaderSize || pixelEnd > size) return kDamaged;
  // In a 24-bit file a non-zero reserved field announces one plane byte per pixel, without
  // padding, right after the rows. A 5 x 3 picture has its rows up to 54 + 48 = 102 and its plane
  // up to 117. For 32 bits the field is ignored, as each pixel brings its own alpha.
  bool withPlane = bitCount == 24 && reserved1 != 0;
  uint64_t planeBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (withPlane && pixelEnd + planeBytes > size) return kDamaged;

  if (!CreateSection(width, height)) return kNoPicture;
  m_alphaPlane.Release();
  int planeResult;
  if (withPlane) {
    planeResult = m_alphaPlane.CreateFromBottomUp(width, height, data + pixelEnd, static_cast<size_t>(planeBytes));
  } else {
    planeResult = m_alphaPlane.Create(width, height);
  }
  if (planeResult != 0) {
    Release();
    return kNoPicture;
  }
  for (int32_t i = 0; i < height; ++i) {
    // The file's last row is the picture's first: with height 3, row 0 comes from file row 2.
    const BYTE* from = data + pixelOffset + fileStride * static_cast<uint64_t>(height - 1 - i);
    BYTE* to = m_rows[i];
    if (bitCount == 24) {
      std::memcpy(to, from, static_cast<size_t>(width) * 3);
    } else {
      BYTE* alpha = m_alphaPlane.GetRow(i);
      for (int32_t x = 0; x < width; ++x, from += 4, to += 3) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        alpha[x] = from[3];
      }
    }
  }
  // Written for both outcomes because Release keeps the flag: a plain 24-bit picture must clear
  // what an earlier one left.
  m_hasAlpha = bitCount == 32 || withPlane ? 1 : 0;
  return kLoaded;
}

// The decoded rows of a PNG written into the picture's section and plane.
class CDIB::PngRows : public CPngDecoder::Sink {
 public:
  explicit PngRows(CDIB* dib) : m_dib(dib) {}
  int Begin(int width, int height, int alphaChannel) override {
    m_dib->m_alphaPlane.Release();
    // If CreateSection fails, Release finds nothing to do; if the plane fails, it frees the
    // section just made.
    if (!m_dib->CreateSection(width, height) || m_dib->m_alphaPlane.Create(width, height) != 0) {
      m_dib->Release();
      return kNoPicture;
    }
    // Rows arrive with four bytes per pixel either way, so Row needs this to know whether the
    // fourth byte is to be kept.
    m_alphaChannel = alphaChannel;
    // Transparency from a tRNS chunk alone expands the pixels but leaves the plane opaque.
    if (!alphaChannel) m_dib->m_alphaPlane.Fill(255);
    return kLoaded;
  }
  // Needs a successful Begin and a y from 0 to height - 1, which is not checked here. Red, green,
  // blue, alpha turns into blue, green, red plus a plane byte; each row is placed by its y, so the
  // order of arrival does not matter.
  void Row(int y, const BYTE* from) override {
    BYTE* to = m_dib->m_rows[y];
    const int width = m_dib->m_width;
    if (m_alphaChannel) {
      BYTE* alpha = m_dib->m_alphaPlane.GetRow(y);
      for (int x = 0; x < width; ++x, from += 4, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        alpha[x] = from[3];
      }
    } else {
      for (int x = 0; x < width; ++x, from += 4, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
  }
  void Abandon() override { m_dib->Release(); }

 private:
  // Borrowed, not owned: the sink lives on LoadPng's stack for a single decoding.
  CDIB* m_dib;
  int m_alphaChannel = 0;
};

int CDIB::LoadPng(const BYTE* data, size_t size) {
  PngRows rows(this);
  const int result = CPngDecoder::Decode(data, size, &rows);
  // Set even for a PNG without an alpha channel, whose plane Begin filled with 255. After a failed
  // decoding the flag keeps its former value.
  if (result == kLoaded) m_hasAlpha = 1;
  return result;
}

// Saves the colours alone. The reserved field stays zero, so LoadBmp reads the file back without a
// plane even if this picture has one.
int CDIB::SaveBmp(const char* path) const {
  if (!m_created || !path) return 1;
  // Includes the row padding but not the two spare rows: 3 x 2 gives 12 x 2 = 24 bytes and a file
  // of 78.
  const uint32_t imageBytes = static_cast<uint32_t>(m_stride) * static_cast<uint32_t>(m_height);
  BYTE header[kBmpHeaderSize] = {};
  header[0] = 'B';
  header[1] = 'M';
  PutU32(header + 2, static_cast<uint32_t>(kBmpHeaderSize) + imageBytes);
  PutU32(header + 10, static_cast<uint32_t>(kBmpHeaderSize));
  PutU32(header + 14, 40);
  PutU32(header + 18, static_cast<uint32_t>(m_width));
  PutU32(header + 22, static_cast<uint32_t>(m_height));
  PutU16(header + 26, 1);
  PutU16(header + 28, 24);
  PutU32(header + 34, imageBytes);
  // Written beside the target and moved over it only when every byte is out.
  std::string temporary = std::string(path) + ".tmp";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  bool ok = WriteFile(file, header, sizeof header, &written, nullptr) && written == sizeof header;
  // The trailing () zeroes the buffer, and the loop overwrites just its first width x 3 bytes, so
  // the padding stays zero for each row.
  std::unique_ptr<BYTE[]> row(new (std::nothrow) BYTE[m_stride]());
  ok = ok && row != nullptr;
  for (int y = m_height - 1; ok && y >= 0; --y) {
    // The padding is written as zero whatever the section holds there.
    std::memcpy(row.get(), m_rows[y], static_cast<size_t>(m_width) * 3);
    ok = WriteFile(file, row.get(), static_cast<DWORD>(m_stride), &written, nullptr) &&
         written == static_cast<DWORD>(m_stride);
  }
  // The flush stands first so that it runs even after a failed write; it sends the data to the
  // disk before the old file is replaced.
  ok = FlushFileBuffers(file) && ok;
  // Has to come before the move: the handle was opened without sharing, and the file could not be
  // renamed while it is open.
  CloseHandle(file);
  if (!ok || !MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary.c_str());
    return 3;
  }
  return 0;
}

int CDIB::WndProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_PAINT && m_created) {
    PAINTSTRUCT paint;
    // BeginPaint also marks the window's update region as valid; without that, WM_PAINT would keep
    // coming.
    HDC hdc = BeginPaint(hwnd, &paint);
    if (hdc) {
      ::BitBlt(hdc, 0, 0, m_width, m_height, m_hdc, 0, 0, SRCCOPY);
      EndPaint(hwnd, &paint);
    }
  }
  return 0;
}

// Copies colours into the section and leaves this picture's alpha plane as it is.
int CDIB::CopyFromSurface(CDirectDrawSurface* source) {
  if (!source || !m_created) return 1;
  if (source->GetWidth() != m_width || source->GetHeight() != m_height) return 1;
  HDC hdc = nullptr;
  if (source->GetDC(&hdc) != 0 || !hdc) return 2;
  ::BitBlt(m_hdc, 0, 0, m_width, m_height, hdc, 0, 0, SRCCOPY);
  // Every successful GetDC has to be paired with this call, so nothing may return between the two.
  source->ReleaseDC(hdc);
  return 0;
}

int CDIB::StretchBltFrom(int x, int y, int w, int h, const CDIB* source, int sx, int sy, int sw, int sh) {
  if (!source || !m_created || !source->m_created) return 0;
  return ::StretchBlt(m_hdc, x, y, w, h, source->m_hdc, sx, sy, sw, sh, SRCCOPY);
}
