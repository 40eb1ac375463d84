// The game's fields of a message window, kept in the last 88 bytes of its text record so that
// save files and the backlog carry them with the text: the window position and the window
// style. They are stored little-endian, field by field:
//
//    0 int x                 4 int y                8 char[32] window picture
//   40 int frame off        44 int fade (0..255)   48 red, green, blue; second red, green, blue
//   54 two spare bytes      56 int size[4]         72 int text origin x (also the side margin)
//   76 int text origin y    80 int vertical        84 int alignment (0 left, 1 centre, 2 right)
#pragma once

#include <cstdint>

#include "scene/message/WindowTextState.h"

struct WindowStyle {
  static constexpr int kPictureSize = 32;
  char picture[kPictureSize] = {};
  int frameOff = 0;  // 1: no window picture is drawn
  int fade = 0;      // 0 to 255: the window picture and the text fade by it after a hide or show
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t red2 = 0, green2 = 0, blue2 = 0;
  uint8_t spare[2] = {};
  int sizes[4] = {};  // the first is the cell size given to the message layout
  int originX = 0;
  int originY = 0;
  int vertical = 0;
  int alignment = 0;
};

struct WindowFields {
  int x = 0;
  int y = 0;
  WindowStyle style;
};

namespace window_fields {

constexpr int kSize = WindowTextState::kWindowFieldsSize;
constexpr int kX = 0;
constexpr int kY = 4;
constexpr int kPicture = 8;
constexpr int kFrameOff = 40;
constexpr int kFade = 44;
constexpr int kColour = 48;
constexpr int kSecondColour = 51;
constexpr int kSpare = 54;
constexpr int kSizes = 56;
constexpr int kOriginX = 72;
constexpr int kOriginY = 76;
constexpr int kVertical = 80;
constexpr int kAlignment = 84;

// The fields as the record holds them; the picture name always ends inside its field.
WindowFields Read(const WindowTextState& state);
void Write(const WindowFields& fields, WindowTextState* state);

}  // namespace window_fields
