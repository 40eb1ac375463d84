// The file layer of CGameApp: the archive paths, the fourteen archives, whole files read
// into buffers, pictures into surfaces, images and alpha planes, the folders under the base
// folder and the movie switch.
#include "game/app/CGameApp.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDIB.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/app/ArchiveKeys.h"
#include "game/app/GameAppShared.h"
#include "platform/base/Cp932.h"
#include "platform/system/Files.h"
#include "platform/system/HostPath.h"
#include "platform/system/Registry.h"
#include "platform/window/Window.h"

using game_app::CanOpenForReading;
using game_app::CopyWhole;
using game_app::FileNameStart;
using game_app::kInstanceCaption;

namespace {

// Opened under HKEY_CURRENT_USER by ReadInstallPaths, so install-path mode finds only what is
// registered for the user running the game.
constexpr const char* kInstallKey = "Software\\Mirabe\\Corvinwick";

// movie.ini's first word is read as far as this many bytes.
constexpr size_t kMovieWordLimit = 259;

// The main archives that start-up opens: the picture and sound main archives are never used.
constexpr int kOpenedMainArchives[] = {CGameApp::kScriptArchive, CGameApp::kDataArchive, CGameApp::kLayoutArchive};

// The layout archive has a key of its own; the script and data archives share the key that
// OpenContentArchives gives the content archives.
const char* KeyOf(int index) {
  return index == CGameApp::kLayoutArchive ? archive_keys::kLayoutArchiveKey : archive_keys::kArchiveKey;
}

// One box listing the archive files, each on a line of its own.
void ShowArchiveList(HWND owner, const char* heading, const std::vector<std::string>& paths) {
  std::string text = heading;
  for (const std::string& path : paths) {
    text += "\r\n";
    text += u8"・"_sj;
    text += platform::ShownPath(path);
  }
  MessageBoxA(owner, text.c_str(), "ERROR", MB_OK);
}

// A name that can only mean a file directly in the start-up folder.
bool IsPlainFileName(const char* name) {
  if (!name || !*name) return false;
  // Anything before the file name, such as the folder in "bg\a.bmp", puts its start past 0 and the
  // name is refused.
  if (FileNameStart(name) != 0) return false;
  // ".." is refused wherever it stands, so even a harmless "a..bmp" does not count as plain.
  return std::strstr(name, "..") == nullptr;
}

// Takes an unsigned char and uses no locale, so the bytes of Shift-JIS text are never mistaken for
// blanks.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The first whitespace-separated word of the file, read as far as `limit` bytes of it.
std::string FirstWord(HANDLE file, size_t limit) {
  std::string word;
  char chunk[512];
  DWORD got = 0;
  // The word is kept across chunks, so one that straddles a 512-byte boundary comes out whole. A
  // read error ends the loop just as the end of the file does.
  while (::ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) {
    for (DWORD i = 0; i < got; ++i) {
      unsigned char c = static_cast<unsigned char>(chunk[i]);
      if (IsBlank(c)) {
        // Blanks before the word are skipped and the first one after it ends it: " off\r\n" gives
        // "off".
        if (!word.empty()) return word;
        continue;
      }
      word += static_cast<char>(c);
      // Only bytes of the word count towards the limit, not the blanks skipped before it.
      if (word.size() >= limit) return word;
    }
  }
  return word;
}

}  // namespace

// Must run before OpenMainArchives and OpenContentArchives, which take their paths from
// m_mainArchivePaths and m_baseFolder. Any mode other than 1 means the current folder.
int CGameApp::SetArchivePaths(int mode) {
  if (mode == 1) {
    if (ReadInstallPaths()) return 1;
    MessageBoxA(nullptr, u8"「Corvinwick-体験版-」がインストールされていません。"_sj, kInstanceCaption,
                MB_OK | MB_ICONERROR);
    return 0;
  }
  // The current folder may be of any length: it is kept whole.
  RecordCurrentDir();
  m_baseFolder = GetCurrentDir();
  // Folder and name are joined without a separator, which relies on the base folder ending in "\".
  for (int i = 0; i < kMainArchiveCount; ++i) m_mainArchivePaths[i] = m_baseFolder + kMainArchiveNames[i];
  return 1;
}

