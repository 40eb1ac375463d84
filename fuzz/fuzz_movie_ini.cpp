// movie.ini over any bytes: movies are off exactly when the file's first blank-separated word
// is "off" (checked against that rule for files within the read limit; longer ones must only
// answer 0 or 1).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "game/app/CGameApp.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct Folder {
  std::filesystem::path root;
  Folder() {
    std::random_device random;
    root = std::filesystem::temp_directory_path() / ("fuzz-movie-ini-" + std::to_string(random()));
    std::filesystem::create_directories(root);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

Folder& GetFolder() {
  static Folder folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Folder& folder = GetFolder();
  {
    std::ofstream out(folder.root / "movie.ini", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The game's folder is the one current when the application starts; the replay's own paths
  // stay relative to the folder it was started in.
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(folder.root);
  int enabled = -1;
  {
    CGameApp app;
    Check(app.SetArchivePaths(0) == 1);
    enabled = app.IsMovieEnabled();
  }
  std::filesystem::current_path(started);
  Check(enabled == 0 || enabled == 1);
  if (size <= 200) {
    size_t i = 0;
    while (i < size && IsBlank(data[i])) ++i;
    size_t end = i;
    while (end < size && !IsBlank(data[end])) ++end;
    std::string word(reinterpret_cast<const char*>(data) + i, end - i);
    Check(enabled == (word == "off" ? 0 : 1));
  }
  return 0;
}
