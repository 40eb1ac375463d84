// The one table between the windowing library's key codes and the virtual-key codes the
// system's code reads, with the set-1 scan code that key messages carry. Library key codes
// appear nowhere else; this header keeps them as plain numbers so that code without the
// library's headers (the tests) can use the table too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/base/Types.h"

namespace platform::keys {

struct KeyEntry {
  int32_t keycode;  // the library's key code
  UINT vk;          // left and right modifiers by their own codes (VK_LSHIFT ...)
  UINT scanCode;
  bool extended;
  // False for a second key that gives the same virtual key (keypad Enter gives VK_RETURN):
  // the way back from the virtual key goes to the primary entry.
  bool primary;
};

std::span<const KeyEntry> Table();
// 0 for a key the table does not know.
UINT VkFromKeycode(int32_t keycode);
// The entry of a library key code, or null.
const KeyEntry* EntryForKeycode(int32_t keycode);
// The primary key of a virtual key, or 0.
int32_t KeycodeFromVk(UINT vk);
// The entry for a virtual key as the test mode injects it; the generic modifiers
// (VK_SHIFT, VK_CONTROL, VK_MENU) stand for the left keys. Null when unknown.
const KeyEntry* EntryForVk(UINT vk);

}  // namespace platform::keys
