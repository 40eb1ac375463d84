/*
 * Walks the scripts to number their message waits and choice options, and keeps one read flag for
 * each in a table that is stored on disk. Build fixes the table's order and counts, so it has to
 * run before Load, which accepts only bytes whose counts agree with it. While a script runs,
 * SetPosition turns a text offset into the current file, message and choice indexes, and the query
 * and marking methods work on those. Walks by script name go through Count, which takes the text
 * from ScriptText and hands it to CountSegments, so Build and a later jump number a script alike.
 */
#include "game/data/CKidokuManager.h"

#include <algorithm>
#include <cstring>

#include "framework/archive/CArchiveFile.h"
#include "framework/util/StoredFile.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"
#include "platform/system/Files.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text begins with the ASCII word, case ignored.
bool StartsNoCase(const char* text, const char* word) {
  if (!text) return false;
  // A text shorter than the word fails at its own terminating zero, which matches no letter of the
  // word, so nothing past its end is read.
  for (size_t i = 0; word[i]; ++i) {
    if (Lower(text[i]) != Lower(word[i])) return false;
  }
  return true;
}

bool EqualsNoCase(const char* text, const char* word) {
  // The prefix test comes first: once it holds, the text has at least as many characters as the
  // word, and the index is within it.
  return StartsNoCase(text, word) && text[std::strlen(word)] == '\0';
}

// A name lower-cased the way the archive's directory keeps it (double-byte characters as
// they are), so that the kept script is found again under any spelling.
std::string LowerName(const char* name) {
  std::string lower = name ? name : "";
  for (size_t i = 0; i < lower.size(); ++i) {
    // The second byte of a CP932 character can have the value of an ASCII capital. Lower-casing it
    // would turn the name into another one, so both bytes are stepped over.
    if (cp932::IsLeadByte(static_cast<unsigned char>(lower[i]))) {
      ++i;
    } else {
      lower[i] = Lower(lower[i]);
    }
  }
  return lower;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  // Lowest byte first, whatever the machine's own order: 258 becomes 2, 1, 0, 0.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

bool ReadExact(HANDLE file, void* buffer, DWORD size) {
  DWORD got = 0;
  // An empty stored file gets through here and is then refused by LoadFromMemory for lack of a
  // header.
  if (size == 0) return true;
  // ReadFile also succeeds when it meets the end of the file early, so the byte count has to be
  // compared too.
  return ::ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

// Closes the handle when the block ends, whichever way.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : m_handle(handle) {}
  ~FileHandle() {
    if (IsOpen()) CloseHandle(m_handle);
  }
  // Two copies would close the same handle twice.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  // CreateFileA reports failure with INVALID_HANDLE_VALUE, not with null.
  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle;
};

}  // namespace

int CKidokuManager::IsScriptFile(const char* name) {
  if (!name || EqualsNoCase(name, "ver.txt")) return 0;
  // The last dot decides: "a.txt.bak" is no script, while "ver.txt.txt" is one.
  const char* dot = std::strrchr(name, '.');
  return (dot && EqualsNoCase(dot + 1, "txt")) ? 1 : 0;
}

int CKidokuManager::IsMessageWait(const char* segment) {
  if (!segment) return 0;
  if (EqualsNoCase(segment, "<KW>")) return 1;
  // The timed wait is the TW command itself: a tag whose name only begins with those letters
  // ("<TWINKLE>") is no command, the runner never stops at it, and counting it would move
  // every later message of the script one place on.
  if (!StartsNoCase(segment, "<TW")) return 0;
  // The three matched characters put this index at the terminating zero at the latest; a bare
  // "<TW" therefore gives zero here and is no wait.
  const char after = segment[3];
  return (after == '>' || after == ' ' || after == '\t' || after == '\r') ? 1 : 0;
}

int CKidokuManager::IsChoiceOption(const char* segment) { return StartsNoCase(segment, "<SltAdd") ? 1 : 0; }

