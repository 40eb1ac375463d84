/*
 * Builds the button bar from a text table, draws it and turns clicks into system commands.
 * LoadDefinition fills the buttons, their pictures and the slot map; the rest works by button
 * number. WndProc notes presses and releases in m_leftState, OnUpdate turns a release over the
 * pressed button into a clicked name and sends its command, and OnDraw moves a held draggable
 * button and draws. Only the end of OnDraw turns pressed into held and released into idle, so the
 * update has to run between the input and that draw to see either.
 */
#include "game/ui/CSystemButtonManager.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/CMouse.h"
#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/data/CKeyConfig.h"
#include "game/data/CKidokuManager.h"
#include "game/data/CTextParser.h"
#include "game/main/CGameMain.h"
#include "game/ui/CRightClickMenu.h"
#include "platform/base/Cp932.h"
#include "platform/mm/Time.h"
#include "screens/yesno/CYesNoManager.h"

// Two ints, five states of seven ints, the name and two more ints: 8 + 140 + 260 + 8 = 416.
static_assert(sizeof(CSystemButtonManager::Button) == 416, "the button record is 416 bytes");

namespace {

constexpr int kHeaderSkip = 2;
constexpr int kButtonHeaderSkip = 9;
constexpr int kImageNameField = 1;
constexpr DWORD kMouseChannel = 2;

bool StartsWith(const char* line, const char* prefix) { return std::strncmp(line, prefix, std::strlen(prefix)) == 0; }

// Adds in 64 bits and stops at the ends of int, since overflow of a signed int is undefined:
// INT_MAX plus 100 stays INT_MAX.
int SaturatingAdd(int a, int b) {
  int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

// Reads the tables line by line; lines are cut as every table line of the game is.
class LineReader {
 public:
  LineReader(const char* text, size_t size) : m_text(text), m_size(size) {}
  // false at the end of the text.
  bool Next() {
    size_t taken = CTextParser::ReadLine(m_text, m_size, m_position, m_line, sizeof(m_line));
    // The line is emptied at the end of the text, so a caller that ignores the result does not
    // take the last line for a new one.
    if (taken == 0) {
      m_line[0] = '\0';
      return false;
    }
    m_position += taken;
    return true;
  }
  bool Skip(int lines) {
    for (int i = 0; i < lines; ++i) {
      if (!Next()) return false;
    }
    return true;
  }
  const char* Line() const { return m_line; }

 private:
  const char* m_text;
  size_t m_size;
  size_t m_position = 0;
  char m_line[CTextParser::kLineSize] = {};
};

// The static string outlives the call, which keeps the returned pointer valid; the marks below are
// held the same way.
const char* ImagesEnd() {
  static const std::string text = u8"□画像定義終了"_sj;
  return text.c_str();
}
const char* ButtonsEnd() {
  static const std::string text = u8"□定義終了"_sj;
  return text.c_str();
}
const char* Yes() {
  static const std::string text = u8"○"_sj;
  return text.c_str();
}
const char* NoPicture() {
  static const std::string text = u8"×"_sj;
  return text.c_str();
}
const char* TopLevel() {
  static const std::string text = u8"絶対"_sj;
  return text.c_str();
}
const char* HiddenAtStart() {
  static const std::string text = u8"非表示"_sj;
  return text.c_str();
}

// Only the start of the field has to match, so text after the mark does no harm.
bool FieldStartsWith(const char* line, int n, const char* prefix) {
  char field[CTextParser::kLineSize] = {};
  CTextParser::GetField(line, field, sizeof(field), ",", n);
  return StartsWith(field, prefix);
}

int FieldInt(const char* line, int n) {
  // The 0 stands whenever GetFieldInt stores nothing.
  int value = 0;
  CTextParser::GetFieldInt(line, &value, ",", n);
  return value;
}

bool IsName(const char* name, const char* text) { return std::strcmp(name, text) == 0; }

// The six buttons that the bar's display mode folds away.
bool IsFoldedName(const char* name) {
  static const std::string names[] = {u8"クイックセーブ"_sj, u8"クイックロード"_sj, u8"セーブ"_sj,
                                      u8"ロード"_sj,         u8"コンフィグ"_sj,     u8"履歴スクロール"_sj};
  for (const std::string& n : names) {
    if (IsName(name, n.c_str())) return true;
  }
  return false;
}

bool MenuOpen() {
  CGameApp* app = GetGameApp();
  return app && app->GetRightClickMenu().IsOpen();
}

}  // namespace

CSystemButtonManager::CSystemButtonManager() {
  SetNames("CSystemButtonManager", u8"CSystemButtonManager::【システムボタンを管理】"_sj);
  SetHandler<&CSystemButtonManager::OnUpdate>(0);
  SetHandler<&CSystemButtonManager::OnDraw>(1);
}

CSystemButtonManager::~CSystemButtonManager() { Clear(); }

int CSystemButtonManager::Start(CDirectDrawSurface* target) {
  m_target = target;
  // The idle time counts from here, so the bar shows its true states for the first ten seconds
  // even without input.
  m_lastInput = timeGetTime();
  CGameTask::Start(kPriority);
  return 1;
}

int CSystemButtonManager::End() {
  CGameTask::End();
  Clear();
  return 1;
}

// May run twice, in End and again in the destructor; the second call finds the lists empty.
void CSystemButtonManager::Clear() {
  for (auto& picture : m_pictures) {
    if (picture) picture->Release();
  }
  m_pictures.clear();
  m_buttons.clear();
  m_ignored.clear();
  m_drawnState.clear();
  m_loaded = 0;
}

int CSystemButtonManager::LoadDefinition(const char* text, size_t size) {
  // The old definition goes before the text is looked at, so a failed load leaves an empty bar
  // instead of the previous one. The button numbers kept below are reset with it, because they
  // would point into another table.
  Clear();
  std::memset(m_clickedName, 0, sizeof(m_clickedName));
  m_pressed = -1;
  m_lastHovered = -1;
  m_overlay = -1;
  if (!text) return 0;

  // Counting pass: both end lines must be there before anything is made.
  LineReader count(text, size);
  if (!count.Skip(kHeaderSkip)) return 0;
  size_t pictures = 0;
  for (;;) {
    if (!count.Next()) return 0;
    if (StartsWith(count.Line(), ImagesEnd())) break;
    ++pictures;
  }
  if (!count.Skip(kButtonHeaderSkip)) return 0;
  size_t buttons = 0;
  // A button is one header line and kStateCount state lines, so the end mark is looked for on
  // header lines alone. A block cut short fails the load.
  for (;;) {
    if (!count.Next()) return 0;
    if (StartsWith(count.Line(), ButtonsEnd())) break;
    ++buttons;
    if (!count.Skip(kStateCount)) return 0;
  }

  m_pictures.resize(pictures);
  for (auto& picture : m_pictures) picture = std::make_unique<CDirectDrawSurface>();
  // These three lists are indexed by the same button number and must keep the same length.
  m_buttons.assign(buttons, Button{});
  m_ignored.assign(buttons, 0);
  m_drawnState.assign(buttons, -1);
  m_slotCount = 0;
  std::memset(m_slots, 0, sizeof(m_slots));

  LineReader read(text, size);
  read.Skip(kHeaderSkip);
  CGameApp* app = GetGameApp();
  for (size_t i = 0; read.Next() && !StartsWith(read.Line(), ImagesEnd()); ++i) {
    if (i >= pictures) continue;
    char name[CTextParser::kLineSize] = {};
    CTextParser::GetField(read.Line(), name, sizeof(name), ",", kImageNameField);
    // A line without a picture keeps its empty surface, because the image numbers in the states
    // count every line of the list.
    if (name[0] == '\0' || StartsWith(name, NoPicture()) || !app) continue;
    app->LoadSurface(name, m_pictures[i].get());
  }
  read.Skip(kButtonHeaderSkip);

  // Marks the buttons that name a parent. Without it a child with "-1" in the table could not be
  // told from a top-level button, whose parent is stored as -1 too.
  std::vector<char> isChild(buttons, 0);
  // Puts the reader on the first header; the Next at the end of the loop moves it to the following
  // one.
  read.Next();
  for (size_t n = 0; n < buttons && !StartsWith(read.Line(), ButtonsEnd()); ++n) {
    // The reader holds one line at a time, so the header is copied before the state lines
    // overwrite it.
    char header[CTextParser::kLineSize];
    std::memcpy(header, read.Line(), sizeof(header));
    Button& b = m_buttons[n];
    for (int s = 0; s < kStateCount; ++s) {
      read.Next();
      const char* line = read.Line();
      StateRecord& st = b.states[s];
      // The table's order differs from the record's, where the image comes last: 1,9,8,7,6,5,4
      // means image 1 at (9, 8), taken from (7, 6), 5 wide and 4 high.
      st.image = FieldInt(line, 1);
      st.x = FieldInt(line, 2);
      st.y = FieldInt(line, 3);
      st.sourceX = FieldInt(line, 4);
      st.sourceY = FieldInt(line, 5);
      st.width = FieldInt(line, 6);
      st.height = FieldInt(line, 7);
    }
    b.clickable = FieldStartsWith(header, 1, Yes()) ? 1 : 0;
    char name[CTextParser::kLineSize] = {};
    CTextParser::GetField(header, name, sizeof(name), ",", 2);
    // The field is read at full line length and then cut to the smaller name field of the record.
    CTextParser::CopyField(b.name, sizeof(b.name), name);
    b.draggable = FieldStartsWith(header, 3, Yes()) ? 1 : 0;
    if (FieldStartsWith(header, 4, TopLevel())) {
      b.parent = -1;
      // Top-level buttons after the tenth are still loaded and drawn, but no slot number reaches
      // them.
      if (m_slotCount < kSlotCount) m_slots[m_slotCount++] = static_cast<int>(n);
    } else {
      b.parent = FieldInt(header, 4);
      isChild[n] = 1;
    }
    b.shown = FieldStartsWith(header, 5, HiddenAtStart()) ? 0 : 1;
    read.Next();
  }
  // Parents may come after their children, so they are checked once every button is read.
  for (size_t n = 0; n < buttons; ++n) {
    if (!isChild[n]) continue;
    int parent = m_buttons[n].parent;
    if (parent < 0 || static_cast<size_t>(parent) >= buttons) {
      m_ignored[n] = 1;
      ReportBadParent(static_cast<int>(n), parent);
    }
  }
  m_loaded = 1;
  return 1;
}

void CSystemButtonManager::ReportBadParent(int button, int parent) const {
  CGameApp* app = GetGameApp();
  if (!app) return;
  std::string text = u8"システムボタン "_sj + std::to_string(button) + u8" の親ボタン "_sj + std::to_string(parent) +
                     u8" がありません。"_sj;
  app->GetErrorLog().Report(text.c_str(), 1);
}

const CSystemButtonManager::Button* CSystemButtonManager::GetButton(int n) const {
  if (n < 0 || n >= GetButtonCount()) return nullptr;
  return &m_buttons[static_cast<size_t>(n)];
}

CDirectDrawSurface* CSystemButtonManager::GetPicture(int n) const {
  if (n < 0 || n >= GetPictureCount()) return nullptr;
  return m_pictures[static_cast<size_t>(n)].get();
}

int CSystemButtonManager::GetSlotButton(int slot) const {
  return (slot >= 0 && slot < m_slotCount) ? m_slots[slot] : -1;
}

CSystemButtonManager::Point CSystemButtonManager::GetButtonPos(int n, int state) const {
  const Button* b = GetButton(n);
  if (!b || state < 0 || state >= kStateCount) return {0, 0};
  Point p = {b->states[state].x, b->states[state].y};
  // Families are one level deep: the parent's own parent is not added. With the parent at x 100
  // and the child at 4, the child stands at 104.
  if (const Button* parent = b->parent >= 0 ? GetButton(b->parent) : nullptr) {
    p.x = SaturatingAdd(p.x, parent->states[state].x);
    p.y = SaturatingAdd(p.y, parent->states[state].y);
  }
  return p;
}

int CSystemButtonManager::IsVisible(int n) const {
  const Button* b = GetButton(n);
  // The ignored mark is tested first, since a rejected child with parent -1 would otherwise pass
  // for a top-level button on the next line.
  if (!b || m_ignored[static_cast<size_t>(n)]) return 0;
  if (b->parent == -1) return b->shown ? 1 : 0;
  const Button* parent = GetButton(b->parent);
  if (!parent || m_ignored[static_cast<size_t>(b->parent)]) return 0;
  return parent->shown ? 1 : 0;
}

bool CSystemButtonManager::InHiddenFamily(int n) const {
  const Button* b = GetButton(n);
  return n == kHiddenFamily || (b && b->parent == kHiddenFamily);
}

int CSystemButtonManager::SetButtonEnabled(int slot, int value) {
  int n = GetSlotButton(slot);
  // The slot map survives Clear, so a slot can name a button that is gone; the count check catches
  // that.
  if (n < 0 || n >= GetButtonCount()) return 0;
  m_buttons[static_cast<size_t>(n)].shown = value;
  return 1;
}

int CSystemButtonManager::IsButtonEnabled(int slot) const {
  const Button* b = GetButton(GetSlotButton(slot));
  return b ? b->shown : 0;
}

int CSystemButtonManager::SetSaveCaption(const char* title, const char* date) {
  CTextParser::CopyField(m_saveTitle, sizeof(m_saveTitle), title ? title : "");
  CTextParser::CopyField(m_saveDate, sizeof(m_saveDate), date ? date : "");
  return 1;
}

int CSystemButtonManager::HitTest(int x, int y) const {
  if (MenuOpen()) return -1;
  // Draw paints in rising order, so going down from the last button finds the one that lies on
  // top.
  for (int n = GetButtonCount() - 1; n >= 0; --n) {
    const Button& b = m_buttons[static_cast<size_t>(n)];
    if (InHiddenFamily(n) || !IsVisible(n) || !b.clickable) continue;
    // The normal state's rectangle counts whatever look is drawn, so the hit area does not change
    // with the hover.
    Point p = GetButtonPos(n, kNormal);
    // In 64 bits: the table's numbers may lie anywhere in the range of int.
    int64_t right = static_cast<int64_t>(p.x) + b.states[kNormal].width;
    int64_t bottom = static_cast<int64_t>(p.y) + b.states[kNormal].height;
    if (x >= p.x && x <= right && y >= p.y && y <= bottom) return n;
  }
  return -1;
}

int CSystemButtonManager::HitTestMouse() const {
  CGameApp* app = GetGameApp();
  // With the dialog listed the mouse is over no button, so the bar shows no hover and takes no
  // click.
  if (app && app->GetTaskList().Contains(&app->GetYesNo())) return -1;
  MousePosition pos = CMouse::GetPos();
  return HitTest(CMouse::PosX(pos), CMouse::PosY(pos));
}

int CSystemButtonManager::SetClickedButton(int n) {
  // Cleared before the number is checked, so a bad number also drops a click that was still
  // waiting.
  std::memset(m_clickedName, 0, sizeof(m_clickedName));
  const Button* b = GetButton(n);
  if (!b) return 0;
  CTextParser::CopyField(m_clickedName, sizeof(m_clickedName), b->name);
  return 1;
}

int CSystemButtonManager::GetClickedName(char* destination, size_t size) const {
  if (!destination || size == 0) return 1;
  std::memset(destination, 0, size);
  CTextParser::CopyField(destination, size, m_clickedName);
  return 1;
}

int CSystemButtonManager::GetDrawnState(int n) const {
  if (n < 0 || n >= static_cast<int>(m_drawnState.size())) return -1;
  return m_drawnState[static_cast<size_t>(n)];
}

// The unsigned difference stays right when timeGetTime wraps to 0: from 0xFFFFFFF0 to 0x10 is 32
// milliseconds.
int CSystemButtonManager::HadRecentInput() const { return timeGetTime() - m_lastInput < kIdleMilliseconds ? 1 : 0; }

int CSystemButtonManager::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
      // Set before the menu is looked at, so input restarts the idle time while the menu is open
      // too.
      m_lastInput = timeGetTime();
      break;
    default:
      break;
  }
  if (!MenuOpen()) {
    // Enter acts as the left button. It sets just the state here; OnUpdate then finds the button
    // under the mouse. The key message still goes on to the base class.
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_RETURN) {
      m_leftState = message == WM_KEYDOWN ? CGameMain::kPressed : CGameMain::kReleased;
    } else if (message == WM_LBUTTONDOWN) {
      m_pressed = HitTestMouse();
      m_leftState = CGameMain::kPressed;
      // A press on a button ends here, and so does its release, even if the mouse has left the
      // button by then. Other presses go on to the base class.
      if (m_pressed != -1) return 1;
    } else if (message == WM_LBUTTONUP) {
      m_leftState = CGameMain::kReleased;
      if (m_pressed != -1) return 1;
    }
  }
  return CGameTask::WndProc(hwnd, message, wParam, lParam);
}

