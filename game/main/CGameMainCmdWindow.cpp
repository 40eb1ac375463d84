// The script's message-window and wait commands: which window the text goes to, its style
// (colour, sizes, direction, origin, frame), computed text, ruby and icons added to it, its
// clearing, the system-button bar, the face picture, the backlog separator and the timed wait.
#include <cstdint>
#include <cstring>

#include "game/app/CGameApp.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "platform/base/Cp932.h"

namespace {

// The largest text FormatNumber makes: a minus, ten digits and three commas, each two bytes
// in full width, and the terminator.
constexpr int kNumberTextSize = 32;

// Keeps the low 8 bits, so a value outside 0 to 255 wraps instead of being clamped: 256 gives 0
// and -1 gives 255.
uint8_t ColourByte(int value) { return static_cast<uint8_t>(value & 0xFF); }

bool IsEmpty(const char* text) { return !text || text[0] == '\0'; }

}  // namespace

// Edits the current window's fields on a local copy: Read, then the caller's change, then one
// Write of the whole set. The change also gets the text state itself, for members kept outside the
// fields, such as its own vertical. With no current window the change is not called and the result
// is kStepContinue instead of kStepWindow, so callers can tell from the step whether anything was
// written.
template <typename Change>
int CGameMain::ChangeWindowFields(Change change) {
  WindowTextState* text = GetWindowText(-1);
  if (!text) return kStepContinue;
  WindowFields fields = window_fields::Read(*text);
  change(fields, text);
  window_fields::Write(fields, text);
  return kStepWindow;
}

// Gives the fade value for a frame switch, 255 with the flag on and 0 with it off. Instant mode is
// tested first and wins over the flag, so a tag asking for a fade still gets 0 there.
int CGameMain::FrameFade(const char* flag) const {
  if (IsInstantMode()) return 0;
  return IsFlagOn(flag) ? 255 : 0;
}

int CGameMain::CommandWinCurrent() {
  const int window = EvalArgument(GetArgument(0));
  // Both ends are checked, so whatever is stored in m_currentWindow below is a valid index.
  if (window < 0 || window >= kWindowCount) {
    // No current window: the text and style commands that follow change nothing until a
    // valid index is given.
    m_currentWindow = -1;
    return kStepWindow;
  }
  m_currentWindow = window;
  SetTextOrigin(window);
  return kStepWindow;
}

int CGameMain::CommandWinType() {
  SetWindowType(EvalArgument(GetArgument(0)));
  if (CGameApp* app = GetGameApp()) app->LoadSystemButtons();
  return kStepWindow;
}

// Replaces the current window's picture. The name is written to the fields only once the load has
// succeeded, so after a failure they still hold the last picture that loaded.
int CGameMain::CommandWinImage() {
  WindowTextState* text = GetWindowText(-1);
  WindowSurfacePair* pair = GetWindowSurface(-1);
  if (!text || !pair) return kStepContinue;
  // The old picture goes before the new one is looked for, so an empty name or a failed load
  // leaves the window without a picture.
  pair->image.Release();
  CGameApp* app = GetGameApp();
  const char* name = GetArgument(0);
  if (!app || IsEmpty(name) || !app->LoadSurface(name, &pair->image)) return kStepContinue;
  SetTextOrigin(-1);
  // The fields are read after SetTextOrigin, so the Write below cannot put back values from before
  // that call.
  WindowFields fields = window_fields::Read(*text);
  CopyCut(fields.style.picture, sizeof fields.style.picture, name);
  window_fields::Write(fields, text);
  return kStepContinue;
}

// The direction is held twice, in the style and in the text state. KW copies the style's value
// over the state's, so setting only the state would be undone at the next KW.
int CGameMain::CommandWinMsgLength() {
  const int vertical = EvalArgument(GetArgument(0));
  return ChangeWindowFields([vertical](WindowFields& fields, WindowTextState* text) {
    fields.style.vertical = vertical;
    text->vertical = vertical;
  });
}

