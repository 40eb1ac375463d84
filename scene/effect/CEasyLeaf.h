// Falling leaves: up to 1999 leaves, each a frame of one of the sprite sheets, turning as it
// falls and drawn rotated and scaled by its depth, far leaves first so near ones cover them.
#pragma once

#include "platform/base/Types.h"
#include "scene/effect/CEasyDepthWeather.h"
#include "scene/effect/WeatherRecord.h"

class CEasyLeaf : public CEasyDepthWeather {
 public:
  static constexpr int kScriptFirstPercent = 50;
  static constexpr int kScriptDrawPercent = 80;
  static constexpr double kScriptSpin = 0.2;
  static constexpr int kFloor = 768;
  // Spin angles count 1024 steps to a turn.
  static constexpr double kTurn = 1024.0;
  static constexpr int kBands = 10;

  // One sheet: frames side by side, each shown for `delay` frames (plus a random 0..2).
  struct SpriteEntry {
    int width = 64;
    int height = 64;
    int frames = 1;
    int delay = 0;
  };

  struct Leaf {
    int active = 0;
    double x = 0.0, y = 0.0;
    double drift = 0.0;  // depth per frame
    double depth = 0.0;
    double speedFactor = 0.0;
    int index = 0;  // sprite 0..2
    int direction = 0;
    int size = 0;
    int startDelay = 0;
    double spinSpeed = 0.0;
    double spinAngle = 0.0;  // 0..1023
    int frame = 0;
    int frameCount = 1;
    int frameTick = 0;
    int frameDelay = 0;
  };

  CEasyLeaf();

  int Start(CDirectDrawSurface* target, DWORD priority, int prefill, int visible);
  // As for the other weather; also sets every sprite entry back to 64 x 64, one frame, no delay.
  void Reset(CDirectDrawSurface* target, int prefill);
  // One sheet entry: 1 stored; 0 refused (an index outside 0..4 or fewer than one frame).
  // Leaves take the entry of their sprite when they are spawned.
  int SetSprite(int index, int frameWidth, int frameHeight, int frameCount, int frameDelay);
  // Steps of a turn per frame; a value that is not finite is refused. 1 stored, 0 refused.
  int SetSpin(double spin);
  // Every setter's limits apply; the ground line goes on at y 300.
  void SetParams(int count, int direction, double speed, int spread, int firstPercent, int drawPercent, double drift,
                 double spin);
  // The script's leaves from a weather record's group.
  void SetFromRecord(const WeatherEffectRecord& record);
  // The script's three sheets on sprites 0 to 2, after the pictures are loaded.
  void SetScriptSprites();

  double GetSpin() const { return m_spin; }
  SpriteEntry GetSpriteEntry(int index) const { return m_entries[index < 0 || index >= kSprites ? 0 : index]; }
  const Leaf& GetLeaf(int index) const { return m_leaves[index < 0 || index >= kRecords ? 0 : index]; }

  void OnDraw();

 private:
  void Spawn(Leaf* leaf, int prefill);
  void Step(Leaf* leaf);
  void AimParticles() override;

  double m_spin = kScriptSpin;
  SpriteEntry m_entries[kSprites];
  Leaf m_leaves[kRecords];
  // This frame's drawing order, far band first.
  int m_order[kRecords];
};
