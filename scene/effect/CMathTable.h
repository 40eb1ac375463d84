// Sine and cosine by whole degrees for the weather effects. The table's radians are
// i x 3.14 / 180, not i x pi / 180: the paths of the particles, and so every frame a player
// saw, follow that rounded constant, so it is kept.
#pragma once

class CMathTable {
 public:
  static constexpr int kEntries = 360;

  struct Polar {
    double x = 0.0;
    double y = 0.0;
  };

  CMathTable();

  // Any angle into 0..359: 360 and more modulo 360, negative ones counted back from 360.
  static int FoldAngle(int degrees);
  // (radius x sin, radius x cos) of the folded angle: 0 degrees points down the screen, 90 to
  // the right.
  Polar GetPolar(int degrees, double radius) const;
  double GetEntry(int index) const { return m_radians[FoldAngle(index)]; }

 private:
  double m_radians[kEntries];
  double m_sine[kEntries];
  double m_cosine[kEntries];
};
