/*
 * Pins the stored bytes of the choice, sound, movie and date records. Apart from the size sums,
 * each test builds a record by hand at literal offsets, reads it into its struct, checks the
 * fields, and writes it back over a dirty buffer for a byte-by-byte comparison. The literal
 * offsets are deliberate in effect: a layout constant that moves makes a test fail even when
 * reader and writer still agree with each other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/save/ChoiceRecordLayout.h"
#include "game/save/LittleEndian.h"
#include "game/save/SaveRecordLayout.h"

namespace {

using little_endian::GetInt;
using little_endian::PutInt;

TEST(ChoiceRecordLayout, SizesAddUp) {
  namespace L = choice_record_layout;
  // Each sum takes the offset of the last field or array plus its width, so a gap or an overlap at
  // the end of a record shows up here.
  EXPECT_EQ(L::kEntryLabel + 64, L::kEntrySize);
  EXPECT_EQ(L::kBlockEntries + 4 * L::kEntrySize, L::kBlockSize);
  EXPECT_EQ(L::kMaskEntrySpare + 1, L::kMaskEntrySize);
  EXPECT_EQ(L::kMaskBlockActive + 4, L::kMaskBlockSize);
  EXPECT_EQ(L::kZapEntryShown + 4, L::kZapEntrySize);
  EXPECT_EQ(L::kZapBlockEntries + 3 * L::kZapEntrySize, L::kZapBlockSize);
}

TEST(ChoiceRecordLayout, ChoiceBlockFromHandBuiltBytes) {
  // Two ints, then four entries of 172 bytes: 8 + 688 = 696.
  std::vector<BYTE> b(696, 0);
  PutInt(&b[0], 1);
  PutInt(&b[4], 2);
  // Entry 2 starts at 8 + 344 = 352. An entry other than the first is used because a wrong entry
  // size would go unnoticed at index 0.
  BYTE* e2 = &b[8 + 2 * 172];
  PutInt(e2 + 0, 1);
  PutInt(e2 + 4, 1);
  PutInt(e2 + 8, 77);
  std::memcpy(e2 + 12, "go left", 7);
  std::memcpy(e2 + 76, "b.txt", 5);
  std::memcpy(e2 + 108, "L2", 2);
  ChoiceBlock block;
  choice_record_layout::ReadChoice(b.data(), &block);
  EXPECT_EQ(block.active, 1);
  EXPECT_EQ(block.cursor, 2);
  EXPECT_EQ(block.entries[2].flagId, 77);
  EXPECT_EQ(block.entries[2].chosenBefore, 1);
  EXPECT_STREQ(block.entries[2].text, "go left");
  EXPECT_STREQ(block.entries[2].script, "b.txt");
  EXPECT_STREQ(block.entries[2].label, "L2");
  EXPECT_EQ(block.entries[1].active, 0);
  // The fill of 0xCC shows that the writer sets all 696 bytes: one it skipped would stay 0xCC and
  // differ from the zero or value in b.
  std::vector<BYTE> again(696, 0xCC);
  choice_record_layout::WriteChoice(block, again.data());
  EXPECT_EQ(again, b);
}

TEST(ChoiceRecordLayout, MaskBlockFromHandBuiltBytes) {
  // The picture name, ten entries of 140 bytes and the closing int: 32 + 1400 + 4 = 1436.
  std::vector<BYTE> b(1436, 0);
  std::memcpy(&b[0], "hit.bmp", 7);
  // The last entry, at 32 + 1260 = 1292, ends at 1432, right where the active flag begins.
  BYTE* e9 = &b[32 + 9 * 140];
  std::memcpy(e9, "hover.bmp", 9);
  PutInt(e9 + 32, -5);
  PutInt(e9 + 36, 470);
  // The colours take one byte each, so the script name follows at the odd offset 43 and the label
  // at 43 + 32 = 75.
  e9[40] = 10, e9[41] = 20, e9[42] = 30;
  std::memcpy(e9 + 43, "s.txt", 5);
  std::memcpy(e9 + 75, "LABEL", 5);
  // Byte 139 is the last of the entry; a nonzero value shows that it survives both reading and
  // writing.
  e9[139] = 9;
  PutInt(&b[1432], 1);
  MaskChoiceBlock block;
  choice_record_layout::ReadMask(b.data(), &block);
  EXPECT_STREQ(block.hitPicture, "hit.bmp");
  const MaskChoiceEntry& e = block.entries[9];
  EXPECT_STREQ(e.hoverPicture, "hover.bmp");
  EXPECT_EQ(e.x, -5);
  EXPECT_EQ(e.y, 470);
  EXPECT_EQ(e.red, 10);
  EXPECT_EQ(e.green, 20);
  EXPECT_EQ(e.blue, 30);
  EXPECT_STREQ(e.script, "s.txt");
  EXPECT_STREQ(e.label, "LABEL");
  EXPECT_EQ(e.spare, 9);
  EXPECT_EQ(block.active, 1);
  std::vector<BYTE> again(1436, 0xCC);
  choice_record_layout::WriteMask(block, again.data());
  EXPECT_EQ(again, b);
}

TEST(ChoiceRecordLayout, ZapBlockFromHandBuiltBytes) {
  // One int and three entries of 104 bytes: 4 + 312 = 316.
  std::vector<BYTE> b(316, 0);
  PutInt(&b[0], 1);
  BYTE* e1 = &b[4 + 104];
  PutInt(e1, 4);
  std::memcpy(e1 + 4, "z.txt", 5);
  std::memcpy(e1 + 36, "ZL", 2);
  PutInt(e1 + 100, 1);
  ZapBlock block;
  choice_record_layout::ReadZap(b.data(), &block);
  EXPECT_EQ(block.active, 1);
  EXPECT_EQ(block.entries[1].pictureRow, 4);
  EXPECT_STREQ(block.entries[1].first, "z.txt");
  EXPECT_STREQ(block.entries[1].label, "ZL");
  EXPECT_EQ(block.entries[1].shown, 1);
  EXPECT_EQ(block.entries[2].shown, 0);
  std::vector<BYTE> again(316, 0xCC);
  choice_record_layout::WriteZap(block, again.data());
  EXPECT_EQ(again, b);
}

TEST(SaveRecordLayout, SoundChannelFromHandBuiltBytes) {
  std::vector<BYTE> b(64, 0);
  std::memcpy(&b[0], "bgm.ogg", 7);
  // Eight different values, so two exchanged fields cannot pass. Flags above 1 must come through
  // as stored, and the negative volume and pan check that the sign is kept.
  const int v[8] = {1, 2, 3, 4, 5, 44100, -1200, -30};
  for (int i = 0; i < 8; ++i) PutInt(&b[32 + 4 * i], v[i]);
  SoundChannelRecord r;
  save_record_layout::ReadChannel(b.data(), &r);
  EXPECT_STREQ(r.file, "bgm.ogg");
  EXPECT_EQ(r.playing, 1);
  EXPECT_EQ(r.paused, 2);
  EXPECT_EQ(r.loop, 3);
  EXPECT_EQ(r.mute, 4);
  EXPECT_EQ(r.silenced, 5);
  EXPECT_EQ(r.loopPosition, 44100);
  EXPECT_EQ(r.volume, -1200);
  EXPECT_EQ(r.pan, -30);
  std::vector<BYTE> again(64, 0xCC);
  save_record_layout::WriteChannel(r, again.data());
  EXPECT_EQ(again, b);
}

TEST(SaveRecordLayout, MovieAndDateFromHandBuiltBytes) {
  std::vector<BYTE> m(72, 0);
  PutInt(&m[0], 1);
  PutInt(&m[4], 1);
  std::memcpy(&m[8], "op.mpg", 6);
  std::memcpy(&m[40], "over.bmp", 8);
  MovieRecord r;
  save_record_layout::ReadMovie(m.data(), &r);
  EXPECT_EQ(r.loop, 1);
  EXPECT_EQ(r.paused, 1);
  EXPECT_STREQ(r.file, "op.mpg");
  EXPECT_STREQ(r.overlay, "over.bmp");
  std::vector<BYTE> again(72, 0xCC);
  save_record_layout::WriteMovie(r, again.data());
  EXPECT_EQ(again, m);

  std::vector<BYTE> d(36, 0);
  // All nine values differ, so a field read from its neighbour's place fails. The month counts
  // from 0 and the year from 1900: 11 and 126 mean December 2026.
  const int v[9] = {59, 58, 23, 31, 11, 126, 4, 364, 1};
  for (int i = 0; i < 9; ++i) PutInt(&d[4 * i], v[i]);
  SaveDate date;
  save_record_layout::ReadDate(d.data(), &date);
  EXPECT_EQ(date.second, 59);
  EXPECT_EQ(date.minute, 58);
  EXPECT_EQ(date.hour, 23);
  EXPECT_EQ(date.day, 31);
  EXPECT_EQ(date.month, 11);
  EXPECT_EQ(date.yearSince1900, 126);
  EXPECT_EQ(date.weekday, 4);
  EXPECT_EQ(date.yearDay, 364);
  EXPECT_EQ(date.daylight, 1);
  std::vector<BYTE> back(36, 0xCC);
  save_record_layout::WriteDate(date, back.data());
  EXPECT_EQ(back, d);
}

}  // namespace
