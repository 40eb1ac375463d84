// The stored bytes of the choice blocks, little-endian, fields in this order, no padding:
//   ChoiceEntry, 172: int active 0, int chosen before 4, int flag id 8, char text[64] 12,
//     char script[32] 76, char label[64] 108;
//   ChoiceBlock, 696: int active 0, int cursor 4, 4 entries from 8;
//   MaskChoiceEntry, 140: char hover picture[32] 0, int x 32, int y 36, red 40, green 41,
//     blue 42, char script[32] 43, char label[64] 75, spare byte 139;
//   MaskChoiceBlock, 1436: char hit picture[32] 0, 10 entries from 32, int active 1432;
//   ZapEntry, 104: int picture row 0, char first[32] 4, char label[64] 36, int shown 100;
//   ZapBlock, 316: int active 0, 3 entries from 4.
// Texts are copied as they stand; whether they end inside their fields is the file's check.
#pragma once

#include <cstddef>

#include "game/save/ChoiceRecords.h"
#include "platform/base/Types.h"

namespace choice_record_layout {

inline constexpr size_t kEntrySize = 172;
inline constexpr size_t kEntryActive = 0;
inline constexpr size_t kEntryChosenBefore = 4;
inline constexpr size_t kEntryFlagId = 8;
inline constexpr size_t kEntryText = 12;
inline constexpr size_t kEntryScript = 76;
inline constexpr size_t kEntryLabel = 108;
inline constexpr size_t kBlockSize = 696;
inline constexpr size_t kBlockActive = 0;
inline constexpr size_t kBlockCursor = 4;
inline constexpr size_t kBlockEntries = 8;

inline constexpr size_t kMaskEntrySize = 140;
inline constexpr size_t kMaskEntryPicture = 0;
inline constexpr size_t kMaskEntryX = 32;
inline constexpr size_t kMaskEntryY = 36;
inline constexpr size_t kMaskEntryRed = 40;
inline constexpr size_t kMaskEntryGreen = 41;
inline constexpr size_t kMaskEntryBlue = 42;
inline constexpr size_t kMaskEntryScript = 43;
inline constexpr size_t kMaskEntryLabel = 75;
inline constexpr size_t kMaskEntrySpare = 139;
inline constexpr size_t kMaskBlockSize = 1436;
inline constexpr size_t kMaskBlockPicture = 0;
inline constexpr size_t kMaskBlockEntries = 32;
inline constexpr size_t kMaskBlockActive = 1432;

inline constexpr size_t kZapEntrySize = 104;
inline constexpr size_t kZapEntryRow = 0;
inline constexpr size_t kZapEntryFirst = 4;
inline constexpr size_t kZapEntryLabel = 36;
inline constexpr size_t kZapEntryShown = 100;
inline constexpr size_t kZapBlockSize = 316;
inline constexpr size_t kZapBlockActive = 0;
inline constexpr size_t kZapBlockEntries = 4;

void WriteChoice(const ChoiceBlock& block, BYTE* out);
void ReadChoice(const BYTE* in, ChoiceBlock* out);
void WriteMask(const MaskChoiceBlock& block, BYTE* out);
void ReadMask(const BYTE* in, MaskChoiceBlock* out);
void WriteZap(const ZapBlock& block, BYTE* out);
void ReadZap(const BYTE* in, ZapBlock* out);

}  // namespace choice_record_layout
