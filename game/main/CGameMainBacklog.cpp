// The backlog ring: the texts of the messages read, each with the voice files played while
// it was shown, kept for the backlog screen.
#include <algorithm>
#include <cstring>

#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "platform/base/Cp932.h"
#include "screens/backlog/CHistory.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

const char* GothicFace() {
  static const char* const face = u8"ＭＳ ゴシック"_sj;
  return face;
}

// Game modes in which the backlog screen does not open: the movie gallery's replays (4) and a
// sub-script (6).
constexpr int kModeMovieReplay = 4;
constexpr int kModeSubScript = 6;

}  // namespace

int CGameMain::BacklogRing::Slot(int position) const {
  if (position < 0 || position >= count || count > kMaxFinished) return -1;
  if (count < kMaxFinished) return position;
  return (position + head + 1) % kEntryCount;
}

void CGameMain::ResetTextLayout(int vertical) {
  m_messageLayout.SetVertical(vertical);
  // The face is looked up in the list of the direction just set.
  m_messageLayout.SetFont(GothicFace());
  m_messageLayout.SetAlign(0);
}

int CGameMain::AddBacklog(const WindowTextState* text, const int* separator) {
  BacklogRing& ring = *m_backlog;
  // The head may only ever hold 0..99, but a value from anywhere else must not index past
  // the ring.
  if (ring.head < 0 || ring.head >= BacklogRing::kEntryCount) ring.head = 0;
  WindowTextState& entry = ring.entry[ring.head];
  entry = WindowTextState{};
  ring.separator[ring.head] = 0;
  if (separator) {
    ring.separator[ring.head] = *separator;
  } else if (text) {
    entry = *text;
  }

  entry.vertical = 0;
  WindowFields fields = window_fields::Read(entry);
  fields.x = 0;
  fields.y = 0;
  fields.style.vertical = 0;
  fields.style.alignment = 0;
  window_fields::Write(fields, &entry);
  ResetTextLayout(0);
  m_messageLayout.Relayout(&entry, kBacklogTextSize);
  const int cells = std::clamp(static_cast<int>(entry.count), 0, WindowTextState::kMaxCells);
  for (int k = 0; k < cells; ++k) {
    if (entry.cells[k].y != 0) entry.cells[k].y -= kBacklogLineLift;
  }

  ring.count = std::min(ring.count + 1, static_cast<int>(BacklogRing::kMaxFinished));
  ring.head = (ring.head + 1) % BacklogRing::kEntryCount;
  // The new head collects the voices of the next message: what a wrapped ring left there
  // belongs to an entry long gone and must not be replayed with it.
  std::memset(ring.voice[ring.head], 0, sizeof ring.voice[ring.head]);
  return 1;
}

int CGameMain::SetBacklogVoice(int i, const char* file) {
  if (i < 0 || i >= BacklogRing::kVoiceCount) return 0;
  BacklogRing& ring = *m_backlog;
  char* name = ring.voice[ring.head][i];
  std::memset(name, 0, BacklogRing::kVoiceSize);
  if (file) std::memcpy(name, file, strnlen(file, BacklogRing::kVoiceSize - 1));
  return 1;
}

int CGameMain::GetBacklogVoice(int i, char* destination, size_t size) const {
  if (i < 0 || i >= BacklogRing::kVoiceCount || destination == nullptr || size == 0) return 0;
  const BacklogRing& ring = *m_backlog;
  const char* name = ring.voice[ring.head][i];
  const size_t length = std::min(strnlen(name, BacklogRing::kVoiceSize), size - 1);
  std::memcpy(destination, name, length);
  destination[length] = '\0';
  return length > 0 ? 1 : 0;
}

int CGameMain::ClearWindow(int window) {
  WindowTextState* text = GetWindowText(window);
  if (text == nullptr) return 0;
  if (text->count > 0) {
    AddBacklog(text, nullptr);
    BacklogRing& ring = *m_backlog;
    std::memset(ring.voice[ring.head], 0, sizeof ring.voice[ring.head]);
  }
  text->ClearMessage();
  DrawNamePlate("");
  return 1;
}

void CGameMain::ResetBacklog() { m_backlog = std::make_unique<BacklogRing>(); }

int CGameMain::OpenBacklogScreen() {
  CGameApp* app = GetGameApp();
  if (app == nullptr) return 0;
  if (m_gameMode == kModeMovieReplay || m_gameMode == kModeSubScript) return 0;
  if (!IsListed() || app->GetYesNo().IsOpen()) return 0;
  if (!app->GetHistory().Start<&CGameMain::ResumeAfterBacklog>(this)) return 0;
  End();
  return 1;
}

void CGameMain::ResumeAfterBacklog() { CGameTask::Start(kPriority); }
