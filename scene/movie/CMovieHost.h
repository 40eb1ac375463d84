// What the movie task needs of the game without knowing it: the game's folder and files, the
// movie switch, and whether the yes/no dialog is up. The game owns one and hands it to the
// movie task before the first Play.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

class CDirectDrawSurface;

class CMovieHost {
 public:
  virtual ~CMovieHost() = default;
  // The game's base folder: CP932, "\" separators, ending with "\".
  virtual std::string GetBaseFolder() = 0;
  // 0 when the player switched movies off.
  virtual int IsMovieEnabled() = 0;
  // The bytes of the picture that heads every disguised movie: 1, or 0 when it cannot be read
  // (then no disguised movie can be played).
  virtual int ReadDisguiseKey(std::vector<BYTE>* bytes) = 0;
  // A picture of the game's files into `surface`, as the game's own picture loader answers.
  virtual int LoadSurface(CDirectDrawSurface* surface, const char* file) = 0;
  // 1 as long as the yes/no dialog runs: no click skips a movie then.
  virtual int IsDialogRunning() = 0;
};
