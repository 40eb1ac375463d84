// arcpack: packs the files of a folder into a data archive that the game reads.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/archive/CArchiveWriter.h"
#include "platform/base/Cp932.h"
#include "tools/toolsupport/CommandLine.h"
#include "tools/toolsupport/ToolFiles.h"

namespace {

const char kUsage[] =
    "Usage: arcpack [--lzss] [--key TEXT] <folder> <archive.arc>\n"
    "\n"
    "Packs every file of <folder> into a data archive, in the byte order of the file names.\n"
    "Names are converted from UTF-8 to CP932 and must fit 31 bytes; names that differ only in\n"
    "the case of ASCII letters, empty files and sub-folders are refused (the reader could not\n"
    "give them back).\n"
    "\n"
    "  --lzss       compress every member with LZSS (the archive's compressed flag is set)\n"
    "  --key TEXT   scramble the directory with the ASCII text TEXT (default: stored plain)\n"
    "  --help       show this text\n";

int Fail(const std::string& message) { return tools::Fail("arcpack", message); }

// Accepts the bytes 0x20 to 0x7E. Bytes of a multi-byte character fail whether char is signed
// (negative, so below 0x20) or unsigned (0x80 and up). An empty key passes, since all_of holds for
// an empty range; that is the case without --key.
bool IsAsciiKey(const std::string& key) {
  return std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

int main(int argc, char** argv) {
  tools::CommandLine line;
  int status = tools::ParseCommandLine("arcpack", kUsage, argc, argv, {"--lzss"}, {"--key"}, line);
  // 0 ends the run too, after --help; only -1 means go on.
  if (status >= 0) return status;
  if (line.operands.size() != 2) return tools::UsageError("arcpack", kUsage, "expected a folder and an archive name");
  const bool compressed = line.Has("--lzss");
  const std::string key = line.Value("--key", "");
  const std::vector<std::string>& operands = line.operands;
  if (!IsAsciiKey(key)) return Fail("the key must be printable ASCII text");
  const std::filesystem::path folder = operands[0];
  const std::filesystem::path output = operands[1];
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return Fail(folder.string() + " is not a folder");

  std::vector<std::filesystem::path> files;
  // When the folder cannot be opened, the iterator starts at its end: the loop is skipped and the
  // check of ec below reports the error. The type queries follow symbolic links, so a link to a
  // regular file is packed like the file itself.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code kind;
    if (entry.is_directory(kind)) return Fail("sub-folder " + entry.path().string() + ": archives hold plain names only");
    if (!entry.is_regular_file(kind)) return Fail(entry.path().string() + " is not a regular file");
    files.push_back(entry.path());
  }
  if (ec) return Fail("cannot list " + folder.string() + ": " + ec.message());
  // Directory iteration has no fixed order, so sorting makes the same folder give the same member
  // order. The comparison is bytewise, on the names before their CP932 conversion: "B.bmp" (0x42)
  // comes before "a.bmp" (0x61).
  std::sort(files.begin(), files.end(),
            [](const std::filesystem::path& a, const std::filesystem::path& b) { return a.filename().string() < b.filename().string(); });

  CArchiveWriter writer;
  writer.SetKey(key.c_str());
  writer.SetCompressed(compressed ? 1 : 0);
  size_t decodedTotal = 0;
  for (const std::filesystem::path& file : files) {
    const std::string utf8 = file.filename().string();
    std::string name;
    if (!cp932::FromUtf8(utf8, name)) return Fail(utf8 + ": the name has a character that CP932 lacks");
    std::vector<uint8_t> data;
    std::string error;
    if (!tools::ReadWholeFile(file, data, error)) return Fail(error);
    int result = writer.Add(name.c_str(), data.data(), data.size());
    if (result != CArchiveWriter::kOk) {
      std::string detail = CArchiveWriter::Describe(result);
      // The size is that of the CP932 name, the one the limit applies to: 16 two-byte characters
      // make 32 bytes, one over the 31 allowed.
      if (result == CArchiveWriter::kNameTooLong) detail += " (" + std::to_string(name.size()) + " bytes)";
      return Fail(utf8 + ": " + detail);
    }
    // Counts bytes as read, before any compression, so the closing line can set them against the
    // archive's size.
    decodedTotal += data.size();
  }
  std::vector<uint8_t> bytes;
  // The archive is built whole in memory and written only after every member was accepted, so a
  // refused file leaves an earlier archive as it was.
  int result = writer.Build(bytes);
  if (result != CArchiveWriter::kOk) return Fail(CArchiveWriter::Describe(result));
  std::string error;
  if (!tools::WriteFileReplacing(output, bytes, error)) return Fail(error);
  std::printf("arcpack: %zu members, %zu bytes into %zu bytes%s: %s\n", writer.GetMemberCount(), decodedTotal,
              bytes.size(), compressed ? " (LZSS)" : "", output.string().c_str());
  return 0;
}
