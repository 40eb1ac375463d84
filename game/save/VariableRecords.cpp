/*
 * Converts number and string variables to and from fixed-size records, field by field at the
 * offsets in the header. The caller provides kNumberSize or kStringSize bytes, as no length is
 * passed or checked.
 */
#include "game/save/VariableRecords.h"

#include <cstring>

#include "game/save/LittleEndian.h"

namespace variable_records {

void WriteNumber(BYTE* out, const NumberVariable& v) {
  // Clearing first gives any byte that no field below covers a fixed value of zero.
  std::memset(out, 0, kNumberSize);
  little_endian::PutInt(out + kNumberRowOffset, v.row);
  // The length comes from the struct but the offset from the layout: a kNameSize above 32 would
  // run into the value at 36.
  std::memcpy(out + kNumberNameOffset, v.name, NumberVariable::kNameSize);
  little_endian::PutInt(out + kNumberValueOffset, v.value);
  little_endian::PutInt(out + kNumberMinimumOffset, v.minimum);
  little_endian::PutInt(out + kNumberMaximumOffset, v.maximum);
}

NumberVariable ReadNumber(const BYTE* in) {
  NumberVariable v{};
  v.row = little_endian::GetInt(in + kNumberRowOffset);
  std::memcpy(v.name, in + kNumberNameOffset, NumberVariable::kNameSize);
  v.value = little_endian::GetInt(in + kNumberValueOffset);
  v.minimum = little_endian::GetInt(in + kNumberMinimumOffset);
  v.maximum = little_endian::GetInt(in + kNumberMaximumOffset);
  return v;
}

void WriteString(BYTE* out, const StringVariable& v) {
  std::memset(out, 0, kStringSize);
  little_endian::PutInt(out + kStringRowOffset, v.row);
  std::memcpy(out + kStringNameOffset, v.name, StringVariable::kNameSize);
  std::memcpy(out + kStringValueOffset, v.value, StringVariable::kValueSize);
}

StringVariable ReadString(const BYTE* in) {
  StringVariable v{};
  v.row = little_endian::GetInt(in + kStringRowOffset);
  std::memcpy(v.name, in + kStringNameOffset, StringVariable::kNameSize);
  std::memcpy(v.value, in + kStringValueOffset, StringVariable::kValueSize);
  // A stored value that fills all its bytes loses the last one here, so text functions on it stop
  // inside the array.
  v.value[StringVariable::kValueSize - 1] = '\0';
  return v;
}

}  // namespace variable_records