// Numbers depend on how the two kinds treat a tag that ends exactly at the offset: a wait there is
// counted, an option is not. With a wait ending at 10 and options ending at 36 and 49, offset 49
// gives one message and one choice, the latter being the index of the option just read. The loop
// ends only because GetText moves the position forward.
void CKidokuManager::CountSegments(CScriptParser& parser, const char* text, int size, int offset, int* messages,
                                   int* choices) {
  char segment[CScriptParser::kWorkSize];
  int messageCount = 0;
  int choiceCount = 0;
  int position = 0;
  while (text && position < size) {
    position = parser.GetText(text, size, position, segment, sizeof(segment), 0);
    bool stop = offset != -1 && position >= offset;
    // A wait is counted when its tag ends at or before the offset: the runner has passed it
    // there, and its own pass counts it the same way. An option counts only before it.
    if (IsMessageWait(segment) && (offset == -1 || position <= offset)) ++messageCount;
    // Leaving between the two tests is what keeps the option that reaches the offset out of the
    // count.
    if (stop) break;
    if (IsChoiceOption(segment)) ++choiceCount;
  }
  if (messages) *messages = messageCount;
  if (choices) *choices = choiceCount;
}

const std::vector<char>* CKidokuManager::ScriptText(const char* name) {
  std::string key = LowerName(name);
  // Looked up before the application is asked for, so a repeated walk of one script needs no
  // archive access.
  if (m_kept && key == m_keptName) return &m_keptText;
  // Dropped before the read: if that fails, no old text stays behind under a name it does not
  // belong to.
  m_kept = false;
  m_keptText.clear();
  CGameApp* app = GetGameApp();
  if (!app || !name) return nullptr;
  BYTE* buffer = nullptr;
  DWORD size = 0;
  if (!app->ReadFile(name, CGameApp::kScriptArchive, &buffer, &size)) {
    // The buffer is released on the failure path as well, since ReadFile was given its address.
    CGameApp::FreeBuffer(&buffer);
    return nullptr;
  }
  m_keptText.assign(buffer, buffer + size);
  CGameApp::FreeBuffer(&buffer);
  m_keptName = key;
  m_kept = true;
  return &m_keptText;
}

bool CKidokuManager::Count(const char* name, int offset, int* messages, int* choices) {
  const std::vector<char>* text = ScriptText(name);
  if (!text) {
    *messages = 0;
    *choices = 0;
    return false;
  }
  // The result is always computed from the start of the text; no count is carried over from an
  // earlier offset.
  CountSegments(m_parser, text->data(), static_cast<int>(text->size()), offset, messages, choices);
  return true;
}

int CKidokuManager::CountMessageTags(const char* name, int offset) {
  int messages = 0;
  int choices = 0;
  Count(name, offset, &messages, &choices);
  return messages;
}

int CKidokuManager::CountChoices(const char* name, int offset) {
  int messages = 0;
  int choices = 0;
  Count(name, offset, &messages, &choices);
  return choices;
}

void CKidokuManager::Clear() {
  m_files.clear();
  m_files.shrink_to_fit();
  m_currentFile = 0;
  m_currentMessage = 0;
  m_currentChoice = 0;
  // The kept text goes too, so a new Build reads each script afresh, even one with the same name
  // as before.
  m_kept = false;
  m_keptName.clear();
  m_keptText.clear();
}

int CKidokuManager::Build(CArchiveFile* scripts) {
  Clear();
  if (!scripts) return 0;
  int total = 0;
  // The order of this loop becomes the table order, and the stored file holds no names, only
  // counts and flags in that order.
  for (const auto& [key, entry] : scripts->GetDirectory()) {
    // The table holds names that fit its field whole; a longer one could not be found again.
    if (key.size() >= static_cast<size_t>(KidokuFileEntry::kNameSize) || !IsScriptFile(key.c_str())) continue;
    int messages = 0;
    int choices = 0;
    if (!Count(key.c_str(), -1, &messages, &choices) || (messages <= 0 && choices <= 0)) continue;
    KidokuFileEntry file;
    // A running sum of messages only: after a first script with 3 messages the next entry starts
    // at 3, even if it has only options itself.
    file.firstMessage = total;
    file.messageCount = std::max(messages, 0);
    file.choiceCount = choices;
    file.messageRead.assign(static_cast<size_t>(file.messageCount), 0);
    file.choiceRead.assign(static_cast<size_t>(file.choiceCount), 0);
    // The name field starts zeroed and the key has at most 31 bytes, so a terminating zero is left
    // after the copy.
    std::memcpy(file.name, key.data(), key.size());
    total += file.messageCount;
    m_files.push_back(std::move(file));
  }
  return m_files.empty() ? 0 : 1;
}

