// LoadIconA and LoadStringA over the module's registered resources.
#include <cstdlib>
#include <cstring>

#include "platform/window/Resources.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace {

// A resource named by number: MAKEINTRESOURCE(id) or the text "#id". 0 when neither.
UINT ResourceId(LPCSTR name) {
  if (name == nullptr) return 0;
  if (IS_INTRESOURCE(name)) return LOWORD(reinterpret_cast<uintptr_t>(name));
  if (name[0] != '#' || name[1] < '0' || name[1] > '9') return 0;
  char* end = nullptr;
  // Parsing stops at the first character that is not a digit, so end must stand on the terminator:
  // "#103" gives 103, while "#10x" gives 0. A number too large for unsigned long comes back as the
  // largest value and fails the 0xFFFF check.
  unsigned long id = std::strtoul(name + 1, &end, 10);
  if (*end != '\0' || id > 0xFFFF) return 0;
  return static_cast<UINT>(id);
}

// Both directions apply this test, so an entry that LoadIconA refuses is refused by
// GetIconResource too.
bool IsUsable(const ResourceIcon& icon) {
  return icon.pixels != nullptr && icon.width > 0 && icon.height > 0 && icon.width <= 1024 && icon.height <= 1024;
}

}  // namespace

namespace platform {

// An icon handle is the address of its registered entry; anything else is no icon.
const ResourceIcon* GetIconResource(HICON icon) {
  const ModuleResources* resources = GetModuleResources();
  if (icon == nullptr || resources == nullptr || resources->icons == nullptr) return nullptr;
  for (size_t i = 0; i < resources->iconCount; ++i) {
    const ResourceIcon* entry = &resources->icons[i];
    // The handle is compared, not followed, so a handle of another kind simply matches no entry.
    if (reinterpret_cast<HICON>(const_cast<ResourceIcon*>(entry)) == icon) return IsUsable(*entry) ? entry : nullptr;
  }
  return nullptr;
}

}  // namespace platform

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  UINT id = ResourceId(name);
  const ModuleResources* resources = platform::GetModuleResources();
  // An id of 0 means that no number was read, so an entry registered under 0 cannot be loaded.
  if (id == 0 || resources == nullptr || resources->icons == nullptr) return nullptr;
  for (size_t i = 0; i < resources->iconCount; ++i) {
    const ResourceIcon& icon = resources->icons[i];
    if (icon.id == id && IsUsable(icon)) return reinterpret_cast<HICON>(const_cast<ResourceIcon*>(&icon));
  }
  return nullptr;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
  if (buffer == nullptr || bufferMax <= 0) return 0;
  // Emptied before the search, so a missing string still leaves terminated text.
  buffer[0] = '\0';
  const ModuleResources* resources = platform::GetModuleResources();
  if (resources == nullptr || resources->strings == nullptr) return 0;
  for (size_t i = 0; i < resources->stringCount; ++i) {
    const ResourceString& s = resources->strings[i];
    // A matching entry without text is passed over, and a later one with the same id can still
    // answer.
    if (s.id == id && s.text != nullptr) return platform::WindowSystem::CopyText(s.text, buffer, bufferMax);
  }
  return 0;
}
