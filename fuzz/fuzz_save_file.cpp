// Save files over any bytes. An input starting with 'M' is a list of edits to a valid save
// built here (5 bytes each: a 24-bit offset, an operation and a value), so that the fuzzer
// reaches the checks deep inside a file of the right size; any other input is a file as it
// stands. A file is either refused whole or read, and one that is read encodes to its own
// size, reads again, and then encodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "game/save/LittleEndian.h"
#include "game/save/SaveFile.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

const std::vector<BYTE>& ValidSave() {
  static const std::vector<BYTE> bytes = [] {
    auto c = std::make_unique<save_file::SaveFileContents>();
    std::strcpy(c->scriptName, "main.txt");
    std::strcpy(c->caption, "No.001");
    c->stack.top = 1;
    std::strcpy(c->stack.scriptName[0], "a.txt");
    c->choice.active = 1;
    c->choice.entries[0].active = 1;
    std::strcpy(c->choice.entries[0].text, "yes");
    c->zap.entries[1].pictureRow = 2;
    for (WindowTextState& w : c->windows) {
      w.count = 3;
      for (int i = 0; i < 3; ++i) w.cells[i].character[0] = 'a';
    }
    c->images.resize(2);
    std::strcpy(c->images[0].pictureName, "bg.bmp");
    c->zooms.resize(1);
    std::strcpy(c->channels[0].file, "bgm.ogg");
    c->numbers.resize(2);
    c->strings.resize(1);
    std::strcpy(c->movie.file, "op.mpg");
    return save_file::Encode(*c);
  }();
  return bytes;
}

std::vector<BYTE> Edited(const uint8_t* edits, size_t size) {
  std::vector<BYTE> b = ValidSave();
  for (size_t i = 0; i + 5 <= size && !b.empty(); i += 5) {
    size_t at = (edits[i] | edits[i + 1] << 8 | edits[i + 2] << 16) % b.size();
    uint8_t value = edits[i + 4];
    switch (edits[i + 3] % 4) {
      case 0:
        b[at] = value;
        break;
      case 1:
        if (at + 4 <= b.size()) little_endian::PutInt(b.data() + at, static_cast<int>(value) - 128);
        break;
      case 2:
        b.resize(at);
        break;
      default:
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), value);
        break;
    }
  }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> edited;
  if (size > 0 && data[0] == 'M') {
    edited = Edited(data + 1, size - 1);
    data = edited.data();
    size = edited.size();
  }
  auto contents = std::make_unique<save_file::SaveFileContents>();
  if (!save_file::Decode(data, size, *contents)) return 0;
  Check(save_file::FileSize(contents->images.size(), contents->zooms.size(), contents->numbers.size(),
                            contents->strings.size()) == size);
  Check(contents->stack.top >= 0 && contents->stack.top <= JumpStack::kCapacity);
  Check(contents->currentWindow >= 0 && contents->currentWindow < save_file::kWindows);
  Check(std::memchr(contents->movie.file, 0, sizeof contents->movie.file) != nullptr);
  Check(contents->movie.file[0] == '\0' || save_file::IsBareMovieName(contents->movie.file, sizeof contents->movie.file));
  std::vector<BYTE> once = save_file::Encode(*contents);
  Check(once.size() == size);
  auto again = std::make_unique<save_file::SaveFileContents>();
  Check(save_file::Decode(once.data(), once.size(), *again) == 1);
  Check(save_file::Encode(*again) == once);
  return 0;
}
