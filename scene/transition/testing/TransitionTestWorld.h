// Tests only: the test mode's virtual clock and display with the task list of an application,
// surfaces of one pixel format filled with a colour, raw pixels read back, and an owner that
// counts its completions.
#pragma once

#include <optional>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "framework/app/CEngineStatics.h"
#include "framework/app/CQBLApp.h"
#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/MmxFlag.h"
#include "framework/testing/BlitReference.h"
#include "framework/util/CEffectTable.h"
#include "platform/base/TestMode.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/mm/Time.h"
#include "platform/window/Window.h"

namespace transition_test {

constexpr int kW = 800;
constexpr int kH = 600;

struct Owner : CGameTask {
  int resumed = 0;
  DWORD resumedAt = 0;
  void Resume() {
    ++resumed;
    resumedAt = timeGetTime();
  }
};

class World : public ::testing::Test {
 protected:
  void SetUp() override {
    m_testMode.emplace(1000);
    platform::test::ResetDisplay();
    SetApp(&m_app);
    DirectDrawCreate(nullptr, &m_directDraw, nullptr);
    m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    // The circle's patterns, as the application base builds them before the window opens.
    if (GetEffectTable().GetWidth() != kW || GetEffectTable().GetHeight() != kH) GetEffectTable().Build(kW, kH);
  }
  void TearDown() override {
    m_app.GetTaskList().RemoveAll();
    SetApp(nullptr);
    m_directDraw->Release();
    platform::test::ResetDisplay();
    m_testMode.reset();
    ForceMmxAvailable(-1);
  }
  // A surface of the format filled with (r, g, b).
  std::unique_ptr<CDirectDrawSurface> Make(int code, int r, int g, int b, int w = kW, int h = kH) {
    auto s = std::make_unique<CDirectDrawSurface>();
    EXPECT_EQ(s->CreateSurface(m_directDraw, w, h, DDSCAPS_SYSTEMMEMORY, code), 0);
    s->FillRect(0, 0, w, h, r, g, b);
    return s;
  }
  // One frame's draw phase, after the clock moved by `ms`.
  void Frame(DWORD ms = 1) {
    platform::test::AdvanceClock(ms);
    m_app.GetTaskList().RunPhase(1);
  }
  // Frames of 1 ms until the owner is called back (at most `limit`).
  void RunUntilDone(const Owner& owner, DWORD limit = 5000) {
    for (DWORD i = 0; i < limit && !owner.resumed; ++i) Frame();
  }
  bool Listed(CTask* task) { return m_app.GetTaskList().Contains(task) != 0; }

  // The pixel's raw value: 16 bits for 565 and 555, the three colour bytes (0xRRGGBB) else.
  static uint32_t Raw(CDirectDrawSurface& s, int x, int y) {
    int bpp = blit_reference::Bpp(s.GetPixelFormat());
    const BYTE* p = s.Lock() + static_cast<ptrdiff_t>(y) * s.GetPitch() + x * bpp;
    uint32_t v = bpp == 2 ? static_cast<uint32_t>(p[0] | p[1] << 8)
                          : static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    s.Unlock();
    return v;
  }
  static uint32_t Colour(int code, int r, int g, int b) { return blit_reference::FillColour(code, r, g, b); }

  // What MaskBlend makes of a and b (raw values) at weight m on the road in use: the 16-bit
  // mix by m + 1, the table blend, or the MMX road's (255 - m) a + m b >> 8.
  static uint32_t MaskOf(int code, uint32_t a, uint32_t b, int m) {
    if (blit_reference::Is16(code)) return blit_reference::Mix16(code, a, b, m + (m != 0 ? 1 : 0), 256);
    bool mmx = GetMmxAvailable() != 0;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      int v = mmx ? blit_reference::Group(ca, cb, m) : blit_reference::Table(ca, cb, m);
      out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
  }

  CQBLApp m_app;
  IDirectDraw* m_directDraw = nullptr;
  std::optional<platform::test::Session> m_testMode;
};

// A plane of w x h bytes from a function of (x, y).
template <typename F>
std::unique_ptr<CAlphaPlane> MakePlane(int w, int h, F value) {
  auto p = std::make_unique<CAlphaPlane>();
  EXPECT_EQ(p->Create(w, h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p->GetRow(y)[x] = static_cast<BYTE>(value(x, y));
  }
  return p;
}

}  // namespace transition_test
