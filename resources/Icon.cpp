// The application icon: a pale crescent moon and a star on a rounded night-blue tile that
// darkens toward the bottom. Pixels are 0xAARRGGBB.
#include "resources/Icon.h"

#include <array>
#include <cstddef>

namespace resources {
namespace {

constexpr int kSize = kIconSize;

constexpr bool InDisk(int x, int y, int cx2, int cy2, int r2) {
  // Centres and radii in half pixels, tested at the pixel's centre.
  int dx = 2 * x + 1 - cx2;
  int dy = 2 * y + 1 - cy2;
  return dx * dx + dy * dy <= r2 * r2;
}

constexpr bool InTile(int x, int y) {
  constexpr int r = 6;  // corner radius
  int cx = x < r ? r : (x >= kSize - r ? kSize - r - 1 : x);
  int cy = y < r ? r : (y >= kSize - r ? kSize - r - 1 : y);
  int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= r * r;
}

constexpr uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

constexpr std::array<uint32_t, kSize * kSize> Draw() {
  std::array<uint32_t, kSize * kSize> px{};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      uint32_t c = 0;  // transparent outside the tile
      if (InTile(x, y)) {
        c = Rgb(40 - y / 2, 48 - y / 2, 110 - y);
        bool moon = InDisk(x, y, 30, 34, 21) && !InDisk(x, y, 40, 26, 19);
        bool star = (x == 23 && y >= 7 && y <= 11) || (y == 9 && x >= 21 && x <= 25);
        if (moon) c = Rgb(246, 226, 160);
        if (star) c = Rgb(255, 250, 235);
      }
      px[static_cast<size_t>(y * kSize + x)] = c;
    }
  }
  return px;
}

constexpr auto kPixels = Draw();

}  // namespace

const uint32_t* AppIconPixels() { return kPixels.data(); }

}  // namespace resources
