// The system data of CGameMain: the settings record, the global variables and the seen event
// pictures, kept in sys\option.dat.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/util/StoredFile.h"
#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/data/CEventCgList.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/save/OptionFile.h"
#include "platform/base/Cp932.h"
#include "platform/system/Files.h"

namespace {

// Four bytes of a settings int, least significant first, as the file stores them.
int Bytes(BYTE b0, BYTE b1, BYTE b2, BYTE b3) {
  // The casts come before the shifts because a BYTE is promoted to int, where 255 shifted by 24
  // does not fit. Bytes(255, 255, 255, 150) gives the bit pattern 0x96FFFFFF, a negative int.
  return static_cast<int>(static_cast<uint32_t>(b0) | static_cast<uint32_t>(b1) << 8 |
                          static_cast<uint32_t>(b2) << 16 | static_cast<uint32_t>(b3) << 24);
}

// The base folder is joined without a separator, so it has to end in one. A null name gives the
// path of the folder itself.
std::string SystemPath(const CGameApp& app, const char* name) {
  return app.GetBaseFolder() + "sys\\" + (name ? name : "");
}

// A record's 32-byte name field as a terminated name.
template <size_t N>
std::string FieldName(const char (&field)[N]) {
  // strnlen stops at the end of the field, so a name that fills it without a NUL is still read
  // within bounds.
  return std::string(field, strnlen(field, N));
}

}  // namespace

void CGameMain::SetDefaultSettings() {
  // Clears the whole record first, so a setting not named below starts at 0.
  std::fill(std::begin(m_settings), std::end(m_settings), 0);
  for (int n : {1, 3, 4, 5, 20, 24, 26, 33, 36, 37, 81, 82, 83, 84, 85, 86, 87}) m_settings[n] = 1;
  SetFaceName(u8"ＭＳ ゴシック"_sj);
  for (int n = kSettingTextSpeed; n <= kSettingAutoSpeed; ++n) m_settings[n] = 8;
  m_settings[kSettingWindowOpacity] = 76;
  m_settings[31] = Bytes(255, 255, 255, 150);
  m_settings[34] = Bytes(152, 210, 255, 0);
  for (int n = kSettingMasterLevel; n <= kSettingLastLevel; ++n) m_settings[n] = 8;
}

std::string CGameMain::GetFaceName() const {
  char face[kFaceSize + 1] = {};
  for (int i = 0; i < kFaceSize; ++i) {
    // Byte i lies in int i / 4 at bit 8 * (i % 4), the order Bytes packs: byte 5 is in the second
    // int at bit 8. The buffer is one byte longer than the field and zeroed, so the result is
    // terminated even if the field is full.
    face[i] = static_cast<char>(static_cast<uint32_t>(m_settings[kSettingFace + i / 4]) >> (8 * (i % 4)));
  }
  return face;
}

