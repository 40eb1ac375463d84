/*
 * Runs the settings screen on a working copy, m_work, which Begin fills from the game. OnDraw
 * steps through the states: fade in, run, fade out, then save and close. While running, Paint
 * draws the frame and then handles a click on the hovered row: ClickRow changes the copy and Apply
 * pushes it into the game. Sliders go another way: WndProc notes the press, and DropSlider stores
 * the value on release. A question asked in ClickRow leaves a pending flag, and OnUpdate reads the
 * answer once the dialog has closed.
 */
#include "screens/config/CConfig.h"

#include <algorithm>
#include <cstring>

#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"
#include "platform/mm/Time.h"
#include "screens/frame/LayoutRows.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

constexpr const char* kBackgroundPicture = "config_bg.bmp";
constexpr const char* kPartsPicture = "config_parts.bmp";
constexpr const char* kRowTable = "system3-1.lib";
constexpr int kPreviewWidth = 400;
constexpr int kPreviewHeight = 100;
constexpr int kPreviewCell = 22;
constexpr int kKnobSourceX = 560, kKnobSourceY = 87, kKnobWidth = 8, kKnobHeight = 14;
constexpr int kPanelSourceY = 110, kPanelWidth = 344, kPanelHeight = 53, kPanelX = 38, kPanelY = 442;
constexpr int kPreviewX = 60, kPreviewY = 456;
constexpr int kOpacitySlider = 3;
constexpr int kFirstVoiceLevel = CGameMain::kSettingVoiceChannelLevel;
constexpr int kFirstVoiceMute = CGameMain::kSettingVoiceChannelMute;

const char* GothicFace() {
  static const char* const face = u8"ＭＳ ゴシック"_sj;
  return face;
}
const char* MinchoFace() {
  static const char* const face = u8"ＭＳ 明朝"_sj;
  return face;
}

// The option pairs: a click on the first row stores the first value, on the second the
// second; the first row is the lit one when the setting holds the first value.
struct OptionPair {
  int first, second, setting, firstValue, secondValue;
};
// Which row stands for 1 differs from pair to pair: row 6 stores 1 and row 7 stores 0, but row 8
// stores 0 and row 9 stores 1. Rows 12 and 13 are absent because they choose a face, which is a
// string.
constexpr OptionPair kPairs[] = {
    {6, 7, CGameMain::kSettingWindow, 1, 0}, {8, 9, CGameMain::kSettingLetterbox, 0, 1}, {10, 11, 7, 0, 1},
    {14, 15, 22, 0, 1},                      {16, 17, 81, 1, 0},                         {18, 19, 2, 1, 0},
    {26, 27, 37, 1, 0},
};
// The toggles of rows 20 to 25 and 28 to 31; row 32 acts on the selected character.
struct Toggle {
  int row, setting;
};
constexpr Toggle kToggles[] = {{20, 82}, {21, 83}, {22, 84}, {23, 85}, {24, 86}, {25, 87},
                               {28, 38}, {29, 39}, {30, 40}, {31, 41}};

// The ranges a stored setting is held to; what a file could hold out of range the loader
// clamps the same way.
struct Range {
  int first, last, low, high;
};
constexpr Range kRanges[] = {
    {CGameMain::kSettingLetterbox, CGameMain::kSettingLetterbox, 0, 1},
    {CGameMain::kSettingTextSpeed, CGameMain::kSettingTextSpeed, 0, 10},
    {CGameMain::kSettingAutoSpeedVoice, CGameMain::kSettingAutoSpeed, 0, 11},
    {CGameMain::kSettingWindowOpacity, CGameMain::kSettingWindowOpacity, 0, 255},
    {CGameMain::kSettingRightClick, CGameMain::kSettingRightClick, 0, 2},
    {CGameMain::kSettingMasterLevel, CGameMain::kSettingLastLevel, 0, 10},
};

// The first range that holds the setting decides, both ends included: a text speed of 12 comes
// back as 10. A setting outside the table passes unchanged.
int ClampSetting(int setting, int value) {
  for (const Range& r : kRanges) {
    if (setting >= r.first && setting <= r.last) return std::clamp(value, r.low, r.high);
  }
  return value;
}

