// The script runner of the game task: the current script, its walk segment by segment and the
// arguments' numbers. The commands themselves are dispatched in CGameMainDispatch.cpp.
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/data/CKidokuManager.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"

namespace {

bool IsSameNameNoCase(const char* a, const char* b, size_t limit) {
  for (size_t i = 0; i < limit; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

// The length of the longest start of text[0, length) that fits in limit bytes without
// splitting a double-byte character.
size_t CutOnCharacter(const char* text, size_t length, size_t limit) {
  size_t i = 0;
  while (i < length) {
    size_t step = (cp932::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length) ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

// Clang 14 fails on a string built from the literal inside a larger expression.
std::string Text(const char* text) { return text; }

bool StartsWith(const char* text, size_t length, const char* prefix) {
  size_t n = std::strlen(prefix);
  return length >= n && std::memcmp(text, prefix, n) == 0;
}

// Reads a script into a record of its own, named and with its label table, so that a script
// that cannot be read leaves the current one whole: the runner goes on where it was rather
// than over a text that is not there. false after an error-log line.
bool ReadScriptRecord(const char* name, ScriptRecord* next) {
  if (!CScriptParser::LoadFile(name, next)) {
    if (CGameApp* app = GetGameApp()) {
      app->GetErrorLog().ReportFile(u8"スクリプトを読み込めませんでした"_sj, name, 1);
    }
    return false;
  }
  std::memset(next->name, 0, sizeof next->name);
  size_t length = CutOnCharacter(name, std::strlen(name), ScriptRecord::kNameSize - 1);
  std::memcpy(next->name, name, length);
  CScriptParser::BuildLabels(next);
  return true;
}

// The read script becomes the current one; the call stack goes on across scripts.
void MakeCurrent(ScriptRecord* current, ScriptRecord* next) {
  next->stack = current->stack;
  *current = std::move(*next);
  if (CGameApp* app = GetGameApp()) app->GetKidokuManager().SetPosition(current->name, 0);
}

}  // namespace

WindowTextState* CGameMain::GetWindowText(int window) {
  if (window == -1) window = m_currentWindow;
  if (window < 0 || window >= kWindowCount) return nullptr;
  return &m_windowText[static_cast<size_t>(window)];
}

int CGameMain::ReadScript(const char* name) {
  SwitchScript(name);
  return 1;
}

int CGameMain::SwitchScript(const char* name) {
  if (!name || name[0] == '\0') return 1;
  if (IsSameNameNoCase(name, m_script.name, ScriptRecord::kNameSize)) return 1;
  ScriptRecord next;
  if (!ReadScriptRecord(name, &next)) return 0;
  MakeCurrent(&m_script, &next);
  return 1;
}

int CGameMain::JumpToLabel(const char* label) {
  const int position = CScriptParser::FindLabel(&m_script, label);
  if (position < 0) return 0;
  m_scriptPosition = position;
  CGameApp* app = GetGameApp();
  if (app && app->IsArchiveMode()) app->GetKidokuManager().SetPosition(m_script.name, m_scriptPosition);
  return 1;
}

int CGameMain::JumpTo(const char* first, const char* second) {
  if (!second || second[0] == '\0') return JumpToLabel(first);
  if (!first || first[0] == '\0' || IsSameNameNoCase(first, m_script.name, ScriptRecord::kNameSize)) {
    return JumpToLabel(second);
  }
  // The label is looked for before the script is made current: a jump that cannot land
  // leaves play where it was, rather than in the other script at this script's position. A
  // script that cannot be read is no jump either, so a pick whose script is missing leaves
  // its choice open.
  ScriptRecord next;
  if (!ReadScriptRecord(first, &next)) return 0;
  if (CScriptParser::FindLabel(&next, second) < 0) {
    if (CGameApp* app = GetGameApp()) {
      const std::string line = Text(u8"ラベルが見つかりませんでした："_sj) + second;
      app->GetErrorLog().ReportFile(line.c_str(), next.name, 1);
    }
    return 0;
  }
  MakeCurrent(&m_script, &next);
  return JumpToLabel(second);
}

int CGameMain::EvalArgument(const char* text) {
  if (!text) return 0;
  if (CGameApp* app = GetGameApp()) {
    if (NumberVariable* variable = app->GetVariableManager().FindNumber(text)) return variable->value;
  }
  // The C library's decimal rule, with a value past the range held at its end instead of
  // overflowing.
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int CGameMain::IsFlagOn(const char* argument) {
  return (argument && IsSameNameNoCase(argument, "ON", 3)) ? 1 : 0;
}

int CGameMain::FramesToMilliseconds(int frames) {
  return static_cast<int>(static_cast<long long>(frames) * 1000 / 30);
}

int CGameMain::IsInstantMode() const { return (m_skip || m_settings[kSettingEffectsOff] == 1) ? 1 : 0; }

void CGameMain::AddSpeakerLine(WindowTextState* window, const char* segment) {
  static const char* const kOpen = u8"【"_sj;
  static const char* const kClose = u8"】"_sj;
  const size_t length = std::strlen(segment);
  const size_t start = std::strlen(kOpen);
  size_t i = start;
  size_t nameEnd = length;
  while (i < length) {
    if (StartsWith(segment + i, length - i, kClose)) {
      nameEnd = i;
      break;
    }
    i += (cp932::IsLeadByte(static_cast<unsigned char>(segment[i])) && i + 1 < length) ? 2 : 1;
  }
  size_t rest = nameEnd < length ? nameEnd + std::strlen(kClose) : length;
  if (rest < length && segment[rest] == '\r') ++rest;
  if (rest < length && segment[rest] == '\n') ++rest;
  m_messageLayout.AddString(window, segment + rest, length - rest);

  // The speaker field holds 31 bytes and its terminator: a longer name is cut on a character.
  const size_t nameLength = CutOnCharacter(segment + start, nameEnd - start, WindowTextState::kSpeakerSize - 1);
  std::string name(segment + start, nameLength);
  if (window) {
    std::memset(window->speaker, 0, sizeof window->speaker);
    std::memcpy(window->speaker, name.data(), name.size());
  }
  DrawNamePlate((std::string(kOpen) + name + kClose).c_str());
}

void CGameMain::RunScript() {
  CGameApp* app = GetGameApp();
  for (;;) {
    const char* text = m_script.Text();
    const int size = m_script.Size();
    if (!text || m_scriptPosition < 0 || m_scriptPosition >= size) return;

    WindowTextState* window = GetWindowText(m_currentWindow);
    const int keep = (window && window->count > 0) ? 1 : 0;
    char* segment = m_segment.data();
    std::memset(segment, 0, m_segment.size());
    m_scriptPosition = m_parser.GetText(text, size, m_scriptPosition, segment, static_cast<int>(m_segment.size()),
                                        keep, m_script.name);
    // Text after the last tag, and a tag that closes on the last byte, are never acted on.
    if (m_scriptPosition >= size) return;

    if (CScriptParser::IsText(segment)) {
      if (StartsWith(segment, std::strlen(segment), u8"【"_sj)) {
        AddSpeakerLine(window, segment);
      } else {
        m_messageLayout.AddString(window, segment, std::strlen(segment));
      }
      continue;
    }

    const int code = ExecCommand(segment);
    const int messageWait = CKidokuManager::IsMessageWait(segment);
    switch (code) {
      case kStepWait: {
        if (messageWait && app) {
          CKidokuManager& kidoku = app->GetKidokuManager();
          if (!kidoku.IsCurrentMessageRead() && !IsSkipUnreadAllowed() && IsSkipMode()) SetSkipMode(0);
          kidoku.SetCurrentMessageRead();
          kidoku.NextMessage();
        }
        return;
      }
      case kStepStop:
        return;
      case kStepChoice:
        SetSkipMode(0);
        m_auto = 0;
        return;
      case kStepMaskChoice:
        SetSkipMode(0);
        SetAutoMode(0);
        return;
      case kStepMovie:
        m_movieWait = 1;
        return;
      case kStepWindow:
        // The text that follows in this frame is laid out with the new style.
        ApplyWindowStyle(-1);
        break;
      default:
        break;
    }
  }
}
