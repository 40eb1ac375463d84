// The picture short names "省略.csv" of the data archive: the script's picture command may
// name a picture by a short name, which this list turns into its file name. Up to 3000
// records after a header line.
#pragma once

#include <cstddef>
#include <vector>

struct ImageAlias {
  char shortName[260];
  char fileName[260];
  char secondName[260];
  int a;
  int b;
};

class CImageAliasList {
 public:
  static constexpr int kMaxRecords = 3000;

  // Reads the list from the data archive: 0 when the file is not there, else 1.
  int Read(const char* name);
  // Parses the list text: fields 0, 2, 3, 4 and 5 of each line (field 1 is not used), each
  // kept only when it is not empty; records past kMaxRecords are ignored and an empty line
  // ends the list.
  void LoadFromMemory(const char* text, size_t size);
  // The record whose short name is byte for byte the given one, or null.
  const ImageAlias* Find(const char* shortName) const;
  void Clear() { m_records.clear(); }

  int GetCount() const { return static_cast<int>(m_records.size()); }
  const ImageAlias* GetRecord(int index) const {
    return (index >= 0 && index < GetCount()) ? &m_records[static_cast<size_t>(index)] : nullptr;
  }

 private:
  // Grows with the file: the full capacity is 2.4 MB that most games never fill.
  std::vector<ImageAlias> m_records;
};
