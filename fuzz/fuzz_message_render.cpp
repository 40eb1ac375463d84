// The message drawing over any stored window-text record (a damaged save or backlog entry):
// the first byte picks the settings, the next 21,260 bytes are the record (zero-filled when
// the input is shorter), the rest is the icon list. Render, RenderSmall and several frames of
// BlitFade at two window opacities must stay inside the record and the surfaces, leave the
// stored count as it is, and move exactly the fading cells inside the count on to step 10.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/image/CDirectDrawSurface.h"
#include "platform/display/DirectDraw.h"
#include "scene/message/CMessageLayout.h"
#include "scene/message/WindowTextStateLayout.h"
#include "scene/text/CFontDIB.h"
#include "scene/text/CTextRenderer.h"

namespace {

struct World {
  World() {
    DirectDrawCreate(nullptr, &directDraw, nullptr);
    directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    styled.Init(nullptr);
    edged.Create();
    text.CreateSurface(directDraw, 200, 120, DDSCAPS_SYSTEMMEMORY, 8888);
    screen.CreateSurface(directDraw, 200, 120, DDSCAPS_SYSTEMMEMORY, 8888);
  }
  IDirectDraw* directDraw = nullptr;
  CTextRenderer styled;
  CFontDIB edged;
  CDirectDrawSurface text;
  CDirectDrawSurface screen;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace layout = window_text_state_layout;
  if (size == 0) return 0;
  World& world = TheWorld();
  const uint8_t mode = data[0];
  ++data;
  --size;
  std::vector<BYTE> record(layout::kSize, 0);
  const size_t taken = size < layout::kSize ? size : layout::kSize;
  std::memcpy(record.data(), data, taken);
  auto state = std::make_unique<WindowTextState>();
  layout::Read(record.data(), state.get());

  CMessageLayout message;
  message.SetRenderers(&world.styled, &world.edged);
  message.ReadIconList(reinterpret_cast<const char*>(data + taken), size - taken);
  message.SetArea((mode >> 2) & 3, 200, 120);
  message.SetOrigin(mode & 0x20 ? -40 : 16, mode & 0x40 ? -30 : 8);
  message.SetVertical((mode >> 4) & 1);

  const int32_t count = state->count;
  std::vector<int32_t> before(WindowTextState::kMaxCells);
  for (int i = 0; i < WindowTextState::kMaxCells; ++i) before[i] = state->cells[i].fade;
  message.Render(state.get(), &world.text, mode & 1 ? -5 : 3, 0, mode & 2, 1);
  message.RenderSmall(state.get(), &world.screen, 7, mode & 0x80 ? -9 : 4, mode & 2, 1);
  for (int frame = 0; frame < 11; ++frame) {
    message.BlitFade(state.get(), &world.screen, mode & 1 ? -15 : 5, 2, &world.text, frame % 2 ? 255 : 150);
  }
  if (state->count != count) __builtin_trap();
  // A fading cell reaches 10 within nine frames and stays there; no other step moves.
  for (int i = 0; i < WindowTextState::kMaxCells; ++i) {
    const bool fading = i < state->count && before[i] >= 1 && before[i] <= 9;
    if (state->cells[i].fade != (fading ? 10 : before[i])) __builtin_trap();
  }
  CMessageLayout::SetCellFade(state.get(), mode, 1);
  CMessageLayout::ShowAll(state.get());
  if (CMessageLayout::IsAllShown(state.get()) != 1) __builtin_trap();
  message.DrawString(reinterpret_cast<const char*>(state->speaker), &world.screen, 0, 0, mode % 40, 1, 2, 3);
  return 0;
}
