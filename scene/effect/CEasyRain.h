// Rain: up to 1999 streaks, each a line lightened toward white. Short streaks are slower and
// brighter, long ones faster and fainter.
#pragma once

#include "platform/base/Types.h"
#include "scene/effect/CEasyWeather.h"
#include "scene/effect/WeatherRecord.h"

class CEasyRain : public CEasyWeather {
 public:
  // The opacity percentage the script's rain uses.
  static constexpr int kScriptOpacity = 30;
  static constexpr int kMinIntensity = 15;

  struct Streak {
    int active = 0;
    double x = 0.0, y = 0.0;
    int length = 0;  // 10..99
    int speedBonus = 0;
    int direction = 0;
    int strength = 0;
    int startDelay = 0;
  };

  CEasyRain();

  // CGameTask::Start's result; the particles are reset onto `target` and `visible` set.
  int Start(CDirectDrawSurface* target, DWORD priority, int prefill, int visible);
  // Stores the target, hides the rain and clears every record; prefill spreads every streak
  // along its path at once, otherwise each waits rand() mod 800 frames.
  void Reset(CDirectDrawSurface* target, int prefill);

  void SetSpeed(int speed) { m_speed = speed; }
  // Clamped to 1..100.
  void SetOpacity(int percent);
  // Every setter's limits apply.
  void SetParams(int count, int direction, int speed, int spread, int opacity);
  // The script's rain from a weather record's group: its power, angle, speed and spread and
  // the opacity kScriptOpacity.
  void SetFromRecord(const WeatherEffectRecord& record);

  int GetSpeed() const { return m_speed; }
  int GetOpacity() const { return m_opacity; }
  const Streak& GetStreak(int index) const { return m_streaks[index < 0 || index >= kRecords ? 0 : index]; }
  // The line's intensity of a streak: (140 - length) x strength / 100, at least kMinIntensity.
  static int Intensity(const Streak& streak);

  void OnDraw();

 private:
  void Spawn(Streak* streak, int prefill);
  void AimParticles() override;

  int m_speed = 0;
  int m_opacity = 30;
  Streak m_streaks[kRecords];
};
