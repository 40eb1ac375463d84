// The sprite animation definition and the frame-animation list over any bytes. The definition
// must end its sheet name inside the field, write back the bytes it read and keep its frame
// index in the table however long it plays; the list must keep within its frame limit and
// end every name inside its field without a line end in it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scene/object/AnimationDefinitionLayout.h"
#include "scene/object/CAnimation.h"
#include "scene/object/CFrameCsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace layout = animation_definition_layout;
  AnimationState state;
  layout::Read(data, size, &state.definition);
  if (std::memchr(state.definition.sheetName, '\0', sizeof state.definition.sheetName) == nullptr) __builtin_trap();
  if (size >= layout::kSize) {
    std::vector<uint8_t> back(layout::kSize);
    layout::Write(state.definition, back.data());
    // Only the name's last byte may differ: it is forced to end the name.
    back[layout::kSheetName + AnimationDefinition::kNameSize - 1] = data[layout::kSheetName + 259];
    if (std::memcmp(back.data(), data, layout::kSize) != 0) __builtin_trap();
  }
  state.loaded = 1;
  for (int i = 0; i < 2000 && state.loaded; ++i) {
    CAnimation::Advance(&state);
    if (state.currentFrame < 0 || state.currentFrame >= AnimationDefinition::kFrameCount) __builtin_trap();
    if (state.tick < 0) __builtin_trap();
  }

  std::vector<FrameRecord> frames = CFrameCsvReader::Parse(data, size);
  if (frames.size() > CFrameCsvReader::kMaxFrames) __builtin_trap();
  for (const FrameRecord& frame : frames) {
    const void* end = std::memchr(frame.name, '\0', sizeof frame.name);
    if (!end) __builtin_trap();
    size_t length = static_cast<size_t>(static_cast<const char*>(end) - frame.name);
    if (std::memchr(frame.name, '\r', length) || std::memchr(frame.name, '\n', length) ||
        std::memchr(frame.name, ',', length)) {
      __builtin_trap();
    }
  }
  return 0;
}