int CKidokuManager::FindFile(const char* name) const {
  if (!name) return -1;
  // Entry names are copied from the directory's keys, so only the name asked for needs folding.
  std::string key = LowerName(name);
  for (size_t i = 0; i < m_files.size(); ++i) {
    if (key == m_files[i].name) return static_cast<int>(i);
  }
  return -1;
}

const KidokuFileEntry* CKidokuManager::GetFile(int index) const {
  return (index >= 0 && index < GetFileCount()) ? &m_files[static_cast<size_t>(index)] : nullptr;
}

int CKidokuManager::SetPosition(const char* name, int offset) {
  int index = FindFile(name);
  // Returns before any member is touched, which keeps the previous position for a script without
  // an entry.
  if (index < 0) return 0;
  m_currentFile = index;
  m_currentMessage = 0;
  m_currentChoice = 0;
  int messages = 0;
  int choices = 0;
  // A script that has an entry but cannot be read now is still selected, with both indexes at 0.
  if (Count(name, offset, &messages, &choices)) {
    m_currentMessage = std::max(messages, 0);
    m_currentChoice = choices;
  }
  return 1;
}

void CKidokuManager::SetMessagePos(const char* name, int offset) {
  // The index is later used against m_currentFile, which stays as it is, so the name should be
  // that of the script already selected.
  m_currentMessage = std::max(CountMessageTags(name, offset), 0);
}

int CKidokuManager::IsMessageRead(int file, int message) const {
  CGameApp* app = GetGameApp();
  // Asked before the range checks: with the setting at 0 even indexes outside the table answer 1.
  if (app && app->GetGameMain().GetSetting(kReadColourSetting) == 0) return 1;
  const KidokuFileEntry* entry = GetFile(file);
  if (!entry || message < 0 || message >= entry->messageCount) return 0;
  // Load keeps flag bytes as they are in the file, and a value other than 1 counts as unread.
  return entry->messageRead[static_cast<size_t>(message)] == 1 ? 1 : 0;
}

int CKidokuManager::SetCurrentMessageRead() {
  // The index is 0 after Clear although the table is then empty, so it has to be checked against
  // the count here.
  if (m_currentFile < 0 || m_currentFile >= GetFileCount()) return 0;
  KidokuFileEntry& entry = m_files[static_cast<size_t>(m_currentFile)];
  if (m_currentMessage < 0 || m_currentMessage >= entry.messageCount) return 0;
  // Marks without looking at the colour setting and without advancing; NextMessage is a separate
  // step.
  entry.messageRead[static_cast<size_t>(m_currentMessage)] = 1;
  return 1;
}

int CKidokuManager::IsCurrentChoiceRead() const {
  const KidokuFileEntry* entry = GetFile(m_currentFile);
  if (!entry || m_currentChoice < 0 || m_currentChoice >= entry->choiceCount) return 0;
  return entry->choiceRead[static_cast<size_t>(m_currentChoice)] == 1 ? 1 : 0;
}

int CKidokuManager::SetChoiceRead(int id) {
  if (m_currentFile < 0 || m_currentFile >= GetFileCount()) return 0;
  KidokuFileEntry& entry = m_files[static_cast<size_t>(m_currentFile)];
  // The option is named by its index within the current file, independent of m_currentChoice.
  if (id < 0 || id >= entry.choiceCount) return 0;
  entry.choiceRead[static_cast<size_t>(id)] = 1;
  return 1;
}

std::string CKidokuManager::SysPath(const char* name) const {
  CGameApp* app = GetGameApp();
  std::string path = app ? app->GetBaseFolder() : std::string();
  // Joined without a separator, so the base folder must already end in one. With no application
  // the path is relative to the working directory.
  path += "sys\\";
  path += name ? name : "";
  return path;
}

void CKidokuManager::Reject() {
  // Only the flags are reset, including those from an earlier Load. Entries and counts stay, so
  // marking and saving go on working.
  for (KidokuFileEntry& file : m_files) {
    std::fill(file.messageRead.begin(), file.messageRead.end(), 0);
    std::fill(file.choiceRead.begin(), file.choiceRead.end(), 0);
  }
  if (CGameApp* app = GetGameApp()) {
    app->GetErrorLog().Report(u8"既読情報が一致しませんので、既読情報を初期化します"_sj, 1);
  }
}

size_t CKidokuManager::StoredSize() const {
  size_t size = 8;
  // The 8 for each entry are its two counts. Entries with 3 and 0 messages and 2 and 1 options
  // give 8 + 13 + 9 = 30 bytes.
  for (const KidokuFileEntry& file : m_files) size += 8 + file.messageRead.size() + file.choiceRead.size();
  return size;
}

