// Test support: a fresh folder for fixture files, removed with the object, and the raw bytes
// of archives that the writer would refuse to make (damaged ones, duplicate names).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework/archive/ArchiveEntry.h"

class ArchiveTestFolder {
 public:
  ArchiveTestFolder() {
    // Test programs run in parallel: a random part keeps their folders apart.
    static const unsigned run = std::random_device{}();
    static int serial = 0;
    m_root = std::filesystem::temp_directory_path() /
             ("corvinwick-archive-" + std::to_string(run) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root);
  }
  ~ArchiveTestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  ArchiveTestFolder(const ArchiveTestFolder&) = delete;
  ArchiveTestFolder& operator=(const ArchiveTestFolder&) = delete;

  std::filesystem::path HostPath(const std::string& name) const { return m_root / name; }
  // The name as the system's code passes it: the folder is ASCII, so only the separators
  // change.
  std::string SystemPath(const std::string& name) const {
    std::string path = HostPath(name).string();
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(HostPath(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return SystemPath(name);
  }

 private:
  std::filesystem::path m_root;
};

// A directory entry exactly as stored: the name field is taken byte for byte (up to 32
// bytes, no NUL added when it is 32 long).
struct RawEntry {
  std::string nameField;
  uint32_t decodedSize;
  uint32_t storedSize;
  uint32_t offset;
};

inline std::vector<uint8_t> RawArchive(uint32_t count, uint32_t flag, const std::vector<RawEntry>& entries,
                                       const std::vector<uint8_t>& tail, const char* key = "") {
  std::vector<uint8_t> out(archive::kHeaderSize + entries.size() * archive::kEntrySize, 0);
  archive::WriteU32(out.data(), count);
  archive::WriteU32(out.data() + 4, flag);
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* field = out.data() + archive::kHeaderSize + i * archive::kEntrySize;
    std::memcpy(field, entries[i].nameField.data(), std::min<size_t>(entries[i].nameField.size(), 32));
    archive::WriteU32(field + 32, entries[i].decodedSize);
    archive::WriteU32(field + 36, entries[i].storedSize);
    archive::WriteU32(field + 40, entries[i].offset);
  }
  archive::ScrambleDirectory(out.data() + archive::kHeaderSize, entries.size() * archive::kEntrySize, key);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}