// Each text goes into its member as soon as it is read, so after a 0 the values before the failing
// one are already replaced. The caller must not go on with that mixture.
int CGameApp::ReadInstallPaths() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS || !key) return 0;
  // In this order; the first value that is missing ends the reading.
  struct TextValue {
    const char* name;
    std::string* target;
  } texts[] = {
      {"INSTALL_PATH", &m_baseFolder},
      {"PICT_ARC", &m_mainArchivePaths[kPictureArchive]},
      {"SCRIPT_ARC", &m_mainArchivePaths[kScriptArchive]},
      {"SOUND_ARC", &m_mainArchivePaths[kSoundArchive]},
      {"DATA_ARC", &m_mainArchivePaths[kDataArchive]},
      {"LIB_ARC", &m_mainArchivePaths[kLayoutArchive]},
      {"MEDIA_TYPE", &m_mediaType},
  };
  int ok = 1;
  for (const TextValue& value : texts) {
    // The registry may hold a string without its closing NUL. The zeroed buffer and the strnlen
    // bound of 259 keep the text inside the array in that case too.
    char text[kRegistryTextSize] = {};
    DWORD size = sizeof(text);
    DWORD type = 0;
    // A value longer than 260 bytes makes the query itself fail with ERROR_MORE_DATA, so it counts
    // as missing and is not cut to a wrong path.
    if (RegQueryValueExA(key, value.name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ || size > sizeof(text)) {
      // Leaves the loop instead of returning, so that the key is still closed below.
      ok = 0;
      break;
    }
    *value.target = std::string(text, strnlen(text, sizeof(text) - 1));
  }
  if (ok) {
    DWORD installType = 0;
    DWORD size = sizeof(installType);
    DWORD type = 0;
    // Read apart from the texts because it is a number: only a REG_DWORD of exactly four bytes is
    // accepted, and m_installType stays untouched otherwise.
    if (RegQueryValueExA(key, "INSTALL_TYPE", nullptr, &type, reinterpret_cast<BYTE*>(&installType), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(installType)) {
      ok = 0;
    } else {
      m_installType = installType;
    }
  }
  RegCloseKey(key);
  return ok;
}

// ---- Archives ----

int CGameApp::OpenMainArchives() {
  // Two passes: every file is tested before one is opened, so that a single box can name all the
  // missing ones and nothing is half open when this returns 0.
  std::vector<std::string> missing;
  for (int index : kOpenedMainArchives) {
    if (!CanOpenForReading(m_mainArchivePaths[index])) missing.push_back(m_mainArchivePaths[index]);
  }
  if (!missing.empty()) {
    ShowArchiveList(GetHwnd(), u8"以下のアーカイブファイルが存在しません"_sj, missing);
    return 0;
  }
  // Forgets the times of an earlier call, so that an archive failing below counts as unrecorded
  // for GetArchiveTimeText.
  for (ArchiveFileRecord& record : m_archiveRecords) record = ArchiveFileRecord{};
  bool failed = false;
  std::vector<std::string> unreadable;
  for (int index : kOpenedMainArchives) {
    if (OpenArchive(index, m_mainArchivePaths[index].c_str(), KeyOf(index))) continue;
    // The loop goes on after a failure, so that the box below lists every unreadable archive at
    // once.
    failed = true;
    // A file that vanished after the test has had its box from the archive reader already.
    if (m_mainArchives[index].GetOpenError() != CArchiveFile::kCannotOpen) unreadable.push_back(m_mainArchivePaths[index]);
  }
  if (!unreadable.empty()) ShowArchiveList(GetHwnd(), u8"以下のアーカイブファイルを読み込めません"_sj, unreadable);
  if (failed) return 0;
  // Reached only when all three archives are open; after a failure the display manager is left as
  // it was.
  CDirectDrawManager& manager = GetDirectDrawManager();
  manager.SetImageArchive(&m_mainArchives[kPictureArchive]);
  // The picture main archive is never opened: a surface the display must read again is
  // found the way the game loads it, through the picture archives.
  manager.SetPictureReader([this](const char* name, CDirectDrawSurface* surface) { return ReloadPicture(name, surface); });
  // The reader just set holds this object's pointer, so it must not be called once the object is
  // gone. The flag remembers that it was set.
  m_pictureReaderSet = 1;
  return 1;
}

int CGameApp::OpenContentArchives() {
  std::vector<std::string> paths;
  std::vector<std::string> missing;
  for (const char* name : kContentArchiveNames) {
    // The content archives lie in the base folder in both modes; the registry has no paths for
    // them. Missing files are pushed too, so that paths[i] keeps matching m_contentArchives[i].
    paths.push_back(m_baseFolder + name);
    if (!CanOpenForReading(paths.back())) missing.push_back(paths.back());
  }
  if (!missing.empty()) {
    ShowArchiveList(GetHwnd(), u8"以下のアーカイブファイルが存在しません"_sj, missing);
    return 0;
  }
  bool failed = false;
  std::vector<std::string> unreadable;
  for (int i = 0; i < kContentArchiveCount; ++i) {
    CArchiveFile& archive = m_contentArchives[i];
    archive.GetCache().SetLimit(0);
    archive.SetKey(archive_keys::kArchiveKey);
    if (archive.Open(paths[i].c_str())) {
      ReportPastEnd(archive);
      continue;
    }
    ReportFile(u8"[×]サブアーカイブデータがありませんでした"_sj, platform::ShownPath(paths[i]).c_str());
    failed = true;
    if (archive.GetOpenError() != CArchiveFile::kCannotOpen) unreadable.push_back(paths[i]);
  }
  if (!unreadable.empty()) ShowArchiveList(GetHwnd(), u8"以下のアーカイブファイルを読み込めません"_sj, unreadable);
  return failed ? 0 : 1;
}

// Failures here go only to the error log; the message box is left to the caller, which can gather
// several archives into one.
int CGameApp::OpenArchive(int index, const char* path, const char* key) {
  if (index < 0 || index >= kMainArchiveCount || !path) return 0;
  CArchiveFile& archive = m_mainArchives[index];
  archive.GetCache().SetLimit(0);
  archive.SetKey(key);
  if (!archive.Open(path)) {
    ReportFile(u8"[×]アーカイブデータがありませんでした"_sj, platform::ShownPath(path).c_str());
    return 0;
  }
  ReportPastEnd(archive);
  ArchiveFileRecord& record = m_archiveRecords[index];
  // Failing to get the file's times does not fail the opening: the archive stays usable and
  // GetArchiveTimeText falls back to its fixed text.
  record.recorded = GetFileAttributesExA(path, GetFileExInfoStandard, &record.info) ? 1 : 0;
  return 1;
}

// Null only for an index out of range. The picture and sound slots are handed back as well,
// although start-up never opens them.
CArchiveFile* CGameApp::GetMainArchive(int index) {
  return (index >= 0 && index < kMainArchiveCount) ? &m_mainArchives[index] : nullptr;
}

CArchiveFile* CGameApp::GetContentArchive(int index) {
  return (index >= 0 && index < kContentArchiveCount) ? &m_contentArchives[index] : nullptr;
}

const std::string& CGameApp::GetMainArchivePath(int index) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  return (index >= 0 && index < kMainArchiveCount) ? m_mainArchivePaths[index] : none;
}

