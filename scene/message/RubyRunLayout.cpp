/*
 * Carries one ruby run to and from its 56 stored bytes; Read and Write have to agree on every
 * offset, since either may handle what the other produced.
 */
#include "scene/message/RubyRunLayout.h"

#include <cstring>

#include "scene/object/LittleEndian.h"

namespace ruby_run_layout {

void Read(const BYTE* bytes, RubyRun* out) {
  out->used = le::GetI32(bytes + kUsed);
  out->first = le::GetI32(bytes + kFirst);
  out->last = le::GetI32(bytes + kLast);
  std::memcpy(out->text, bytes + kText, RubyRun::kTextSize);
  // Ends a text that fills all 32 bytes, at the cost of its last byte.
  out->text[RubyRun::kTextSize - 1] = '\0';
  out->x = le::GetI32(bytes + kX);
  out->y = le::GetI32(bytes + kY);
  out->fade = le::GetI32(bytes + kFade);
}

void Write(const RubyRun& run, BYTE* out) {
  le::PutI32(out + kUsed, run.used);
  le::PutI32(out + kFirst, run.first);
  le::PutI32(out + kLast, run.last);
  std::memcpy(out + kText, run.text, RubyRun::kTextSize);
  le::PutI32(out + kX, run.x);
  le::PutI32(out + kY, run.y);
  le::PutI32(out + kFade, run.fade);
}

}  // namespace ruby_run_layout
