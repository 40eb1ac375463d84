// What rain, snow and leaves share: a task at the weather priority whose draw phase moves and
// draws the particles onto a borrowed target, the common direction with its random spread, and
// the spawning line. Particles enter on a 1400-pixel line across their direction, 600 pixels
// behind the middle of the 800 x 600 screen, whatever the target's size; every blit clips to
// the target, so a smaller target shows the part of the weather that falls on it.
//
// Every random number comes from crt::rand in a fixed order, so one seed gives one sequence of
// frames.
#pragma once

#include "framework/task/CGameTask.h"
#include "platform/base/Types.h"
#include "scene/effect/CMathTable.h"

class CAlphaPlane;
class CDirectDrawSurface;

class CEasyWeather : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0xA0000000u;
  // The particle records; at most kMaxCount of them are in use.
  static constexpr int kRecords = 2000;
  static constexpr int kMaxCount = 1999;
  static constexpr int kMaxSpread = 360;
  // The spawning line and the box outside which a particle is recycled.
  static constexpr int kLineLength = 1400;
  static constexpr int kBehind = 600;
  static constexpr double kLeft = -800.0, kTop = -800.0, kRight = 1600.0, kBottom = 1400.0;

  // Ends the task; the particles stay as they are until the next start. 1 always.
  int Stop();

  // Particles in use, clamped to 0..kMaxCount.
  void SetCount(int count);
  // The base direction in degrees, folded into 0..359; moves the spawning line and gives each
  // particle in use a new direction within the spread.
  void SetDirection(int degrees);
  // The random spread in degrees, clamped to 1..kMaxSpread.
  void SetSpread(int degrees);
  void SetVisible(int flag) { m_visible = flag ? 1 : 0; }
  void SetTarget(CDirectDrawSurface* target) { m_target = target; }
  // Null: no mask. With a mask the particles leave the masked pixels alone.
  void SetMask(const CAlphaPlane* mask) { m_mask = mask; }

  int GetCount() const { return m_count; }
  int GetDirection() const { return m_direction; }
  int GetSpread() const { return m_spread; }
  int IsVisible() const { return m_visible; }
  CDirectDrawSurface* GetTarget() const { return m_target; }
  const CAlphaPlane* GetMask() const { return m_mask; }
  CMathTable::Polar GetSpawnOrigin() const { return m_origin; }
  CMathTable::Polar GetSpawnStep() const { return m_step; }
  CMathTable::Polar GetMotionUnit() const { return m_unit; }

  const CMathTable& GetMathTable() const { return m_math; }

  // A double made an int for a pixel position or a size: toward zero, and held within a range
  // that no blit arithmetic can overflow (a particle that far out is off every surface).
  static int Truncate(double v);

 protected:
  CEasyWeather(const char* className, const char* description, int count, int direction, int spread);

  // A start delay of rand() mod 800 frames.
  static int StartDelay();
  // A point of the spawning line (x, y), and in prefill mode the distance along the direction.
  void SpawnPosition(int prefill, double* x, double* y) const;
  // A particle's own direction: the base plus rand() mod spread.
  int ParticleDirection() const;
  static bool Outside(double x, double y) { return x < kLeft || y < kTop || x > kRight || y > kBottom; }

  // Gives every particle in use a new direction (SetDirection).
  virtual void AimParticles() = 0;

  CMathTable m_math;
  int m_count;
  int m_direction = 0;
  int m_spread;
  int m_visible = 0;
  CDirectDrawSurface* m_target = nullptr;
  const CAlphaPlane* m_mask = nullptr;

 private:
  // The spawning line and the motion unit of the current direction.
  void AimLine();

  CMathTable::Polar m_origin;
  CMathTable::Polar m_step;
  CMathTable::Polar m_unit;
};