// Zeroes the whole field first, so the copy is terminated and no old bytes remain behind a shorter
// name; a null face leaves an empty string. `face` must not point into `field`, which is wiped
// before the source is read.
void CopyFace(char* field, const char* face) {
  std::memset(field, 0, CConfig::kFaceSize);
  if (!face) return;
  size_t n = strnlen(face, CConfig::kFaceSize - 1);
  // A face cut at the field must not end in the first byte of a two-byte character.
  size_t i = 0;
  while (i < n) {
    size_t step = cp932::IsLeadByte(static_cast<unsigned char>(face[i])) ? 2 : 1;
    // With 16 two-byte characters n is 31; at i = 30 the next step would reach 32, so the copy
    // ends after 15 whole characters.
    if (i + step > n) break;
    i += step;
  }
  std::memcpy(field, face, i);
}

// The preview's timing belongs to the process: a screen opened again goes on where the last
// one stood.
struct PreviewClock {
  // Paints since the last character appeared; shownAt is in milliseconds and counts while
  // shownInFull is 1.
  int counter = 0;
  DWORD shownAt = 0;
  int shownInFull = 0;
};
PreviewClock g_preview;

}  // namespace

// The index here is the slot in Settings::value, and Begin, Apply and WorkSlot all go by it. The
// spare at slot 54 is filled with 0 and skipped when the copy is written back.
const int CConfig::kWorkSettings[kWorkIntCount] = {
    35, 0,  5,  7,  22, 23, 38, 39, 40, 41, 17, 18, 42, 43, 45, 46, 3,  4,  25, 29, 2,  24,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69,
    70, 71, 72, 73, 74, 75, 76, 77, 19, 30, -1, 6,  33, 36, 37, 81, 82, 83, 84, 85, 86, 87,
};

const CConfig::Slider CConfig::kSliders[kSliderCount] = {
    {168, 339, 210, 14, CGameMain::kSettingTextSpeed},
    {168, 362, 210, 14, CGameMain::kSettingAutoSpeedVoice},
    {168, 390, 210, 14, CGameMain::kSettingWindowOpacity},
    {547, 240, 180, 14, CGameMain::kSettingMasterLevel},
    {547, 264, 180, 14, CGameMain::kSettingMusicLevel},
    {547, 290, 180, 14, CGameMain::kSettingVoiceLevel},
    {547, 315, 180, 14, CGameMain::kSettingEffectLevel},
    {547, 530, 180, 14, -1},
};

CConfig::CConfig() {
  SetNames("CConfig", u8"CConfig::【コンフィグ】"_sj);
  SetHandler<&CConfig::OnUpdate>(0);
  SetHandler<&CConfig::OnDraw>(1);
}

CConfig::~CConfig() = default;

CGameMain* CConfig::Game() const {
  CGameApp* app = GetGameApp();
  return app ? &app->GetGameMain() : nullptr;
}

int CConfig::IsOverGame() const {
  CGameMain* game = Game();
  return game && GetParent() == game ? 1 : 0;
}

int CConfig::WorkSlot(int setting) {
  // Without this test a lookup of -1 would match the spare slot.
  if (setting < 0) return -1;
  for (int i = 0; i < kWorkIntCount; ++i) {
    if (kWorkSettings[i] == setting) return i;
  }
  return -1;
}

int CConfig::GetWork(int setting) const {
  int slot = WorkSlot(setting);
  return slot >= 0 ? m_work.value[slot] : 0;
}

void CConfig::SetWork(int setting, int value) {
  int slot = WorkSlot(setting);
  if (slot >= 0) m_work.value[slot] = value;
}

// Settings starts out all zero, so a setting not named here defaults to 0.
CConfig::Settings CConfig::Defaults() {
  Settings d;
  auto set = [&d](int setting, int value) {
    int slot = WorkSlot(setting);
    if (slot >= 0) d.value[slot] = value;
  };
  set(CGameMain::kSettingWindow, 1);
  for (int n : {23, 3, 4, 2, 24, 33, 36, 37, 81, 82, 83, 84, 85, 86, 87}) set(n, 1);
  for (int n : {17, 18, 42, 43, 45, 46, 19}) set(n, 8);
  for (int n = kFirstVoiceLevel; n <= CGameMain::kSettingLastLevel; ++n) set(n, 8);
  set(CGameMain::kSettingWindowOpacity, 76);
  CopyFace(d.face, GothicFace());
  return d;
}

