/*
 * Fades the old picture into noise and the noise into the new picture, with one progress count
 * from 0 to 255 for each half. m_phase tells OnDraw which half is running; when the first reaches
 * 255 the phase changes and the clock restarts, and when the second does the run ends. After the
 * opening frame drawing stays inside m_area.
 */
#include "scene/transition/CUpdateNoise.h"

#include <algorithm>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/GetTime.h"

CUpdateNoise::CUpdateNoise() : CTransition("CUpdateNoise") { SetHandler<&CUpdateNoise::OnDraw>(1); }

CTransition::Timing CUpdateNoise::HalfTiming(DWORD duration) {
  Timing t;
  t.duration = std::max<DWORD>(duration, 1);
  DWORD half = std::max<DWORD>(t.duration >> 1, 1);
  // 1000 ms gives step 1, so a half lasts 255 ms; 2000 ms gives 1000 >> 8 = 3, so 765 ms. Short
  // runs use the factor instead: 100 ms gives 256 / 50 = 5 counts per millisecond.
  t.step = t.duration < 512 ? 1 : std::max<DWORD>(half >> 8, 1);
  t.factor = std::max<DWORD>(256 / half, 1);
  return t;
}

bool CUpdateNoise::Prepare(DWORD duration, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                           CDirectDrawSurface* newPicture, CDirectDrawSurface* noise, const Area* area) {
  BeginStart(duration);
  m_timing = HalfTiming(duration);
  m_old = oldPicture;
  m_destination = BindTarget(destination, newPicture ? newPicture : oldPicture);
  m_new = newPicture;
  m_noise = noise;
  m_area = area ? *area : Area{};
  m_phase = 0;
  return m_destination && noise;
}

void CUpdateNoise::OnDraw() {
  // A release ends it at once; nothing more is drawn.
  if (SkipRequested()) {
    End();
    return;
  }
  DWORD a = Progress(m_timing, Elapsed());
  const Area& r = m_area;
  if (a == 0) {
    if (m_phase == 0) {
      // The whole old picture is drawn, not just the area, because later frames leave everything
      // outside the area as it is.
      if (m_old) m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_old, 0, 0, 0);
    } else {
      // Between the halves the screen shows noise, never the old picture again.
      m_noise->Noise(r.x, r.y, r.w, r.h);
      m_destination->BitBlt(r.x, r.y, r.w, r.h, m_noise, r.x, r.y, 0);
    }
    return;
  }
  m_noise->Noise(r.x, r.y, r.w, r.h);
  if (m_phase == 0) {
    if (m_old) m_destination->BlendBlt(m_old, r.x, r.y, r.w, r.h, m_noise, r.x, r.y, static_cast<int>(a));
  } else if (m_new) {
    m_destination->BlendBlt(m_noise, r.x, r.y, r.w, r.h, m_new, r.x, r.y, static_cast<int>(a));
  }
  if (a < 255) return;
  if (m_phase == 0) {
    m_phase = 1;
    // Without a new start time the second half would begin at full progress and end on its first
    // frame.
    m_startTime = GetTime();
  } else {
    End();
  }
}
