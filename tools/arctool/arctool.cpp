// arctool: lists or unpacks a data archive, reading it with the game's own reader, so that
// what it shows is what the game sees.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/archive/CArchiveFile.h"
#include "platform/base/Cp932.h"
#include "tools/toolsupport/CommandLine.h"
#include "tools/toolsupport/ToolFiles.h"

namespace {

const char kUsage[] =
    "Usage: arctool list [--key TEXT] <archive.arc>\n"
    "       arctool unpack [--key TEXT] <archive.arc> <folder>\n"
    "\n"
    "list    shows the directory in the reader's order: name, decoded size, stored size,\n"
    "        offset, and whether the member can be read\n"
    "unpack  writes every readable member into <folder> (created when missing), names\n"
    "        converted from CP932 to UTF-8; fails when a member cannot be read\n"
    "\n"
    "  --key TEXT   the directory key the archive was written with (default: none)\n"
    "  --help       show this text\n";

int Fail(const std::string& message) { return tools::Fail("arctool", message); }

const char* DescribeOpenError(CArchiveFile::OpenError error) {
  switch (error) {
    case CArchiveFile::kCannotOpen:
      return "the file cannot be opened";
    case CArchiveFile::kTooShort:
      return "the file is shorter than the archive header";
    case CArchiveFile::kDirectoryPastEnd:
      return "the directory runs past the end of the file";
    case CArchiveFile::kShortRead:
      return "the header or directory cannot be read whole";
    default:
      return "unknown error";
  }
}

// A member's name as a file name of the unpack folder: a plain name, nothing that climbs
// out of the folder or names a sub-folder.
bool IsPlainFileName(const std::string& utf8) {
  // These names stand for no file of their own: joined to the folder they would give the folder
  // itself or its parent.
  if (utf8.empty() || utf8 == "." || utf8 == "..") return false;
  // The bytes are taken as unsigned: as signed char, 0xE3, a common first byte of Japanese text in
  // UTF-8, would be -29 and fall below 0x20. The check needs the UTF-8 form, because in CP932 the
  // second byte of a two-byte character can be 0x5C, the backslash.
  for (unsigned char c : utf8) {
    if (c == '/' || c == '\\' || c < 0x20) return false;
  }
  return true;
}

// Answers 0 even when entries are damaged: their state is shown in the last column, and only
// Unpack turns them into a failed run.
int List(CArchiveFile& archive) {
  std::printf("%s archive, %u directory entries\n", archive.IsCompressed() ? "LZSS" : "plain",
              static_cast<unsigned>(archive.GetCount()));
  std::printf("%-34s %10s %10s %10s  %s\n", "name", "decoded", "stored", "offset", "state");
  for (const auto& [name, entry] : archive.GetDirectory()) {
    // Damage is tested first, so a damaged entry with stored size 0 shows its damage, not its
    // absence.
    const char* state = entry.damaged ? ArchiveEntry::DescribeDamage(entry.damaged)
                        : entry.storedSize == 0 ? "absent (stored size 0)"
                                                : "ok";
    std::printf("%-34s %10u %10u %10u  %s\n", cp932::ToUtf8(name).c_str(), static_cast<unsigned>(entry.decodedSize),
                static_cast<unsigned>(entry.storedSize), static_cast<unsigned>(entry.offset), state);
  }
  return 0;
}

// A member that cannot be given back is reported, counted and passed over, so the rest still gets
// unpacked; a folder or file that cannot be written ends the run at once.
int Unpack(CArchiveFile& archive, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Fail("cannot create " + folder.string() + ": " + ec.message());
  int failures = 0;
  size_t written = 0;
  for (const auto& [name, entry] : archive.GetDirectory()) {
    const std::string utf8 = cp932::ToUtf8(name);
    // Find takes the CP932 name as the directory holds it; the UTF-8 form serves for messages and
    // for the file on disk.
    if (!archive.Find(name.c_str())) {
      std::fprintf(stderr, "arctool: %s: left out: %s\n", utf8.c_str(),
                   entry.damaged ? ArchiveEntry::DescribeDamage(entry.damaged) : "stored size 0");
      ++failures;
      continue;
    }
    if (!IsPlainFileName(utf8)) {
      std::fprintf(stderr, "arctool: %s: not a plain file name, left out\n", utf8.c_str());
      ++failures;
      continue;
    }
    std::vector<uint8_t> data;
    // Read is handed a bare pointer without a length, so the buffer must have the full decoded
    // size beforehand.
    data.resize(entry.decodedSize);
    if (!archive.Read(name.c_str(), data.data())) {
      std::fprintf(stderr, "arctool: %s: cannot be read (%s)\n", utf8.c_str(),
                   archive.IsCompressed() ? "truncated or damaged LZSS data" : "short read");
      ++failures;
      continue;
    }
    std::string error;
    // Files written before a failure here stay in the folder.
    if (!tools::WriteFileReplacing(folder / utf8, data, error)) return Fail(error);
    ++written;
  }
  std::printf("arctool: %zu members written to %s\n", written, folder.string().c_str());
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  tools::CommandLine line;
  int status = tools::ParseCommandLine("arctool", kUsage, argc, argv, {}, {"--key"}, line);
  if (status >= 0) return status;
  const std::vector<std::string>& operands = line.operands;
  // The command word counts as an operand: "list a.arc" has two, "unpack a.arc out" three. The
  // exact counts make sure that operands[1] exists below, and operands[2] when unpacking.
  const bool list = !operands.empty() && operands[0] == "list" && operands.size() == 2;
  const bool unpack = !operands.empty() && operands[0] == "unpack" && operands.size() == 3;
  if (!list && !unpack) return tools::UsageError("arctool", kUsage, "expected list <archive> or unpack <archive> <folder>");
  const std::string key = line.Value("--key", "");
  const std::filesystem::path path = operands[1];
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Fail(path.string() + " is not a file");
  std::string systemPath;
  if (!tools::ToSystemPath(path, systemPath)) return Fail(path.string() + ": the path has a character that CP932 lacks");

  CArchiveFile archive;
  // The key has to be set before Open, which reads the directory that the key applies to.
  archive.SetKey(key.c_str());
  archive.GetCache().SetLimit(0);
  if (!archive.Open(systemPath.c_str())) {
    return Fail(path.string() + " refused: " + DescribeOpenError(archive.GetOpenError()));
  }
  // operands[2] is evaluated only for unpack; with list there is no such element.
  return list ? List(archive) : Unpack(archive, operands[2]);
}
