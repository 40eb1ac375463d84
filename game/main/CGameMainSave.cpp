// Saving and loading a game: the state of every section gathered into a save file's contents,
// and a decoded file applied back. A load reads and checks the whole file, and switches to its
// script, before anything of the game in progress changes; after that nothing can fail.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/StoredFile.h"
#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/data/CKidokuManager.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/save/SaveCaption.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveNames.h"
#include "game/save/SaveRecordLayout.h"
#include "game/save/SaveThumbnail.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"
#include "platform/mm/Time.h"
#include "platform/system/Files.h"
#include "scene/movie/CMovieDxShow.h"
#include "scene/object/CObjectManager.h"
#include "scene/object/CObjectSurface.h"
#include "screens/saveload/CSaveLoad.h"

namespace {

constexpr char kSaveFolder[] = "save";
constexpr char kOptionFile[] = "option.dat";
// The fade factor of a channel faded out to silence.
constexpr int kSilence = -10000;

// Clears the whole field before copying, so the bytes behind the text are zero and equal states
// give equal files. Text is cut to N - 1 bytes, 31 in a field of 32, which leaves room for the
// terminator. Null gives an empty field. The text must not lie inside the field itself, since it
// would be cleared before it is copied.
template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  if (text) std::memcpy(field, text, strnlen(text, N - 1));
}

// The search for the terminator stops at the field's end, so a field filled to its last byte is
// still read within its bounds.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Setting bit 0x20 turns an ASCII capital into its small letter, so "walk.CSV" and "walk.csv" both
// match.
int EndsWithCsv(const char* name) {
  const size_t n = std::strlen(name);
  if (n < 4) return 0;
  const char* tail = name + n - 4;
  return tail[0] == '.' && (tail[1] | 0x20) == 'c' && (tail[2] | 0x20) == 's' && (tail[3] | 0x20) == 'v';
}

int IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The local time in the file's nine ints. The platform's clock has no daylight flag: 0.
SaveDate LocalDate() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  // Days of a common year that lie before each month, January first.
  static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  SaveDate date;
  date.second = now.wSecond;
  date.minute = now.wMinute;
  date.hour = now.wHour;
  date.day = now.wDay;
  // The clamp keeps the index inside the table of twelve whatever month the clock gives.
  const int month = std::clamp<int>(now.wMonth, 1, 12) - 1;
  date.month = month;
  date.yearSince1900 = now.wYear - 1900;
  date.weekday = now.wDayOfWeek;
  // Counted from 0, with the leap day added from March on: 14 March 2026 is 59 + 14 - 1 = 72, and
  // 14 March 2024 is 73.
  date.yearDay = kDaysBefore[month] + now.wDay - 1 + (month > 1 && IsLeapYear(now.wYear) ? 1 : 0);
  date.daylight = 0;
  return date;
}

// The speaker's name as the name plate shows it.
std::string Bracketed(const std::string& name) {
  std::string text = u8"【"_sj;
  text += name;
  text += u8"】"_sj;
  return text;
}

void Tell(const char* text, const std::string& path) {
  if (CGameApp* app = GetGameApp()) app->GetErrorLog().ReportFile(text, path.c_str(), 1);
}

}  // namespace

void CGameMain::SetSceneTitle(const char* title) { CopyField(m_sceneTitle, title); }

// Gives an empty string when the name is refused or there is no app. The callers take that as
// failure before they touch the disk.
std::string CGameMain::SaveFilePath(const char* name) const {
  CGameApp* app = GetGameApp();
  if (!app || !name || name[0] == '\0') return "";
  // Save names are made by the game, but the path must never leave the save folder.
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return "";
  for (const char* c = name; *c; ++c) {
    if (*c == '/' || *c == '\\' || *c == ':') return "";
  }
  return app->GetBaseFolder() + kSaveFolder + "\\" + name;
}

// A folder of that name does not count as a save.
int CGameMain::SaveFileExists(const char* name) {
  const std::string path = SaveFilePath(name);
  if (path.empty()) return 0;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) ? 1 : 0;
}

