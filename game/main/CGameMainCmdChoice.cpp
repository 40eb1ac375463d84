// The script's choice commands: the text choice (SltAdd, SltDel, SltRun and its two other
// names), the mask choice (SltMask...), the timed choice (Zap...) and the tarot cards
// (Tarot...). They fill the blocks and open them; what the player does then is
// CGameMainChoice.cpp's and its neighbours'.
#include <cstring>
#include <string>

#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/data/CKidokuManager.h"
#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"

namespace {

std::string Sj(const char* text) { return text; }

// An entry number outside its block changes nothing; the error log says which command.
void ReportBadIndex(const char* command, int index) {
  CGameApp* app = GetGameApp();
  if (!app) return;
  const std::string line = Sj(u8"[×]番号が範囲外です: "_sj) + command + " " + std::to_string(index);
  app->GetErrorLog().Report(line.c_str(), 1);
}

bool IsEmpty(const char* argument) { return !argument || argument[0] == '\0'; }

}  // namespace

int CGameMain::CommandSltAdd() {
  const int slot = EvalArgument(GetArgument(0));
  const bool scriptForm = !IsEmpty(GetArgument(3));
  CGameApp* app = GetGameApp();
  if (slot < 0 || slot >= ChoiceBlock::kEntries) {
    ReportBadIndex("SltAdd", slot);
    // The read flags number every SltAdd of the script, this one too: the next option must
    // still read its own flag.
    if (app) app->GetKidokuManager().NextChoice();
    return kStepContinue;
  }
  ChoiceEntry& entry = m_choice.entries[slot];
  entry = ChoiceEntry{};
  entry.active = 1;
  if (scriptForm) {
    CopyCut(entry.script, sizeof entry.script, GetArgument(1));
    CopyCut(entry.label, sizeof entry.label, GetArgument(2));
    CopyCut(entry.text, sizeof entry.text, GetArgument(3));
  } else {
    CopyCut(entry.label, sizeof entry.label, GetArgument(1));
    CopyCut(entry.text, sizeof entry.text, GetArgument(2));
  }
  if (app) {
    CKidokuManager& kidoku = app->GetKidokuManager();
    entry.flagId = kidoku.CountChoices(m_script.name, m_scriptPosition);
    entry.chosenBefore = kidoku.IsCurrentChoiceRead();
    kidoku.NextChoice();
  }
  return kStepContinue;
}

int CGameMain::CommandSltDel() {
  if (IsEmpty(GetArgument(0))) {
    for (ChoiceEntry& entry : m_choice.entries) entry = ChoiceEntry{};
  } else {
    const int slot = EvalArgument(GetArgument(0));
    if (slot < 0 || slot >= ChoiceBlock::kEntries) {
      ReportBadIndex("SltDel", slot);
      return kStepContinue;
    }
    m_choice.entries[slot] = ChoiceEntry{};
  }
  CMessageLayout::ClearBuffer(&m_choiceText);
  return kStepContinue;
}

int CGameMain::CommandSltRun() { return OpenChoice(); }

int CGameMain::CommandSltMaskHitSet() {
  SetMaskPicture(GetArgument(0));
  return kStepContinue;
}

int CGameMain::CommandSltMaskOverSet() {
  const int n = EvalArgument(GetArgument(0));
  if (!SetMaskEntryPicture(n, GetArgument(1), 0, 0)) ReportBadIndex("SltMaskOverSet", n);
  return kStepContinue;
}

int CGameMain::CommandSltMaskDel() {
  if (IsEmpty(GetArgument(0))) {
    ClearMaskEntry(-1);
    return kStepContinue;
  }
  const int n = EvalArgument(GetArgument(0));
  // -1 would clear all ten: only the empty argument does.
  if (n < 0 || !ClearMaskEntry(n)) ReportBadIndex("SltMaskDel", n);
  return kStepContinue;
}

int CGameMain::CommandSltMaskAdd() {
  const int n = EvalArgument(GetArgument(0));
  // A script name is told from a label by its extension.
  const int scriptForm = CGameApp::HasExtension(GetArgument(1), "txt");
  const int colour = scriptForm ? 3 : 2;
  const char* first = GetArgument(1);
  const char* second = scriptForm ? GetArgument(2) : nullptr;
  if (!SetMaskEntry(n, first, second, EvalArgument(GetArgument(colour)), EvalArgument(GetArgument(colour + 1)),
                    EvalArgument(GetArgument(colour + 2)))) {
    ReportBadIndex("SltMaskAdd", n);
  }
  return kStepContinue;
}

int CGameMain::CommandSltMaskRun() {
  m_mask.active = 1;
  return kStepMaskChoice;
}

int CGameMain::CommandZapAdd() {
  const int n = EvalArgument(GetArgument(0));
  if (n < 0 || n >= ZapBlock::kEntries) {
    ReportBadIndex("ZapAdd", n);
    return kStepContinue;
  }
  ZapEntry& entry = m_zap.entries[n];
  entry = ZapEntry{};
  entry.pictureRow = EvalArgument(GetArgument(1));
  entry.shown = IsFlagOn(GetArgument(2));
  CopyCut(entry.first, sizeof entry.first, GetArgument(3));
  if (!IsEmpty(GetArgument(4))) CopyCut(entry.label, sizeof entry.label, GetArgument(4));
  m_zapDisplay.rows[n] = entry.pictureRow;
  m_zapDisplay.shown[n] = entry.shown;
  return kStepContinue;
}

int CGameMain::CommandZapDel() {
  int first = 0;
  int last = ZapBlock::kEntries - 1;
  if (!IsEmpty(GetArgument(0))) {
    const int n = EvalArgument(GetArgument(0));
    if (n < 0 || n >= ZapBlock::kEntries) {
      ReportBadIndex("ZapDel", n);
      return kStepContinue;
    }
    first = last = n;
  }
  for (int i = first; i <= last; ++i) {
    m_zap.entries[i] = ZapEntry{};
    m_zap.entries[i].pictureRow = ZapEntry::kMinRow;
    m_zapDisplay.rows[i] = ZapEntry::kMinRow;
    m_zapDisplay.shown[i] = 0;
  }
  return kStepContinue;
}

int CGameMain::CommandZapRun() {
  m_zap.active = 1;
  m_zapDisplay.running = 1;
  m_zapDisplay.hovered = -1;
  m_zapDisplay.appear = 0;
  for (int& slide : m_zapDisplay.slide) slide = kZapSlideStart;
  return kStepChoice;
}

int CGameMain::CommandZapEnd() {
  m_zap.active = 0;
  m_zapDisplay.running = 0;
  for (int& slide : m_zapDisplay.slide) slide = 0;
  return kStepChoice;
}

int CGameMain::CommandTarotAdd() {
  const int kind = EvalArgument(GetArgument(0));
  const bool scriptForm = !IsEmpty(GetArgument(4));
  // The script form adds the script before the label.
  const char* second = scriptForm ? GetArgument(4) : nullptr;
  if (!SetTarotEntry(kind, GetArgument(3), second, GetArgument(1), EvalArgument(GetArgument(2)))) {
    ReportBadIndex("TarotAdd", kind);
  }
  return kStepContinue;
}

int CGameMain::CommandTarotDel() {
  ClearTarotEntry(-1);
  return kStepContinue;
}

int CGameMain::CommandTarotRun() {
  OpenTarot();
  return kStepChoice;
}
