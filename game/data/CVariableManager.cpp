#include "game/data/CVariableManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "debug/CViewerNumList.h"
#include "game/data/DataTableFile.h"
#include "platform/base/Cp932.h"

namespace {

using Byte = unsigned char;

// The length of the longest prefix of whole characters that holds at most `limit` bytes; the
// text ends at its NUL or at the limit, whichever comes first, and no byte past the limit is
// read.
size_t WholeLength(const char* text, size_t limit) {
  const Byte* t = reinterpret_cast<const Byte*>(text);
  size_t i = 0;
  while (i < limit && t[i]) {
    if (cp932::IsLeadByte(t[i])) {
      if (i + 1 >= limit) break;  // its trail byte would not fit
      if (t[i + 1]) {
        i += 2;
        continue;
      }
    }
    ++i;
  }
  return i;
}

size_t BoundedLength(const char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n]) ++n;
  return n;
}

Byte Lower(Byte c) { return (c >= 'A' && c <= 'Z') ? static_cast<Byte>(c - 'A' + 'a') : c; }

// n bytes equal, ASCII letters without regard to case; the trail byte of a double-byte
// character (which may look like a letter) is compared as it is.
bool EqualNoCaseBytes(const char* a, const char* b, size_t n) {
  const Byte* x = reinterpret_cast<const Byte*>(a);
  const Byte* y = reinterpret_cast<const Byte*>(b);
  for (size_t i = 0; i < n;) {
    if (cp932::IsLeadByte(x[i]) && i + 1 < n) {
      if (x[i] != y[i] || x[i + 1] != y[i + 1]) return false;
      i += 2;
      continue;
    }
    if (Lower(x[i]) != Lower(y[i])) return false;
    ++i;
  }
  return true;
}

// Copies at most `limit` bytes of whole characters into a zero-filled field of `size` bytes
// (limit < size leaves a terminator).
void CopyCut(char* field, size_t size, const char* text, size_t limit) {
  std::memset(field, 0, size);
  if (!text) return;
  std::memcpy(field, text, WholeLength(text, limit));
}

std::string Decimal(int value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  return text;
}

}  // namespace

int CVariableManager::Load(const char* name) {
  Clear();
  std::vector<char> text;
  if (!ReadDataTable(name, &text)) return 0;
  LoadFromMemory(text.data(), text.size());
  return 1;
}

void CVariableManager::LoadFromMemory(const char* text, size_t size) {
  Clear();
  // A value longer than its field must still be read whole before it is cut, so the line
  // is read into a field-sized buffer rather than a table line.
  char line[kFieldSize];
  char field[kFieldSize];
  size_t numbers = 0, strings = 0;
  size_t position = ReadLine(text, size, 0, line, sizeof(line));  // the header
  while (NextLine(text, size, &position, line, sizeof(line))) {
    GetField(line, field, sizeof(field), ",", 0);
    if (EqualNoCase(field, "STR")) {
      ++strings;
    } else {
      ++numbers;
    }
  }
  m_numbers.reserve(numbers);
  m_strings.reserve(strings);
  if (m_viewer) m_viewer->ClearRows();

  int row = 0;
  position = ReadLine(text, size, 0, line, sizeof(line));
  while (NextLine(text, size, &position, line, sizeof(line))) {
    GetField(line, field, sizeof(field), ",", 0);
    bool isString = EqualNoCase(field, "STR");
    char name[kFieldSize];
    GetField(line, name, sizeof(name), ",", 1);
    if (isString) {
      StringVariable record{};
      record.row = row;
      CopyName(record.name, name);
      GetField(line, field, sizeof(field), ",", 2);
      CopyCut(record.value, sizeof(record.value), field, StringVariable::kValueSize - 1);
      m_strings.push_back(record);
      if (m_viewer) m_viewer->AddRow(row, kString, name, record.value, 0, 0);
    } else {
      NumberVariable record{};
      record.row = row;
      CopyName(record.name, name);
      // Stored as the table gives it: the start value is not clamped.
      GetFieldInt(line, &record.value, ",", 2);
      GetFieldInt(line, &record.minimum, ",", 3);
      GetFieldInt(line, &record.maximum, ",", 4);
      m_numbers.push_back(record);
      if (m_viewer) m_viewer->AddRow(row, kNumber, name, Decimal(record.value).c_str(), record.minimum, record.maximum);
    }
    ++row;
  }
}

