// The caption a save file keeps of the current window, shown beside its thumbnail: the
// speaker as 【name】 and a line break when there is one, then the cells in order (a line
// break for a newline cell, nothing for a dropped newline or an icon, the character bytes
// for every other cell). At most 399 bytes and a terminator; it stops at the first cell
// that does not fit whole, so a double-byte character is never split.
#pragma once

#include <cstddef>

#include "scene/message/WindowTextState.h"

namespace save_caption {

inline constexpr size_t kSize = 400;

void Build(const WindowTextState& window, char out[kSize]);

}  // namespace save_caption
