// The reader of script text (CP932, lines ending in CR LF): it cuts the text into message
// segments and tags, splits a tag into its command name and arguments, finds the labels and
// keeps the label table and the call stack of a ScriptRecord. The runner and the read-text
// flags both segment through GetText, so the two always agree on what a message is.
//
// Script text is outside input and has no terminating zero: every scan is bounded by the
// text's size, a lead byte steps over its pair as one unit (a lead byte as the last byte
// stands alone) and no single-byte delimiter is matched inside a pair. Tags and names handed
// back are NUL-terminated, and the fixed widths of the format are kept: a tag or a label
// with its brackets at most 259 bytes, a name or argument at most 259, at most 50
// arguments, a label name at most 64, gathered message text at most 1023.
//
// Only GetText uses the work buffer, which makes it non-reentrant; everything else keeps
// no state between calls.
#pragma once

#include <vector>

#include "game/script/ScriptRecord.h"

class CScriptParser {
 public:
  static constexpr int kWorkSize = 1024;       // the segment buffer the runner passes too
  static constexpr int kMaxText = 1023;        // gathered message text
  static constexpr int kTagSize = 260;         // a tag or label with its NUL
  static constexpr int kNameSize = 260;        // a command name or an argument with its NUL
  static constexpr int kMaxArgs = 50;

  CScriptParser();

  // The next segment from `position`: message text up to the next tag, or the tag itself
  // when only line breaks, labels and comments lie before it. Answers the position to read
  // on from: the tag's "<" after text, just past its ">" after a tag, past the end of the
  // text (out empty) when no tag follows. A line break is dropped at the start of the text
  // unless `keep` is 1. Text over 1023 bytes is cut there; when `caption` is given, a
  // message box with that caption says so, once for the segment.
  int GetText(const char* text, int size, int position, char* out, int outSize, int keep,
              const char* caption = nullptr);
  // 1 for message text, 0 for a tag.
  static int IsText(const char* segment);
  // The two names equal without regard to ASCII case.
  static int IsCommand(const char* a, const char* b);
  // The command name of a tag (NUL-terminated) and the number of its arguments, as the tag
  // says (GetArg reads at most kMaxArgs of them).
  static int GetCommand(const char* tag, char* name, int nameSize);
  // 1 and argument n (0-based) trimmed; 0 with out untouched when the tag has n or fewer
  // arguments or n is not below kMaxArgs.
  static int GetArg(const char* tag, int n, char* out, int outSize);

  // The position just past the "]" of the next label at or after `position`, out the label
  // with its brackets; past the end (size + 1 or more) when there is none.
  static int NextLabel(const char* text, int size, int position, char* out, int outSize);
  static int CountLabels(const char* text, int size);
  // The record's label table, made anew from its text.
  static void BuildLabels(ScriptRecord* record);
  static void AllocLabels(ScriptRecord* record, int n);
  // Entry i from a label with its brackets: 1; 0 and nothing stored for an empty label or an
  // index outside the table.
  static int AddLabel(ScriptRecord* record, int i, const char* label, int position);
  // The position of the first label (file order) of that name, case ignored; -1 when none.
  static int FindLabel(const ScriptRecord* record, const char* name);
  static void FreeFile(ScriptRecord* record);

  // Reads the script through the application's file layer (the script archive): 1 with the
  // text replaced; 0 with the record as it was (the file layer logged why).
  static int LoadFile(const char* name, ScriptRecord* record);

  static void ClearStack(ScriptRecord* record);
  // 1 with the entry pushed; 0 (nothing changed) when the stack holds kCapacity entries.
  static int PushStack(ScriptRecord* record, int position, const char* scriptName);
  // The popped position and its script's name; -1 when the stack is empty.
  static int PopStack(ScriptRecord* record, char* name, int nameSize);

  // The steps the operations above are made of.
  //
  // From `start`, outside comments, finds `open` and copies from it up to and including
  // `close` met outside parentheses, at most kTagSize - 1 bytes and never past the text, into
  // out of kTagSize bytes (those after the terminator may be overwritten).
  // Answers the index of the last byte it consumed: the close character, the last byte copied
  // when the copy was cut, or the index where the search stopped (out empty, *openAt -1).
  static int ScanDelimited(const char* text, int size, int start, char* out, char open, char close,
                           int* openAt);
  // The command name of a tag; answers the index in the tag where the arguments begin.
  static int ReadName(const char* tag, char* out, int outSize);
  // The argument count of a tag whose arguments begin at `from`.
  static int CountArgs(const char* tag, int from);
  // Argument n as it stands (untrimmed) into out: 1, or 0 when the tag does not hold it.
  static int ReadArg(const char* tag, int from, int n, char* out, int outSize);
  // Drops blanks, tabs, CR LF pairs and full-width spaces from both ends, in place.
  static void Trim(char* text);

 private:
  std::vector<char> m_work;
};
