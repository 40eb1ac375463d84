// The data tables read at start-up over any bytes: name.csv, highlight.csv, 省略.csv and the
// event-picture list (also after the layout-table unscrambling its ".lib" form gets). Each
// must keep within its capacity and keep every name terminated within its field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/archive/LayoutTable.h"
#include "game/data/CEventCgList.h"
#include "game/data/CHighlightList.h"
#include "game/data/CImageAliasList.h"
#include "game/data/CNameTable.h"

namespace {

// The search stops at the field's width, so a name that fills its field without a zero traps here
// instead of being read on into the next field.
void CheckTerminated(const char* field, size_t width) {
  if (std::memchr(field, '\0', width) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);

  // The table is static: one object serves each input the process runs, so a load starts from
  // whatever state the previous input left.
  static CNameTable names;
  names.LoadFromMemory(text, size);
  if (names.GetCount() > CNameTable::kMaxRows) __builtin_trap();
  for (int i = 0; i < names.GetCount(); ++i) {
    CheckTerminated(names.GetRow(i)->name, sizeof(names.GetRow(i)->name));
    // The termination check has to come first, since the name is then handed on as a plain C
    // string. An empty name must be found as well; which row answers is not checked, so duplicates
    // pass.
    if (names.Find(names.GetRow(i)->name) == nullptr) __builtin_trap();
  }

  static CHighlightList highlights;
  highlights.LoadFromMemory(text, size);
  if (highlights.GetCount() > CHighlightList::kMaxRows) __builtin_trap();
  // The result of the lookup is ignored; the call is made for its write into this small buffer,
  // whose size it is given.
  char cover[32];
  for (int i = 0; i < highlights.GetCount(); ++i) {
    const HighlightEntry* entry = highlights.GetEntry(i);
    CheckTerminated(entry->picture, sizeof(entry->picture));
    CheckTerminated(entry->cover, sizeof(entry->cover));
    highlights.Find(entry->picture, cover, sizeof(cover));
  }

  static CImageAliasList aliases;
  aliases.LoadFromMemory(text, size);
  if (aliases.GetCount() > CImageAliasList::kMaxRecords) __builtin_trap();
  for (int i = 0; i < aliases.GetCount(); ++i) {
    const ImageAlias* record = aliases.GetRecord(i);
    CheckTerminated(record->shortName, sizeof(record->shortName));
    CheckTerminated(record->fileName, sizeof(record->fileName));
    CheckTerminated(record->secondName, sizeof(record->secondName));
  }

  static CEventCgList events;
  auto checkEvents = [](const uint8_t* bytes, size_t length) {
    events.LoadFromMemory(reinterpret_cast<const char*>(bytes), length);
    if (events.GetCount() > CEventCgList::kMaxNames) __builtin_trap();
    for (int i = 0; i < events.GetCount(); ++i) {
      CheckTerminated(events.GetName(i), CEventCgList::kNameSize);
      int found = events.Find(events.GetName(i));
      // Duplicate names may resolve to an earlier entry but not a later one: with the same name at
      // 2 and 5, looking up entry 5 may give 2 or 5, while 6 or -1 traps. Empty names are exempt.
      if (events.GetName(i)[0] && (found < 0 || found > i)) __builtin_trap();
    }
  };
  checkEvents(data, size);
  // The input is const and the unscrambling works in place, so it gets a copy.
  std::vector<uint8_t> unscrambled(data, data + size);
  DescrambleLayoutTable("cglist.lib", unscrambled.data(), unscrambled.size());
  checkEvents(unscrambled.data(), unscrambled.size());
  return 0;
}