// The offset from the slider's left edge is held to 0 to w, then divided by the step width: slider
// 1 at x = 268 has offset 100, and 100 / 21 gives 4.
int CConfig::SliderValue(int slider, int mouseX) {
  if (slider < 1 || slider > kSliderCount) return 0;
  const Slider& s = kSliders[slider - 1];
  int c = std::clamp(mouseX - s.x, 0, s.w);
  // The factor 1.22 spreads 210 pixels over 0 to 255: offset 105 gives 128, 209 gives 254. The
  // end, 210, would give 256, hence the cap.
  if (slider == kOpacitySlider) return std::min(c * 122 / 100, 255);
  return c / (s.w / 10);
}

int CConfig::KnobX(int slider, int value) {
  if (slider < 1 || slider > kSliderCount) return 0;
  const Slider& s = kSliders[slider - 1];
  if (slider == kOpacitySlider) {
    // Multiplying would put 255 at offset 209, one pixel short of the end, so the top value is
    // placed by hand.
    if (value >= 255) return s.x + s.w;
    // The factor is 100 / 122, the inverse of the one in SliderValue. The product is cut to whole
    // pixels: 128 gives 104, which SliderValue reads as 126.
    return s.x + static_cast<int>(value * 0.819672131147541);
  }
  return s.x + (s.w / 10) * value;
}

int CConfig::HitSlider(int x, int y) {
  for (int i = 0; i < kSliderCount; ++i) {
    const Slider& s = kSliders[i];
    if (CGameApp::PtInRect(x, y, s.x, s.y, s.w, s.h)) return i + 1;
  }
  return 0;
}

// Start calls this once the frame has started. Flags and click are cleared before the early
// return, so nothing left from an earlier opening acts on this one.
void CConfig::Begin() {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  m_frame.SetState(kStateFirst);
  m_frame.ClearClick();
  m_hover.Reset();
  m_dragged = 0;
  m_pendingReset = 0;
  m_pendingTitle = 0;
  std::fill(std::begin(m_lit), std::end(m_lit), 0);
  if (!app || !game) return;
  game->StopSystemSound(0, 0);
  ReleaseSurfaces();
  app->LoadSurface(kBackgroundPicture, &m_background);
  app->LoadSurface(kPartsPicture, &m_parts);
  for (int i = 0; i < kWorkIntCount; ++i) {
    m_work.value[i] = kWorkSettings[i] >= 0 ? game->GetSetting(kWorkSettings[i]) : 0;
  }
  CopyFace(m_work.face, game->GetFaceName().c_str());
  m_defaults = Defaults();
  m_selected = 0;
  ReadLayoutRows(kRowTable, m_rows, kRowCount);
  // The surface comes with its alpha plane: the letters are blended in by their coverage.
  m_preview.Create(kPreviewWidth, kPreviewHeight, DDSCAPS_SYSTEMMEMORY);
  if (!m_previewFont.Create()) m_previewFont.Release();
  m_previewLayout.SetRenderers(&app->GetTextRenderer(), m_previewFont.IsCreated() ? &m_previewFont : nullptr);
  DrawPreviewText();
}

void CConfig::ReleaseSurfaces() {
  m_background.Release();
  m_parts.Release();
  m_preview.Release();
  // The layout was given a pointer to m_previewFont in Begin, so it is detached before the font is
  // released.
  m_previewLayout.SetRenderers(nullptr, nullptr);
  m_previewFont.Release();
}

void CConfig::Apply() {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game) return;
  for (int i = 0; i < kWorkIntCount; ++i) {
    int setting = kWorkSettings[i];
    if (setting < 0) continue;
    // The held value goes back into the copy as well, so that knobs and rows show what the game
    // received.
    m_work.value[i] = ClampSetting(setting, m_work.value[i]);
    game->SetSetting(setting, m_work.value[i]);
  }
  char face[kFaceSize];
  CopyFace(face, m_work.face);
  game->SetFaceName(face);
  if (GetWork(CGameMain::kSettingWindow) == 1) {
    app->SetScreenMode(0, 0, 0, 0);
  } else {
    app->SetScreenMode(1, GetWork(CGameMain::kSettingLetterbox), 0, 0);
  }
  game->ApplySoundVolumes();
  DrawPreviewText();
}

