// What every object surface shares: the loader over the game's files, the one sprite
// animation player, the surface bank, and the frame clock of the frame animations. The game
// owns one of each and hands the same set to every surface.
#pragma once

class CAnimation;
class CObjectLoader;
class CSurfaceBank;

// One tick counter and one frame index shared by every frame-animated object: each
// frame-animation draw of any object advances them, so two such objects on screen run at
// twice the speed. Nothing resets them.
struct FrameClock {
  int tick = 0;
  int index = 0;
};

struct ObjectServices {
  CObjectLoader* loader = nullptr;
  CAnimation* animation = nullptr;
  CSurfaceBank* bank = nullptr;
  FrameClock* clock = nullptr;
};