void CVariableManager::Clear() {
  m_numbers.clear();
  m_numbers.shrink_to_fit();
  m_strings.clear();
  m_strings.shrink_to_fit();
}

NumberVariable* CVariableManager::FindNumber(const char* name) {
  if (!name) return nullptr;
  for (NumberVariable& record : m_numbers) {
    if (NameEquals(record.name, name)) return &record;
  }
  return nullptr;
}

StringVariable* CVariableManager::FindString(const char* name) {
  if (!name) return nullptr;
  for (StringVariable& record : m_strings) {
    if (NameEquals(record.name, name)) return &record;
  }
  return nullptr;
}

int CVariableManager::GetNumber(const char* name) {
  const NumberVariable* record = FindNumber(name);
  return record ? record->value : 0;
}

int CVariableManager::SetNumber(const char* name, int value, int notify) {
  NumberVariable* record = FindNumber(name);
  if (!record) return 0;
  int stored = value;
  if (value < record->minimum) stored = record->minimum;
  // Tested with the value given, not the raised one, as stored games expect: a range whose
  // minimum lies above its maximum ends at the maximum.
  if (value >= record->maximum) stored = record->maximum;
  record->value = stored;
  if (notify && m_viewer) m_viewer->SetRowValue(name, Decimal(stored).c_str());
  return 1;
}

int CVariableManager::GetString(const char* name, char* buffer, size_t size) {
  const StringVariable* record = FindString(name);
  if (!record) return 0;
  if (!buffer || size == 0) return 1;
  CopyCut(buffer, size, record->value, std::min(size - 1, StringVariable::kValueSize - 1));
  return 1;
}

int CVariableManager::SetString(const char* name, const char* text, int notify) {
  StringVariable* record = FindString(name);
  if (!record) return 0;
  CopyCut(record->value, sizeof(record->value), text ? text : "", StringVariable::kValueSize - 1);
  if (notify && m_viewer) m_viewer->SetRowValue(name, record->value);
  return 1;
}

int CVariableManager::SetNumberRecord(const char* name, const NumberVariable& record, int notify) {
  NumberVariable* target = FindNumber(name);
  if (!target) return 0;
  *target = record;
  if (notify && m_viewer) m_viewer->SetRowValue(name, Decimal(record.value).c_str());
  return 1;
}

int CVariableManager::SetStringRecord(const char* name, const StringVariable& record, int notify) {
  StringVariable* target = FindString(name);
  if (!target) return 0;
  StringVariable copy = record;
  // A record from a file need not end its text: it is cut to what the field may hold.
  CopyCut(copy.value, sizeof(copy.value), record.value, StringVariable::kValueSize - 1);
  *target = copy;
  if (notify && m_viewer) m_viewer->SetRowValue(name, target->value);
  return 1;
}

NumberVariable* CVariableManager::GetNumberByIndex(int index) {
  return (index >= 0 && index < GetNumberCount()) ? &m_numbers[static_cast<size_t>(index)] : nullptr;
}

StringVariable* CVariableManager::GetStringByIndex(int index) {
  return (index >= 0 && index < GetStringCount()) ? &m_strings[static_cast<size_t>(index)] : nullptr;
}

int CVariableManager::IsGlobalName(const char* name) {
  return (name && (name[0] == 'G' || name[0] == 'g') && name[1] == '_') ? 1 : 0;
}

int CVariableManager::NameEquals(const char* field, const char* name) {
  if (!field || !name) return 0;
  size_t stored = BoundedLength(field, NumberVariable::kNameSize);
  if (stored == WholeLength(name, NumberVariable::kNameSize) && EqualNoCaseBytes(field, name, stored)) return 1;
  // A field filled to its 32 bytes (a stored record may end in half a character) names
  // every name whose first 32 bytes it holds.
  return (stored == NumberVariable::kNameSize && BoundedLength(name, NumberVariable::kNameSize) == stored &&
          EqualNoCaseBytes(field, name, stored))
             ? 1
             : 0;
}

void CVariableManager::CopyName(char* field, const char* name) {
  CopyCut(field, NumberVariable::kNameSize, name, NumberVariable::kNameSize);
}
