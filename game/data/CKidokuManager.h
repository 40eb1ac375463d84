// Stand-in of the read-text flags until they are built: start-up builds and loads the table
// and the end of a game saves it, so the three calls exist; the stand-in keeps no flags,
// reads and writes no file, and counts every message as unread.
#pragma once

class CArchiveFile;

class CKidokuManager {
 public:
  // 1 when there is a script archive to build from (nothing is built), else 0.
  int Build(CArchiveFile* scripts);
  // Reads nothing: 0.
  int Load(const char* name);
  // Writes nothing: 1.
  int Save(const char* name);
  int IsCurrentMessageRead() const { return 0; }
};
