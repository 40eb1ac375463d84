// Text from scripts and save files on its way to the screen: arbitrary bytes as CP932 text
// (lone and trailing lead bytes included) drawn by the edged glyph renderer and the styled
// text renderer. The first bytes pick the pixel format, sizes, position and style.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/image/CDirectDrawSurface.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/base/Cp932.h"
#include "scene/text/CFontDIB.h"
#include "scene/text/CTextRenderer.h"

namespace {

constexpr int kCodes[] = {8888, 888, 565, 555, 0};

struct Setup {
  IDirectDraw* directDraw = nullptr;
  std::unique_ptr<CDirectDrawSurface> surfaces[5];
  CFontDIB font;
  CTextRenderer text;

  Setup() {
    text.Init(nullptr);
    for (int i = 0; i < 5; ++i) {
      if (kCodes[i] != 0) platform::test::SetDisplayPixelFormat(kCodes[i]);
      if (!directDraw) {
        DirectDrawCreate(nullptr, &directDraw, nullptr);
        directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
      }
      surfaces[i] = std::make_unique<CDirectDrawSurface>();
      surfaces[i]->CreateSurface(directDraw, 160, 120, DDSCAPS_SYSTEMMEMORY, kCodes[i]);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* setup = new Setup;
  if (size < 6) return 0;
  CDirectDrawSurface* surface = setup->surfaces[data[0] % 5].get();
  int x = static_cast<int8_t>(data[1]);
  int y = static_cast<int8_t>(data[2]);
  // Mostly small glyphs, now and then one past what the buffers hold.
  int h = data[3] < 255 ? data[3] % 40 : 400;
  int cellWidth = data[4] < 255 ? data[4] % 40 : 100000;
  int style = data[5] % 8;
  std::string text(reinterpret_cast<const char*>(data + 6), std::min<size_t>(size - 6, 64));

  // The edged renderer takes one character a call, as the message layout passes them, and
  // once the whole text.
  for (size_t i = 0; i < text.size() && i < 8;) {
    size_t n = cp932::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    setup->font.Draw(surface, text.substr(i, n).c_str(), x + static_cast<int>(i) * 6, y, h);
    i += n;
  }
  setup->font.Draw(surface, text.c_str(), x, y, h);

  setup->text.SetStyle(style);
  setup->text.SetSize(cellWidth, h);
  setup->text.SetPos(x, y);
  setup->text.SetAngle(data[1] & 1 ? 270 : 0);
  setup->text.SetFace(data[2] & 1 ? u8"@ＭＳ ゴシック"_sj : u8"ＭＳ 明朝"_sj);
  setup->text.DrawText(surface, text.c_str());
  return 0;
}
