// An emitter system for sprite animations: up to ten emitters, each spawning copies of one of
// ten animation templates, periodically or by chance, into a ring of 100 particles that drift
// with optional friction and play their animation once through its loops. Nothing in the game
// starts or feeds it yet; the operations that fill the templates and the emitters are here so
// that it can be used.
#pragma once

#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CGameTask.h"
#include "scene/effect/CMathTable.h"
#include "scene/object/AnimationState.h"
#include "scene/object/MotionRecord.h"

class CAnimation;

class CEffectObjectManager : public CGameTask {
 public:
  static constexpr int kTemplates = 10;
  static constexpr int kEmitters = 10;
  static constexpr int kParticles = 100;

  struct Emitter {
    int active = 0;
    int x = 0, y = 0;
    int xRange = 1, yRange = 1;  // spawns at x + rand() mod xRange, y + rand() mod yRange
    int mode = 0;                // 0 every `period` updates, 1 by chance
    int counter = 0;
    int period = 1;
    int count = 1;  // mode 0: particles per period; mode 1: the chance out of `period`
    int templateIndex = 0;
    int motion = 0;  // both motion flags 1: the particles get a velocity
    double speed = 0.0;
    int motion2 = 0;
    int frictionX = 0, frictionY = 0;
    int angle = -1;  // degrees; -1 a random one per particle
  };

  struct Particle {
    AnimationState state;
    MotionRecord motion;
  };

  // The player of the animations is the caller's (it only draws and advances here).
  explicit CEffectObjectManager(CAnimation* animation);
  ~CEffectObjectManager() override;

  // Loads template `index` from an animation definition and its sheet: 1, or 0 for an index
  // outside 0..9 or a definition that cannot be read.
  int LoadTemplate(int index, const char* name);
  // Sets emitter `index`: 1, or 0 (nothing changes) for an index outside 0..9, a template
  // outside 0..9, a period or a range below 1, or a speed that is not finite.
  int SetEmitter(int index, const Emitter& emitter);
  void StopEmitter(int index);
  void SetVisible(int flag) { m_visible = flag ? 1 : 0; }
  void SetTarget(CDirectDrawSurface* target) { m_target = target; }

  const Emitter& GetEmitter(int index) const { return m_emitters[Clamp(index, kEmitters)]; }
  const Particle& GetParticle(int index) const { return m_particles[Clamp(index, kParticles)]; }
  AnimationState* GetTemplate(int index) { return index >= 0 && index < kTemplates ? &m_templates[index] : nullptr; }
  CDirectDrawSurface* GetTemplateSheet(int index) {
    return index >= 0 && index < kTemplates ? &m_sheets[index] : nullptr;
  }
  int GetRingPosition() const { return m_ring; }
  int CountLoaded() const;

  void OnUpdate();
  void OnDraw();

 private:
  static int Clamp(int index, int size) { return index < 0 || index >= size ? 0 : index; }
  // One particle from the emitter; false when all 100 slots are in use.
  bool Spawn(const Emitter& e);

  CAnimation* m_animation;
  AnimationState m_templates[kTemplates];
  CDirectDrawSurface m_sheets[kTemplates];
  Emitter m_emitters[kEmitters];
  Particle m_particles[kParticles];
  int m_ring = 0;
  int m_visible = 0;
  CDirectDrawSurface* m_target = nullptr;
  CMathTable m_math;
};
