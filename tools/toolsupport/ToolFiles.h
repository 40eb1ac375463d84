// Files of the authoring tools: host paths (UTF-8) read and written with the standard
// library, and the CP932 names the system's own readers take.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// Reads the whole file; on failure answers false with the reason in `error`.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string& error);
// Writes `bytes` under a temporary name beside `path` and renames it over `path` only when
// every write succeeded; on failure answers false with the reason in `error`.
bool WriteFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error);
// The host path as the system's file calls take it (CP932); false when a character of the
// path has no CP932 code.
bool ToSystemPath(const std::filesystem::path& path, std::string& out);

}  // namespace tools