const char* CConfig::PreviewText() {
  static const char* const text = u8"コルビンウィック"_sj;
  return text;
}

void CConfig::DrawPreviewText() {
  if (m_preview.GetWidth() <= 0) return;
  m_previewLayout.ClearSurface(&m_preview);
  m_previewLayout.SetFontName(m_work.face);
  const char* text = PreviewText();
  const size_t length = std::strlen(text);
  // One character to a cell; each glyph's edge reaches a little into the next cell, which the
  // next glyph then covers.
  for (int i = 0; i < kPreviewCharacters && static_cast<size_t>(2 * i + 1) < length; ++i) {
    const char character[3] = {text[2 * i], text[2 * i + 1], 0};
    m_previewLayout.DrawEdgedText(&m_preview, character, kPreviewCell * i, 0, kPreviewCell, 0, 0, 0);
  }
}

void CConfig::Close() {
  m_frame.Close(this);
  ReleaseSurfaces();
}

int CConfig::Terminate() {
  int result = m_frame.Terminate(this);
  ReleaseSurfaces();
  return result;
}

void CConfig::Resume() { CGameTask::Start(kRunPriority); }

void CConfig::OnUpdate() {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game) return;
  CYesNoManager& yesNo = app->GetYesNo();
  // GetAnswer does not say which question it belongs to, so the two pending flags do. A flag is
  // cleared before its answer is looked at, so an answer is used once and a refusal leaves nothing
  // behind.
  if (m_pendingTitle && !yesNo.IsOpen()) {
    m_pendingTitle = 0;
    if (yesNo.GetAnswer() == CYesNoManager::kAnswerYes) {
      // The return ends this screen with the others, without resuming anyone.
      game->ReturnToTitle();
      return;
    }
  }
  if (m_pendingReset && !yesNo.IsOpen()) {
    m_pendingReset = 0;
    if (yesNo.GetAnswer() == CYesNoManager::kAnswerYes) {
      m_work = m_defaults;
      Apply();
    }
  }
  const int overGame = IsOverGame();
  m_hover.TestMouse(m_rows, kRowCount, [overGame](int row) { return row != kRowBack || overGame; });
}

void CConfig::OnDraw() {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game) return;
  CDirectDrawSurface* back = app->GetDraw().GetBackBuffer();
  switch (m_frame.GetState()) {
    case kStateFirst:
      m_frame.FadeIn<&CConfig::Resume>(this, [this](CDirectDrawSurface* target) { Paint(target); });
      // Over the title there is no message display to stop.
      if (IsOverGame()) game->SuspendMessageDisplay(1);
      m_frame.SetState(kStateRunning);
      break;
    case kStateRunning:
      if (back) Paint(back);
      break;
    case kStateLeaving:
      // Over the title there is no game picture to fade to, so the state passes straight on.
      if (IsOverGame()) {
        m_frame.FadeOut<&CConfig::Resume>(this,
                                          [game](CDirectDrawSurface* target) { game->DrawGameScreen(target, 1, 1); });
      }
      m_frame.SetState(kStateFinal);
      break;
    default:
      game->SaveSystemData("option.dat");
      game->ApplySoundVolumes();
      Close();
      break;
  }
}

// Both rows of a pair give the same answer, the chosen row, and `partner` receives the other one.
// With the window setting at 1, rows 6 and 7 both return 6. For a row of no pair `partner` is left
// as it was.
int CConfig::ChosenOfPair(int row, int* partner) const {
  if (row == kRowFaceGothic || row == kRowFaceMincho) {
    if (partner) *partner = row == kRowFaceGothic ? kRowFaceMincho : kRowFaceGothic;
    // A face that is neither of the two counts as Gothic, so the pair has a chosen row whatever
    // the game had stored.
    return std::strcmp(m_work.face, MinchoFace()) == 0 ? kRowFaceMincho : kRowFaceGothic;
  }
  for (const OptionPair& p : kPairs) {
    if (row != p.first && row != p.second) continue;
    if (partner) *partner = row == p.first ? p.second : p.first;
    return GetWork(p.setting) == p.firstValue ? p.first : p.second;
  }
  return 0;
}

int CConfig::IsToggleOn(int row) const {
  for (const Toggle& t : kToggles) {
    if (t.row == row) return GetWork(t.setting) == 1;
  }
  if (row == kRowMuteCharacter) return GetWork(kFirstVoiceMute + m_selected) == 1;
  return 0;
}