// Opens the file instead of asking for its attributes, so a file that is there but cannot be
// opened answers 0. Load and StartFromSave use this to choose between the "damaged" and the "could
// not be opened" message.
int CGameMain::SaveFileReadable(const char* name) {
  const std::string path = SaveFilePath(name);
  if (path.empty()) return 0;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return 1;
}

int CGameMain::DeleteSaveFile(const char* name) {
  const std::string path = SaveFilePath(name);
  if (path.empty()) return 0;
  return DeleteFileA(path.c_str()) ? 1 : 0;
}

// Puts the scene together on a surface of its own and reduces it into out. Returns 0 when the
// surface cannot be made or locked, or when its pixel format is none of those handled below;
// GatherSaveContents then stores a black picture.
int CGameMain::BuildSaveThumbnail(BYTE* out) {
  CDirectDrawSurface scene;
  if (scene.Create(kSceneWidth, kSceneHeight, DDSCAPS_SYSTEMMEMORY) != 0) return 0;
  scene.Clear(0, 0, 0);
  // With a movie being waited on, the scene is drawn afresh; otherwise the last composed cache is
  // copied. Zoom objects and highlights go on top in both cases.
  if (m_movieWait == 1 && m_sceneMovie) {
    DrawScene(&scene, 0, 1);
  } else {
    scene.BitBlt(0, 0, kSceneWidth, kSceneHeight, &m_sceneCache, 0, 0, 0);
  }
  DrawZoomObjects(&scene);
  DrawHighlights(&scene);
  const BYTE* pixels = scene.Lock();
  if (!pixels) return 0;
  int reduced = 0;
  const int format = scene.GetPixelFormat();
  if (format == 8888 || format == 888) {
    reduced = save_thumbnail::Reduce(pixels, scene.GetPitch(), format == 8888 ? 4 : 3, out);
  } else if (format == 565) {
    // Widened to 24 bits by repeating each channel's top bits, as the display shows them.
    std::vector<BYTE> wide(static_cast<size_t>(kSceneWidth) * kSceneHeight * 3);
    for (int y = 0; y < kSceneHeight; ++y) {
      const BYTE* row = pixels + static_cast<ptrdiff_t>(y) * scene.GetPitch();
      BYTE* to = wide.data() + static_cast<size_t>(y) * kSceneWidth * 3;
      for (int x = 0; x < kSceneWidth; ++x) {
        const unsigned v = row[2 * x] | static_cast<unsigned>(row[2 * x + 1]) << 8;
        const unsigned r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
        // Repeating the top bits spreads a channel over the full range: 31 becomes 248 | 7 = 255,
        // where a plain shift would stop at 248, and 0 stays 0. Green has 6 bits, so it shifts by
        // 2 and repeats its top two.
        to[3 * x] = static_cast<BYTE>(b << 3 | b >> 2);
        to[3 * x + 1] = static_cast<BYTE>(g << 2 | g >> 4);
        to[3 * x + 2] = static_cast<BYTE>(r << 3 | r >> 2);
      }
    }
    reduced = save_thumbnail::Reduce(wide.data(), kSceneWidth * 3, 3, out);
  }
  scene.Unlock();
  return reduced;
}

