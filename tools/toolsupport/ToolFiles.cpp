/*
 * Moves whole files between disk and byte vectors, answering a failure with false and a message
 * for the tool to print, and converts paths to CP932 for the system's own readers.
 */
#include "tools/toolsupport/ToolFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/base/Cp932.h"

namespace tools {

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path.string() + " is not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + path.string();
    return false;
  }
  return true;
}

bool WriteFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::filesystem::path temporary = path;
  // The suffix is appended, not swapped for the extension: "a.arc" becomes "a.arc.tmp" in the same
  // folder, so the rename stays within one file system.
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create " + temporary.string() + ": " + std::strerror(errno);
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the check, since a full disk may show only when the buffered bytes go out.
    out.flush();
    if (!out) {
      error = "cannot write " + temporary.string();
      // Closed first, because Windows does not normally delete a file that is still open.
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  // The stream was closed at the end of the block above, so the file is complete when it takes the
  // final name.
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot rename " + temporary.string() + " to " + path.string() + ": " + ec.message();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

bool ToSystemPath(const std::filesystem::path& path, std::string& out) {
  return cp932::FromUtf8(path.string(), out);
}

}  // namespace tools
