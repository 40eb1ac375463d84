// Fuzzes the archive reader: the input is written as an archive file, opened, and every
// member of its directory is looked up and read (twice, so that the cache is exercised) into
// a buffer of exactly its decoded size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "framework/archive/CArchiveFile.h"

namespace {

// The directory key of the seed archives.
constexpr const char* kKey = "Fz";

// One scratch file per fuzzing process, removed when the process ends.
class ScratchFile {
 public:
  ScratchFile() : m_path("/tmp/fuzz_archive_" + std::to_string(std::random_device{}()) + ".arc") {}
  ~ScratchFile() { std::remove(m_path.c_str()); }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

const std::string& FilePath() {
  static const ScratchFile file;
  return file.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CArchiveFile archive;
  archive.SetKey(kKey);
  // A small limit, so that members are cached and evicted.
  archive.GetCache().SetLimit(4096);
  if (!archive.Open(FilePath().c_str())) return 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [name, entry] : archive.GetDirectory()) {
      DWORD decoded = 0;
      if (!archive.GetSize(name.c_str(), &decoded)) continue;
      archive.Exists(name.c_str());
      uint8_t* buffer = static_cast<uint8_t*>(std::malloc(decoded ? decoded : 1));
      if (!buffer) continue;
      archive.Read(name.c_str(), buffer);
      std::free(buffer);
    }
  }
  return 0;
}
