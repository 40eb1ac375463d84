// Script text of any bytes run by the game task as a game runs it, frame after frame:
// without labels to jump to, the position only moves forward and ends past the text, the
// window records stay inside their tables, the speaker field stays terminated, and the waits
// the runner reaches are exactly the messages the read-text table counts for the script. The
// whole text is also carried out as one tag and read as a number argument.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "game/data/CKidokuManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "platform/base/TestMode.h"

namespace {

constexpr int kMaxCalls = 20000;

// With no current window (an index outside 0 to 2 from the script) there is none to check.
void CheckWindow(const CGameMain& main, const WindowTextState* window) {
  const int current = main.GetCurrentWindow();
  if (current < 0 || current >= CGameMain::kWindowCount) {
    if (window) __builtin_trap();
    return;
  }
  if (!window) __builtin_trap();
  if (window->count < 0 || window->count > WindowTextState::kMaxCells) __builtin_trap();
  if (std::memchr(window->speaker, '\0', sizeof window->speaker) == nullptr) __builtin_trap();
}

// The message waits that a run meets: every one before the end, none whose ">" is the last
// byte. They are the click waits ("<KW>", any case) and the timed waits (a "<TW" tag whose
// name is TW, any case), the two waits that mark a message read.
bool IsTimedWait(const char* segment) {
  if (!CKidokuManager::IsMessageWait(segment) || CScriptParser::IsCommand(segment, "<KW>")) return false;
  char name[CScriptParser::kNameSize] = {};
  CScriptParser::GetCommand(segment, name, static_cast<int>(sizeof name));
  return (name[0] == 'T' || name[0] == 't') && (name[1] == 'W' || name[1] == 'w') && name[2] == '\0';
}

int MessageWaitsBeforeTheEnd(const char* text, int size) {
  CScriptParser parser;
  char segment[CScriptParser::kWorkSize];
  int position = 0;
  int waits = 0;
  while (position < size) {
    int next = parser.GetText(text, size, position, segment, sizeof segment, 0);
    if (next <= position) __builtin_trap();
    if (next >= size) break;
    if (CScriptParser::IsCommand(segment, "<KW>") || IsTimedWait(segment)) ++waits;
    position = next;
  }
  return waits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 64 * 1024) return 0;
  platform::test::Enable();
  {
    auto app = std::make_unique<ScriptArchiveApp>(
        GameArchiveFixture::Members{{"f.txt", GameArchiveFixture::Bytes(data, data + size)}});
    if (!app->IsOpen()) __builtin_trap();
    // No log file: a box or a line for every odd input would only slow the run.
    app->App().GetErrorLog().Init(1, nullptr, "");
    CGameMain& main = app->App().GetGameMain();
    CKidokuManager& kidoku = app->App().GetKidokuManager();
    main.SetSetting(CKidokuManager::kReadColourSetting, 1);
    kidoku.Build(app->Scripts());

    if (main.ReadScript("f.txt") != 1) __builtin_trap();
    if (main.GetScript().Size() != static_cast<int>(size)) __builtin_trap();
    main.SetScriptPosition(0);
    const int start = kidoku.GetCurrentMessage();
    int calls = 0;
    int position = 0;
    // The frame walk's rules hold for a script without labels, where no jump, call or
    // return can move the position. With labels the script may jump back, and loop without
    // a wait as any script may, so the walk is left to the parser's own target.
    const bool forwardOnly = main.GetScript().LabelCount() == 0;
    while (forwardOnly && main.GetScriptPosition() < static_cast<int>(size)) {
      if (++calls > kMaxCalls) __builtin_trap();
      main.SetClickWait(0);
      main.RunScript();
      CheckWindow(main, main.GetWindowText(-1));
      if (main.GetScriptPosition() < position) __builtin_trap();
      if (main.GetScriptPosition() == position && main.IsClickWait() == 0) __builtin_trap();
      position = main.GetScriptPosition();
      // A full window is cleared as the next click would.
      WindowTextState* window = main.GetWindowText(-1);
      if (window && window->count > WindowTextState::kMaxCells / 2) window->ClearMessage();
    }
    // The runner segments as the table counts: it marks exactly the click waits a walk of the
    // text meets, the window's kept line breaks notwithstanding.
    if (forwardOnly && kidoku.FindFile("f.txt") >= 0) {
      const int met = MessageWaitsBeforeTheEnd(reinterpret_cast<const char*>(data), static_cast<int>(size));
      if (kidoku.GetCurrentMessage() - start != met) __builtin_trap();
    }

    std::string text(reinterpret_cast<const char*>(data), size);
    main.ExecCommand(text.c_str());
    if (main.GetArgumentCount() < 0 || main.GetArgumentCount() > CScriptParser::kMaxArgs) __builtin_trap();
    for (int i = 0; i < CScriptParser::kMaxArgs; ++i) {
      if (std::memchr(main.GetArgument(i), '\0', CScriptParser::kNameSize) == nullptr) __builtin_trap();
    }
    main.EvalArgument(text.c_str());
  }
  platform::test::Enable(false);
  return 0;
}
