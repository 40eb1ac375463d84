// Snow: up to 1999 flakes, each one of three flake pictures added onto the target, stretched
// to its size. The speed of a flake jitters from frame to frame.
#pragma once

#include "platform/base/Types.h"
#include "scene/effect/CEasyDepthWeather.h"
#include "scene/effect/WeatherRecord.h"

class CEasySnow : public CEasyDepthWeather {
 public:
  // The percentages the script's snow uses; it passes no drift.
  static constexpr int kScriptFirstPercent = 50;
  static constexpr int kScriptDrawPercent = 20;
  // The bottom of the ground's perspective.
  static constexpr int kFloor = 720;

  struct Flake {
    int active = 0;
    double x = 0.0, y = 0.0;
    double drift = 0.0;  // depth per frame
    double depth = 0.0;
    double speedFactor = 0.0;
    int index = 0;  // flake picture 0..2
    int direction = 0;
    int size = 0;
    int startDelay = 0;
  };

  CEasySnow();

  int Start(CDirectDrawSurface* target, DWORD priority, int prefill, int visible);
  void Reset(CDirectDrawSurface* target, int prefill);
  // Every setter's limits apply; the ground line goes on at y 300.
  void SetParams(int count, int direction, double speed, int spread, int firstPercent, int drawPercent,
                 double drift);
  // The script's snow from a weather record's group.
  void SetFromRecord(const WeatherEffectRecord& record);

  const Flake& GetFlake(int index) const { return m_flakes[index < 0 || index >= kRecords ? 0 : index]; }

  void OnDraw();

 private:
  void Spawn(Flake* flake, int prefill);
  void AimParticles() override;

  Flake m_flakes[kRecords];
};
