// A disguised movie file over any bytes: the first input byte gives the key's length, the key
// comes next (or, when that byte is odd, the file's own head is the key, so that the file
// opens), the rest is the stored file. A file is refused or opened; an opened one reads back,
// in pieces of any length, exactly the data the layout puts there, and its copy is that data.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "scene/movie/CDisguisedMovie.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Files {
  std::string stored, copy;
  Files() {
    std::random_device random;
    std::filesystem::path base = std::filesystem::temp_directory_path() / ("fuzz-disguise-" + std::to_string(random()));
    stored = base.string() + ".bmp";
    copy = base.string() + ".mpg";
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove(stored, ec);
    std::filesystem::remove(copy, ec);
  }
};

Files& GetFiles() {
  static Files files;
  return files;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const size_t keySize = data[0] >> 1;
  const bool ownHead = data[0] & 1;
  size_t at = 1;
  std::vector<BYTE> key;
  if (!ownHead) {
    if (size - at < keySize) return 0;
    key.assign(data + at, data + at + keySize);
    at += keySize;
  }
  std::vector<BYTE> stored(data + at, data + size);
  if (ownHead) key.assign(stored.begin(), stored.begin() + static_cast<ptrdiff_t>(std::min(keySize, stored.size())));
  Files& files = GetFiles();
  {
    std::ofstream out(files.stored, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  }
  CDisguisedMovie view;
  int result = view.Open(files.stored.c_str(), key);
  const bool valid =
      !key.empty() && stored.size() >= 2 * key.size() && std::equal(key.begin(), key.end(), stored.begin());
  Check((result == CDisguisedMovie::kOk) == valid);
  if (!valid) {
    Check(view.IsOpen() == 0);
    return 0;
  }
  const size_t b = key.size();
  std::vector<BYTE> movie(stored.end() - static_cast<ptrdiff_t>(b), stored.end());
  movie.insert(movie.end(), stored.begin() + static_cast<ptrdiff_t>(b), stored.end() - static_cast<ptrdiff_t>(b));
  Check(view.GetSize() == movie.size());
  // Piece lengths taken from the key's bytes, so that reads cross the seam in many ways.
  std::vector<BYTE> back;
  for (size_t i = 0; back.size() < movie.size() + 1; ++i) {
    DWORD piece = static_cast<DWORD>(key[i % b]) + 1;
    std::vector<BYTE> part(piece);
    DWORD got = view.Read(back.size(), part.data(), piece);
    Check(got <= piece);
    if (got == 0) break;
    back.insert(back.end(), part.begin(), part.begin() + got);
  }
  Check(back == movie);
  Check(view.CopyTo(files.copy.c_str()) == CDisguisedMovie::kOk);
  Check(ReadAll(files.copy) == movie);
  view.Close();
  Check(ReadAll(files.stored) == stored);
  return 0;
}