void CGameMain::SetFaceName(const char* face) {
  BYTE bytes[kFaceSize] = {};
  if (face) {
    // At most 31 bytes, cut on a character, so that the field always ends in a NUL.
    size_t n = 0;
    while (face[n]) {
      // A lead byte and the byte after it count as one step of two. A lead byte right before the
      // NUL counts as one, so the loop cannot step over the end.
      size_t step = cp932::IsLeadByte(static_cast<unsigned char>(face[n])) && face[n + 1] ? 2 : 1;
      // With 30 bytes taken, a two-byte character would need 32 and is left out whole.
      if (n + step > kFaceSize - 1) break;
      n += step;
    }
    std::memcpy(bytes, face, n);
  }
  for (int i = 0; i < kFaceSize / 4; ++i) {
    m_settings[kSettingFace + i] = Bytes(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
  }
}

void CGameMain::SanitizeSettings() {
  // Reading the name and setting it again cuts it at its first NUL, zeroes what follows and
  // restores the closing NUL.
  SetFaceName(GetFaceName().c_str());
  struct Range {
    int first, last, low, high;
  };
  const Range ranges[] = {
      {6, 6, 0, 1},                                       // letterbox
      {kSettingScreenMode, kSettingScreenMode, 0, 2},     // screen mode
      {kSettingTextSpeed, kSettingTextSpeed, 0, 10},      // text speed
      {kSettingAutoSpeedVoice, kSettingAutoSpeed, 0, 11}, // auto speeds
      {kSettingWindowOpacity, kSettingWindowOpacity, 0, 255},
      {kSettingRightClick, kSettingRightClick, 0, 2},
      {kSettingMasterLevel, kSettingLastLevel, 0, 10},    // sound levels
      {kSettingSaveLoadPage, kSettingSaveLoadPage, 0, 12},
      {kSettingSaveLoadSlot, kSettingSaveLoadSlot, 0, 7},
      {kSettingQuickSaveIndex, kSettingQuickSaveIndex, 0, 7},
  };
  for (const Range& r : ranges) {
    // A text speed of 14 becomes 10, for example. Settings outside the table keep their values.
    for (int n = r.first; n <= r.last; ++n) m_settings[n] = std::clamp(m_settings[n], r.low, r.high);
  }
}

int CGameMain::InitSystemData() {
  SetDefaultSettings();
  CGameApp* app = GetGameApp();
  if (!app) return 0;
  app->GetVariableManager().Load("variable.csv");
  // Comes after variable.csv so that stored globals replace the table's starting values. The
  // result is not checked: without a usable file the defaults set above stay in force.
  LoadSystemData("option.dat");
  if (m_settings[kSettingWindow] == 1) {
    app->SetScreenMode(0, m_settings[kSettingLetterbox], m_settings[kSettingScreenMode], 0);
  } else {
    app->SetScreenMode(1, m_settings[kSettingLetterbox], 0, 0);
  }
  ApplySoundVolumes();
  return 1;
}

int CGameMain::SaveSystemData(const char* name) {
  Request(std::string("SaveSystemData ") + (name ? name : ""));
  CGameApp* app = GetGameApp();
  if (!app || !name || !*name) return 0;
  option_file::Contents contents;
  CVariableManager& variables = app->GetVariableManager();
  // Locals are written along with globals; LoadSystemData picks out the globals by name.
  for (int i = 0; i < variables.GetNumberCount(); ++i) contents.numbers.push_back(*variables.GetNumberByIndex(i));
  for (int i = 0; i < variables.GetStringCount(); ++i) contents.strings.push_back(*variables.GetStringByIndex(i));
  std::copy(std::begin(m_settings), std::end(m_settings), contents.settings);
  std::memcpy(contents.seen, m_cgSeen, kCgSeenBytes);
  std::vector<BYTE> bytes = option_file::Encode(contents);
  // The result is ignored because the call also fails when the folder already exists. If the
  // folder is really missing, the write below fails and is reported.
  CreateDirectoryA((app->GetBaseFolder() + "sys").c_str(), nullptr);
  std::string path = SystemPath(*app, name);
  if (!stored_file::WriteReplacing(path.c_str(), bytes.data(), bytes.size())) {
    app->GetErrorLog().ReportFile(u8"システムデータを保存できませんでした"_sj, path.c_str(), 1);
    return 0;
  }
  return 1;
}

int CGameMain::LoadSystemData(const char* name) {
  // Cleared before anything can fail, so a failed load leaves no picture marked as seen. A missing
  // file returns 0 without a report, a broken one is logged, and in both cases the settings and
  // variables stay untouched.
  std::memset(m_cgSeen, 0, sizeof m_cgSeen);
  CGameApp* app = GetGameApp();
  if (!app) return 0;
  std::string path = SystemPath(*app, name);
  std::vector<BYTE> bytes;
  if (!stored_file::ReadWhole(path.c_str(), bytes)) return 0;
  option_file::Contents contents;
  if (!option_file::Decode(bytes.data(), bytes.size(), contents)) {
    app->GetErrorLog().ReportFile(u8"システムデータが壊れているため初期設定を使います"_sj, path.c_str(), 1);
    return 0;
  }
  CVariableManager& variables = app->GetVariableManager();
  for (const NumberVariable& v : contents.numbers) {
    std::string n = FieldName(v.name);
    if (CVariableManager::IsGlobalName(n.c_str())) variables.SetNumber(n.c_str(), v.value, 1);
  }
  for (const StringVariable& v : contents.strings) {
    std::string n = FieldName(v.name);
    if (CVariableManager::IsGlobalName(n.c_str())) variables.SetString(n.c_str(), v.value, 1);
  }
  std::copy(std::begin(contents.settings), std::end(contents.settings), m_settings);
  // The copied settings may hold values out of range, so they are limited before anyone uses them.
  SanitizeSettings();
  std::memcpy(m_cgSeen, contents.seen, kCgSeenBytes);
  return 1;
}

int CGameMain::IsCgSeen(const char* name) const {
  CGameApp* app = GetGameApp();
  int k = app ? app->GetEventCgList().Find(name) : -1;
  if (k < 0 || k >= kCgSeenCount) return 0;
  // Picture k has bit k % 8 of byte k / 8: picture 19 is bit 3 of byte 2. An unknown name or an
  // index beyond the table counts as not seen.
  return (m_cgSeen[k / 8] >> (k % 8)) & 1;
}

void CGameMain::MarkCgSeen(const char* name) {
  CGameApp* app = GetGameApp();
  int k = app ? app->GetEventCgList().Find(name) : -1;
  // Sets the bit in memory only; it reaches the disk with the next SaveSystemData. Unknown names
  // are ignored.
  if (k >= 0 && k < kCgSeenCount) m_cgSeen[k / 8] = static_cast<BYTE>(m_cgSeen[k / 8] | (1 << (k % 8)));
}

void CGameMain::SetSaveLoadPosition(int page, int slot) {
  m_settings[kSettingSaveLoadPage] = page;
  m_settings[kSettingSaveLoadSlot] = slot;
}