void CSystemButtonManager::OnUpdate() {
  CGameApp* app = GetGameApp();
  if (m_leftState == CGameMain::kPressed) {
    // Looked up again because a press by Enter has not set m_pressed. The mouse position is kept
    // as the start of a possible drag.
    m_pressed = HitTestMouse();
    MousePosition pos = CMouse::GetPos();
    m_pressPos = {CMouse::PosX(pos), CMouse::PosY(pos)};
  } else if (m_leftState == CGameMain::kReleased) {
    bool dialogOpen = app && app->GetYesNo().IsOpen();
    // A click needs the release over the button that was pressed; moving off it first cancels the
    // click, as does an open dialog.
    if (m_pressed != -1 && HitTestMouse() == m_pressed && !dialogOpen) SetClickedButton(m_pressed);
    m_pressed = -1;
  }
  if (m_clickedName[0] == '\0') return;
  char name[kNameSize];
  GetClickedName(name, sizeof(name));
  // Emptied before the command runs, so the click is sent once and a click set during the command
  // is not wiped afterwards.
  std::memset(m_clickedName, 0, sizeof(m_clickedName));
  m_pressed = -1;
  if (app) app->DoSystemCommand(app->GetKeyConfig().GetCommandCode(name), 0);
}

void CSystemButtonManager::OnDraw() {
  if (!m_target) return;
  const Button* pressed = GetButton(m_pressed);
  if (m_leftState == CGameMain::kHeld && pressed && pressed->draggable) {
    MousePosition pos = CMouse::GetPos();
    int dx = CMouse::PosX(pos) - m_pressPos.x;
    int dy = CMouse::PosY(pos) - m_pressPos.y;
    Button& b = m_buttons[static_cast<size_t>(m_pressed)];
    // The four looks of the button move together while the overlay keeps its own place. Children
    // follow, because their position is added to the parent's.
    for (int s = 0; s < kOverlay; ++s) {
      b.states[s].x = SaturatingAdd(b.states[s].x, dx);
      b.states[s].y = SaturatingAdd(b.states[s].y, dy);
    }
    // The start moves along, so each draw adds just the new movement: a mouse going from 100 to
    // 110 to 115 shifts the button by 10 and then by 5.
    m_pressPos = {CMouse::PosX(pos), CMouse::PosY(pos)};
  }
  Draw(m_target);
  // Stepped after drawing, so that ChooseState still sees the press in this draw.
  if (m_leftState == CGameMain::kReleased) m_leftState = CGameMain::kIdle;
  if (m_leftState == CGameMain::kPressed) m_leftState = CGameMain::kHeld;
}

