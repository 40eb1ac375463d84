// The 3-D snow: a task that runs a private list of flake tasks through a transform built from
// two vectors (a position and a rotation), ticking their update phase every 32 ms and their
// draw phase every frame. Nothing in the game adds flakes or lists the task yet; flakes are
// CSnowFlake tasks handed over with AddFlake.
#pragma once

#include <memory>

#include "framework/task/CTask.h"
#include "framework/task/CTaskList.h"
#include "framework/util/CMatrix4.h"
#include "framework/util/CVector3.h"
#include "platform/base/Types.h"
#include "scene/effect/CSnowFlake.h"

class CDirectDrawSurface;

class CSnowEffect : public CTask {
 public:
  static constexpr DWORD kTick = 32;

  CSnowEffect();
  ~CSnowEffect() override;
  CSnowEffect(const CSnowEffect&) = delete;
  CSnowEffect& operator=(const CSnowEffect&) = delete;

  // The flake joins the private list at the flake priority; the list owns it from now on and
  // deletes it once it is ended. 0 added, else CTaskList::AddTask's refusal (the flake is
  // then deleted).
  int AddFlake(std::unique_ptr<CSnowFlake> flake);
  // The next ticks end up to `count` flakes that are not kept, from the head of the list.
  void RemoveFlakes(int count) { m_toRemove = count > 0 ? count : 0; }
  void SetActive(int flag) { m_active = flag ? 1 : 0; }
  void SetPosition(const CVector3& v) { m_vectors[0] = v; }
  void SetRotation(const CVector3& v) { m_vectors[1] = v; }
  void SetSurface(CDirectDrawSurface* surface) { m_surface = surface; }

  int IsActive() const { return m_active; }
  const CVector3& GetVector(int index) const { return m_vectors[index < 0 || index > 2 ? 0 : index]; }
  const CMatrix4& GetTransform() const { return m_transform; }
  CDirectDrawSurface* GetSurface() const { return m_surface; }
  int GetToRemove() const { return m_toRemove; }
  // The three scale values the flakes may use (10 each).
  float GetValue(int index) const { return m_values[index < 0 || index > 2 ? 0 : index]; }
  // Flakes listed and not ended.
  int CountFlakes();

  void OnUpdate();

 private:
  int m_active = 1;
  CTaskList m_flakes;
  CVector3 m_vectors[3] = {CVector3(), CVector3(0.0f, 0.0f, -2.0f), CVector3()};
  CMatrix4 m_transform;
  CDirectDrawSurface* m_surface = nullptr;
  float m_values[3] = {10.0f, 10.0f, 10.0f};
  DWORD m_lastTick = 0;
  int m_toRemove = 0;
};
