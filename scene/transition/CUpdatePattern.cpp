/*
 * Plays an animated strip over the new picture, repeated in a grid of tiles. Prepare checks the
 * sizes and works out the timing and the grid, OnDraw picks the frame from elapsed time, and
 * DrawTiles lays the picture and that frame into each tile. The last frame and a skip both go
 * through Finish, so either way the strip's last frame stays on the screen.
 */
#include "scene/transition/CUpdatePattern.h"

#include <algorithm>

#include "framework/image/CDirectDrawSurface.h"

CUpdatePattern::CUpdatePattern() : CTransition("CUpdatePattern") { SetHandler<&CUpdatePattern::OnDraw>(1); }

bool CUpdatePattern::Prepare(DWORD duration, DWORD frames, int tileWidth, int tileHeight,
                             CDirectDrawSurface* destination, CDirectDrawSurface* newPicture,
                             CDirectDrawSurface* pattern) {
  BeginStart(duration);
  m_new = newPicture;
  m_destination = BindTarget(destination, newPicture);
  m_pattern = pattern;
  // A tile side of 0 would divide by zero in the tile count; the largest side keeps the
  // frame offsets inside an int.
  if (!m_destination || frames == 0 || tileWidth < 1 || tileHeight < 1 || tileWidth > 0x10000 ||
      tileHeight > 0x10000 || frames > 0x8000) {
    return false;
  }
  m_frames = frames;
  m_tileWidth = tileWidth;
  m_tileHeight = tileHeight;
  // 1000 ms over 40 frames gives 25 ms per frame; with more frames than milliseconds the factor
  // skips some instead.
  m_timing.step = std::max<DWORD>(m_timing.duration / frames, 1);
  m_timing.factor = std::max<DWORD>(frames / m_timing.duration, 1);
  // 800 pixels with 64-pixel tiles round 12.5 up to 13 columns, the last cut to 32 pixels. With
  // 60-pixel tiles 13.3 rounds down to 13, and the last 20 columns get no tile.
  m_columns = TileCount(m_destination->GetWidth(), tileWidth);
  m_rows = TileCount(m_destination->GetHeight(), tileHeight);
  return true;
}

void CUpdatePattern::DrawTiles(DWORD frame) {
  if (!m_destination) return;
  int dw = m_destination->GetWidth(), dh = m_destination->GetHeight();
  // At most 0x7FFF * 0x10000, which still fits an int thanks to the limits in Prepare.
  int sx = static_cast<int>(frame) * m_tileWidth;
  for (int row = 0; row < m_rows; ++row) {
    int y = row * m_tileHeight;
    int h = std::min(m_tileHeight, dh - y);
    for (int column = 0; column < m_columns; ++column) {
      int x = column * m_tileWidth;
      int w = std::min(m_tileWidth, dw - x);
      if (w <= 0 || h <= 0) continue;
      // The picture goes down first, so the strip's frame does not pile up on the one before it.
      if (m_new) m_destination->BitBlt(x, y, w, h, m_new, x, y, 0);
      if (m_pattern) m_destination->BitBlt(x, y, w, h, m_pattern, sx, 0, 2);
    }
  }
}

void CUpdatePattern::Finish() {
  DrawTiles(m_frames - 1);
  End();
}

void CUpdatePattern::OnDraw() {
  if (SkipRequested()) {
    Finish();
    return;
  }
  DWORD progress = Progress(m_timing, Elapsed(), 0xFFFFFFFFu);
  // The opening shows the bare new picture; the strip's frame 0 appears only when the strip has a
  // single frame.
  if (progress == 0) {
    if (m_destination && m_new) {
      m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_new, 0, 0, 0);
    }
    return;
  }
  // Late frames are held at the last one, so a long pause cannot read past the strip.
  DWORD frame = std::min<DWORD>(progress, m_frames - 1);
  if (frame == m_frames - 1) {
    Finish();
    return;
  }
  DrawTiles(frame);
}
