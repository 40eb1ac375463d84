/*
 * Translates between SDL key codes and Windows virtual keys with their scan codes, all from one
 * constant table searched linearly. Key events enter by key code and take the whole row, while
 * lookups by virtual key consider only primary rows, so that each yields a single key. The table
 * is checked during compilation, so an inconsistent edit stops the build; at run time nothing is
 * modified and no set-up call is needed.
 */
#include "platform/display/SdlVideoKeys.h"

#include <SDL.h>

#include <array>

#include "platform/window/Window.h"

namespace platform::keys {

namespace {

// The defaults describe the common row: a scan code without the extended flag, and the key code
// that its virtual key maps back to. Pass primary as false for a second key that shares a virtual
// key.
constexpr KeyEntry Key(SDL_Keycode keycode, UINT vk, UINT scanCode, bool extended = false, bool primary = true) {
  return KeyEntry{static_cast<int32_t>(keycode), vk, scanCode, extended, primary};
}

// Scan codes alone do not identify a row: 0x52 is Insert when extended and keypad 0 when not, so
// the flag must stay with the code. Keypad Enter is the one alias: it gives VK_RETURN with
// extended 0x1C, but VK_RETURN leads back to the main Return key.
constexpr std::array kTable = {
    Key(SDLK_a, 'A', 0x1E), Key(SDLK_b, 'B', 0x30), Key(SDLK_c, 'C', 0x2E), Key(SDLK_d, 'D', 0x20),
    Key(SDLK_e, 'E', 0x12), Key(SDLK_f, 'F', 0x21), Key(SDLK_g, 'G', 0x22), Key(SDLK_h, 'H', 0x23),
    Key(SDLK_i, 'I', 0x17), Key(SDLK_j, 'J', 0x24), Key(SDLK_k, 'K', 0x25), Key(SDLK_l, 'L', 0x26),
    Key(SDLK_m, 'M', 0x32), Key(SDLK_n, 'N', 0x31), Key(SDLK_o, 'O', 0x18), Key(SDLK_p, 'P', 0x19),
    Key(SDLK_q, 'Q', 0x10), Key(SDLK_r, 'R', 0x13), Key(SDLK_s, 'S', 0x1F), Key(SDLK_t, 'T', 0x14),
    Key(SDLK_u, 'U', 0x16), Key(SDLK_v, 'V', 0x2F), Key(SDLK_w, 'W', 0x11), Key(SDLK_x, 'X', 0x2D),
    Key(SDLK_y, 'Y', 0x15), Key(SDLK_z, 'Z', 0x2C),
    Key(SDLK_1, '1', 0x02), Key(SDLK_2, '2', 0x03), Key(SDLK_3, '3', 0x04), Key(SDLK_4, '4', 0x05),
    Key(SDLK_5, '5', 0x06), Key(SDLK_6, '6', 0x07), Key(SDLK_7, '7', 0x08), Key(SDLK_8, '8', 0x09),
    Key(SDLK_9, '9', 0x0A), Key(SDLK_0, '0', 0x0B),
    Key(SDLK_F1, VK_F1, 0x3B), Key(SDLK_F2, VK_F2, 0x3C), Key(SDLK_F3, VK_F3, 0x3D), Key(SDLK_F4, VK_F4, 0x3E),
    Key(SDLK_F5, VK_F5, 0x3F), Key(SDLK_F6, VK_F6, 0x40), Key(SDLK_F7, VK_F7, 0x41), Key(SDLK_F8, VK_F8, 0x42),
    Key(SDLK_F9, VK_F9, 0x43), Key(SDLK_F10, VK_F10, 0x44), Key(SDLK_F11, VK_F11, 0x57), Key(SDLK_F12, VK_F12, 0x58),
    Key(SDLK_ESCAPE, VK_ESCAPE, 0x01), Key(SDLK_BACKSPACE, VK_BACK, 0x0E), Key(SDLK_TAB, VK_TAB, 0x0F),
    Key(SDLK_RETURN, VK_RETURN, 0x1C), Key(SDLK_SPACE, VK_SPACE, 0x39), Key(SDLK_CAPSLOCK, VK_CAPITAL, 0x3A),
    Key(SDLK_LSHIFT, VK_LSHIFT, 0x2A), Key(SDLK_RSHIFT, VK_RSHIFT, 0x36),
    Key(SDLK_LCTRL, VK_LCONTROL, 0x1D), Key(SDLK_RCTRL, VK_RCONTROL, 0x1D, true),
    Key(SDLK_LALT, VK_LMENU, 0x38), Key(SDLK_RALT, VK_RMENU, 0x38, true),
    Key(SDLK_LGUI, VK_LWIN, 0x5B, true), Key(SDLK_RGUI, VK_RWIN, 0x5C, true),
    Key(SDLK_APPLICATION, VK_APPS, 0x5D, true),
    Key(SDLK_INSERT, VK_INSERT, 0x52, true), Key(SDLK_DELETE, VK_DELETE, 0x53, true),
    Key(SDLK_HOME, VK_HOME, 0x47, true), Key(SDLK_END, VK_END, 0x4F, true),
    Key(SDLK_PAGEUP, VK_PRIOR, 0x49, true), Key(SDLK_PAGEDOWN, VK_NEXT, 0x51, true),
    Key(SDLK_LEFT, VK_LEFT, 0x4B, true), Key(SDLK_UP, VK_UP, 0x48, true),
    Key(SDLK_RIGHT, VK_RIGHT, 0x4D, true), Key(SDLK_DOWN, VK_DOWN, 0x50, true),
    Key(SDLK_PRINTSCREEN, VK_SNAPSHOT, 0x37, true), Key(SDLK_SCROLLLOCK, VK_SCROLL, 0x46),
    Key(SDLK_PAUSE, VK_PAUSE, 0x45), Key(SDLK_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true),
    Key(SDLK_CLEAR, VK_CLEAR, 0x4C),
    Key(SDLK_KP_0, VK_NUMPAD0, 0x52), Key(SDLK_KP_1, VK_NUMPAD1, 0x4F), Key(SDLK_KP_2, VK_NUMPAD2, 0x50),
    Key(SDLK_KP_3, VK_NUMPAD3, 0x51), Key(SDLK_KP_4, VK_NUMPAD4, 0x4B), Key(SDLK_KP_5, VK_NUMPAD5, 0x4C),
    Key(SDLK_KP_6, VK_NUMPAD6, 0x4D), Key(SDLK_KP_7, VK_NUMPAD7, 0x47), Key(SDLK_KP_8, VK_NUMPAD8, 0x48),
    Key(SDLK_KP_9, VK_NUMPAD9, 0x49), Key(SDLK_KP_MULTIPLY, VK_MULTIPLY, 0x37), Key(SDLK_KP_PLUS, VK_ADD, 0x4E),
    Key(SDLK_KP_MINUS, VK_SUBTRACT, 0x4A), Key(SDLK_KP_PERIOD, VK_DECIMAL, 0x53),
    Key(SDLK_KP_DIVIDE, VK_DIVIDE, 0x35, true), Key(SDLK_KP_ENTER, VK_RETURN, 0x1C, true, false),
    Key(SDLK_SEMICOLON, VK_OEM_1, 0x27), Key(SDLK_EQUALS, VK_OEM_PLUS, 0x0D), Key(SDLK_COMMA, VK_OEM_COMMA, 0x33),
    Key(SDLK_MINUS, VK_OEM_MINUS, 0x0C), Key(SDLK_PERIOD, VK_OEM_PERIOD, 0x34), Key(SDLK_SLASH, VK_OEM_2, 0x35),
    Key(SDLK_BACKQUOTE, VK_OEM_3, 0x29), Key(SDLK_LEFTBRACKET, VK_OEM_4, 0x1A), Key(SDLK_BACKSLASH, VK_OEM_5, 0x2B),
    Key(SDLK_RIGHTBRACKET, VK_OEM_6, 0x1B), Key(SDLK_QUOTE, VK_OEM_7, 0x28), Key(SDLK_LESS, VK_OEM_102, 0x56),
};

// Aliases count here, since any physical key must produce its virtual key. Zero means not found;
// no row uses it as a virtual key.
constexpr UINT FindVk(int32_t keycode) {
  for (const KeyEntry& e : kTable) {
    if (e.keycode == keycode) return e.vk;
  }
  return 0;
}

// Skipping aliases makes the result independent of row order. Zero, which is SDLK_UNKNOWN, means
// not found.
constexpr int32_t FindKeycode(UINT vk) {
  for (const KeyEntry& e : kTable) {
    if (e.vk == vk && e.primary) return e.keycode;
  }
  return 0;
}

// Runs the real lookups over every row. For keypad Enter the first check gets VK_RETURN, the
// second is skipped, and the third finds SDLK_RETURN, so the row passes.
constexpr bool RoundTrips() {
  for (const KeyEntry& e : kTable) {
    if (FindVk(e.keycode) != e.vk) return false;  // a key code listed twice
    if (e.primary && FindKeycode(e.vk) != e.keycode) return false;  // a virtual key with two primaries
    if (!e.primary && FindKeycode(e.vk) == 0) return false;  // an alias without its primary
  }
  return true;
}
static_assert(RoundTrips(), "every key code maps to one virtual key and back");

}  // namespace

std::span<const KeyEntry> Table() { return kTable; }

UINT VkFromKeycode(int32_t keycode) { return FindVk(keycode); }

// The pointer refers to the static table, so it stays valid and must not be freed. Null means the
// key has no row, and SdlVideo::Poll then drops the event.
const KeyEntry* EntryForKeycode(int32_t keycode) {
  for (const KeyEntry& e : kTable) {
    if (e.keycode == keycode) return &e;
  }
  return nullptr;
}

// Generic VK_SHIFT, VK_CONTROL and VK_MENU give 0 here, because only their left and right forms
// have rows; EntryForVk does accept them.
int32_t KeycodeFromVk(UINT vk) { return FindKeycode(vk); }

const KeyEntry* EntryForVk(UINT vk) {
  // The generic modifiers stand for the left key: VK_CONTROL finds the VK_LCONTROL row, scan code
  // 0x1D without the extended flag.
  switch (vk) {
    case VK_SHIFT:
      vk = VK_LSHIFT;
      break;
    case VK_CONTROL:
      vk = VK_LCONTROL;
      break;
    case VK_MENU:
      vk = VK_LMENU;
      break;
    default:
      break;
  }
  for (const KeyEntry& e : kTable) {
    if (e.vk == vk && e.primary) return &e;
  }
  return nullptr;
}

}  // namespace platform::keys
