// The application icon, 32 x 32, drawn from its recipe at compile time.
#pragma once

#include <cstdint>

namespace resources {

inline constexpr int kIconSize = 32;
const uint32_t* AppIconPixels();

}  // namespace resources
