// The weather effects under any parameters a script or a save could hand them: setters with
// arbitrary values in any order, masks of any size, and a few frames of rain, snow or leaves
// on a small target of either pixel format. The setters must keep their limits, a leaf's depth
// must stay in the drawing bands, and no pixel may be written outside the target.
//
// Input: [kind and flags] [target width] [target height], then operations of one byte each
// followed by their values (little-endian int32 or float64); a missing value reads as 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "framework/image/CAlphaPlane.h"
#include "platform/base/Crt.h"
#include "scene/effect/CEasyLeaf.h"
#include "scene/effect/CEasyRain.h"
#include "scene/effect/CEasySnow.h"
#include "scene/effect/testing/WeatherTestWorld.h"

namespace {

// Reads past the end give zeros instead of failing, so an operation cut short by the end of the
// input still runs, and the loops that test Done() stop after it.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Done() const { return m_pos >= m_size; }
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  // Built up unsigned, because the fourth byte reaches the sign bit; FF FF FF FF comes out as -1.
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  // The bits are taken as they are, so NaN, infinities and denormals reach the setters too.
  double Double() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(Byte()) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Holds after every operation, whatever values went in. The direction range is half open: 359 is
// allowed and 360 is not.
void CheckCommon(const CEasyWeather& e) {
  Check(e.GetCount() >= 0 && e.GetCount() <= CEasyWeather::kMaxCount);
  Check(e.GetSpread() >= 1 && e.GetSpread() <= CEasyWeather::kMaxSpread);
  Check(e.GetDirection() >= 0 && e.GetDirection() < 360);
}

void CheckDepth(const CEasyDepthWeather& e) {
  CheckCommon(e);
  Check(e.GetFirstPercent() >= 1 && e.GetFirstPercent() <= 100);
  Check(e.GetDrawPercent() >= 1 && e.GetDrawPercent() <= 100);
  Check(e.GetDrift() >= 0.0 && e.GetDrift() <= 100.0);
  // Speed has no range to test, so NaN and infinity must be ruled out explicitly; the drift
  // comparison above already fails on NaN.
  Check(std::isfinite(e.GetSpeed()));
}

// Operations 1 to 6, which rain, snow and leaves have in common. Other numbers, such as 11 for
// rain, do nothing.
template <typename Effect>
void SetShared(Effect& e, int op, Input& in, CAlphaPlane* mask) {
  switch (op) {
    case 1: e.SetCount(in.Int()); break;
    case 2: e.SetDirection(in.Int()); break;
    case 3: e.SetSpread(in.Int()); break;
    case 4: {
      int w = in.Byte() % 80, h = in.Byte() % 80;
      // The effect may still hold this mask from an earlier operation. The same object is refilled
      // and set again before the next draw, and the caller keeps it alive longer than the effect.
      mask->Release();
      // Sides run from 0 to 79. A zero side or a failed Create leaves the mask empty, so the
      // effect gets null, and the fill byte is then not consumed.
      if (w > 0 && h > 0 && mask->Create(w, h) == 0) mask->Fill(in.Byte());
      e.SetMask(mask->IsEmpty() ? nullptr : mask);
      break;
    }
    case 5: e.SetMask(nullptr); break;
    case 6: e.SetVisible(in.Byte() & 1); break;
    default: break;
  }
}

void Run(CEasyRain& e, Input& in, CDirectDrawSurface* target, CAlphaPlane* mask) {
  while (!in.Done()) {
    int op = in.Byte() % 12;
    if (op == 0) {
      e.OnDraw();
    } else if (op == 7) {
      e.SetSpeed(in.Int());
    } else if (op == 8) {
      e.SetOpacity(in.Int());
      Check(e.GetOpacity() >= 1 && e.GetOpacity() <= 100);
    } else if (op == 9) {
      // Read into locals first because C++ does not fix the order in which call arguments are
      // evaluated; only the last value can be read inside the call.
      int count = in.Int(), dir = in.Int(), speed = in.Int(), spread = in.Int();
      e.SetParams(count, dir, speed, spread, in.Int());
    } else if (op == 10) {
      e.Reset(target, in.Byte() & 1);
      // Undoes an earlier operation 6 that hid the effect.
      e.SetVisible(1);
    } else {
      SetShared(e, op, in, mask);
    }
    CheckCommon(e);
  }
}

template <typename Effect>
void RunDepth(Effect& e, Input& in, CDirectDrawSurface* target, CAlphaPlane* mask) {
  while (!in.Done()) {
    int op = in.Byte() % 14;
    if (op == 0) {
      e.OnDraw();
    } else if (op == 7) {
      e.SetSpeed(in.Double());
    } else if (op == 8) {
      e.SetFirstPercent(in.Int());
      e.SetDrawPercent(in.Int());
    } else if (op == 9) {
      e.SetDrift(in.Double());
    } else if (op == 10) {
      e.Reset(target, in.Byte() & 1);
      e.SetVisible(1);
    } else if (op == 11) {
      e.SetGroundLine(in.Byte() & 1);
    } else if (op == 12 || op == 13) {
      // Only leaves have sprite and spin setters, so this must be a compile-time test. For snow,
      // operations 12 and 13 use up their own byte and change nothing.
      if constexpr (std::is_same_v<Effect, CEasyLeaf>) {
        if (op == 12) {
          int index = in.Int(), w = in.Int(), h = in.Int(), frames = in.Int();
          int stored = e.SetSprite(index, w, h, frames, in.Int());
          // Only the index and the frame count decide acceptance: index 4 with 1 frame must return
          // 1, index 5 or 0 frames must return 0, and any width or height is taken.
          Check(stored == (index >= 0 && index < 5 && frames >= 1 ? 1 : 0));
        } else {
          e.SetSpin(in.Double());
          Check(std::isfinite(e.GetSpin()));
        }
      }
    } else {
      SetShared(e, op, in, mask);
    }
    CheckDepth(e);
    if constexpr (std::is_same_v<Effect, CEasyLeaf>) {
      for (int i = 0; i < CEasyWeather::kRecords; ++i) {
        const CEasyLeaf::Leaf& l = e.GetLeaf(i);
        Check(l.depth >= 0.0 && l.depth < 100.0);
        // The frame is checked for active leaves only, while depth and spin angle must hold for
        // every record.
        Check(!l.active || (l.frame >= 0 && l.frame < l.frameCount));
        Check(l.spinAngle >= 0.0 && l.spinAngle < 1024.0);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  uint8_t flags = in.Byte();
  // The kind comes from the whole byte, so the flag bits also shift it: 0x11 is 17, which gives
  // leaves on a 565 target, while 0x10 gives snow.
  int kind = flags % 3;
  int code = flags & 0x10 ? 565 : 8888;
  int width = 1 + in.Byte() % 96, height = 1 + in.Byte() % 72;
  weather_test::Display display(code);
  auto target = display.Surface(width, height, 0x203040, 0);
  if (!target) return 0;
  // Must come before any drawing; the last check looks for the same 0x5A pattern.
  weather_test::MarkOutside(*target, 0x5A);
  CAlphaPlane mask;
  // Seeded from the input's size, so that a given input repeats the same run.
  crt::srand(static_cast<unsigned>(size));
  if (kind == 0) {
    auto rain = std::make_unique<CEasyRain>();
    rain->Reset(target.get(), flags >> 3 & 1);
    rain->SetVisible(1);
    Run(*rain, in, target.get(), &mask);
  } else {
    // Run before Reset for both depth effects. Sprite 2 is made only when flag 0x20 is set, so the
    // effects also run without it.
    auto sprites = [&](CEasyDepthWeather& e) {
      display.Make(e.GetSprite(0), 24, 16, 0x808080, 255);
      display.Make(e.GetSprite(1), 40, 20, 0x00FF00, 255);
      if (flags & 0x20) display.Make(e.GetSprite(2), 7, 5, 0xF0F0F0, 128);
    };
    if (kind == 1) {
      auto snow = std::make_unique<CEasySnow>();
      sprites(*snow);
      snow->Reset(target.get(), flags >> 3 & 1);
      snow->SetVisible(1);
      RunDepth(*snow, in, target.get(), &mask);
    } else {
      auto leaf = std::make_unique<CEasyLeaf>();
      sprites(*leaf);
      leaf->Reset(target.get(), flags >> 3 & 1);
      leaf->SetVisible(1);
      RunDepth(*leaf, in, target.get(), &mask);
    }
  }
  Check(weather_test::OutsideUntouched(*target, 0x5A));
  return 0;
}
