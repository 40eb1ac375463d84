// The script's variable and flow commands: assignments and arithmetic on the game variables,
// a random number, the conditional jump, the plain jump, the call and return through the
// script's call stack, and clearing that stack.
//
// Arithmetic is 32-bit and wraps on overflow, as stored scripts expect; it is computed in 64
// bits and folded back so that no sum, product or quotient (INT_MIN / -1 included) is
// undefined. The stored value is then clamped to the variable's range by SetNumber.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/data/CKidokuManager.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"

namespace {

bool IsOperatorChar(char c) { return c == '=' || c == '!' || c == '<' || c == '>'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "other.txt", "MAP.TXT": the If command's first argument names a script.
bool HasScriptExtension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  if (!dot) return false;
  const char* extension = "txt";
  for (int i = 0; i < 4; ++i) {
    if (LowerAscii(dot[1 + i]) != extension[i]) return false;
    if (extension[i] == '\0') return true;
  }
  return true;
}

// The text a string assignment takes from its source: a string variable's text, a number
// variable's decimal text, else the argument as written.
std::string SourceText(CVariableManager& variables, const char* source) {
  char text[StringVariable::kValueSize] = {};
  if (variables.GetString(source, text, sizeof text)) return text;
  if (const NumberVariable* number = variables.FindNumber(source)) {
    std::snprintf(text, sizeof text, "%d", number->value);
    return text;
  }
  return source;
}

// Clang 14 fails on a string built from the literal inside a larger expression.
std::string Text(const char* text) { return text; }

void Log(const std::string& line) {
  if (CGameApp* app = GetGameApp()) app->GetErrorLog().Report(line.c_str(), 1);
}

}  // namespace

void CGameMain::StoreWrapped(const char* name, long long value) {
  CGameApp* app = GetGameApp();
  if (!app) return;
  const int wrapped = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
  app->GetVariableManager().SetNumber(name, wrapped, 1);
}

int CGameMain::CommandMov() {
  CGameApp* app = GetGameApp();
  if (!app) return kStepContinue;
  CVariableManager& variables = app->GetVariableManager();
  const char* destination = GetArgument(0);
  if (!variables.FindString(destination)) {
    variables.SetNumber(destination, Operand(GetArgument(1)), 1);
    return kStepContinue;
  }
  variables.SetString(destination, SourceText(variables, GetArgument(1)).c_str(), 1);
  // The save caption shows the scene title and "DATE", which this may have been the
  // assignment to.
  UpdateSaveCaption();
  return kStepContinue;
}

int CGameMain::CommandAdd() {
  CGameApp* app = GetGameApp();
  if (!app) return kStepContinue;
  CVariableManager& variables = app->GetVariableManager();
  const char* destination = GetArgument(0);
  char text[StringVariable::kValueSize] = {};
  if (variables.GetString(destination, text, sizeof text)) {
    // SetString cuts the joined text to the value field on a character boundary.
    const std::string joined = std::string(text) + SourceText(variables, GetArgument(1));
    variables.SetString(destination, joined.c_str(), 1);
    return kStepContinue;
  }
  StoreWrapped(destination, static_cast<long long>(variables.GetNumber(destination)) + Operand(GetArgument(1)));
  return kStepContinue;
}

int CGameMain::CommandSub() {
  CGameApp* app = GetGameApp();
  if (!app) return kStepContinue;
  const char* destination = GetArgument(0);
  StoreWrapped(destination,
               static_cast<long long>(app->GetVariableManager().GetNumber(destination)) - Operand(GetArgument(1)));
  return kStepContinue;
}

int CGameMain::CommandMul() {
  CGameApp* app = GetGameApp();
  if (!app) return kStepContinue;
  const char* destination = GetArgument(0);
  StoreWrapped(destination,
               static_cast<long long>(app->GetVariableManager().GetNumber(destination)) * Operand(GetArgument(1)));
  return kStepContinue;
}

int CGameMain::CommandDiv() {
  CGameApp* app = GetGameApp();
  if (!app) return kStepContinue;
  const long long divisor = Operand(GetArgument(1));
  if (divisor == 0) return kStepContinue;
  const char* destination = GetArgument(0);
  StoreWrapped(destination, app->GetVariableManager().GetNumber(destination) / divisor);
  return kStepContinue;
}

int CGameMain::CommandMod() {
  CGameApp* app = GetGameApp();
  if (!app) return kStepContinue;
  const long long divisor = Operand(GetArgument(1));
  if (divisor == 0) return kStepContinue;
  const char* destination = GetArgument(0);
  StoreWrapped(destination, app->GetVariableManager().GetNumber(destination) % divisor);
  return kStepContinue;
}

int CGameMain::CommandInc() {
  CGameApp* app = GetGameApp();
  if (!app) return kStepContinue;
  const char* destination = GetArgument(0);
  StoreWrapped(destination, static_cast<long long>(app->GetVariableManager().GetNumber(destination)) + 1);
  return kStepContinue;
}