// Needs only the thumbnail at the start of the file. The rest is not checked, so a save that Load
// would refuse can still show its picture here. Returns 0 with nothing drawn when the file cannot
// be read or is too short.
int CGameMain::DrawSaveThumbnail(const char* name, CDirectDrawSurface* target, int x, int y, int w, int h) {
  using save_file::kThumbnailHeight;
  using save_file::kThumbnailWidth;
  const std::string path = SaveFilePath(name);
  std::vector<BYTE> bytes;
  if (!target || path.empty() || !stored_file::ReadWhole(path.c_str(), bytes)) return 0;
  if (bytes.size() < save_file::kThumbnailSize) return 0;
  CDirectDrawSurface picture;
  if (picture.Create(kThumbnailWidth, kThumbnailHeight, DDSCAPS_SYSTEMMEMORY) != 0) return 0;
  BYTE* pixels = picture.Lock();
  if (!pixels) return 0;
  const int format = picture.GetPixelFormat();
  for (int row = 0; row < kThumbnailHeight; ++row) {
    BYTE* to = pixels + static_cast<ptrdiff_t>(row) * picture.GetPitch();
    // Stored rows lie 360 bytes apart for a width of 120, while the surface's rows are a pitch
    // apart, so the two are stepped separately.
    const BYTE* from = bytes.data() + static_cast<size_t>(row) * kThumbnailWidth * 3;
    for (int column = 0; column < kThumbnailWidth; ++column) {
      const unsigned b = from[3 * column], g = from[3 * column + 1], r = from[3 * column + 2];
      if (format == 8888 || format == 888) {
        BYTE* p = to + column * (format == 8888 ? 4 : 3);
        p[0] = static_cast<BYTE>(b);
        p[1] = static_cast<BYTE>(g);
        p[2] = static_cast<BYTE>(r);
        if (format == 8888) p[3] = 255;
      } else {
        // Any format left over is packed as 5-5-5. White gives 0xFFFF in 5-6-5 and 0x7FFF in
        // 5-5-5, stored low byte first.
        const unsigned v =
            format == 565 ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3 : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        to[2 * column] = static_cast<BYTE>(v);
        to[2 * column + 1] = static_cast<BYTE>(v >> 8);
      }
    }
  }
  picture.Unlock();
  target->StretchBlt(x, y, w, h, &picture, 0, 0, kThumbnailWidth, kThumbnailHeight);
  if (CAlphaPlane* plane = target->GetAlphaPlane()) plane->FillRect(x, y, kThumbnailWidth, kThumbnailHeight, 255);
  return 1;
}

// Draws the slot's label in any case, then date, time and caption when the file is long enough to
// hold them. The result says whether the file's part was drawn, so an empty slot shows its label
// and answers 0.
int CGameMain::DrawSaveCaption(const char* name, CDirectDrawSurface* target, int x, int y, int number) {
  CGameApp* app = GetGameApp();
  if (!app || !target) return 0;
  // The screen may open over the title before any game gave the layout its renderers.
  if (!m_edgedText.IsCreated()) m_edgedText.Create();
  m_messageLayout.SetRenderers(&app->GetTextRenderer(), m_edgedText.IsCreated() ? &m_edgedText : nullptr);
  // The layout is shared with the message windows, so its direction is kept here and put back at
  // the end. A return added between the two would leave the game's text horizontal.
  const int vertical = m_messageLayout.GetVertical();
  m_messageLayout.SetVertical(0);
  // The grey copy, one pixel right and down, has to come first so that the black text lies over
  // it.
  auto shadowed = [&](const char* text, int tx, int ty, int size) {
    m_messageLayout.DrawString(text, target, tx + 1, ty + 1, size, 128, 128, 128);
    m_messageLayout.DrawString(text, target, tx, ty, size, 0, 0, 0);
  };
  shadowed(save_names::SlotLabel(number).c_str(), x + 132, y + 2, 13);
  const std::string path = SaveFilePath(name);
  std::vector<BYTE> bytes;
  int drawn = 0;
  // The date lies before the caption in the file, so one size check covers both reads.
  if (!path.empty() && stored_file::ReadWhole(path.c_str(), bytes) &&
      bytes.size() >= save_file::kCaption + save_file::kCaptionSize) {
    SaveDate date;
    save_record_layout::ReadDate(bytes.data() + save_file::kDate, &date);
    char text[64];
    // The stored year counts from 1900 and the month from 0: 126, 2, 14 is shown as 2026/03/14.
    std::snprintf(text, sizeof text, "Date:%d/%02d/%02d", date.yearSince1900 + 1900, date.month + 1, date.day);
    shadowed(text, x + 194, y + 2, 13);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", date.hour, date.minute, date.second);
    shadowed(text, x + 292, y + 2, 13);
    // The caption is the file's: whatever it holds, it ends inside its field.
    const char* caption = reinterpret_cast<const char*>(bytes.data() + save_file::kCaption);
    shadowed(std::string(caption, strnlen(caption, save_file::kCaptionSize)).c_str(), x + 130, y + 28, 18);
    drawn = 1;
  }
  m_messageLayout.SetVertical(vertical);
  return drawn;
}

