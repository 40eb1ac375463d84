// The variable table ("variable.csv") and the key table (the unscrambled "system2.lib") over
// any bytes: every string value stays terminated within its field, every record is found
// again by its own name (at or before its own place), and every slot holds a command id.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/data/CKeyConfig.h"
#include "game/data/CVariableManager.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);

  static CVariableManager variables;
  variables.LoadFromMemory(text, size);
  for (int i = 0; i < variables.GetNumberCount(); ++i) {
    NumberVariable* record = variables.GetNumberByIndex(i);
    NumberVariable* found = variables.FindNumber(record->name);
    Check(found != nullptr && found <= record);
    variables.SetNumber(record->name, record->value, 1);
  }
  // The input as a text too, for the writes.
  const std::string whole(text, size);
  char value[300];
  for (int i = 0; i < variables.GetStringCount(); ++i) {
    StringVariable* record = variables.GetStringByIndex(i);
    Check(std::memchr(record->value, '\0', sizeof(record->value)) != nullptr);
    StringVariable* found = variables.FindString(record->name);
    Check(found != nullptr && found <= record);
    Check(variables.GetString(record->name, value, sizeof(value)) == 1);
    Check(variables.SetString(record->name, whole.c_str(), 1) == 1);
    Check(std::memchr(found->value, '\0', sizeof(found->value)) != nullptr);
  }

  static CKeyConfig keys;
  Check(keys.Read(text, size) == (size > 0 ? 1 : 0));
  for (int slot = -1; slot <= CKeyConfig::kSlotCount; ++slot) {
    int command = keys.GetCommand(slot);
    Check(command >= 0 && command <= CKeyConfig::kCommandCount);
  }
  return 0;
}
