/*
 * Turns emitter settings into moving sprite particles. OnUpdate decides which emitters fire, and
 * Spawn copies the emitter's template into a free slot with a place, friction and perhaps a
 * velocity. OnDraw moves and draws the slots in use, so motion advances per draw, not per update,
 * and stands still while the manager is hidden or has no target. A slot is in use while its
 * state's loaded is 1.
 */
#include "scene/effect/CEffectObjectManager.h"

#include <cmath>

#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"
#include "scene/effect/CEasyWeather.h"
#include "scene/object/CAnimation.h"
#include "scene/object/CMoveManager.h"

CEffectObjectManager::CEffectObjectManager(CAnimation* animation) : m_animation(animation) {
  SetNames("CEffectObjectManager", u8"CEffectObjectManager::【エフェクト生成クラス】"_sj);
  SetHandler<&CEffectObjectManager::OnUpdate>(0);
  SetHandler<&CEffectObjectManager::OnDraw>(1);
}

CEffectObjectManager::~CEffectObjectManager() {
  for (int i = 0; i < kTemplates; ++i) CAnimation::Clear(&m_templates[i], &m_sheets[i]);
  for (Emitter& e : m_emitters) e = Emitter{};
  for (Particle& p : m_particles) p = Particle{};
}

int CEffectObjectManager::LoadTemplate(int index, const char* name) {
  if (index < 0 || index >= kTemplates || !m_animation || !name) return 0;
  return m_animation->Load(&m_templates[index], &m_sheets[index], name) ? 1 : 0;
}

int CEffectObjectManager::SetEmitter(int index, const Emitter& e) {
  if (index < 0 || index >= kEmitters) return 0;
  // Spawn indexes the templates and sheets with this value unchecked, so it has to be in range
  // before it is stored.
  if (e.templateIndex < 0 || e.templateIndex >= kTemplates) return 0;
  // Each of these is the divisor of a random number.
  if (e.period < 1 || e.xRange < 1 || e.yRange < 1) return 0;
  if (!std::isfinite(e.speed)) return 0;
  m_emitters[index] = e;
  return 1;
}

void CEffectObjectManager::StopEmitter(int index) {
  if (index >= 0 && index < kEmitters) m_emitters[index].active = 0;
}

int CEffectObjectManager::CountLoaded() const {
  int n = 0;
  for (const Particle& p : m_particles) n += p.state.loaded == 1 ? 1 : 0;
  return n;
}

bool CEffectObjectManager::Spawn(const Emitter& e) {
  int slot = -1;
  for (int k = 0; k < kParticles; ++k) {
    // The search starts at the ring position and wraps: from 98 it tries 98, 99, 0, 1 and so on.
    int i = (m_ring + k) % kParticles;
    if (m_particles[i].state.loaded != 1) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return false;
  m_ring = (slot + 1) % kParticles;
  Particle& p = m_particles[slot];
  p.state = m_templates[e.templateIndex];
  // Particles point to the one sheet of their template and hold no picture of their own.
  p.state.sheet = &m_sheets[e.templateIndex];
  p.state.loaded = 1;
  int x = e.x + crt::rand() % e.xRange;
  int y = e.y + crt::rand() % e.yRange;
  // Stays at zero unless both motion flags are 1.
  CMathTable::Polar v;
  if (e.motion == 1 && e.motion2 == 1) {
    // Since -1 asks for a random angle, a fixed direction of -1 degree has to be given as 359.
    int angle = e.angle == -1 ? crt::rand() % 360 : e.angle;
    v = m_math.GetPolar(angle, CEasyWeather::Truncate(e.speed));
  }
  p.motion.frictionX = e.frictionX;
  p.motion.frictionY = e.frictionY;
  CMoveManager::InitMotion(&p.motion, x, y, v.x, v.y);
  return true;
}

void CEffectObjectManager::OnUpdate() {
  for (Emitter& e : m_emitters) {
    if (!e.active) continue;
    if (e.mode == 0) {
      e.counter += 1;
      // With period 3 the first two updates only count; the third resets the counter and spawns.
      if (e.counter < e.period) continue;
      e.counter = 0;
      for (int n = 0; n < e.count && n < kParticles; ++n) {
        // A failed spawn means no slot is free, so the rest of the burst would fail too.
        if (!Spawn(e)) break;
      }
    } else if (e.mode == 1) {
      // At most one particle per update; a count equal to the period or above always passes, 0 or
      // less never does.
      if (crt::rand() % e.period < e.count) Spawn(e);
    }
  }
}

void CEffectObjectManager::OnDraw() {
  if (!m_visible || !m_target || !m_animation) return;
  for (Particle& p : m_particles) {
    if (p.state.loaded != 1) continue;
    // Stepping comes first, so a particle is first drawn one step away from its spawn point.
    CMoveManager::StepMotion(&p.motion);
    p.state.x = CEasyWeather::Truncate(p.motion.x);
    p.state.y = CEasyWeather::Truncate(p.motion.y);
    m_animation->Draw(&p.state, m_target, p.state.x, p.state.y, 1);
  }
}
