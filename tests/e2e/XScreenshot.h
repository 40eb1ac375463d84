// The program's window on a real X server as another client sees it, through the X tools
// (xwininfo, xwd): the window found by its class, and screenshots of the root read into
// pixels. For the end-to-end tests of the real program on Xvfb (platform/testing/XServer.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace x_screen {

// The whole standard output of a command.
inline std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

struct Geometry {
  std::string id;
  int width, height, x, y;
};

// The program's window among the root's children, found by its class ("corvinwick"), as
// its title carries the error log's last line: 0x... "title": ("corvinwick" ...)  WxH+X+Y
// +AX+AY.
inline std::optional<Geometry> FindWindow(const std::string& display) {
  std::stringstream tree(Output("xwininfo -display " + display + " -root -tree 2>/dev/null"));
  std::string line;
  while (std::getline(tree, line)) {
    size_t close = line.rfind(')');
    if (line.find("(\"corvinwick\"") == std::string::npos || close == std::string::npos) continue;
    size_t id = line.find("0x");
    if (id == std::string::npos || close == std::string::npos) continue;
    Geometry g;
    std::stringstream fields(line.substr(id));
    fields >> g.id;
    char sign1, sign2, times;
    int rx, ry;
    std::stringstream rest(line.substr(close + 1));
    if (!(rest >> g.width >> times >> g.height >> sign1 >> rx >> sign2 >> ry)) continue;
    rest >> sign1 >> g.x >> sign2 >> g.y;
    std::string state = Output("xwininfo -display " + display + " -id " + g.id + " 2>/dev/null");
    if (state.find("IsViewable") == std::string::npos) continue;
    return g;
  }
  return std::nullopt;
}

// A screenshot of the root window in xwd's format, read into red, green, blue rows.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool At(int x, int y, uint8_t* r, uint8_t* g, uint8_t* b) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    *r = p[0];
    *g = p[1];
    *b = p[2];
    return true;
  }
};

inline uint32_t Big32(const std::string& d, size_t at) {
  return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
         uint32_t(uint8_t(d[at + 3]));
}

inline int Shift(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

inline std::optional<Screenshot> TakeScreenshot(const std::string& display) {
  std::string d = Output("xwd -silent -root -display " + display + " 2>/dev/null");
  if (d.size() < 100) return std::nullopt;
  uint32_t headerSize = Big32(d, 0);
  uint32_t format = Big32(d, 8);
  uint32_t width = Big32(d, 16), height = Big32(d, 20);
  uint32_t byteOrder = Big32(d, 28);
  uint32_t bitsPerPixel = Big32(d, 44), bytesPerLine = Big32(d, 48);
  uint32_t redMask = Big32(d, 56), greenMask = Big32(d, 60), blueMask = Big32(d, 64);
  uint32_t colours = Big32(d, 76);
  // Only what Xvfb gives at depth 24: a ZPixmap of 24 or 32-bit pixels, rows padded.
  uint32_t bytes = bitsPerPixel / 8;
  if (format != 2 || width == 0 || height == 0 || (bytes != 3 && bytes != 4) || bytesPerLine < width * bytes) {
    return std::nullopt;
  }
  size_t pixels = headerSize + size_t{colours} * 12;
  if (d.size() < pixels + size_t{bytesPerLine} * height) return std::nullopt;
  Screenshot s;
  s.width = static_cast<int>(width);
  s.height = static_cast<int>(height);
  s.rgb.resize(size_t{width} * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      size_t at = pixels + size_t{y} * bytesPerLine + x * bytes;
      uint32_t v = 0;
      for (uint32_t i = 0; i < bytes; ++i) {
        uint32_t byte = uint8_t(d[at + i]);
        v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
      }
      uint8_t* p = &s.rgb[(size_t{y} * width + x) * 3];
      p[0] = static_cast<uint8_t>((v & redMask) >> Shift(redMask));
      p[1] = static_cast<uint8_t>((v & greenMask) >> Shift(greenMask));
      p[2] = static_cast<uint8_t>((v & blueMask) >> Shift(blueMask));
    }
  }
  return s;
}

// Pixels of the rectangle that are not of the colour.
inline int CountOther(const Screenshot& s, int left, int top, int right, int bottom, uint8_t r, uint8_t g, uint8_t b) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      uint8_t pr, pg, pb;
      if (!s.At(x, y, &pr, &pg, &pb) || pr != r || pg != g || pb != b) ++count;
    }
  }
  return count;
}

}  // namespace x_screen