int CKidokuManager::Load(const char* name) {
  std::string path = SysPath(name);
  FileHandle file(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // No file yet is the first run: everything stays unread.
  if (!file.IsOpen()) return 1;
  // Nothing past the table's own size is ever read; a shorter file is refused by the reader.
  DWORD high = 0;
  DWORD fileSize = GetFileSize(file.Get(), &high);
  size_t take = StoredSize();
  // A non-zero high part means the file is far longer than the table needs, and the low part alone
  // would then mislead.
  if (high == 0 && fileSize < take) take = fileSize;
  std::vector<uint8_t> bytes(take);
  if (!ReadExact(file.Get(), bytes.data(), static_cast<DWORD>(take))) {
    Reject();
    return 0;
  }
  return LoadFromMemory(bytes.data(), bytes.size());
}

int CKidokuManager::LoadFromMemory(const uint8_t* data, size_t size) {
  size_t at = 0;
  auto u32 = [&](uint32_t* value) {
    // The position never passes the size, so the subtraction cannot wrap. Null data fails at the
    // first header field, before any flags are copied.
    if (!data || size - at < 4) return false;
    *value = static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
             (static_cast<uint32_t>(data[at + 2]) << 16) | (static_cast<uint32_t>(data[at + 3]) << 24);
    at += 4;
    return true;
  };
  auto flags = [&](std::vector<uint8_t>* out, uint32_t count) {
    // Compared with what is left instead of adding to the position, so a huge count cannot
    // overflow.
    if (count > size - at) return false;
    out->assign(data + at, data + at + count);
    at += count;
    return true;
  };
  uint32_t reserved = 0;
  uint32_t count = 0;
  if (!u32(&reserved) || !u32(&count) || count != static_cast<uint32_t>(m_files.size())) {
    Reject();
    return 0;
  }
  // Read whole into copies first: a file refused half-way leaves no flag of it behind.
  std::vector<std::vector<uint8_t>> messages(m_files.size());
  std::vector<std::vector<uint8_t>> choices(m_files.size());
  for (size_t i = 0; i < m_files.size(); ++i) {
    const KidokuFileEntry& entry = m_files[i];
    uint32_t m = 0;
    uint32_t c = 0;
    // Each count must equal the table's before its flags are taken, so a damaged count never
    // decides how much is copied, and the vectors keep the lengths that the index checks rely on.
    bool ok = u32(&m) && m == static_cast<uint32_t>(entry.messageCount) && flags(&messages[i], m) && u32(&c) &&
              c == static_cast<uint32_t>(entry.choiceCount) && flags(&choices[i], c);
    if (!ok) {
      Reject();
      return 0;
    }
  }
  // Reached only when every entry matched; moving the vectors in leaves no step that could fail
  // half-way.
  for (size_t i = 0; i < m_files.size(); ++i) {
    m_files[i].messageRead = std::move(messages[i]);
    m_files[i].choiceRead = std::move(choices[i]);
  }
  return 1;
}

int CKidokuManager::Save(const char* name) {
  std::vector<uint8_t> bytes;
  PutU32(bytes, 0);
  PutU32(bytes, static_cast<uint32_t>(m_files.size()));
  for (const KidokuFileEntry& file : m_files) {
    PutU32(bytes, static_cast<uint32_t>(file.messageCount));
    bytes.insert(bytes.end(), file.messageRead.begin(), file.messageRead.end());
    PutU32(bytes, static_cast<uint32_t>(file.choiceCount));
    bytes.insert(bytes.end(), file.choiceRead.begin(), file.choiceRead.end());
  }

  std::string folder = SysPath("");
  // SysPath ends in a backslash when the name is empty; it is cut off to leave the folder's own
  // name.
  folder.pop_back();
  // The result is not looked at, because an existing folder also makes the call fail. If the
  // folder really cannot be made, the write below fails and is reported.
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string path = SysPath(name);
  bool ok = stored_file::WriteReplacing(path.c_str(), bytes.data(), bytes.size()) != 0;
  if (!ok) {
    if (CGameApp* app = GetGameApp()) {
      app->GetErrorLog().ReportFile(u8"[×]既読情報を保存できませんでした"_sj, path.c_str(), 1);
    }
    return 0;
  }
  return 1;
}
