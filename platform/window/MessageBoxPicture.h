// Inside the platform: what a message box holds and how it looks (platform/window/
// MessageBoxPicture.cpp). The box window (platform/window/WindowMessageBox.cpp) shows this
// picture as it stands; tests compare a screenshot of the window with it.
//
// The text is drawn in the game's gothic face through the platform's own text, so that a box
// reads as Japanese whatever the desktop's fonts; lines break at a newline and where the next
// character would pass the widest line, after a space when the line has one.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/gdi/GdiCanvas.h"

namespace platform::internal {

struct MessageBoxButton {
  int id;
  const char* label;  // CP932
};

// The buttons of a box type in the platform's order; an unknown type is an OK box.
std::vector<MessageBoxButton> ButtonsOf(UINT type);
// MB_DEFBUTTONn picks the nth button; one beyond the box's buttons falls back to the first.
size_t DefaultIndex(UINT type, size_t buttonCount);
// What closing the box without a button means: Cancel where there is one, else OK in an
// OK box, else the default button (a yes/no box has no way out but its buttons).
int EscapeAnswer(const std::vector<MessageBoxButton>& buttons, size_t defaultIndex);

struct MessageBoxPicture {
  static constexpr int kMargin = 16;
  static constexpr int kMaxTextWidth = 480;
  static constexpr int kMaxLines = 24;  // the rest of a longer text is left out
  static constexpr int kButtonHeight = 26;
  static constexpr int kMinButtonWidth = 88;
  static constexpr int kButtonGap = 8;
  static constexpr int kMinWidth = 200;

  int width = 0;
  int height = 0;
  std::vector<BYTE> pixels;  // blue, green, red, unused; rows of width * 4 bytes, top first
  // The text's lines (CP932) and where each is drawn (the top-left of its cells).
  std::vector<std::string> lines;
  std::vector<gdi::Area> lineAreas;
  std::vector<MessageBoxButton> buttons;
  std::vector<gdi::Area> buttonAreas;
  size_t focus = 0;  // the button Enter presses, drawn with the marked frame

  gdi::Canvas AsCanvas();
  // Which button lies under (x, y) of the picture; -1 for none.
  int ButtonAt(int x, int y) const;
};

// Lays the box out and draws it with the focus on button `focus` (taken as the first when out
// of range). Text is CP932; null is an empty text. False when no font could be opened: the
// picture then holds the layout of an empty text.
bool RenderMessageBox(const char* text, UINT type, size_t focus, MessageBoxPicture* out);

// The colours of the picture, as red, green, blue.
struct BoxColour {
  BYTE red, green, blue;
};
inline constexpr BoxColour kBoxFace{240, 240, 240};
inline constexpr BoxColour kBoxInk{0, 0, 0};
inline constexpr BoxColour kButtonFace{225, 225, 225};
inline constexpr BoxColour kButtonFrame{173, 173, 173};
inline constexpr BoxColour kFocusFrame{0, 120, 215};

}  // namespace platform::internal
