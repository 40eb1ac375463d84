// The read-text flags: one flag byte for every message and every choice option of every
// script in the script archive, kept across games in sys\kidoku.dat, so that skip mode can
// stop at unread text and read text can be drawn in its own colour.
//
// Messages and options are numbered in text order exactly as the runner meets them: the
// segments of CScriptParser::GetText from the start of the text. A message is a segment that
// is "<KW>" or begins with "<TW", an option one that begins with "<SltAdd" (ASCII case
// ignored). The scripts are read through the application's file layer; the text of the
// script last walked is kept, so that a jump within it does not read and decode it again.
//
// sys\kidoku.dat, little-endian u32s: 0 (reserved, not checked), the file count N, then for
// each file in table order its message count m, m flag bytes, its choice count c and c flag
// bytes. A file whose counts differ from the table, or that ends early, is refused with the
// error-log line and the table stays all unread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/script/CScriptParser.h"

class CArchiveFile;

// One script of the table (in memory only).
struct KidokuFileEntry {
  static constexpr int kNameSize = 32;
  int firstMessage = 0;  // the message counts of the entries before it, added up
  int messageCount = 0;
  int choiceCount = 0;
  std::vector<uint8_t> messageRead;  // messageCount bytes, 1 read
  std::vector<uint8_t> choiceRead;   // choiceCount bytes, 1 read
  char name[kNameSize] = {};         // lower-cased, as the archive's directory holds it
};

class CKidokuManager {
 public:
  // The settings int that switches the read-text colour on; while it is 0 every message
  // counts as read.
  static constexpr int kReadColourSetting = 33;

  // Clears the table and makes one entry for every script of the archive's directory, in its
  // order, that has a message or a choice option: 1; 0 when none has (or no archive).
  int Build(CArchiveFile* scripts);
  // Reads sys\<name> of the base folder. 1 when it was read or is not there; 0 after the
  // error-log line when it does not match the table or is cut short (the table all unread).
  int Load(const char* name);
  // The same from the stored bytes.
  int LoadFromMemory(const uint8_t* data, size_t size);
  // Writes sys\<name> of the base folder through a temporary file renamed over the old one:
  // 1; 0 after an error-log line when it cannot be written (the old file stays).
  int Save(const char* name);
  void Clear();

  // The first entry of that name (case ignored), or -1.
  int FindFile(const char* name) const;
  // Selects the script and the message and choice indexes of the offset: 1; 0 (nothing
  // changed) when the script has no entry.
  int SetPosition(const char* name, int offset);
  // Only the message index, from the offset; the file and the choice index stay.
  void SetMessagePos(const char* name, int offset);
  // With offset -1 the script's message count; else the number of message waits whose tags
  // end at or before the offset: the number of the next message the runner reaches from there,
  // as its own pass through the waits counts it.
  int CountMessageTags(const char* name, int offset);
  // The options before the offset (all with -1).
  int CountChoices(const char* name, int offset);

  int IsMessageRead(int file, int message) const;
  int IsCurrentMessageRead() const { return IsMessageRead(m_currentFile, m_currentMessage); }
  int SetCurrentMessageRead();
  void NextMessage() { ++m_currentMessage; }
  // The option's real flag, whatever the read-text colour switch says.
  int IsCurrentChoiceRead() const;
  int SetChoiceRead(int id);
  void NextChoice() { ++m_currentChoice; }

  // A name with the extension "txt" (case ignored) other than "ver.txt".
  static int IsScriptFile(const char* name);
  // The segment tests the table and the runner share.
  static int IsMessageWait(const char* segment);
  static int IsChoiceOption(const char* segment);
  // Both counts of a text in one walk, by the rules of CountMessageTags and CountChoices.
  static void CountSegments(CScriptParser& parser, const char* text, int size, int offset, int* messages,
                            int* choices);

  int GetFileCount() const { return static_cast<int>(m_files.size()); }
  const KidokuFileEntry* GetFile(int index) const;
  int GetCurrentFile() const { return m_currentFile; }
  int GetCurrentMessage() const { return m_currentMessage; }
  int GetCurrentChoice() const { return m_currentChoice; }

 private:
  // The text of the script, read through the file layer unless it is the one kept; null when
  // it cannot be read.
  const std::vector<char>* ScriptText(const char* name);
  // Both counts of the named script; false when it cannot be read.
  bool Count(const char* name, int offset, int* messages, int* choices);
  std::string SysPath(const char* name) const;
  // The size of the stored file of this table.
  size_t StoredSize() const;
  void Reject();

  std::vector<KidokuFileEntry> m_files;
  int m_currentFile = 0;
  int m_currentMessage = 0;
  int m_currentChoice = 0;
  CScriptParser m_parser;
  std::string m_keptName;
  std::vector<char> m_keptText;
  bool m_kept = false;
};
