// What snow and leaves add to the common weather: a depth per particle (0 far, 99 near) that
// sets its size and speed, a drift of that depth, a ground line below which a particle sinks
// out of sight the further the nearer it is, and five sprite pictures.
#pragma once

#include "framework/image/CDirectDrawSurface.h"
#include "scene/effect/CEasyWeather.h"

class CObjectLoader;

class CEasyDepthWeather : public CEasyWeather {
 public:
  static constexpr int kSprites = 5;
  static constexpr int kGroundY = 300;
  // Depths stay below this: the leaves are drawn in bands of ten up to 99, and a particle
  // past the last band would never be drawn or moved again.
  static constexpr double kDepthLimit = 100.0;

  // Pixels per frame; a value that is not finite is refused (the particles could never be
  // recycled). 1 stored, 0 refused.
  int SetSpeed(double speed);
  // Clamped to 1..100.
  void SetFirstPercent(int percent);
  void SetDrawPercent(int percent);
  // Clamped to 0..100 (anything not a number counts as 0).
  void SetDrift(double drift);
  void SetGroundLine(int flag) { m_ground = flag ? 1 : 0; }

  double GetSpeed() const { return m_speed; }
  int GetFirstPercent() const { return m_firstPercent; }
  int GetDrawPercent() const { return m_drawPercent; }
  double GetDrift() const { return m_drift; }
  int GetGroundLine() const { return m_ground; }
  int GetGroundY() const { return m_groundY; }

  // One of the five sprite pictures, or null outside 0..4. The caller loads them.
  CDirectDrawSurface* GetSprite(int index);
  // The named picture through the caller's file layer into sprite `index`: 1 loaded, 0 when
  // the index is outside 0..4 or the picture cannot be had (that sprite is then empty).
  int LoadSprite(int index, CObjectLoader* loader, const char* name);

 protected:
  CEasyDepthWeather(const char* className, const char* description, int count, int direction, int spread);

  struct Depth {
    double drift = 0.0;  // per frame
    double depth = 0.0;
    int index = 0;       // sprite 0..2
    int direction = 0;
  };
  // The depth part of a spawn, in its order of random numbers: the drift, the depth band, the
  // sprite and the direction.
  Depth SpawnDepth() const;
  // depth + drift, held below kDepthLimit.
  static double Drift(double depth, double drift);
  // Whether a particle at y has sunk past the ground line for its depth; `floor` is the
  // bottom of the ground's perspective (768 for leaves, 720 for snow).
  bool BelowGround(double y, double depth, int floor) const;
  // The drawn size in percent: truncate(depth) x drawing percentage / 100 + 1.
  int DrawnSize(double depth) const;
  int FirstSize(double depth) const;
  static bool HasPicture(const CDirectDrawSurface& s) { return s.GetSurface() != nullptr; }

  double m_speed = 0.0;
  int m_firstPercent = 50;
  int m_drawPercent = 80;
  double m_drift = 0.0;
  int m_ground = 1;
  int m_groundY = kGroundY;
  CDirectDrawSurface m_sprites[kSprites];
};
