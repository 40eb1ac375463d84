// moviedisguise: stores a movie disguised behind the key picture, the form the game's movie
// folder holds, or reads a disguised file back to the plain movie with the game's own reader.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/movie/CDisguisedMovie.h"
#include "tools/toolsupport/CommandLine.h"
#include "tools/toolsupport/ToolFiles.h"

namespace {

const char kUsage[] =
    "Usage: moviedisguise <key.bmp> <movie.mpg> <out.bmp>\n"
    "       moviedisguise --restore <key.bmp> <in.bmp> <out.mpg>\n"
    "\n"
    "Without --restore, writes <movie.mpg> disguised behind the key picture: the picture's\n"
    "bytes, then the movie from the picture's length on, then the movie's first bytes.\n"
    "With --restore, reads a disguised file back to the plain movie as the game does;\n"
    "fails when the file does not start with the key picture.\n"
    "\n"
    "  --restore   read back instead of disguising\n"
    "  --help      show this text\n";

int Fail(const std::string& message) { return tools::Fail("moviedisguise", message); }

// Holds picture, movie and result in memory. With a 100-byte picture and a 1000-byte movie, the
// result is the picture, movie bytes 100 to 999, then movie bytes 0 to 99: 1100 bytes.
int Disguise(const std::string& keyPath, const std::string& moviePath, const std::string& outPath) {
  std::vector<uint8_t> key, movie;
  std::string error;
  if (!tools::ReadWholeFile(keyPath, key, error)) return Fail(error);
  if (!tools::ReadWholeFile(moviePath, movie, error)) return Fail(error);
  // Checked before Disguise: with a length of 0 there would be no picture in front and no movie
  // bytes moved to the end.
  if (key.empty()) return Fail(keyPath + ": the key picture is empty");
  std::vector<uint8_t> stored = CDisguisedMovie::Disguise(movie, key);
  // An empty result is the sign of a refusal, not a file to write.
  if (stored.empty()) return Fail(moviePath + ": the movie is shorter than the key picture");
  if (!tools::WriteFileReplacing(outPath, stored, error)) return Fail(error);
  return 0;
}

// Works with two spellings of each path: in and out in CP932 for the reader, inPath and outPath in
// UTF-8 for the messages and std::filesystem.
int Restore(const std::string& keyPath, const std::string& inPath, const std::string& outPath) {
  std::vector<uint8_t> key;
  std::string error, in, out;
  if (!tools::ReadWholeFile(keyPath, key, error)) return Fail(error);
  if (!tools::ToSystemPath(inPath, in) || !tools::ToSystemPath(outPath, out)) {
    return Fail("a path has characters without a CP932 code");
  }
  CDisguisedMovie view;
  int result = view.Open(in.c_str(), key);
  if (result == CDisguisedMovie::kCannotOpen) return Fail(inPath + ": cannot be opened");
  if (result != CDisguisedMovie::kOk) return Fail(inPath + ": not a movie disguised behind this key picture");
  // Written under a temporary name (the reader removes a failed copy), renamed into place.
  const std::string temporary = out + ".tmp";
  // CopyTo gets the CP932 spelling of the temporary file and the rename below the UTF-8 one, so
  // the suffix must stay the same in both places. An existing output is untouched until the
  // rename.
  if (view.CopyTo(temporary.c_str()) != CDisguisedMovie::kOk) return Fail(outPath + ": cannot be written");
  std::error_code ec;
  std::filesystem::rename(outPath + ".tmp", outPath, ec);
  if (ec) {
    // The remove overwrites ec, which loses nothing because the message leaves the reason out.
    std::filesystem::remove(outPath + ".tmp", ec);
    return Fail(outPath + ": cannot be written");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tools::CommandLine line;
  int exit = tools::ParseCommandLine("moviedisguise", kUsage, argc, argv, {"--restore"}, {}, line);
  if (exit >= 0) return exit;
  if (line.operands.size() != 3) return tools::UsageError("moviedisguise", kUsage, "three files are needed");
  const auto& o = line.operands;
  // The key picture comes first in both forms, and the operands follow the parameter order of both
  // functions.
  return line.Has("--restore") ? Restore(o[0], o[1], o[2]) : Disguise(o[0], o[1], o[2]);
}
