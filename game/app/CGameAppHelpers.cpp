// The helpers of CGameApp that several subsystems share: file-name parts, rectangles, lead
// bytes, numbers, the grey filter, the clipboard and the date texts.
#include "game/app/CGameApp.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/CSurfaceLock.h"
#include "framework/image/pixel/PixelOps.h"
#include "game/app/GameAppShared.h"
#include "game/data/CTextParser.h"
#include "platform/base/Cp932.h"
#include "platform/mm/Time.h"
#include "platform/system/FileInfo.h"
#include "platform/window/Clipboard.h"

using game_app::CopyWhole;
using game_app::FileNameStart;

namespace {

// The most of a text CopyToClipboard puts on the clipboard.
constexpr size_t kClipboardLimit = 1024;

}  // namespace

// ---- Helpers ----

int CGameApp::GetFileName(const char* path, char* destination, int size) {
  // A null path counts as an empty name. It still goes through CopyWhole, so the destination is
  // written here too.
  if (!path) return CopyWhole(destination, size, "");
  return CopyWhole(destination, size, path + FileNameStart(path));
}

int CGameApp::GetExtension(const char* path, char* destination, int size) {
  if (!path) return CopyWhole(destination, size, "");
  const unsigned char* name = reinterpret_cast<const unsigned char*>(path + FileNameStart(path));
  const unsigned char* dot = nullptr;
  // Steps by whole characters and keeps the last dot, so "a.b.csv" gives "csv". A lead byte right
  // before the terminator counts as one byte; taking two would carry the walk past the end.
  for (size_t i = 0; name[i];) {
    if (cp932::IsLeadByte(name[i]) && name[i + 1]) {
      i += 2;
      continue;
    }
    if (name[i] == '.') dot = name + i;
    ++i;
  }
  return CopyWhole(destination, size, dot ? reinterpret_cast<const char*>(dot + 1) : "");
}

int CGameApp::HasExtension(const char* path, const char* extension) {
  char found[MAX_PATH];
  // The extension is asked for without its dot. A name that has none matches nothing, not even an
  // empty text.
  if (!extension || !GetExtension(path, found, sizeof(found)) || !found[0]) return 0;
  return CTextParser::EqualNoCase(found, extension) ? 1 : 0;
}

int CGameApp::PtInRect(int x, int y, int left, int top, int width, int height) {
  // In 64 bits: a rectangle read from a table may reach past the int range.
  int64_t right = static_cast<int64_t>(left) + width;
  int64_t bottom = static_cast<int64_t>(top) + height;
  // Both far edges are inside: from 0 with a width of 10, x may be 0 to 10, and a width of 0 still
  // holds one point.
  return (x >= left && x <= right && y >= top && y <= bottom) ? 1 : 0;
}

int CGameApp::IsLeadByte(const char* text) {
  return (text && cp932::IsLeadByte(static_cast<unsigned char>(text[0]))) ? 1 : 0;
}

int CGameApp::FormatNumber(char* destination, int size, int value, int fullWidth, int commas) {
  static constexpr const char* kWideDigits = u8"０１２３４５６７８９"_sj;
  // The magnitude in 64 bits, so that the most negative int has one.
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  char digits[16];
  int count = 0;
  // Collects the digits lowest first. The body runs at least once, so 0 gives "0"; an int has ten
  // digits at most, which the array holds.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  std::string text;
  if (value < 0) text += fullWidth ? u8"－"_sj : "-";
  for (int i = count - 1; i >= 0; --i) {
    int digit = digits[i] - '0';
    if (fullWidth) {
      // A full-width digit takes two bytes in CP932, so digit 3 starts at byte 6.
      text.append(kWideDigits + digit * 2, 2);
    } else {
      text += digits[i];
    }
    // Here i is the number of digits still to come: in 1234567 the commas follow the 1 (i = 6) and
    // the 4 (i = 3), and none follows the last digit.
    if (commas && i > 0 && i % 3 == 0) text += fullWidth ? u8"，"_sj : ",";
  }
  return CopyWhole(destination, size, text);
}

int CGameApp::GreyFilter(CDirectDrawSurface* surface) {
  if (!surface) return 0;
  int format = surface->GetPixelFormat();
  // The 24-bit picture of the GDI-only mode (format 0) is left as it is.
  if (format == 0 || !pixel::IsKnownFormat(format)) return 1;
  CSurfaceLock lock(surface);
  if (!lock.IsLocked()) return 0;
  pixel_ops::GreyAverage(format, lock.View());
  return 1;
}

int CGameApp::CopyToClipboard(HWND window, const char* text) {
  if (!OpenClipboard(window)) return -2;
  EmptyClipboard();
  // Whole characters only: a lead byte cut from its trail would end the text in half a
  // character.
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text ? text : "");
  size_t length = 0;
  while (t[length]) {
    size_t n = (cp932::IsLeadByte(t[length]) && t[length + 1]) ? 2 : 1;
    // With one single-byte character before two-byte ones the copy stops at 1 + 511 * 2 = 1023
    // bytes, since the next character would make 1025.
    if (length + n > kClipboardLimit) break;
    length += n;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, length + 1);
  char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!bytes) {
    if (block) GlobalFree(block);
    CloseClipboard();
    return -1;
  }
  std::memcpy(bytes, t, length);
  bytes[length] = '\0';
  GlobalUnlock(block);
  // Once SetClipboardData succeeds the system owns the block and it must not be freed here; only a
  // refused block is still ours.
  if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  CloseClipboard();
  return 0;
}

int CGameApp::GetDateText(char* destination, int size) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof(text), "%04d/%02d/%02d %02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute);
  return CopyWhole(destination, size, text);
}

int CGameApp::GetArchiveTimeText(int index, char* destination, int size) const {
  static constexpr const char* kWeekdays = u8"日月火水木金土"_sj;
  SYSTEMTIME time{};
  FILETIME local{};
  // The range test comes first because it guards the array access, and the weekday test last
  // because it guards the lookup in the table of seven names.
  bool known = index >= 0 && index < kMainArchiveCount && m_archiveRecords[index].recorded &&
               FileTimeToLocalFileTime(&m_archiveRecords[index].info.ftLastWriteTime, &local) &&
               FileTimeToSystemTime(&local, &time) && time.wDayOfWeek < 7;
  if (!known) {
    // The fallback text is written, yet the answer is 0, so a caller can tell it from a real time.
    CopyWhole(destination, size, u8"ファイル実行"_sj);
    return 0;
  }
  // Each weekday name is two bytes, Sunday first as SYSTEMTIME counts: Friday is 5 and takes bytes
  // 10 and 11.
  char weekday[3] = {kWeekdays[time.wDayOfWeek * 2], kWeekdays[time.wDayOfWeek * 2 + 1], '\0'};
  char text[64];
  std::snprintf(text, sizeof(text), "%4d/%2d/%2d(%2s) %02d:%02d", time.wYear, time.wMonth, time.wDay, weekday,
                time.wHour, time.wMinute);
  return CopyWhole(destination, size, text);
}

