// The tarot entries the script deals and the tarot screen that picks one of them. Kinds 0 to
// 5 sit in entries 0 to 5; the special kind 6 shares the last entry.
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"

int CGameMain::SetTarotEntry(int kind, const char* first, const char* second, const char* picture, int value) {
  if (kind < 0 || kind > kTarotSpecialKind) return 0;
  const int i = kind == kTarotSpecialKind ? kTarotEntryCount - 1 : kind;
  TarotEntry& entry = m_tarot[i];
  entry = TarotEntry{};
  if (second && second[0] != '\0') {
    CopyCut(entry.script, sizeof entry.script, first);
    CopyCut(entry.label, sizeof entry.label, second);
  } else {
    CopyCut(entry.label, sizeof entry.label, first);
  }
  CopyCut(entry.picture, sizeof entry.picture, picture);
  entry.value = value;
  entry.kind = kind;
  return 1;
}

int CGameMain::ClearTarotEntry(int i) {
  if (i == -1) {
    for (TarotEntry& entry : m_tarot) entry = TarotEntry{};
    return 1;
  }
  TarotEntry* entry = GetTarotEntry(i);
  if (!entry) return 0;
  *entry = TarotEntry{};
  return 1;
}

TarotEntry* CGameMain::GetTarotEntry(int i) { return (i >= 0 && i < kTarotEntryCount) ? &m_tarot[i] : nullptr; }

// The result counts the entries from 1; the special card always answers 1. A jump that fails
// records nothing, so the screen that stays open is not taken for a pick.
int CGameMain::JumpTarot(int i) {
  const TarotEntry* entry = GetTarotEntry(i);
  if (!entry) return 0;
  if (!JumpTo(entry->script, entry->label)) return 0;
  m_tarotResult = entry->kind == kTarotSpecialKind ? 1 : i + 1;
  return 1;
}

void CGameMain::DrawGamePicture(CDirectDrawSurface* target) {
  DrawScene(target, 1, 1);
  DrawZoomObjects(target);
}

int CGameMain::OpenTarot() {
  if (!IsListed()) return 0;
  CTarot::Hooks hooks;
  hooks.jump = [this](int entry) { return JumpTarot(entry); };
  hooks.gamePicture = [this](CDirectDrawSurface* target) { DrawGamePicture(target); };
  if (!m_tarotScreen.Start<&CGameMain::OnTarotClosed>(m_tarot, this, hooks)) return 0;
  End();
  return 1;
}

void CGameMain::OnTarotClosed() {
  CGameTask::Start(kPriority);
  m_leftClick = kIdle;
}
