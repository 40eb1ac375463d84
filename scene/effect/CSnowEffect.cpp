/*
 * Drives a private list of flakes from OnUpdate: the transform is rebuilt first, then the phases
 * run, and last the flakes to be thinned out are marked as ended.
 */
#include "scene/effect/CSnowEffect.h"

#include "framework/util/GetTime.h"

CSnowEffect::CSnowEffect() {
  SetName("CSnowEffect");
  SetHandler<&CSnowEffect::OnUpdate>(0);
  m_transform.Identity();
}

CSnowEffect::~CSnowEffect() { m_flakes.RemoveAll(); }

int CSnowEffect::AddFlake(std::unique_ptr<CSnowFlake> flake) {
  if (!flake) return 1;
  // The unique_ptr still owns the flake here, so a refusal deletes it on return; ownership passes
  // on only after success.
  int result = m_flakes.AddTask(flake.get(), CSnowFlake::kPriority);
  if (result != 0) return result;
  flake.release()->SetOwned(1);
  return 0;
}

int CSnowEffect::CountFlakes() {
  int n = 0;
  for (CTask* t = m_flakes.GetHead()->GetNext(); t && t != m_flakes.GetTail(); t = t->GetNext()) {
    n += t->IsKilled() ? 0 : 1;
  }
  return n;
}

void CSnowEffect::OnUpdate() {
  if (!m_active) return;
  m_transform.Identity();
  m_transform.Translate(-m_vectors[0]);
  m_transform.Rotate(-m_vectors[1]);
  m_flakes.Lock();
  DWORD now = GetTime();
  // The unsigned difference stays right when the tick counter wraps past zero.
  if (now - m_lastTick < kTick) {
    m_flakes.RunPhase(1);
  } else {
    // Late ticks are not made up: after 100 ms one update runs, not three.
    m_lastTick = now;
    m_flakes.RunPhase(0);
    m_flakes.RunPhase(1);
  }
  m_flakes.Unlock();
  // Only flakes are ever listed here (AddFlake is the one way in).
  for (CTask* t = m_flakes.GetHead()->GetNext(); t && t != m_flakes.GetTail() && m_toRemove > 0; t = t->GetNext()) {
    if (t->GetPriority() != CSnowFlake::kPriority || t->IsKilled()) continue;
    if (static_cast<CSnowFlake*>(t)->GetKeep() == 0) {
      t->SetKill(1);
      m_toRemove -= 1;
    }
  }
}
