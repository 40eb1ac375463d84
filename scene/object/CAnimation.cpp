/*
 * Plays a sprite animation whose whole progress lives in the caller's AnimationState. Load fills
 * the definition and points the state at the caller's sheet, which has to stay alive as long as it
 * is drawn. Draw cuts the current frame to the sheet, blits it and, when asked, hands over to
 * Advance. Advance counts draws, looks for the next frame that has a width and clears loaded when
 * the passes are used up; from then on Draw returns 0 until another Load succeeds.
 */
#include "scene/object/CAnimation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/image/CDirectDrawSurface.h"
#include "scene/object/AnimationDefinitionLayout.h"
#include "scene/object/CObjectLoader.h"

namespace {

// The state's frame index, 0 when a caller left it outside the table.
int FrameIndex(const AnimationState& state) {
  // The index comes from a struct that callers can write to, so it is checked before it reaches
  // the frame table.
  return state.currentFrame >= 0 && state.currentFrame < AnimationDefinition::kFrameCount ? state.currentFrame : 0;
}

}  // namespace

int CAnimation::Load(AnimationState* state, CDirectDrawSurface* sheet, const char* name) {
  if (!state) return 0;
  // Cleared before anything can fail, so a failed load cannot go on playing the old definition.
  state->loaded = 0;
  state->tick = 0;
  state->currentFrame = 0;
  state->definition = AnimationDefinition{};
  if (!m_loader || !name) return 0;
  std::vector<BYTE> bytes;
  if (!m_loader->ReadFile(name, CObjectLoader::kDataArchive, &bytes)) return 0;
  animation_definition_layout::Read(bytes.data(), bytes.size(), &state->definition);
  // Without a sheet only the definition is read: the result is 1, but loaded stays 0 and Draw
  // refuses the state.
  if (!sheet) return 1;
  // A missing sheet picture still makes the animation loaded: its frames then find an empty
  // sheet and draw nothing, as the game has always done.
  m_loader->LoadSurface(state->definition.sheetName, sheet);
  state->sheet = sheet;
  state->loaded = 1;
  return 1;
}

int CAnimation::Draw(AnimationState* state, CDirectDrawSurface* target, int x, int y, int advance) {
  if (!state || state->loaded != 1 || !state->sheet || !target) return 0;
  const AnimationFrame& frame = state->definition.frames[FrameIndex(*state)];
  CDirectDrawSurface* sheet = state->sheet;
  // The frame cut to the sheet in 64 bits (a file may hold any four ints); the destination
  // moves with the cut edges.
  int64_t left = std::max<int64_t>(frame.sourceX, 0);
  int64_t top = std::max<int64_t>(frame.sourceY, 0);
  int64_t right = std::min<int64_t>(static_cast<int64_t>(frame.sourceX) + frame.width, sheet->GetWidth());
  int64_t bottom = std::min<int64_t>(static_cast<int64_t>(frame.sourceY) + frame.height, sheet->GetHeight());
  if (left < right && top < bottom) {
    // Source x -4 drawn at x 4 gives left 0 and dx = 4 + (0 + 4) = 8, so the visible part stays
    // where it would be in the uncut frame.
    int64_t dx = static_cast<int64_t>(x) + (left - frame.sourceX);
    int64_t dy = static_cast<int64_t>(y) + (top - frame.sourceY);
    // A destination that does not fit an int is skipped before the casts; the draw still returns 1
    // and still advances.
    if (dx >= INT32_MIN && dx <= INT32_MAX && dy >= INT32_MIN && dy <= INT32_MAX) {
      int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
      int sx = static_cast<int>(left), sy = static_cast<int>(top);
      if (state->definition.blitMode == 1) {
        target->ScreenBlt(static_cast<int>(dx), static_cast<int>(dy), w, h, sheet, sx, sy);
      } else {
        target->BitBlt(static_cast<int>(dx), static_cast<int>(dy), w, h, sheet, sx, sy, 2);
      }
    }
  }
  // Comes after the blit, so the last frame of the last pass is still shown before loaded is
  // cleared.
  if (advance == 1) Advance(state);
  return 1;
}

int CAnimation::Advance(AnimationState* state) {
  if (!state) return 0;
  constexpr int kCount = AnimationDefinition::kFrameCount;
  int index = FrameIndex(*state);
  // With duration 2 the tick goes 0, 1, 2 and the third call moves on. A negative duration behaves
  // like 0: one draw.
  if (state->definition.frames[index].duration > state->tick) {
    state->tick += 1;
    return 1;
  }
  state->tick = 0;
  index += 1;
  // Leaving frame 39 wraps here, before the search. If frame 0 has a width, the search then stops
  // at once and no pass is counted; a pass counts only when the search runs off the table.
  if (index == kCount) index = 0;
  while (index < kCount && state->definition.frames[index].width <= 0) ++index;
  if (index == kCount) {
    index = 0;
    if (state->definition.loopCount > 0) {
      // With loop count 1 the end of the first pass raises passesDone to 1; at the end of the
      // second, 1 > 1 fails and the animation stops.
      if (state->definition.loopCount > state->passesDone) {
        state->passesDone += 1;
      } else {
        state->loaded = 0;
      }
    }
  }
  state->currentFrame = index;
  return 1;
}

int CAnimation::Reset(AnimationState* state) {
  if (!state) return 0;
  state->tick = 0;
  state->currentFrame = 0;
  return 1;
}

// Either argument may be null by itself. The state keeps its sheet pointer; loaded 0 is what stops
// Draw from using it.
int CAnimation::Clear(AnimationState* state, CDirectDrawSurface* sheet) {
  if (state) {
    state->loaded = 0;
    state->tick = 0;
    state->currentFrame = 0;
    state->definition = AnimationDefinition{};
  }
  if (sheet) sheet->Release();
  return 0;
}
