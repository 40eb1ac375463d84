// libscramble: turns a layout table's comma-separated text into the stored form of a *.lib
// member (every byte plus the layout key's first byte), or back with --unscramble.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/archive/LayoutTable.h"
#include "platform/base/Cp932.h"
#include "tools/toolsupport/CommandLine.h"
#include "tools/toolsupport/ToolFiles.h"

namespace {

const char kUsage[] =
    "Usage: libscramble [--unscramble] [--key TEXT] <input> <output>\n"
    "\n"
    "Scrambles a layout table (comma-separated CP932 text) into the stored form of a .lib\n"
    "member with the game's layout key; --unscramble gives the text back. <input> and\n"
    "<output> may be the same file.\n"
    "\n"
    "  --unscramble  the inverse: from the stored form to the text\n"
    "  --key TEXT    another key (UTF-8, converted to CP932; only its first byte counts)\n"
    "  --help        show this text\n";

int Fail(const std::string& message) { return tools::Fail("libscramble", message); }

}  // namespace

int main(int argc, char** argv) {
  tools::CommandLine line;
  int status = tools::ParseCommandLine("libscramble", kUsage, argc, argv, {"--unscramble"}, {"--key"}, line);
  if (status >= 0) return status;
  const std::vector<std::string>& operands = line.operands;
  if (operands.size() != 2) return tools::UsageError("libscramble", kUsage, "expected an input and an output file");
  const bool unscramble = line.Has("--unscramble");
  // The game's own key holds unless --key replaces it below.
  std::string key = LayoutKey();
  // Asks whether the option was given instead of taking Value with a fallback, so that --key ""
  // reaches the empty check and is refused rather than passing for the default.
  if (line.values.count("--key")) {
    if (!cp932::FromUtf8(line.values["--key"], key)) return Fail("the key has a character that CP932 lacks");
    if (key.empty()) return Fail("the key is empty: an empty key would leave the table as it is");
  }
  std::vector<uint8_t> table;
  std::string error;
  // The input is read whole before anything is written, which is why both operands may name the
  // same file.
  if (!tools::ReadWholeFile(operands[0], table, error)) return Fail(error);
  // Both directions change the buffer in place and keep its length. With a key that starts with
  // "A" (0x41), a comma (0x2C) is stored as 0x6D, and unscrambling takes 0x41 off again. The
  // input's form is not checked: scrambling an already stored table adds the byte a second time.
  if (unscramble) {
    DescrambleLayout(table.data(), table.size(), key.c_str());
  } else {
    ScrambleLayout(table.data(), table.size(), key.c_str());
  }
  if (!tools::WriteFileReplacing(operands[1], table, error)) return Fail(error);
  return 0;
}
