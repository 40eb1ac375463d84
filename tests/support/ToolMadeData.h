// Test data made by Debian's programs (encoders, decoders, converters) in a folder of the build
// tree beside the running test program. Each file is made once, under a temporary name renamed
// into place, so that test programs running side by side share it; an empty path means the
// tool is missing or failed. Used by tests, benchmarks and fuzz seeds only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tool_data {

// The folder `name` beside the running program (or in the temporary folder).
inline std::filesystem::path Folder(const std::string& name) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path folder = (ec ? std::filesystem::temp_directory_path() : exe.parent_path()) / name;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The file `name` of `folder`, made by `command` (every "{out}" in it replaced by the path to
// write) unless it exists.
inline std::filesystem::path Make(const std::filesystem::path& folder, const std::string& name, std::string command) {
  std::filesystem::path target = folder / name;
  if (std::filesystem::exists(target)) return target;
  std::random_device random;
  std::filesystem::path temp = folder / (name + ".tmp" + std::to_string(random()) + target.extension().string());
  for (size_t at = command.find("{out}"); at != std::string::npos; at = command.find("{out}")) {
    command.replace(at, 5, Quoted(temp));
  }
  if (std::system(("(" + command + ") >/dev/null 2>&1").c_str()) != 0 || !std::filesystem::exists(temp)) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return {};
  }
  std::filesystem::rename(temp, target);
  return target;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tool_data
