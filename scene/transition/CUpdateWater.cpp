/*
 * Draws a cross-fade whose pixels are displaced sideways in rings round the centre. Prepare binds
 * the surfaces and makes sure the lookup tables fit the destination; OnDraw then blends both
 * pictures into the work surface and Ripple copies that to the destination in shifted 2 x 2
 * blocks. Shift chains the three tables: distance plus phase picks a sine entry, and that entry
 * with the strength picks the displacement. Full opacity or a skip request leads to Finish.
 */
#include "scene/transition/CUpdateWater.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/CSurfaceLock.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

CUpdateWater::CUpdateWater() : CTransition("CUpdateWater") { SetHandler<&CUpdateWater::OnDraw>(1); }

bool CUpdateWater::BuildTables(int w, int h) {
  // Ripple clamps its source column to 0 ... w - 2, a range that exists only from a width of 2 on.
  if (w < 2 || h < 1) return false;
  size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::unique_ptr<int[]> displacement(new (std::nothrow) int[kAmplitudes * kAmplitudes]);
  std::unique_ptr<int[]> sine(new (std::nothrow) int[kSineCount]);
  std::unique_ptr<int[]> distance(new (std::nothrow) int[pixels]);
  if (!displacement || !sine || !distance) return false;
  for (int r = 0; r < kAmplitudes; ++r) {
    // Wave values below 128 shift left, those above it right: strength 128 gives -64 for wave 0
    // and 63 for wave 254.
    for (int a = 0; a < kAmplitudes; ++a) displacement[r * kAmplitudes + a] = a * (r - 128) / 255;
  }
  for (int j = 0; j < kSineCount; ++j) {
    sine[j] = static_cast<int>((std::sin(j * 2 * kPi / kSineCount) + 1) * 127);
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Half the distance is cut to a whole number before the scaling, so a ring is 2 pixels wide:
      // 64 pixels give 32 * 32 = 1024, one full turn of the sine table.
      double dy = y - h / 2, dx = w / 2 - x;
      distance[static_cast<size_t>(y) * w + x] = static_cast<int>(0.5 * std::sqrt(dy * dy + dx * dx)) * 32;
    }
  }
  // The members change only after all three allocations have succeeded, so a failed build leaves
  // the former tables and their size matching each other.
  m_displacement = std::move(displacement);
  m_sine = std::move(sine);
  m_distance = std::move(distance);
  m_tableWidth = w;
  m_tableHeight = h;
  return true;
}

bool CUpdateWater::Prepare(DWORD duration, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                           CDirectDrawSurface* newPicture, CDirectDrawSurface* work) {
  BeginStart(duration);
  m_old = oldPicture;
  m_new = newPicture;
  m_destination = BindTarget(destination, newPicture ? newPicture : oldPicture);
  m_work = work;
  if (!m_destination || !work) return false;
  int w = m_destination->GetWidth(), h = m_destination->GetHeight();
  // The ripple reads the work surface at the destination's coordinates.
  if (work->GetWidth() < w || work->GetHeight() < h) return false;
  if ((m_tableWidth != w || m_tableHeight != h) && !BuildTables(w, h)) return false;
  return true;
}

int CUpdateWater::Shift(int x, int y, int phase, int amplitude) const {
  // The mask wraps the sum into the table for negative phases too: distance 0 at phase -70 reads
  // entry 954.
  int wave = m_sine[(m_distance[static_cast<size_t>(y) * m_tableWidth + x] + phase) & (kSineCount - 1)];
  return m_displacement[wave * kAmplitudes + amplitude];
}

void CUpdateWater::InvalidateScreen() {
  m_destination->AddDirtyRect(0, 0, m_destination->GetWidth(), m_destination->GetHeight());
}

void CUpdateWater::Finish() {
  if (m_destination && m_new) {
    m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_new, 0, 0, 0);
  }
  End();
}

template <int Bytes>
void CUpdateWater::Ripple(int phase, int amplitude) {
  CSurfaceLock source(m_work);
  CSurfaceLock out(m_destination);
  // The kernel copies raw bytes without converting them, so both surfaces must have the same pixel
  // format.
  if (!source.IsLocked() || !out.IsLocked() || m_work->GetPixelFormat() != m_destination->GetPixelFormat()) return;
  const pixel::PixelView& o = out.View();
  const pixel::PixelView& s = source.View();
  int w = std::min(o.width, m_tableWidth), h = std::min(o.height, m_tableHeight);
  if (s.width < w || s.height < h) return;
  for (int y = 0; y < h; y += 2) {
    // An odd height leaves a single row for the last block.
    int rows = std::min(2, h - y);
    for (int x = 0; x + 1 < w; x += 2) {
      int sx = std::clamp(x + Shift(x, y, phase, amplitude), 0, w - 2);
      for (int j = 0; j < rows; ++j) {
        std::memcpy(o.Row(y + j) + x * Bytes, s.Row(y + j) + sx * Bytes, 2 * Bytes);
      }
    }
  }
}

void CUpdateWater::OnDraw() {
  if (SkipRequested()) {
    Finish();
    return;
  }
  DWORD elapsed = Elapsed();
  DWORD a = Progress(m_timing, elapsed);
  if (a == 0) return;
  if (m_old && m_new) {
    int w = m_work->GetWidth(), h = m_work->GetHeight();
    m_work->BlendBlt(m_old, 0, 0, w, h, m_new, 0, 0, static_cast<int>(a));
  }
  int amplitude = Amplitude(static_cast<int>(a));
  // The division is done unsigned and the sign is set afterwards. A falling phase moves each crest
  // to a larger distance, one wave in 10240 ms.
  int phase = -static_cast<int>(elapsed / 10);
  InvalidateScreen();
  switch (m_destination->GetPixelFormat()) {
    case 555:
    case 565:
      Ripple16(phase, amplitude);
      break;
    case 8888:
      Ripple32(phase, amplitude);
      break;
    default:
      Ripple24(phase, amplitude);
      break;
  }
  // The strength is 0 here, so the copy above was unshifted; Finish still replaces the blend with
  // the new picture itself.
  if (a == 255) Finish();
}
