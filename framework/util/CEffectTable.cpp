/*
 * Fills lookup tables for one picture size, from a file when possible and by calculation
 * otherwise. Build allocates every table, computes the fine sine, then tries ReadTableFile and
 * falls back on Compute. The file's order is dither, ramp, six 16-bit patterns, sine and cosine;
 * TableFileSize and the reading pointer must both follow it. A repeated Build replaces the arrays,
 * so pointers taken earlier become invalid.
 */
#include "framework/util/CEffectTable.h"

#include <cmath>
#include <vector>

#include "platform/system/Files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFineSineStep = 0.00153398046875;  // 2 pi / 4096, as the tables were made

constexpr uint8_t kDitherPattern[4][4] = {{10, 4, 6, 8}, {12, 0, 2, 14}, {7, 9, 11, 5}, {3, 15, 13, 1}};

// One addition is enough because the callers pass values above -1024: -490.9 becomes 533.1.
double Wrap(double v) { return v < 0 ? v + 1024.0 : std::fmod(v, 1024.0); }

// Truncates toward zero rather than rounding, so 861.7 is stored as 861.
int16_t ToTable(double v) { return static_cast<int16_t>(static_cast<int>(v)); }

// Little-endian 16-bit values from the file, whatever the host's order.
void ReadInt16(const uint8_t* src, int16_t* dst, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = static_cast<int16_t>(src[2 * i] | (src[2 * i + 1] << 8));
}

}  // namespace

size_t CEffectTable::TableFileSize(int w, int h) {
  size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  return pixels + kRampSize + 6 * pixels * 2 + 2 * kTrigCount * 2;
}

void CEffectTable::Build(int w, int h) {
  // A negative size would turn into a huge size_t in the pixel count, so it becomes an empty table
  // instead.
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  m_width = w;
  m_height = h;
  size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  m_fineSine = std::make_unique<float[]>(kFineSineCount);
  m_sine = std::make_unique<int16_t[]>(kTrigCount);
  m_cosine = std::make_unique<int16_t[]>(kTrigCount);
  m_ramp = std::make_unique<uint8_t[]>(kRampSize);
  m_dither = std::make_unique<uint8_t[]>(pixels);
  m_angle = std::make_unique<int16_t[]>(pixels);
  m_rowAngle = std::make_unique<int16_t[]>(pixels);
  m_ring = std::make_unique<int16_t[]>(pixels);
  m_angleDistance = std::make_unique<int16_t[]>(pixels);
  m_rowDistance = std::make_unique<int16_t[]>(pixels);
  m_ringDistance = std::make_unique<int16_t[]>(pixels);

  // Computed on every Build because the file has no fine sine. The extra quarter turn lets index +
  // 1024 serve as the cosine.
  for (int i = 0; i < kFineSineCount; ++i) m_fineSine[i] = static_cast<float>(std::sin(i * kFineSineStep));

  m_fromFile = ReadTableFile() ? 1 : 0;
  if (!m_fromFile) Compute();
}

bool CEffectTable::ReadTableFile() {
  HANDLE file = CreateFileA(kTableFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  size_t need = TableFileSize(m_width, m_height);
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
  // A longer file is accepted and its tail ignored. The 32-bit limit on need keeps the DWORD cast
  // for ReadFile from losing bits.
  if (low == INVALID_FILE_SIZE || size < need || need > 0xFFFFFFFFu) {
    CloseHandle(file);
    return false;
  }
  std::vector<uint8_t> data(need);
  DWORD read = 0;
  BOOL ok = ReadFile(file, data.data(), static_cast<DWORD>(need), &read, nullptr);
  CloseHandle(file);
  // No table has been touched yet, so a failed or short read leaves nothing half filled before
  // Compute runs.
  if (!ok || read != need) return false;

  size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
  const uint8_t* p = data.data();
  std::copy(p, p + pixels, m_dither.get());
  p += pixels;
  std::copy(p, p + kRampSize, m_ramp.get());
  p += kRampSize;
  for (int16_t* table : {m_angle.get(), m_rowAngle.get(), m_ring.get(), m_angleDistance.get(), m_rowDistance.get(),
                         m_ringDistance.get()}) {
    ReadInt16(p, table, pixels);
    p += pixels * 2;
  }
  ReadInt16(p, m_sine.get(), kTrigCount);
  p += kTrigCount * 2;
  ReadInt16(p, m_cosine.get(), kTrigCount);
  return true;
}

void CEffectTable::Compute() {
  // Below the middle of the ramp everything clamps to 0; above it each value spans 2048 entries.
  for (size_t k = 0; k < kRampSize; ++k) m_ramp[k] = k < kRampSize / 2 ? 0 : static_cast<uint8_t>((k - kRampSize / 2) >> 11);

  const int w = m_width, h = m_height;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      m_dither[i] = kDitherPattern[y % 4][x % 4];
      // Integer halves put the centre exactly on a pixel, (400, 300) for 800 x 600.
      double cx = x - w / 2;
      double cy = y - h / 2;
      double dist = std::hypot(cx, cy);
      m_angle[i] = ToTable(Wrap(1024.0 * std::sin(std::atan2(cy, cx) / kPi)));
      m_angleDistance[i] = ToTable(std::fmod(dist, 1024.0));
      // Here y is not centred, so angles are measured from the middle of the top row and stay
      // within 0 to pi.
      m_rowAngle[i] = ToTable(Wrap(1024.0 * std::sin(std::atan2(static_cast<double>(y), cx) / (2 * kPi))));
      m_rowDistance[i] = ToTable(std::fmod(std::hypot(cx, static_cast<double>(y)), 1024.0));
      // The lower bound of 2 pi avoids dividing by zero at the centre and holds the value at 861
      // out to a distance of pi squared, about 9.87 pixels. Farther out the values fall.
      m_ring[i] = ToTable(Wrap(1024.0 * std::sin(2 * kPi / std::max(2 * kPi, dist * 2 / kPi))));
      m_ringDistance[i] = ToTable(std::fmod(dist, 1024.0));
    }
  }

  // One full turn in 1024 steps: entry 1 is 6.28 for sine and 1023.98 for cosine, stored as 6 and
  // 1023.
  for (int j = 0; j < kTrigCount; ++j) {
    m_sine[j] = ToTable(std::sin(j * 2 * kPi / kTrigCount) * 1024.0);
    m_cosine[j] = ToTable(std::cos(j * 2 * kPi / kTrigCount) * 1024.0);
  }
}