int CGameMain::OpenSaveLoadScreen(int mode) {
  if (IsScreenBlockedByMovie()) return 0;
  Request(mode == CSaveLoad::kModeSave ? "OpenSaveMenu" : "OpenLoadMenu");
  CGameApp* app = GetGameApp();
  if (!app || m_gameMode != kModeNormal || !IsListed()) return 0;
  if (!app->GetSaveLoad().Open<&CGameMain::OnResume>(mode, this)) return 0;
  // Called once the screen has opened. When it refuses to open, this object goes on running.
  End();
  return 1;
}

// Reads the whole file before the game starts, so that a bad one is reported while the caller's
// screen is still there. The contents are dropped afterwards: StartGame is handed the name, not
// the data.
int CGameMain::StartFromSave(const char* name) {
  CGameApp* app = GetGameApp();
  const std::string path = SaveFilePath(name);
  if (!app || path.empty()) return 0;
  auto contents = std::make_unique<save_file::SaveFileContents>();
  if (!save_file::Read(path.c_str(), *contents)) {
    Tell(SaveFileReadable(name) ? u8"セーブデータが壊れているためロードできません"_sj
                                : u8"セーブデータを開けませんでした"_sj,
         path);
    return 0;
  }
  // The page and slot the screen stored are kept on disk as the game starts.
  SaveSystemData(kOptionFile);
  return StartGame("main.txt", name);
}

// The counterpart of ApplySaveContents: a value gathered here has to be put back there, or a load
// loses it.
void CGameMain::GatherSaveContents(save_file::SaveFileContents& out) {
  using namespace save_file;
  // A thumbnail that cannot be made does not stop the save; zeros are a black picture.
  if (!BuildSaveThumbnail(out.thumbnail)) std::memset(out.thumbnail, 0, sizeof out.thumbnail);
  out.date = LocalDate();
  save_caption::Build(*GetWindowText(-1), out.caption);
  CopyField(out.scriptName, m_script.name);
  CopyField(out.sceneTitle, m_sceneTitle);
  out.tarotResult = m_tarotResult;
  out.scriptPosition = m_scriptPosition;
  // Carried along unchanged: a load puts them into m_saveState and the next save writes them out
  // again.
  out.reserved[0] = m_saveState.reserved[0];
  out.reserved[1] = m_saveState.reserved[1];
  // Of the script, the name, position and stack are kept, not the text, which a load reads again
  // by name.
  out.stack = m_script.stack;
  out.choice = m_choice;
  out.mask = m_mask;
  out.zap = m_zap;
  out.currentWindow = m_currentWindow;
  out.windowType = m_windowType;
  for (int i = 0; i < kWindows; ++i) out.windows[i] = m_windowText[static_cast<size_t>(i)];
  out.choiceText = m_choiceText;

  out.images.assign(static_cast<size_t>(m_imageCount), ImageObjectSave());
  for (int i = 0; i < m_imageCount; ++i) {
    const ImageObjectRecord& record = m_images[i];
    ImageObjectSave& image = out.images[static_cast<size_t>(i)];
    // An object without a surface keeps the default names, rate, scroll and eye. Movers, alpha and
    // the shake offset are not gathered for any object.
    if (record.surface) {
      CopyField(image.pictureName, record.surface->GetFileName());
      CopyField(image.secondName, record.surface->GetSecondName());
      image.zoomRate = record.surface->GetRate();
      image.scroll = *record.surface->GetScrollInfo();
      image.eye = *record.surface->GetEyeInfo();
    }
    image.filter = record.filter;
    image.filtered = record.filtered;
    image.visible = record.visible;
    image.exists = record.exists;
    image.drawMode = record.drawMode;
    image.x = record.x;
    image.y = record.y;
    image.priority = record.priority;
    image.rotation = record.rotation;
  }
  out.zooms.assign(static_cast<size_t>(m_zoomCount), ZoomObjectSave());
  for (int i = 0; i < m_zoomCount; ++i) {
    const ZoomObjectRecord& record = m_zooms[i];
    ZoomObjectSave& zoom = out.zooms[static_cast<size_t>(i)];
    zoom.filter = record.filter;
    zoom.reserved = record.reserved;
    zoom.visible = record.visible;
    zoom.exists = record.exists;
    zoom.dstX = record.dstX;
    zoom.dstY = record.dstY;
    zoom.dstW = record.dstW;
    zoom.dstH = record.dstH;
    zoom.srcX = record.srcX;
    zoom.srcY = record.srcY;
    zoom.srcW = record.srcW;
    zoom.srcH = record.srcH;
  }
  for (int i = 0; i < kChannels; ++i) out.channels[i] = m_soundRecords[i];
  out.weather = GetWeatherRecord();
  out.numbers.clear();
  out.strings.clear();
  // Globals are written along with the locals, although a load skips them. Without an app both
  // lists stay empty.
  if (CGameApp* app = GetGameApp()) {
    CVariableManager& variables = app->GetVariableManager();
    for (int i = 0; i < variables.GetNumberCount(); ++i) out.numbers.push_back(*variables.GetNumberByIndex(i));
    for (int i = 0; i < variables.GetStringCount(); ++i) out.strings.push_back(*variables.GetStringByIndex(i));
  }
  out.systemIcon = m_systemIcon;
  out.saveRequest = m_saveRequest;
  out.movie = m_movieRecord;
  CopyField(out.facePicture, m_facePicture);
}

