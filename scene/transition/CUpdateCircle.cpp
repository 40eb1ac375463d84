/*
 * Draws the iris and the sweep by turning elapsed time into a level, adding it to a pattern value
 * for each block and using the result as the blend weight of the new picture. Prepare binds the
 * surfaces and makes the mask, and OnDraw relies on both without checking them again, since a run
 * is launched only after Prepare has answered true.
 */
#include "scene/transition/CUpdateCircle.h"

#include <algorithm>

#include "framework/app/CEngineStatics.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/CEffectTable.h"

CUpdateCircle::CUpdateCircle() : CTransition("CUpdateCircle") { SetHandler<&CUpdateCircle::OnDraw>(1); }

int CUpdateCircle::Level(int mode, DWORD elapsed, DWORD duration) {
  // 32-bit unsigned arithmetic kept to 22 bits, as the level always was.
  DWORD q = ((elapsed * 1024u) / std::max<DWORD>(duration, 1)) & 0x3FFFFFu;
  int level = static_cast<int>(q) - (mode == 1 ? 512 : 0);
  return std::min(level, 1023);
}

BYTE CUpdateCircle::MaskValue(int v) {
  v = std::clamp(v, 0, 1023);
  // Sums up to 513 give weight 0; above that two units make one step, so 514 gives 1 and 1023
  // gives (1023 - 512) >> 1 = 255.
  return v < 512 ? 0 : static_cast<BYTE>((v - 512) >> 1);
}

bool CUpdateCircle::Prepare(DWORD duration, int mode, CDirectDrawSurface* destination,
                            CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture) {
  BeginStart(duration);
  m_old = oldPicture;
  m_new = newPicture;
  m_destination = BindTarget(destination, newPicture ? newPicture : oldPicture);
  m_mode = mode == 1 ? 1 : 0;
  if (!m_destination) return false;
  int w = m_destination->GetWidth(), h = m_destination->GetHeight();
  const CEffectTable& tables = GetEffectTable();
  m_pattern = m_mode == 1 ? tables.AnglePattern() : tables.RingPattern();
  // The patterns are made for the game's size once; another size would read past them.
  if (!m_pattern || tables.GetWidth() != w || tables.GetHeight() != h) return false;
  if (m_mask.GetWidth() != w || m_mask.GetHeight() != h) {
    m_mask.Release();
    if (m_mask.Create(w, h) != 0) return false;
  }
  return true;
}

void CUpdateCircle::OnDraw() {
  // A release ends it at once; the destination keeps the last frame drawn.
  if (SkipRequested()) {
    End();
    return;
  }
  int level = Level(m_mode, Elapsed(), m_timing.duration);
  int w = m_mask.GetWidth(), h = m_mask.GetHeight();
  for (int y = 0; y < h; y += 4) {
    // The pattern is stored row by row without padding, so row y starts y * w values in.
    const int16_t* pattern = m_pattern + static_cast<ptrdiff_t>(y) * w;
    // Blocks at the lower and right edges are cut where the size is not a multiple of 4.
    int rows = std::min(4, h - y);
    for (int x = 0; x < w; x += 4) {
      BYTE v = MaskValue(pattern[x] + level);
      int columns = std::min(4, w - x);
      for (int j = 0; j < rows; ++j) {
        BYTE* row = m_mask.GetRow(y + j) + x;
        for (int i = 0; i < columns; ++i) row[i] = v;
      }
    }
  }
  m_destination->MaskBlend(m_old, m_new, &m_mask);
  // The end is tested after the blend, so the last level is still drawn: at 1023 a pattern value
  // of 0 or more gives weight 255.
  if (level == 1023) End();
}
