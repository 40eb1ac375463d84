// The stored message records against bytes placed by hand at the offsets save files and the
// backlog use.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/message/CMessageLayout.h"
#include "scene/message/MessageCellLayout.h"
#include "scene/message/MessageSlotLayout.h"
#include "scene/message/RubyRunLayout.h"
#include "scene/message/WindowTextStateLayout.h"
#include "scene/testing/LayoutBytes.h"

namespace {

using layout_bytes::Put32;

// Copies the float's bit pattern into an integer, so that Put32 stores it like a 32-bit field. A
// cast would convert the value instead: -2.0f has to land as 0xC0000000, not as the integer -2.
void PutFloat(std::vector<BYTE>& b, size_t at, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  Put32(b, at, bits);
}

// Gives every field a nonzero value at its offset, checks what Read makes of it, then writes the
// cell back and expects the same 36 bytes.
TEST(MessageCellLayout, SizeAndOffsets) {
  EXPECT_EQ(message_cell_layout::kSize, 36u);
  std::vector<BYTE> b(36, 0);
  b[0] = 0x82;
  b[1] = 0xA0;
  Put32(b, 4, 4);
  Put32(b, 8, 20);
  // This is -2 in two's complement; positions are signed, so a negative one has to survive both
  // directions.
  Put32(b, 12, 0xFFFFFFFEu);
  Put32(b, 16, 46);
  b[20] = 10;
  b[21] = 20;
  b[22] = 30;
  b[23] = 7;
  Put32(b, 24, 2);
  Put32(b, 28, 0xFFFFFFFFu);
  Put32(b, 32, 9);
  MessageCell c;
  message_cell_layout::Read(b.data(), &c);
  EXPECT_EQ(static_cast<unsigned char>(c.character[0]), 0x82);
  EXPECT_EQ(static_cast<unsigned char>(c.character[1]), 0xA0);
  EXPECT_EQ(c.character[2], '\0');
  EXPECT_EQ(c.kind, MessageCell::kIcon);
  EXPECT_EQ(c.size, 20);
  EXPECT_EQ(c.x, -2);
  EXPECT_EQ(c.y, 46);
  EXPECT_EQ(c.red, 10);
  EXPECT_EQ(c.green, 20);
  EXPECT_EQ(c.blue, 30);
  EXPECT_EQ(c.reserved, 7);
  EXPECT_EQ(c.line, 2);
  EXPECT_EQ(c.icon, -1);
  EXPECT_EQ(c.fade, 9);
  // The 0xEE filling makes any byte that Write leaves out show up in the comparison with b.
  std::vector<BYTE> out(36, 0xEE);
  message_cell_layout::Write(c, out.data());
  EXPECT_EQ(out, b);

  std::memset(&b[0], 'x', 4);
  message_cell_layout::Read(b.data(), &c);
  EXPECT_EQ(std::strlen(c.character), 3u) << "a character without its zero ends inside the field";
}

// Follows the same round trip as the cell test; the bytes of the text after "kanji" are zero in b
// and have to come back as zero too.
TEST(RubyRunLayout, SizeAndOffsets) {
  EXPECT_EQ(ruby_run_layout::kSize, 56u);
  std::vector<BYTE> b(56, 0);
  Put32(b, 0, 1);
  Put32(b, 4, 3);
  Put32(b, 8, 5);
  std::memcpy(&b[12], "kanji", 5);
  Put32(b, 44, 63);
  Put32(b, 48, 23);
  Put32(b, 52, 10);
  RubyRun r;
  ruby_run_layout::Read(b.data(), &r);
  EXPECT_EQ(r.used, 1);
  EXPECT_EQ(r.first, 3);
  EXPECT_EQ(r.last, 5);
  EXPECT_STREQ(r.text, "kanji");
  EXPECT_EQ(r.x, 63);
  EXPECT_EQ(r.y, 23);
  EXPECT_EQ(r.fade, 10);
  std::vector<BYTE> out(56, 0xEE);
  ruby_run_layout::Write(r, out.data());
  EXPECT_EQ(out, b);

  // All 32 text bytes are filled, so the zero that Read sets takes the place of the last one and
  // 31 characters remain.
  std::memset(&b[12], 'y', 32);
  ruby_run_layout::Read(b.data(), &r);
  EXPECT_EQ(std::strlen(r.text), 31u);
}

// Checks that the three numbers and the text keep their places through Read and Write.
TEST(MessageSlotLayout, SizeAndOffsets) {
  EXPECT_EQ(message_slot_layout::kSize, 272u);
  std::vector<BYTE> b(272, 0);
  Put32(b, 0, 1);
  Put32(b, 4, 12);
  Put32(b, 8, 30);
  std::memcpy(&b[12], "go left", 7);
  MessageSlot s;
  message_slot_layout::Read(b.data(), &s);
  EXPECT_EQ(s.used, 1);
  EXPECT_EQ(s.first, 12);
  EXPECT_EQ(s.end, 30);
  EXPECT_STREQ(s.text, "go left");
  std::vector<BYTE> out(272, 0xEE);
  message_slot_layout::Write(s, out.data());
  EXPECT_EQ(out, b);

  // With all 260 bytes filled, the zero replaces byte 259 of the text and the length is 259.
  std::memset(&b[12], 'z', 260);
  message_slot_layout::Read(b.data(), &s);
  EXPECT_EQ(std::strlen(s.text), 259u);
}

// Places values mainly at the first and last entries of the tables, where a wrong entry size or
// table start would run into the neighbouring field.
TEST(WindowTextStateLayout, SizeAndOffsets) {
  namespace layout = window_text_state_layout;
  EXPECT_EQ(layout::kSize, 21260u);
  EXPECT_EQ(layout::kMessageSize, 21172u);
  std::vector<BYTE> b(layout::kSize, 0);
  // Cell 399 sits right before the count; ruby run 19 right before the ruby count.
  b[399 * 36] = 'Q';
  // 399 * 36 + 32 is 14396, the fade of the last cell; its four bytes end at 14400, where the
  // count begins.
  Put32(b, 399 * 36 + 32, 10);
  Put32(b, 14400, 400);
  PutFloat(b, 14404, -2.0f);
  // Entry 3 lies at 14420 and entry 19 at 14484, the last four bytes before the line ends at
  // 14488.
  Put32(b, 14408 + 4 * 3, 23);
  Put32(b, 14408 + 4 * 19, 33);
  Put32(b, 14488 + 4 * 0, 28);
  Put32(b, 14488 + 4 * 19, 399);
  // The last run starts at 15632, so its first cell lies at 15636 and the run ends at 15688, where
  // the ruby count begins.
  Put32(b, 14568 + 56 * 19 + 4, 398);
  std::memcpy(&b[14568 + 56 * 1 + 12], "ruby", 4);
  Put32(b, 15688, 20);
  Put32(b, 15692 + 272 * 2 + 8, 77);
  // Slot 19 starts at 20860 and its text at 20872; 260 bytes later, at 21132, comes the vertical
  // flag.
  std::memcpy(&b[15692 + 272 * 19 + 12], "last slot", 9);
  Put32(b, 21132, 1);
  std::memcpy(&b[21136], "Speaker", 7);
  Put32(b, 21168, 399);
  // The values 1 to 88 differ from each other, so a shifted or shortened copy of the window fields
  // would be noticed.
  for (size_t i = 0; i < 88; ++i) b[21172 + i] = static_cast<BYTE>(i + 1);

  WindowTextState s;
  layout::Read(b.data(), &s);
  EXPECT_EQ(s.cells[399].character[0], 'Q');
  EXPECT_EQ(s.cells[399].fade, 10);
  EXPECT_EQ(s.count, 400);
  EXPECT_EQ(s.columns, -2.0f);
  EXPECT_EQ(s.lineHeights[3], 23);
  EXPECT_EQ(s.lineHeights[19], 33);
  EXPECT_EQ(s.lineEnds[0], 28);
  EXPECT_EQ(s.lineEnds[19], 399);
  EXPECT_EQ(s.ruby[19].first, 398);
  EXPECT_STREQ(s.ruby[1].text, "ruby");
  EXPECT_EQ(s.rubyCount, 20);
  EXPECT_EQ(s.slots[2].end, 77);
  EXPECT_STREQ(s.slots[19].text, "last slot");
  EXPECT_EQ(s.vertical, 1);
  EXPECT_STREQ(s.speaker, "Speaker");
  EXPECT_EQ(s.revealIndex, 399);
  EXPECT_EQ(s.windowFields[0], 1);
  EXPECT_EQ(s.windowFields[87], 88);
  std::vector<BYTE> out(layout::kSize, 0xEE);
  layout::Write(s, out.data());
  EXPECT_EQ(out, b);

  std::memset(&b[21136], 'n', 32);
  layout::Read(b.data(), &s);
  EXPECT_EQ(std::strlen(s.speaker), 31u);
}

TEST(WindowTextStateLayout, ClearZeroesTheMessageAndKeepsTheWindowFields) {
  namespace layout = window_text_state_layout;
  // No field starts out as zero, so one that the clear missed would be written back with nonzero
  // bytes.
  std::vector<BYTE> b(layout::kSize, 0x41);
  WindowTextState s;
  layout::Read(b.data(), &s);
  CMessageLayout::ClearBuffer(&s);
  std::vector<BYTE> out(layout::kSize, 0xEE);
  layout::Write(s, out.data());
  // Comparing stored bytes instead of members covers the whole record: 21172 zero bytes, then 88
  // bytes still holding 0x41.
  for (size_t i = 0; i < layout::kSize; ++i) {
    ASSERT_EQ(out[i], i < layout::kMessageSize ? 0 : 0x41) << "byte " << i;
  }
}

}  // namespace