// Works in normal mode only. A failed write is reported to the error log and answers 0.
int CGameMain::Save(const char* name) {
  if (m_gameMode != kModeNormal) return 0;
  CGameApp* app = GetGameApp();
  const std::string path = SaveFilePath(name);
  if (!app || path.empty()) return 0;
  // Written ahead of the save file, so the system data is stored even when the save itself fails.
  SaveSystemData(kOptionFile);
  app->MakeDir(kSaveFolder);
  // About 125 kB before the objects and variables: on the heap.
  auto contents = std::make_unique<save_file::SaveFileContents>();
  GatherSaveContents(*contents);
  if (!save_file::Write(path.c_str(), *contents)) {
    Tell(u8"セーブできませんでした"_sj, path);
    return 0;
  }
  return 1;
}

// Checks mode, name, file and script in that order, and hands over to ApplySaveContents once
// nothing is left that could refuse the load.
int CGameMain::Load(const char* name) {
  if (m_gameMode != kModeNormal) return 0;
  CGameApp* app = GetGameApp();
  const std::string path = SaveFilePath(name);
  if (!app || path.empty()) return 0;
  auto contents = std::make_unique<save_file::SaveFileContents>();
  if (!save_file::Read(path.c_str(), *contents)) {
    Tell(SaveFileReadable(name) ? u8"セーブデータが壊れているためロードできません"_sj
                                : u8"セーブデータを開けませんでした"_sj,
         path);
    return 0;
  }
  // The saved script must be readable and hold the saved position; otherwise the current one
  // is put back and the game goes on as it was.
  if (contents->scriptName[0] == '\0') {
    Tell(u8"セーブデータが壊れているためロードできません"_sj, path);
    return 0;
  }
  // SwitchScript replaces m_script, so a copy is needed to go back to.
  ScriptRecord previous = m_script;
  // A position equal to the script's size, its very end, is accepted; one byte beyond is refused.
  if (!SwitchScript(contents->scriptName) || contents->scriptPosition > m_script.Size()) {
    m_script = std::move(previous);
    // In archive mode the kidoku manager is set back to the restored script and its position too.
    if (app->IsArchiveMode()) app->GetKidokuManager().SetPosition(m_script.name, m_scriptPosition);
    Tell(u8"セーブデータのスクリプトを読めないためロードできません"_sj, path);
    return 0;
  }
  ApplySaveContents(*contents);
  RestartWeather(1);
  // Loading a different save drops the selection save. Loading the selection save itself keeps it,
  // so it can be loaded again.
  if (std::strcmp(name, save_names::kSelection) != 0) DeleteSaveFile(save_names::kSelection);
  return 1;
}