// The rules run from weak to strong, each overriding the one before: mouse, indicator, message and
// choice, open menu, and last the idle time. After ten seconds without input even an unavailable
// button therefore shows its normal look.
int CSystemButtonManager::ChooseState(int n, int hovered) const {
  const Button& b = m_buttons[static_cast<size_t>(n)];
  CGameApp* app = GetGameApp();
  CGameMain* game = app ? &app->GetGameMain() : nullptr;
  int s = kUnavailable;
  if (b.clickable) {
    s = kNormal;
    if (n == hovered) {
      s = kHovered;
      if (n == m_pressed && (m_leftState == CGameMain::kPressed || m_leftState == CGameMain::kHeld)) s = kOn;
    }
  }
  const bool choiceOpen = game && game->IsChoiceActive();
  if (IsName(b.name, u8"オート"_sj)) {
    if (m_autoIndicator) s = kOn;
    if (choiceOpen) s = kUnavailable;
  } else if (IsName(b.name, u8"スキップ"_sj)) {
    if (m_skipIndicator) s = kOn;
    // game is set whenever app is, so the test of app covers both.
    if (app && !app->GetKidokuManager().IsCurrentMessageRead() && !game->GetSetting(kSettingSkipUnread)) {
      s = kUnavailable;
    }
    if (choiceOpen) s = kUnavailable;
  }
  if (MenuOpen()) s = kUnavailable;
  if (!HadRecentInput()) s = kNormal;
  return s;
}