void CConfig::Paint(CDirectDrawSurface* target) {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game || !target) return;
  m_hover.PaintSound(game);
  if (m_background.GetWidth() > 0) target->BitBlt(0, 0, 800, 600, &m_background, 0, 0, 0);
  // Takes the mode from the drawing side at each paint, so a switch made elsewhere shows in the
  // row pair and the next Apply does not undo it. It has to come before the click below, which may
  // choose the other mode.
  SetWork(CGameMain::kSettingWindow, app->GetDraw().IsFullScreen() ? 0 : 1);
  PaintRows(target);
  PaintKnobs(target);
  UpdatePreview();
  PaintPreview(target);
  if (m_frame.IsClicked()) {
    int row = m_hover.GetHovered();
    if (row > 0) {
      CScreenHover::ClickSound(game);
      ClickRow(row);
      Apply();
    }
    // Cleared also when no row was hit; otherwise a click on empty ground would act later on the
    // first row the mouse reaches.
    m_frame.ClearClick();
  }
}

// A row is lit when the mouse is on it, when it is the chosen one of its pair, when its toggle is
// on, or when it is the selected character. An unlit row gets no blit, so the background shows
// there.
void CConfig::PaintRows(CDirectDrawSurface* target) {
  const int hovered = m_hover.GetHovered();
  for (int row = 1; row < kRowCount; ++row) {
    int lit = row == hovered;
    int partner = 0;
    if (ChosenOfPair(row, &partner) == row) lit = 1;
    if (IsToggleOn(row)) lit = 1;
    if (row == kRowFirstCharacter + m_selected) lit = 1;
    m_lit[row] = lit;
    if (!lit || m_parts.GetWidth() <= 0) continue;
    const LayoutRow& r = m_rows[row];
    const int state = (m_frame.IsPressed() && row == hovered) ? LayoutRow::kPressed : LayoutRow::kHover;
    target->BitBlt(r.X(), r.Y(), r.W(), r.H(), &m_parts, r.state[state].sx, r.state[state].sy, 2);
  }
}

void CConfig::PaintKnobs(CDirectDrawSurface* target) {
  const int mouseX = CMouse::PosX(CMouse::GetPos());
  for (int slider = 1; slider <= kSliderCount; ++slider) {
    const Slider& s = kSliders[slider - 1];
    int x;
    // During a drag the knob follows the mouse between the slider's ends, while the setting keeps
    // its old value until DropSlider.
    if (slider == m_dragged) {
      x = std::clamp(mouseX, s.x, s.x + s.w);
    } else {
      int setting = s.setting >= 0 ? s.setting : kFirstVoiceLevel + m_selected;
      x = KnobX(slider, GetWork(setting));
    }
    m_knobX[slider - 1] = x;
    if (m_parts.GetWidth() > 0) {
      target->BitBlt(x, s.y, kKnobWidth, kKnobHeight, &m_parts, kKnobSourceX, kKnobSourceY, 2);
    }
  }
}

// Advances once a paint. At speed 6 a character appears every 3 paints, so the eight take 24; the
// full word then stands for the hold time and the count falls back to 0. From speed 10 on the word
// stays full and does not cycle.
void CConfig::UpdatePreview() {
  const int speed = GetWork(CGameMain::kSettingTextSpeed);
  if (speed >= 10) {
    m_previewCount = kPreviewCharacters;
    return;
  }
  if (m_previewCount < kPreviewCharacters) {
    if (++g_preview.counter >= PreviewStep(speed)) {
      g_preview.counter = 0;
      ++m_previewCount;
    }
    if (m_previewCount >= kPreviewCharacters) {
      m_previewCount = kPreviewCharacters;
      g_preview.shownAt = timeGetTime();
      g_preview.shownInFull = 1;
    }
    return;
  }
  // The word can be full without a time noted, for instance after speed 10 has been lowered; the
  // hold then starts now.
  if (!g_preview.shownInFull) {
    g_preview.shownAt = timeGetTime();
    g_preview.shownInFull = 1;
  }
  const int hold = PreviewHold(GetWork(CGameMain::kSettingAutoSpeedVoice));
  // The unsigned difference stays right when timeGetTime wraps past zero: from 0xFFFFFFF0 to 0x10
  // is 32 ms. Widening it keeps the comparison with the int hold signed. At auto speed 11 the hold
  // is 0.
  if (static_cast<long long>(timeGetTime() - g_preview.shownAt) > hold) {
    m_previewCount = 0;
    g_preview.shownInFull = 0;
  }
}