// Expects contents that were checked and a script already switched to, since only position and
// stack are set here. Plain values are copied; pictures, rendered text, sounds and the composed
// scene are not in the file and are built again from names and settings.
void CGameMain::ApplySaveContents(const save_file::SaveFileContents& in) {
  using namespace save_file;
  CGameApp* app = GetGameApp();
  StopSkip();
  StopAuto();
  // Not saved: the backlog, a running timed wait and the scene changes in progress.
  ResetBacklog();
  m_timedWaitActive = 0;

  m_scriptPosition = in.scriptPosition;
  m_saveState.reserved[0] = in.reserved[0];
  m_saveState.reserved[1] = in.reserved[1];
  m_script.stack = in.stack;
  m_choice = in.choice;
  // The stored cursor is the entry the mouse was over when the game was saved; a click that
  // follows the load without a move of the mouse picks the entry under it now.
  if (m_choice.active) m_choice.cursor = HitTestChoice();
  CopyField(m_sceneTitle, in.sceneTitle);
  m_tarotResult = in.tarotResult;
  m_mask = in.mask;
  m_zap = in.zap;
  RebuildZapDisplay();
  const std::string hit = FieldText(in.mask.hitPicture);
  if (!hit.empty()) SetMaskPicture(hit.c_str());
  for (int i = 0; i < MaskChoiceBlock::kEntries; ++i) {
    const MaskChoiceEntry& entry = in.mask.entries[i];
    const std::string picture = FieldText(entry.hoverPicture);
    // Released even when the file names no picture, so that an entry does not keep the hover
    // picture of the game being left.
    m_maskHover[i].Release();
    if (!picture.empty()) SetMaskEntryPicture(i, picture.c_str(), entry.x, entry.y);
  }

  m_currentWindow = in.currentWindow;
  m_windowType = in.windowType;
  if (app) app->LoadSystemButtons();
  for (int i = 0; i < kWindows; ++i) {
    WindowTextState& text = m_windowText[static_cast<size_t>(i)];
    text = in.windows[i];
    SetTextOrigin(i);
    WindowSurfacePair* pair = GetWindowSurface(i);
    const WindowFields fields = window_fields::Read(text);
    const std::string picture = FieldText(fields.style.picture);
    // A window without a picture name keeps the image it has now.
    if (!picture.empty() && pair) {
      pair->image.Release();
      m_objectLoader.LoadSurface(picture.c_str(), &pair->image);
    }
    // One layout object serves the windows in turn, so a window's style is applied before its text
    // is rendered.
    ApplyWindowStyle(i);
    // The name plate belongs to window 0. The speaker is stored without brackets, and Bracketed
    // adds them for display.
    if (i == 0 && text.speaker[0] != '\0') {
      DrawNamePlate(Bracketed(FieldText(text.speaker)).c_str());
    }
    if (pair) m_messageLayout.RenderAtOrigin(&text, &pair->text, 1, 1);
  }
  m_choiceText = in.choiceText;
  // The choice texts are rendered with the style of window 0.
  ApplyWindowStyle(0);
  if (CountActiveChoices() > 0) RenderChoiceTexts();
  ApplyWindowStyle(-1);

  DestroyImageObjects();
  DestroyZoomObjects();
  // Cleared here and raised again in the loop by an animation, draw mode 2 or a scrolling surface.
  // When no object raises it, the scene rests on the cache composed below.
  m_sceneAnimating = 0;
  CreateImageObjects(static_cast<int>(in.images.size()));
  for (int i = 0; i < m_imageCount; ++i) {
    const ImageObjectSave& image = in.images[static_cast<size_t>(i)];
    ImageObjectRecord& record = m_images[i];
    if (image.pictureName[0] != '\0') {
      // The extension decides how a picture is loaded: a .csv name is an animation, anything else
      // a still image.
      if (EndsWithCsv(image.pictureName)) {
        CObjectManager::LoadAnime(&record, image.pictureName);
        record.drawMode = 1;
        m_sceneAnimating = 1;
      } else {
        CObjectManager::LoadImage(&record, image.pictureName);
      }
    }
    // Set after the loading, so the file's values replace whatever the loading put into these
    // fields.
    record.filter = image.filter;
    record.filtered = image.filtered;
    record.exists = image.exists;
    record.drawMode = image.drawMode;
    record.x = image.x;
    record.y = image.y;
    record.priority = image.priority;
    record.rotation = image.rotation;
    if (record.drawMode == 2) m_sceneAnimating = 1;
    if (image.scroll.mode == 1) {
      record.surface->SetScroll(1, image.scroll.speedX, image.scroll.speedY);
      m_sceneAnimating = 1;
    } else {
      record.surface->SetScroll(0, 0.0, 0.0);
    }
    if (image.eye.loaded == 1) {
      CObjectManager::LoadEye(&record, FieldText(image.eye.name).c_str(), image.eye.x, image.eye.y);
    } else {
      CObjectManager::ClearEye(&record);
    }
    CObjectManager::SetVisible(&record, image.visible);
    // The filter's settings are restored in any case, but applied only to an object that was
    // filtered when saved.
    if (record.filtered) CObjectManager::ApplyFilter(&record, &record.filter, 0);
    record.surface->SetRate(image.zoomRate);
  }
  // Priorities from the file are checked here, before the scene is drawn. A broken set is reset to
  // the identity and the load goes on.
  RebuildDrawOrder();
  DrawObjects(&m_sceneCache);
  ++m_sceneComposeCount;

  CreateZoomObjects(static_cast<int>(in.zooms.size()));
  for (int i = 0; i < m_zoomCount; ++i) {
    const ZoomObjectSave& zoom = in.zooms[static_cast<size_t>(i)];
    ZoomObjectRecord& record = m_zooms[i];
    record.filter = zoom.filter;
    record.reserved = zoom.reserved;
    record.exists = zoom.exists;
    CObjectManager::SetZoomDst(&record, zoom.dstX, zoom.dstY, zoom.dstW, zoom.dstH);
    CObjectManager::SetZoomSrc(&record, zoom.srcX, zoom.srcY, zoom.srcW, zoom.srcH);
    CObjectManager::SetVisible(&record, zoom.visible);
  }

  for (int i = 0; i < kChannels; ++i) {
    const SoundChannelRecord& saved = in.channels[i];
    CSoundProcess& sound = m_scriptChannels[i];
    // Unloaded first, so a channel that is empty in the save falls silent.
    sound.Unload();
    m_soundRecords[i] = saved;
    // The record has been taken over by now, so volume or mute saved for a channel without a file
    // is kept.
    if (saved.file[0] == '\0') continue;
    sound.LoadStream(FieldText(saved.file).c_str());
    ApplySoundVolumes();
    sound.SetLoop(saved.loop);
    sound.SetMuteB(saved.mute);
    sound.SetVolume(saved.volume);
    sound.SetPan(saved.pan);
    // A position above 0 switches the loop point on: 44100 passes 1 and 44100, while 0 or a
    // negative value passes 0 and 0.
    if (saved.loop == 1) sound.SetLoopPosition(saved.loopPosition > 0 ? 1 : 0, std::max(saved.loopPosition, 0));
    // Set before playback starts, so a channel that was faded out does not sound for a moment.
    if (saved.silenced == 1) sound.SetFadeVolume(kSilence);
    if (saved.playing == 1) sound.PlayAgain();
    // The call toggles, so on a channel already paused it would start the sound again.
    if (saved.paused == 1 && !sound.IsPaused()) sound.TogglePause();
  }
  ApplySoundVolumes();

  GetWeatherRecord() = in.weather;
  // The saved weather falls over the whole screen at once, as it did when the game was saved.
  RestartWeather(1);

  if (app) {
    // The globals stay as they are in memory; a local the file does not know keeps its value.
    CVariableManager& variables = app->GetVariableManager();
    // Compares the two counts, not the names. When they agree, just the values are set; otherwise
    // the whole saved records are handed over by name. A file with 3 numbers against a table with
    // 4 takes the second way.
    const int sameTable = static_cast<int>(in.numbers.size()) == variables.GetNumberCount() &&
                          static_cast<int>(in.strings.size()) == variables.GetStringCount();
    for (const NumberVariable& v : in.numbers) {
      const std::string n = FieldText(v.name);
      if (CVariableManager::IsGlobalName(n.c_str())) continue;
      if (sameTable) {
        variables.SetNumber(n.c_str(), v.value, 1);
      } else {
        variables.SetNumberRecord(n.c_str(), v, 1);
      }
    }
    for (const StringVariable& v : in.strings) {
      const std::string n = FieldText(v.name);
      if (CVariableManager::IsGlobalName(n.c_str())) continue;
      if (sameTable) {
        variables.SetString(n.c_str(), FieldText(v.value).c_str(), 1);
      } else {
        variables.SetStringRecord(n.c_str(), v, 1);
      }
    }
  }

  SetSystemIconFlag(in.systemIcon);
  // The flag is turned round: an icon flag of 1 passes 0 here, and 0 passes 1.
  HideSystemButtons(m_systemIcon ? 0 : 1);
  SetSaveRequest(in.saveRequest);
  m_movieRecord = in.movie;
  SetFacePicture(FieldText(in.facePicture).c_str());

  if (m_movieRecord.loop == 1) {
    // Files read back are checked to be bare names, with or without the movie folder.
    std::string file = FieldText(m_movieRecord.file);
    // "op.mpg" becomes "movie\op.mpg", and a name that has the folder already stays as it is. The
    // record keeps its stored form, so saving again writes the same bytes.
    if (!file.empty() && save_file::MovieFolderPrefix(m_movieRecord.file, sizeof m_movieRecord.file) == 0) {
      file = "movie\\" + file;
    }
    const std::string overlay = FieldText(m_movieRecord.overlay);
    if (m_movieTask) {
      m_movieTask->SetLoop(1);
      // With this setting at 0 the movie is stopped instead of played, but m_movieWait is still
      // set to 1 below.
      if (m_settings[1] == 0) {
        m_movieTask->Stop(0);
        m_movieTask->SetLoop(1);
      } else if (!file.empty() && m_movieTask->Play(file.c_str(), 0, GetSurface(kMovieSurface))) {
        m_movieTask->SetSkipAllowed(1);
      }
      if (!overlay.empty()) m_movieTask->LoadOverlay(overlay.c_str());
      if (m_settings[1] == 1) m_movieTask->OnDraw();
      if (m_movieRecord.paused) m_movieTask->Pause();
    }
    m_movieWait = 1;
  } else {
    if (m_movieTask) m_movieTask->Stop(0);
    m_movieWait = 0;
  }

  if (app) {
    char date[StringVariable::kValueSize] = {};
    // Read after the variables were restored, so the caption shows the loaded date text.
    app->GetVariableManager().GetString("DATE", date, sizeof date);
    app->GetSystemButtons().SetSaveCaption(m_sceneTitle, date);
    if (app->IsArchiveMode()) app->GetKidokuManager().SetMessagePos(m_script.name, m_scriptPosition);
  }
  // Worked out, not stored: a click is awaited unless a choice, mask or zap is open to take it.
  m_clickWait = (m_choice.active || m_mask.active || m_zap.active) ? 0 : 1;
}

// Writes to the slot the stored index points at. Index 0 is save96.sav and index 7 is save103.sav,
// after which it returns to 0.
int CGameMain::QuickSave() {
  if (m_gameMode != kModeNormal) return 0;
  const int q = m_settings[kSettingQuickSaveIndex];
  const std::string name = save_names::SlotFile(save_names::QuickSaveNumber(q));
  // Moved on before Save, because Save writes the system data as one of its first steps and should
  // find the new index there.
  m_settings[kSettingQuickSaveIndex] = save_names::NextQuickSaveIndex(q);
  if (Save(name.c_str())) return 1;
  // The slot was not written: the next quick save tries it again, and a quick load still
  // takes the save that was made last.
  m_settings[kSettingQuickSaveIndex] = q;
  return 0;
}

int CGameMain::QuickLoad() {
  if (m_gameMode != kModeNormal) return 0;
  // The index names the slot to be written next, so the latest save is the one before it: index 1
  // loads 96, and index 0 goes round to 103.
  const int number = save_names::QuickLoadNumber(m_settings[kSettingQuickSaveIndex]);
  return Load(save_names::SlotFile(number).c_str());
}
