// The stored form of the game's variables, shared by the system data and the save files:
// every field little-endian in this order, the name field zero-padded.
//   number record, 48 bytes: int row at 0, char name[32] at 4, int value at 36, int minimum
//   at 40, int maximum at 44;
//   string record, 292 bytes: int row at 0, char name[32] at 4, char value[256] at 36.
#pragma once

#include <cstddef>

#include "game/data/CVariableManager.h"
#include "platform/base/Types.h"

namespace variable_records {

inline constexpr size_t kNumberSize = 48;
inline constexpr size_t kNumberRowOffset = 0;
inline constexpr size_t kNumberNameOffset = 4;
inline constexpr size_t kNumberValueOffset = 36;
inline constexpr size_t kNumberMinimumOffset = 40;
inline constexpr size_t kNumberMaximumOffset = 44;

inline constexpr size_t kStringSize = 292;
inline constexpr size_t kStringRowOffset = 0;
inline constexpr size_t kStringNameOffset = 4;
inline constexpr size_t kStringValueOffset = 36;

void WriteNumber(BYTE* out, const NumberVariable& v);
NumberVariable ReadNumber(const BYTE* in);
void WriteString(BYTE* out, const StringVariable& v);
// The value is forced to end inside its field, whatever the file holds.
StringVariable ReadString(const BYTE* in);

}  // namespace variable_records
