// The ruby run as save files and the backlog hold it: 56 bytes, little-endian.
//
//   0 int32 used   4 int32 first cell   8 int32 last cell   12 char[32] text
//   44 int32 x   48 int32 y   52 int32 fade
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/message/RubyRun.h"

namespace ruby_run_layout {

constexpr size_t kSize = 56;
constexpr size_t kUsed = 0;
constexpr size_t kFirst = 4;
constexpr size_t kLast = 8;
constexpr size_t kText = 12;
constexpr size_t kX = 44;
constexpr size_t kY = 48;
constexpr size_t kFade = 52;

// The run from kSize bytes; the text always ends inside its field.
void Read(const BYTE* bytes, RubyRun* out);
void Write(const RubyRun& run, BYTE* out);

}  // namespace ruby_run_layout
