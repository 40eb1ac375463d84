/*
 * Copies the ordinary, mask and timed choice blocks to their stored bytes and back, one field at a
 * time at fixed offsets, so struct padding and the machine's byte order have no effect on the
 * file. Each writer is paired with a reader that visits the same offsets, and a change to one
 * needs the same change in the other. No length or value is checked here: the caller's buffer must
 * hold the whole block, and Decode in SaveFile.cpp tests the cursor, the rows and the terminators
 * once all three blocks are read.
 */
#include "game/save/ChoiceRecordLayout.h"

#include <cstring>

#include "game/save/LittleEndian.h"

namespace choice_record_layout {

using little_endian::GetInt;
using little_endian::PutInt;

void WriteChoice(const ChoiceBlock& block, BYTE* out) {
  PutInt(out + kBlockActive, block.active);
  PutInt(out + kBlockCursor, block.cursor);
  for (int i = 0; i < ChoiceBlock::kEntries; ++i) {
    const ChoiceEntry& e = block.entries[i];
    // Entry i starts at 8 + i * 172, so entry 3 starts at 524 and ends at 696, the size of the
    // block.
    BYTE* p = out + kBlockEntries + i * kEntrySize;
    PutInt(p + kEntryActive, e.active);
    PutInt(p + kEntryChosenBefore, e.chosenBefore);
    PutInt(p + kEntryFlagId, e.flagId);
    // The whole field is copied, with whatever follows the terminator, so the array size must
    // equal the gap between the offsets: 64 bytes from 12 to 76.
    std::memcpy(p + kEntryText, e.text, sizeof e.text);
    std::memcpy(p + kEntryScript, e.script, sizeof e.script);
    std::memcpy(p + kEntryLabel, e.label, sizeof e.label);
  }
}

void ReadChoice(const BYTE* in, ChoiceBlock* out) {
  out->active = GetInt(in + kBlockActive);
  out->cursor = GetInt(in + kBlockCursor);
  for (int i = 0; i < ChoiceBlock::kEntries; ++i) {
    ChoiceEntry& e = out->entries[i];
    const BYTE* p = in + kBlockEntries + i * kEntrySize;
    e.active = GetInt(p + kEntryActive);
    e.chosenBefore = GetInt(p + kEntryChosenBefore);
    e.flagId = GetInt(p + kEntryFlagId);
    std::memcpy(e.text, p + kEntryText, sizeof e.text);
    std::memcpy(e.script, p + kEntryScript, sizeof e.script);
    std::memcpy(e.label, p + kEntryLabel, sizeof e.label);
  }
}

void WriteMask(const MaskChoiceBlock& block, BYTE* out) {
  std::memcpy(out + kMaskBlockPicture, block.hitPicture, sizeof block.hitPicture);
  for (int i = 0; i < MaskChoiceBlock::kEntries; ++i) {
    const MaskChoiceEntry& e = block.entries[i];
    // Entry 9 starts at 32 + 9 * 140 = 1292 and ends at 1432, just where the block's active flag
    // is stored.
    BYTE* p = out + kMaskBlockEntries + i * kMaskEntrySize;
    std::memcpy(p + kMaskEntryPicture, e.hoverPicture, sizeof e.hoverPicture);
    PutInt(p + kMaskEntryX, e.x);
    PutInt(p + kMaskEntryY, e.y);
    // The colours take one byte each, which puts the script at the odd offset 43 and the label at
    // 75.
    p[kMaskEntryRed] = e.red;
    p[kMaskEntryGreen] = e.green;
    p[kMaskEntryBlue] = e.blue;
    std::memcpy(p + kMaskEntryScript, e.script, sizeof e.script);
    std::memcpy(p + kMaskEntryLabel, e.label, sizeof e.label);
    p[kMaskEntrySpare] = e.spare;
  }
  PutInt(out + kMaskBlockActive, block.active);
}

void ReadMask(const BYTE* in, MaskChoiceBlock* out) {
  std::memcpy(out->hitPicture, in + kMaskBlockPicture, sizeof out->hitPicture);
  for (int i = 0; i < MaskChoiceBlock::kEntries; ++i) {
    MaskChoiceEntry& e = out->entries[i];
    const BYTE* p = in + kMaskBlockEntries + i * kMaskEntrySize;
    std::memcpy(e.hoverPicture, p + kMaskEntryPicture, sizeof e.hoverPicture);
    e.x = GetInt(p + kMaskEntryX);
    e.y = GetInt(p + kMaskEntryY);
    e.red = p[kMaskEntryRed];
    e.green = p[kMaskEntryGreen];
    e.blue = p[kMaskEntryBlue];
    std::memcpy(e.script, p + kMaskEntryScript, sizeof e.script);
    std::memcpy(e.label, p + kMaskEntryLabel, sizeof e.label);
    // Kept although nothing here interprets it, so that a block read and written again gives the
    // same bytes.
    e.spare = p[kMaskEntrySpare];
  }
  out->active = GetInt(in + kMaskBlockActive);
}

void WriteZap(const ZapBlock& block, BYTE* out) {
  PutInt(out + kZapBlockActive, block.active);
  for (int i = 0; i < ZapBlock::kEntries; ++i) {
    const ZapEntry& e = block.entries[i];
    // Entry 2 starts at 4 + 2 * 104 = 212 and ends at 316, the size of the block.
    BYTE* p = out + kZapBlockEntries + i * kZapEntrySize;
    PutInt(p + kZapEntryRow, e.pictureRow);
    std::memcpy(p + kZapEntryFirst, e.first, sizeof e.first);
    std::memcpy(p + kZapEntryLabel, e.label, sizeof e.label);
    PutInt(p + kZapEntryShown, e.shown);
  }
}

void ReadZap(const BYTE* in, ZapBlock* out) {
  out->active = GetInt(in + kZapBlockActive);
  for (int i = 0; i < ZapBlock::kEntries; ++i) {
    ZapEntry& e = out->entries[i];
    const BYTE* p = in + kZapBlockEntries + i * kZapEntrySize;
    e.pictureRow = GetInt(p + kZapEntryRow);
    std::memcpy(e.first, p + kZapEntryFirst, sizeof e.first);
    std::memcpy(e.label, p + kZapEntryLabel, sizeof e.label);
    e.shown = GetInt(p + kZapEntryShown);
  }
}

}  // namespace choice_record_layout