// Sets the colour in use as well as the default, so the text that follows changes at once and a
// later closing WinFontColor tag comes back to this colour.
int CGameMain::CommandWinDefFontColor() {
  const uint8_t red = ColourByte(EvalArgument(GetArgument(0)));
  const uint8_t green = ColourByte(EvalArgument(GetArgument(1)));
  const uint8_t blue = ColourByte(EvalArgument(GetArgument(2)));
  return ChangeWindowFields([=](WindowFields& fields, WindowTextState*) {
    fields.style.red = fields.style.red2 = red;
    fields.style.green = fields.style.green2 = green;
    fields.style.blue = fields.style.blue2 = blue;
  });
}

int CGameMain::CommandWinDefFontSize() {
  const int size = EvalArgument(GetArgument(0));
  return ChangeWindowFields([size](WindowFields& fields, WindowTextState*) {
    for (int& s : fields.style.sizes) s = size;
  });
}

int CGameMain::CommandWinFrame() {
  // The tag says whether the frame is on while the field says whether it is off, hence the
  // inversion. A tag without arguments therefore switches the frame off, with no fade.
  const int frameOff = IsFlagOn(GetArgument(0)) ? 0 : 1;
  const int fade = FrameFade(GetArgument(1));
  return ChangeWindowFields([=](WindowFields& fields, WindowTextState*) {
    fields.style.frameOff = frameOff;
    fields.style.fade = fade;
  });
}

int CGameMain::CommandWinPos() {
  const int x = EvalArgument(GetArgument(0));
  const int y = EvalArgument(GetArgument(1));
  return ChangeWindowFields([=](WindowFields& fields, WindowTextState*) {
    fields.x = x;
    fields.y = y;
  });
}

int CGameMain::CommandWinMsgHome() {
  const int x = EvalArgument(GetArgument(0));
  const int y = EvalArgument(GetArgument(1));
  const int step = ChangeWindowFields([=](WindowFields& fields, WindowTextState*) {
    fields.style.originX = x;
    fields.style.originY = y;
  });
  // The layout holds its own origin, which has to match the style's. It moves only when a window
  // took the new values; with no current window both stay as they were.
  if (step == kStepWindow) m_messageLayout.SetOrigin(x, y);
  return step;
}

int CGameMain::CommandWinClear() {
  const char* window = GetArgument(0);
  // Without an argument the current window (-1) is cleared. A number clears that window and leaves
  // the current one as it is.
  ClearWindow(IsEmpty(window) ? -1 : EvalArgument(window));
  return kStepContinue;
}

// Leaves red2, green2 and blue2 alone: they hold the default that the closing tag copies back.
// Tags do not nest, since one closing tag returns to the default and not to the colour before.
int CGameMain::CommandWinFontColor() {
  const uint8_t red = ColourByte(EvalArgument(GetArgument(0)));
  const uint8_t green = ColourByte(EvalArgument(GetArgument(1)));
  const uint8_t blue = ColourByte(EvalArgument(GetArgument(2)));
  return ChangeWindowFields([=](WindowFields& fields, WindowTextState*) {
    fields.style.red = red;
    fields.style.green = green;
    fields.style.blue = blue;
  });
}

int CGameMain::CommandWinFontColorEnd() {
  return ChangeWindowFields([](WindowFields& fields, WindowTextState*) {
    fields.style.red = fields.style.red2;
    fields.style.green = fields.style.green2;
    fields.style.blue = fields.style.blue2;
  });
}

int CGameMain::CommandWinFontSize() {
  const int size = EvalArgument(GetArgument(0));
  return ChangeWindowFields([size](WindowFields& fields, WindowTextState*) {
    fields.style.sizes[0] = size;
    fields.style.sizes[1] = size;
  });
}

// The third and fourth sizes hold the window's defaults, which only WinDefFontSize changes.
int CGameMain::CommandWinFontSizeEnd() {
  return ChangeWindowFields([](WindowFields& fields, WindowTextState*) {
    fields.style.sizes[0] = fields.style.sizes[2];
    fields.style.sizes[1] = fields.style.sizes[3];
  });
}

int CGameMain::CommandWinNumber() {
  CGameApp* app = GetGameApp();
  WindowTextState* text = GetWindowText(-1);
  if (!app || !text) return kStepContinue;
  const NumberVariable* variable = app->GetVariableManager().FindNumber(GetArgument(0));
  if (!variable) return kStepContinue;
  // The words must match exactly, including case; another word or a missing one means off. With
  // both, 1234567 becomes nine full-width characters, 18 bytes.
  const int fullWidth = std::strcmp(GetArgument(1), "Full") == 0 ? 1 : 0;
  const int commas = std::strcmp(GetArgument(2), "Comma") == 0 ? 1 : 0;
  char number[kNumberTextSize] = {};
  if (!CGameApp::FormatNumber(number, sizeof number, variable->value, fullWidth, commas)) return kStepContinue;
  m_messageLayout.AddString(text, number, std::strlen(number));
  return kStepContinue;
}

