// The precomputed tables of the effects: a fine sine table for the 3-D math, sine and cosine
// scaled by 1024 for the rotation blits, a clamping ramp, and the per-pixel patterns of the
// circle transition. Built once for the game size before the window opens, or read from
// "cr.dat" in the current folder when that file holds every table in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CEffectTable {
 public:
  static constexpr int kFineSineCount = 5120;  // 4096 steps to a turn and a quarter turn more
  static constexpr int kTrigCount = 1024;
  static constexpr size_t kRampSize = 1048576;
  static constexpr const char* kTableFileName = "cr.dat";

  CEffectTable() = default;
  ~CEffectTable() = default;
  CEffectTable(const CEffectTable&) = delete;
  CEffectTable& operator=(const CEffectTable&) = delete;

  void Build(int w, int h);
  // The size "cr.dat" must have (at least) for a game of w x h.
  static size_t TableFileSize(int w, int h);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  const float* FineSine() const { return m_fineSine.get(); }
  const int16_t* Sine1024() const { return m_sine.get(); }
  const int16_t* Cosine1024() const { return m_cosine.get(); }
  const uint8_t* Ramp() const { return m_ramp.get(); }
  const uint8_t* Dither() const { return m_dither.get(); }
  const int16_t* AnglePattern() const { return m_angle.get(); }
  const int16_t* RingPattern() const { return m_ring.get(); }
  // Reserved tables that the effects do not read; "cr.dat" carries them.
  const int16_t* RowAnglePattern() const { return m_rowAngle.get(); }
  const int16_t* AngleDistance() const { return m_angleDistance.get(); }
  const int16_t* RowDistance() const { return m_rowDistance.get(); }
  const int16_t* RingDistance() const { return m_ringDistance.get(); }
  // 1 when the last Build read "cr.dat".
  int IsFromFile() const { return m_fromFile; }

 private:
  bool ReadTableFile();
  void Compute();

  int m_width = 0;
  int m_height = 0;
  int m_fromFile = 0;
  std::unique_ptr<float[]> m_fineSine;
  std::unique_ptr<int16_t[]> m_sine;
  std::unique_ptr<int16_t[]> m_cosine;
  std::unique_ptr<uint8_t[]> m_ramp;
  std::unique_ptr<uint8_t[]> m_dither;
  std::unique_ptr<int16_t[]> m_angle;
  std::unique_ptr<int16_t[]> m_rowAngle;
  std::unique_ptr<int16_t[]> m_ring;
  std::unique_ptr<int16_t[]> m_angleDistance;
  std::unique_ptr<int16_t[]> m_rowDistance;
  std::unique_ptr<int16_t[]> m_ringDistance;
};
