/*
 * Stateless helpers that probe a file, fill fixed-size text fields and split a path.
 */
#include "game/app/GameAppShared.h"

#include <cstring>

#include "platform/system/Files.h"

namespace game_app {

bool CanOpenForReading(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

int CopyWhole(char* destination, int size, const std::string& text) {
  if (!destination || size <= 0) return 0;
  std::memset(destination, 0, static_cast<size_t>(size));
  // Equal length is refused as well, keeping room for the terminating zero: size 4 takes "abc" but
  // not "abcd".
  if (text.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(destination, text.data(), text.size());
  return 1;
}

size_t FileNameStart(const char* path) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
  size_t start = 0;
  for (size_t i = 0; p[i];) {
    // A lead byte directly before the terminator is stepped over alone; skipping two there would
    // carry the scan past the string's end.
    if (cp932::IsLeadByte(p[i]) && p[i + 1]) {
      i += 2;
      continue;
    }
    // The last separator wins: "C:\a\b.txt" moves start to 2, 3, then 5.
    if (p[i] == '\\' || p[i] == '/' || p[i] == ':') start = i + 1;
    ++i;
  }
  return start;
}

}  // namespace game_app
