/*
 * Checks the caption on windows filled by hand: the order of its parts, the cut at 399 bytes and
 * the clamping of a bad cell count. Add appends cells through the window's own count, so each test
 * starts from a fresh window.
 */
#include "game/save/SaveCaption.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/base/Cp932.h"

namespace {

std::string Sj(const char* s) { return s; }

void Add(WindowTextState& w, int kind, const std::string& character) {
  // Nothing is checked here: the window must have a cell left, and the character must fit its
  // field.
  MessageCell& c = w.cells[w.count++];
  c.kind = kind;
  std::memset(c.character, 0, sizeof c.character);
  std::memcpy(c.character, character.data(), character.size());
}

TEST(SaveCaption, SpeakerThenCellsWithLineBreaksAndNoIcons) {
  auto w = std::make_unique<WindowTextState>();
  std::strcpy(w->speaker, "Ann");
  std::string a = Sj(u8"あ"_sj);
  Add(*w, MessageCell::kDoubleByte, a);
  Add(*w, MessageCell::kSingleByte, "b");
  Add(*w, MessageCell::kNewline, "\r\n");
  Add(*w, MessageCell::kIcon, "");
  Add(*w, MessageCell::kDroppedNewline, "");
  Add(*w, MessageCell::kSingleByte, "c");
  char out[save_caption::kSize];
  // Filled with a non-zero byte so that the last check proves Build cleared the buffer to its end.
  std::memset(out, 'x', sizeof out);
  save_caption::Build(*w, out);
  std::string expected = Sj(u8"【"_sj) + "Ann" + Sj(u8"】"_sj) + "\r\n" + a + "b\r\nc";
  EXPECT_EQ(std::string(out), expected);
  EXPECT_EQ(out[sizeof out - 1], '\0');
}

TEST(SaveCaption, StopsAtTheFirstCellThatDoesNotFitWhole) {
  std::string a = Sj(u8"あ"_sj);
  struct Case {
    int singlesFirst;
    int doubles;
    size_t length;
  } cases[] = {
      {0, 200, 398},  // 199 characters fit, the 200th would end at byte 400
      {1, 199, 399},  // exactly 399
      {1, 200, 399},  // the last double-byte character left out, not split
  };
  for (const Case& c : cases) {
    auto w = std::make_unique<WindowTextState>();
    for (int i = 0; i < c.singlesFirst; ++i) Add(*w, MessageCell::kSingleByte, "z");
    for (int i = 0; i < c.doubles; ++i) Add(*w, MessageCell::kDoubleByte, a);
    // After 198 bytes of a 200-character text a single byte would still fit, but the
    // caption stops at the cut.
    Add(*w, MessageCell::kSingleByte, "q");
    char out[save_caption::kSize];
    save_caption::Build(*w, out);
    EXPECT_EQ(std::strlen(out), c.length) << c.singlesFirst << " " << c.doubles;
    EXPECT_EQ(std::strchr(out, 'q'), nullptr) << c.singlesFirst << " " << c.doubles;
    // The last two bytes must be one whole double-byte character, which a cut through its middle
    // would break.
    EXPECT_EQ(std::memcmp(out + c.length - 2, a.data(), 2), 0);
  }
}

TEST(SaveCaption, ACountOutsideTheRecordIsClamped) {
  auto w = std::make_unique<WindowTextState>();
  Add(*w, MessageCell::kSingleByte, "k");
  // The cell holds a character, so an empty caption shows that a negative count is taken as zero.
  w->count = -3;
  char out[save_caption::kSize];
  save_caption::Build(*w, out);
  EXPECT_STREQ(out, "");
  // Every cell is filled with one byte, so after the count is clamped the 399-byte limit is what
  // ends the text.
  for (int i = 0; i < WindowTextState::kMaxCells; ++i) {
    std::memset(w->cells[i].character, 0, 4);
    w->cells[i].character[0] = 'k';
    w->cells[i].kind = MessageCell::kSingleByte;
  }
  w->count = 100000;
  save_caption::Build(*w, out);
  EXPECT_EQ(std::strlen(out), 399u);
}

}  // namespace