void CGameApp::ReportFile(const char* text, const char* file) { m_errorLog->ReportFile(text, file ? file : "", 1); }

void CGameApp::ReportPastEnd(const CArchiveFile& archive) {
  // A cut-off archive is only logged: both callers still treat it as opened.
  if (archive.GetPastEndCount() == 0) return;
  ReportFile(u8"[×]アーカイブファイルが途中で切れています"_sj, platform::ShownPath(archive.GetPath()).c_str());
}

// ---- Reading ----

int CGameApp::ReadFile(const char* name, int index, BYTE** buffer, DWORD* size) {
  if (!buffer) return 0;
  // *buffer must be null or come from AllocBuffer. Freeing it here, ahead of the lookup, makes
  // sure the old contents are gone even when the lookup fails before AllocBuffer is reached.
  FreeBuffer(buffer);
  return ReadArchiveFile(name, index, buffer, size);
}

int CGameApp::ReadArchiveFile(const char* name, int index, BYTE** buffer, DWORD* size) {
  if (!buffer) return 0;
  // Cleared first and set only after a successful read, so a failure always leaves the size at 0.
  if (size) *size = 0;
  const char* shown = name ? name : "";
  CArchiveFile* archive = nullptr;
  // Sounds are the one kind spread over several archives and are searched by name; every other
  // index picks its main archive directly.
  if (index == kSoundArchive) {
    archive = FindSoundArchive(name);
    if (!archive) {
      ReportFile(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"_sj, shown);
      return 0;
    }
  } else {
    archive = GetMainArchive(index);
  }
  DWORD found = 0;
  if (!archive || !name || !archive->GetSize(name, &found)) {
    ReportFile(u8"[×]ファイルのサイズが取得できませんでした"_sj, shown);
    return 0;
  }
  // The size comes from the archive's directory: one that no buffer may have is refused.
  if (!AllocBuffer(buffer, found)) {
    ReportFile(u8"[×]ファイルのサイズが取得できませんでした"_sj, shown);
    return 0;
  }
  // Read is given no buffer size: the buffer fits because its size came from the same archive and
  // the same name just above.
  if (!archive->Read(name, *buffer)) {
    ReportFile(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"_sj, shown);
    FreeBuffer(buffer);
    return 0;
  }
  if (size) *size = found;
  return 1;
}

int CGameApp::FreeBuffer(BYTE** buffer) {
  if (buffer && *buffer) {
    // Pairs with the calloc in AllocBuffer; memory from new must not be passed in. Clearing the
    // pointer afterwards makes a second call harmless.
    std::free(*buffer);
    *buffer = nullptr;
  }
  return 1;
}

int CGameApp::AllocBuffer(BYTE** buffer, DWORD size) {
  if (!buffer) return 0;
  // Freed before the size test, so a refused size also leaves a null pointer. Exactly 128 MB
  // (134217728 bytes) still passes.
  FreeBuffer(buffer);
  if (size > kMaxBufferSize) return 0;
  // One byte at least, so that an empty file still has a buffer to hand back.
  *buffer = static_cast<BYTE*>(std::calloc(size ? size : 1, 1));
  return *buffer ? 1 : 0;
}

// Looks only in the main archive, also for kSoundArchive, unlike ReadArchiveFile. An empty file
// and an absent one both give 0.
DWORD CGameApp::GetFileSize(const char* name, int index) {
  CArchiveFile* archive = GetMainArchive(index);
  DWORD size = 0;
  if (!archive || !name || !archive->GetSize(name, &size)) return 0;
  return size;
}

int CGameApp::FileExists(const char* name, int index) {
  CArchiveFile* archive = GetMainArchive(index);
  return (archive && name && archive->Exists(name)) ? 1 : 0;
}

CArchiveFile* CGameApp::FindImageArchive(const char* name) {
  if (!name) return nullptr;
  // The first match wins: a name held by several picture archives is read from the one with the
  // lowest index.
  for (int i = 0; i < kPictureArchiveCount; ++i) {
    if (m_contentArchives[i].Find(name)) return &m_contentArchives[i];
  }
  return nullptr;
}

CArchiveFile* CGameApp::FindSoundArchive(const char* name) {
  if (!name) return nullptr;
  // The sounds follow the six picture archives in the same array, at indexes 6 to 8.
  for (int i = kPictureArchiveCount; i < kContentArchiveCount; ++i) {
    if (m_contentArchives[i].Find(name)) return &m_contentArchives[i];
  }
  return nullptr;
}

// ---- Pictures ----

CArchiveFile* CGameApp::PictureSource(const char* name, CArchiveFile* archive, bool* refused) {
  *refused = false;
  // An archive named by the caller is used as it is, without testing that it holds the picture and
  // without trying the others.
  if (archive) return archive;
  if (CArchiveFile* found = FindImageArchive(name)) return found;
  // No archive holds it: the loaders then read a loose file relative to the start-up folder,
  // which must not reach anything outside it.
  *refused = !IsPlainFileName(name);
  return nullptr;
}

int CGameApp::LoadPicture(const char* name, CArchiveFile* archive, const std::function<int(CArchiveFile*)>& load) {
  bool refused = false;
  CArchiveFile* source = PictureSource(name, archive, &refused);
  // 1 is the loaders' failure answer, so callers see a refused name as a picture that did not
  // load.
  if (refused) return 1;
  return load(source);
}

int CGameApp::LoadSurface(const char* name, CDirectDrawSurface* surface, CArchiveFile* archive) {
  if (!surface) return 0;
  // Released before the name is looked up, so a refused or unknown name leaves the surface empty
  // instead of showing the old picture.
  surface->Release();
  // Turns the loader's 0 for success into this layer's 1.
  return LoadPicture(name, archive, [&](CArchiveFile* source) { return surface->Load(name, source); }) == 0 ? 1 : 0;
}

int CGameApp::LoadImageFile(const char* name, CDIB* image, CArchiveFile* archive) {
  if (!image) return 0;
  image->Release();
  return LoadPicture(name, archive, [&](CArchiveFile* source) { return image->Read(name, source); }) == 0 ? 1 : 0;
}

int CGameApp::LoadAlphaPlane(const char* name, CAlphaPlane* plane, CArchiveFile* archive) {
  if (!plane) return 0;
  plane->Release();
  return LoadPicture(name, archive, [&](CArchiveFile* source) { return plane->Load(name, source); }) == 0 ? 1 : 0;
}

// Answers in the loaders' sense, 0 for loaded, unlike LoadSurface. The archive is searched for
// again by name, so one that was passed to LoadSurface explicitly plays no part here.
int CGameApp::ReloadPicture(const char* name, CDirectDrawSurface* surface) {
  if (!surface) return 1;
  return LoadPicture(name, nullptr, [&](CArchiveFile* source) { return surface->Load(name, source); });
}

// ---- Folders and switches ----

int CGameApp::GetBaseDir(char* destination, int size) const { return CopyWhole(destination, size, m_baseFolder); }

int CGameApp::MakeDir(const char* name) const {
  if (!name) return 0;
  std::string path = m_baseFolder + name;
  // Creates only the last folder of the path; its parent must already exist.
  if (CreateDirectoryA(path.c_str(), nullptr)) return 1;
  // Creation also fails when the name is already taken, so the attributes decide: an existing
  // folder gives 1, a file of that name 0.
  DWORD attributes = GetFileAttributesA(path.c_str());
  return (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ? 1 : 0;
}

int CGameApp::IsMovieEnabled() const {
  std::string path = m_baseFolder + "movie.ini";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  // No file, or one that cannot be opened, leaves movies on.
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::string word = FirstWord(file, kMovieWordLimit);
  CloseHandle(file);
  // The comparison is exact: "OFF" or "off;" leaves movies on, while "off" followed by a blank and
  // more text turns them off.
  return word == "off" ? 0 : 1;
}