int CGameMain::CommandDec() {
  CGameApp* app = GetGameApp();
  if (!app) return kStepContinue;
  const char* destination = GetArgument(0);
  StoreWrapped(destination, static_cast<long long>(app->GetVariableManager().GetNumber(destination)) - 1);
  return kStepContinue;
}

// low + r mod (high - low + 1). The span is taken in 64 bits, where it cannot overflow; an
// empty span (high one below low) leaves the variable and the generator as they were. A span
// below zero is the C library's remainder of a negative divisor, as the scripts always had it.
int CGameMain::CommandRnd() {
  const long long low = Operand(GetArgument(1));
  const long long span = static_cast<long long>(Operand(GetArgument(2))) - low + 1;
  if (span == 0) return kStepContinue;
  StoreWrapped(GetArgument(0), low + crt::rand() % span);
  return kStepContinue;
}

int CGameMain::IsConditionTrue(const char* condition) {
  const size_t length = std::strlen(condition);
  std::string left;
  std::string op;
  std::string right;
  size_t i = 0;
  while (i < length && !IsOperatorChar(condition[i])) {
    const char c = condition[i];
    if (cp932::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < length) {
      left.append(condition + i, 2);
      i += 2;
      continue;
    }
    if (c != '(' && c != ' ' && c != '\t' && c != '\r' && c != '\n') left += c;
    ++i;
  }
  while (i < length && op.size() < 2 && IsOperatorChar(condition[i])) op += condition[i++];
  while (i < length) {
    const char c = condition[i];
    if (cp932::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < length) {
      right.append(condition + i, 2);
      i += 2;
      continue;
    }
    if (c != ' ' && c != ')') right += c;
    ++i;
  }
  if (op.empty()) return 0;
  const int a = EvalArgument(left.c_str());
  const int b = EvalArgument(right.c_str());
  // "=" and "==" (and anything else that begins with "=") test equality.
  if (op[0] == '=') return a == b ? 1 : 0;
  if (op == "!=") return a != b ? 1 : 0;
  if (op == "<=") return a <= b ? 1 : 0;
  if (op == ">=") return a >= b ? 1 : 0;
  if (op == "<") return a < b ? 1 : 0;
  if (op == ">") return a > b ? 1 : 0;
  return 0;
}

// [script,] label, condition, separator, condition, ...: a separator other than "|" joins
// conditions that must all hold, "|" starts another alternative, and the jump is made for the
// first alternative that holds wholly. Later alternatives could only jump to the same place
// again, so they are not looked at.
int CGameMain::CommandIf() {
  const bool scriptForm = HasScriptExtension(GetArgument(0));
  const int first = scriptForm ? 2 : 1;
  int running = 1;
  for (int k = first; k < m_argCount; k += 2) {
    const char* separator = GetArgument(k + 1);
    const int holds = IsConditionTrue(GetArgument(k));
    if (holds && running == 1) {
      if (separator[0] == '|' || separator[0] == '\0') {
        if (scriptForm) {
          JumpTo(GetArgument(0), GetArgument(1));
        } else {
          JumpToLabel(GetArgument(0));
        }
        return kStepContinue;
      }
    } else {
      running = 0;
    }
    if (separator[0] == '|') running = 1;
  }
  return kStepContinue;
}

int CGameMain::CommandJump() {
  JumpTo(GetArgument(0), GetArgument(1));
  return kStepContinue;
}

// The return point is the position just past this tag in the calling script. It is pushed
// only when the jump was made; on a full stack the jump stands and the point is dropped, so
// that the matching Return does nothing rather than overwrite an older entry.
int CGameMain::CommandJumpR() {
  char caller[ScriptRecord::kNameSize] = {};
  std::memcpy(caller, m_script.name, sizeof caller - 1);
  const int position = m_scriptPosition;
  if (!JumpTo(GetArgument(0), GetArgument(1))) return kStepContinue;
  if (!CScriptParser::PushStack(&m_script, position, caller)) {
    Log(Text(u8"JumpRの戻り先が多すぎるため記録しませんでした"_sj) + " [" + caller + "]");
  }
  return kStepContinue;
}

int CGameMain::CommandJumpClear() {
  CScriptParser::ClearStack(&m_script);
  return kStepContinue;
}

// A return point whose script cannot be read is dropped and play goes on here: its position
// belongs to that script and means nothing in this one.
int CGameMain::CommandReturn() {
  char name[ScriptRecord::kNameSize] = {};
  const int position = CScriptParser::PopStack(&m_script, name, sizeof name);
  if (position < 0) return kStepContinue;
  if (name[0] != '\0' && !SwitchScript(name)) return kStepContinue;
  m_scriptPosition = position;
  if (CGameApp* app = GetGameApp()) app->GetKidokuManager().SetMessagePos(m_script.name, m_scriptPosition);
  return kStepContinue;
}
