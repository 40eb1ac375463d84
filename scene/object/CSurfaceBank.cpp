/*
 * Finds surfaces by name or index in an array the bank owns. A name search gives an index, which
 * GetSurface turns into a pointer that stays valid until ReleaseAll, also run by the destructor,
 * deletes the array.
 */
#include "scene/object/CSurfaceBank.h"

#include "framework/image/CDirectDrawSurface.h"

namespace {

// Here `a` is a fixed field of `size` bytes and `b` a zero-terminated string. The order matters:
// b[size] would lie outside a fixed field.
bool EqualNoCase(const char* a, const char* b, int size) {
  for (int i = 0; i < size; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
  // A stored name fills its field without a zero: equal only when the name ends there too.
  return b[size] == '\0';
}

}  // namespace

CSurfaceBank::CSurfaceBank()
    : m_names(new char[kNameCount][kNameSize]()), m_lookupNames(new char[kNameCount][kNameSize]()) {}

CSurfaceBank::~CSurfaceBank() { ReleaseAll(); }

CDirectDrawSurface* CSurfaceBank::GetSurface(int index) {
  if (!m_surfaces || index < 0 || index >= m_count) return nullptr;
  return &m_surfaces[static_cast<size_t>(index)];
}

int CSurfaceBank::FindByName(const char* name) const {
  if (!name) return -1;
  // The second bound keeps the scan inside the name table whatever the count is.
  for (int i = 0; i < m_count && i < kNameCount; ++i) {
    if (EqualNoCase(m_lookupNames[i], name, kNameSize)) return i;
  }
  return -1;
}

void CSurfaceBank::ReleaseAll() {
  if (m_surfaces) {
    // Must run before the reset, while m_count still describes a live array.
    for (int i = 0; i < m_count; ++i) {
      if (m_surfaces[static_cast<size_t>(i)].IsCreated() || m_surfaces[static_cast<size_t>(i)].GetSurface()) {
        m_surfaces[static_cast<size_t>(i)].Release();
      }
    }
  }
  m_surfaces.reset();
  m_count = 0;
}