int CGameMain::CommandWinString() {
  CGameApp* app = GetGameApp();
  WindowTextState* text = GetWindowText(-1);
  if (!app || !text) return kStepContinue;
  CVariableManager& variables = app->GetVariableManager();
  // Numbers are looked up first, so a name known as both a number and a string shows the number,
  // in half width and without commas.
  if (const NumberVariable* variable = variables.FindNumber(GetArgument(0))) {
    char number[kNumberTextSize] = {};
    if (CGameApp::FormatNumber(number, sizeof number, variable->value, 0, 0)) {
      m_messageLayout.AddString(text, number, std::strlen(number));
    }
    return kStepContinue;
  }
  // A name that is no string variable either leaves the buffer empty: nothing is added.
  char value[StringVariable::kValueSize] = {};
  variables.GetString(GetArgument(0), value, sizeof value);
  m_messageLayout.AddString(text, value, std::strlen(value));
  return kStepContinue;
}

int CGameMain::CommandWinRubi() {
  const char* base = GetArgument(0);
  const char* ruby = GetArgument(1);
  m_messageLayout.AddRubyText(GetWindowText(-1), base, std::strlen(base), ruby, std::strlen(ruby));
  return kStepContinue;
}

int CGameMain::CommandWinEmo() {
  const char* name = GetArgument(0);
  m_messageLayout.AddIcon(GetWindowText(-1), name, std::strlen(name));
  return kStepContinue;
}

// The position of the word in the table is the stored alignment: 0 left, 1 centre, 2 right. A word
// outside the table leaves the alignment unchanged.
int CGameMain::CommandWinAlign() {
  static const char* const kWords[] = {u8"左"_sj, u8"中"_sj, u8"右"_sj};
  WindowTextState* text = GetWindowText(-1);
  if (!text) return kStepContinue;
  WindowFields fields = window_fields::Read(*text);
  for (int i = 0; i < 3; ++i) {
    if (std::strcmp(GetArgument(0), kWords[i]) == 0) fields.style.alignment = i;
  }
  window_fields::Write(fields, text);
  // Called after the Write, so the new alignment is already in the window when the origin is set.
  SetTextOrigin(-1);
  return kStepContinue;
}

// A negative time is no wait at all: as a count of milliseconds it would hold the script for
// weeks.
int CGameMain::CommandTW() {
  const int milliseconds = EvalArgument(GetArgument(0));
  SetTimedWait(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
  // Returned for a zero wait too: the script still stops here and goes on with the next frame.
  return kStepWait;
}

int CGameMain::CommandSystemIcon() {
  const int on = IsFlagOn(GetArgument(0));
  SetSystemIconFlag(on);
  HideSystemButtons(on ? 0 : 1);
  return kStepStop;
}

// The flag and the bar change before the window is looked up, so they change even when there is no
// current window. The fade flag is the first argument here, but the second one in WinFrame.
int CGameMain::CommandWinOn() {
  SetSystemIconFlag(1);
  HideSystemButtons(0);
  const int fade = FrameFade(GetArgument(0));
  return ChangeWindowFields([fade](WindowFields& fields, WindowTextState*) {
    fields.style.frameOff = 0;
    fields.style.fade = fade;
  });
}

int CGameMain::CommandWinOff() {
  SetSystemIconFlag(0);
  HideSystemButtons(1);
  const int fade = FrameFade(GetArgument(0));
  return ChangeWindowFields([fade](WindowFields& fields, WindowTextState*) {
    fields.style.frameOff = 1;
    fields.style.fade = fade;
  });
}

int CGameMain::CommandHistoryLine() {
  const int separator = 1;
  // No window text is passed, only the separator mark, so the entry is empty and the text on
  // screen stays.
  AddBacklog(nullptr, &separator);
  return kStepContinue;
}

int CGameMain::CommandFace() {
  SetFacePicture(GetArgument(0));
  return kStepContinue;
}
