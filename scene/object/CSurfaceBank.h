// A table of named surfaces that frame animations may name instead of picture files. The
// game has no operation that fills it, so it stays empty and every lookup finds nothing; the
// frames that name it draw nothing.
#pragma once

#include <memory>

class CDirectDrawSurface;

class CSurfaceBank {
 public:
  static constexpr int kNameCount = 1000;
  static constexpr int kNameSize = 32;

  CSurfaceBank();
  ~CSurfaceBank();
  CSurfaceBank(const CSurfaceBank&) = delete;
  CSurfaceBank& operator=(const CSurfaceBank&) = delete;

  // The surface of that index, null outside 0..count - 1 or without surfaces.
  CDirectDrawSurface* GetSurface(int index);
  // The first index within the count whose name equals `name` without regard to ASCII case,
  // -1 when none does.
  int FindByName(const char* name) const;
  // Releases every surface that holds a picture and deletes them; the count becomes 0.
  void ReleaseAll();
  int GetCount() const { return m_count; }

 private:
  std::unique_ptr<CDirectDrawSurface[]> m_surfaces;
  int m_count = 0;
  // The bank keeps two name tables; lookups use the second.
  std::unique_ptr<char[][kNameSize]> m_names;
  std::unique_ptr<char[][kNameSize]> m_lookupNames;
};