void CConfig::PaintPreview(CDirectDrawSurface* target) {
  if (m_parts.GetWidth() > 0) {
    target->BitBltAlpha(kPanelX, kPanelY, kPanelWidth, kPanelHeight, &m_parts, 0, kPanelSourceY,
                        GetWork(CGameMain::kSettingWindowOpacity));
  }
  if (m_preview.GetWidth() <= 0) return;
  for (int i = 0; i < m_previewCount && i < kPreviewCharacters; ++i) {
    target->BitBlt(kPreviewX + kPreviewCell * i, kPreviewY, kPreviewCell, kPreviewCell, &m_preview, kPreviewCell * i,
                   0, 2);
  }
}

void CConfig::ClickRow(int row) {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game) return;
  CYesNoManager& yesNo = app->GetYesNo();
  switch (row) {
    case kRowKeyList:
      yesNo.Ask(CYesNoManager::kQuestionKeyList);
      return;
    case kRowDefaults:
      // The flag is set only if Ask agreed; otherwise OnUpdate would take an earlier answer for
      // this question's.
      if (yesNo.Ask(CYesNoManager::kQuestionResetConfig)) m_pendingReset = 1;
      return;
    case kRowBack:
      if (IsOverGame()) m_frame.SetState(kStateLeaving);
      return;
    case kRowTitle:
      if (yesNo.Ask(CYesNoManager::kQuestionTitle)) m_pendingTitle = 1;
      return;
    case kRowQuit:
      app->OnQuitCommand();
      return;
    case kRowFaceGothic:
      CopyFace(m_work.face, GothicFace());
      return;
    case kRowFaceMincho:
      CopyFace(m_work.face, MinchoFace());
      return;
    case kRowMuteCharacter: {
      int setting = kFirstVoiceMute + m_selected;
      SetWork(setting, GetWork(setting) == 1 ? 0 : 1);
      return;
    }
    default:
      break;
  }
  if (row >= kRowFirstCharacter && row < kRowFirstCharacter + kCharacterCount) {
    m_selected = row - kRowFirstCharacter;
    return;
  }
  // A pair row stores a fixed value, so a second click on it changes nothing, whereas a toggle
  // turns over: 1 becomes 0 and anything else becomes 1.
  for (const OptionPair& p : kPairs) {
    if (row == p.first) SetWork(p.setting, p.firstValue);
    if (row == p.second) SetWork(p.setting, p.secondValue);
  }
  for (const Toggle& t : kToggles) {
    if (row == t.row) SetWork(t.setting, GetWork(t.setting) == 1 ? 0 : 1);
  }
}

// Slider 8 has no setting of its own and writes the voice level of the selected character, as
// PaintKnobs reads it. Apply is called here because a drop does not go through ClickRow.
void CConfig::DropSlider(int slider, int mouseX) {
  if (slider < 1 || slider > kSliderCount) return;
  const Slider& s = kSliders[slider - 1];
  int setting = s.setting >= 0 ? s.setting : kFirstVoiceLevel + m_selected;
  SetWork(setting, SliderValue(slider, mouseX));
  Apply();
}

int CConfig::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CGameApp* app = GetGameApp();
  const int dialogOpen = app && app->GetYesNo().IsOpen();
  if (!dialogOpen && m_frame.GetState() == kStateRunning) {
    // The macro keeps the sign, so a release left of the window gives a negative x, which
    // SliderValue holds to the slider's start.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    if (message == WM_LBUTTONDOWN) {
      // A press beside the sliders stores 0, so the release that follows drops nothing.
      m_dragged = HitSlider(x, y);
    } else if (message == WM_LBUTTONUP && m_dragged) {
      const int slider = m_dragged;
      m_dragged = 0;
      DropSlider(slider, x);
    }
  }
  if (m_frame.OnMessage(message, dialogOpen, kStateLeaving)) return 1;
  return CGameTask::WndProc(hwnd, message, wParam, lParam);
}