int CSystemButtonManager::Draw(CDirectDrawSurface* target) {
  const int hovered = HitTestMouse();
  // Numbers count here, not names: the mouse over buttons 1 to 6 unfolds the bar in mode 0.
  const bool opensBar = hovered >= 1 && hovered <= 6;
  CGameApp* app = GetGameApp();
  const int barMode = app ? app->GetGameMain().GetSetting(kSettingBarMode) : 0;
  const bool menuOpen = MenuOpen();
  for (int n = 0; n < GetButtonCount(); ++n) {
    m_drawnState[static_cast<size_t>(n)] = -1;
    const Button& b = m_buttons[static_cast<size_t>(n)];
    if (InHiddenFamily(n) || !IsVisible(n) || n == kUndrawn) continue;
    // m_lastHovered limits the sound to once per stay on a button; it is reset below when the
    // mouse is over none.
    if (b.clickable && n == hovered && n != m_lastHovered && !m_collapsed) {
      m_lastHovered = n;
      if (app) app->GetGameMain().PlaySystemSound(kMouseChannel, "mouse.ogg", 0, 0);
    }
    int s = ChooseState(n, hovered);
    // In mode 0 the six named buttons show just while the mouse is over buttons 1 to 6; in the
    // other modes m_collapsed decides. HitTest does not look at folding, so a folded button can
    // still be found by the mouse.
    if (IsFoldedName(b.name) && ((barMode != 0 && m_collapsed) || (barMode == 0 && !opensBar))) continue;
    // Recorded before the target and the picture are checked, so the chosen state can be read even
    // when nothing is copied.
    m_drawnState[static_cast<size_t>(n)] = s;
    const StateRecord& st = b.states[s];
    CDirectDrawSurface* picture = GetPicture(st.image);
    if (!target || !picture || !picture->GetSurface()) continue;
    // The place comes from the normal state, while size and source come from the chosen one.
    Point p = GetButtonPos(n, kNormal);
    target->BitBlt(p.x, p.y, st.width, st.height, picture, st.sourceX, st.sourceY, 2);
  }
  if (hovered == -1) m_lastHovered = -1;
  m_overlay = -1;
  // The overlay comes after the loop so that it lies over all buttons. It has its own position,
  // and kUndrawn can get one although its button is not drawn.
  const Button* h = GetButton(hovered);
  if (!menuOpen && h && h->clickable) {
    const StateRecord& st = h->states[kOverlay];
    CDirectDrawSurface* picture = GetPicture(st.image);
    if (picture && picture->GetSurface()) {
      m_overlay = hovered;
      Point p = GetButtonPos(hovered, kOverlay);
      if (target) target->BitBlt(p.x, p.y, st.width, st.height, picture, st.sourceX, st.sourceY, 2);
    }
  }
  // Drawn last, so the open menu covers the bar.
  if (app && target) app->GetRightClickMenu().Draw(target);
  return 1;
}
