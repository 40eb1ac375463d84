/*
 * Lays out and paints a message box into a 32-bit pixel buffer, and answers which button a point,
 * a default flag or Escape means. The text is cut into measured characters, broken into lines, and
 * the widths of lines and buttons then settle the size of the box. Only after that is the buffer
 * allocated and painted. The areas recorded while painting are what hit testing reads later, so a
 * picture must be rendered before a point is looked up in it.
 */
#include "platform/window/MessageBoxPicture.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Cp932.h"
#include "platform/gdi/GdiText.h"
#include "platform/window/Window.h"

namespace platform::internal {

namespace {

constexpr UINT kTypeMask = 0x0000000F;
// These bits hold the default button's index, counted from 0 once shifted down by 8.
constexpr UINT kDefaultMask = 0x00000F00;
constexpr int kCellHeight = 16;
constexpr int kLineGap = 4;

LOGFONTA BoxFont() {
  LOGFONTA lf{};
  lf.lfHeight = kCellHeight;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  // The copy checks no bound: the name and its NUL must fit in lfFaceName.
  std::strcpy(lf.lfFaceName, u8"ＭＳ ゴシック"_sj);
  return lf;
}

// One character of the text: its bytes and its advance in the box's font.
struct Piece {
  // A byte offset into the caller's text, not a character count; the text must outlive the pieces.
  size_t at;
  size_t size;
  int advance;
};

// The text cut into characters; a lead byte without its trail byte is left out, as the text
// drawing does. A null text is empty.
std::vector<Piece> Pieces(const LOGFONTA& font, const char* text, bool* fontOk) {
  std::vector<Piece> pieces;
  *fontOk = true;
  if (text == nullptr) return pieces;
  size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    size_t size = cp932::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    // Only a lead byte at the very end gets here, since its size of 2 would pass the terminator.
    if (i + size > length) break;
    int advance = 0;
    // Line breaks stay in the list with an advance of 0, unmeasured, because BreakLines looks for
    // them there.
    if (text[i] != '\n' && text[i] != '\r') {
      gdi::TextLine line;
      // Without a canvas the call only measures. One failure marks the whole text, though the loop
      // goes on.
      if (gdi::DrawText(font, text + i, static_cast<int>(size), nullptr, 0, 0, 0, false, &line)) {
        advance = line.advance;
      } else {
        *fontOk = false;
      }
    }
    pieces.push_back(Piece{i, size, advance});
    i += size;
  }
  return pieces;
}

// Greedy breaking: a line ends at a newline ("\r\n" counts as one) or before the character
// that would pass kMaxTextWidth, after the line's last space when it has one (the space
// itself is dropped there). A line holds at least one character, so that a glyph wider than
// the line cannot stop the breaking.
std::vector<std::string> BreakLines(const char* text, const std::vector<Piece>& pieces) {
  std::vector<std::string> lines;
  size_t i = 0;
  // Text beyond kMaxLines is dropped without a mark.
  while (i < pieces.size() && lines.size() < MessageBoxPicture::kMaxLines) {
    size_t start = i;
    int width = 0;
    size_t lastSpace = SIZE_MAX;
    size_t end = i;   // one past the line's last character
    size_t next = i;  // where the next line starts
    bool broken = false;
    while (i < pieces.size()) {
      char c = text[pieces[i].at];
      if (c == '\n' || c == '\r') {
        end = i;
        // A newline ends its line and starts none by itself: "a\n" gives one line, while "a\n\nb"
        // gives three, the middle one empty.
        next = i + 1;
        if (c == '\r' && next < pieces.size() && text[pieces[next].at] == '\n') ++next;
        broken = true;
        break;
      }
      if (i > start && width + pieces[i].advance > MessageBoxPicture::kMaxTextWidth) {
        // With advances of 8 and a limit of 40, "ab cdef" overflows at "e": the line becomes "ab"
        // and the next starts at "c", so "c" and "d" are measured again. A space that opens the
        // line is not used, as the line would come out empty.
        if (lastSpace != SIZE_MAX && lastSpace > start) {
          end = lastSpace;
          next = lastSpace + 1;
        } else {
          end = i;
          next = i;
        }
        broken = true;
        break;
      }
      if (c == ' ') lastSpace = i;
      width += pieces[i].advance;
      ++i;
    }
    // The pieces ran out before a break, so the line takes all that is left.
    if (!broken) {
      end = i;
      next = i;
    }
    std::string line;
    for (size_t k = start; k < end; ++k) line.append(text + pieces[k].at, pieces[k].size);
    lines.push_back(line);
    i = next;
  }
  return lines;
}

// Measures without drawing; text that cannot be measured counts as 0 wide.
int Width(const LOGFONTA& font, const std::string& text) {
  gdi::TextLine line;
  if (!gdi::DrawText(font, text.data(), static_cast<int>(text.size()), nullptr, 0, 0, 0, false, &line)) return 0;
  return line.advance;
}

void Fill(const gdi::Canvas& canvas, const gdi::Area& a, BoxColour c) {
  gdi::FillArea(canvas, a.x, a.y, a.width, a.height, c.red, c.green, c.blue);
}

// A frame `thickness` pixels wide just inside the area.
void Frame(const gdi::Canvas& canvas, const gdi::Area& a, int thickness, BoxColour c) {
  Fill(canvas, {a.x, a.y, a.width, thickness}, c);
  Fill(canvas, {a.x, a.y + a.height - thickness, a.width, thickness}, c);
  Fill(canvas, {a.x, a.y, thickness, a.height}, c);
  Fill(canvas, {a.x + a.width - thickness, a.y, thickness, a.height}, c);
}

COLORREF Ref(BoxColour c) { return RGB(c.red, c.green, c.blue); }

}  // namespace

// The order here is the order on screen, left to right, and the one that focus and default indices
// count in. An unlisted type gets the single OK.
std::vector<MessageBoxButton> ButtonsOf(UINT type) {
  const MessageBoxButton ok{IDOK, "OK"};
  const MessageBoxButton cancel{IDCANCEL, u8"キャンセル"_sj};
  const MessageBoxButton yes{IDYES, u8"はい"_sj};
  const MessageBoxButton no{IDNO, u8"いいえ"_sj};
  switch (type & kTypeMask) {
    case MB_OKCANCEL:
      return {ok, cancel};
    case MB_YESNO:
      return {yes, no};
    case MB_YESNOCANCEL:
      return {yes, no, cancel};
    default:
      return {ok};
  }
}

size_t DefaultIndex(UINT type, size_t buttonCount) {
  // 0x100 gives 1, the second button; with only one button that is out of range and falls back to
  // 0.
  size_t index = (type & kDefaultMask) >> 8;
  return index < buttonCount ? index : 0;
}

// Cancel wins wherever it stands, a lone button answers for itself, and Yes/No gives the default
// button's id. The list must not be empty and the index must lie inside it, as DefaultIndex
// ensures.
int EscapeAnswer(const std::vector<MessageBoxButton>& buttons, size_t defaultIndex) {
  for (const MessageBoxButton& b : buttons) {
    if (b.id == IDCANCEL) return IDCANCEL;
  }
  if (buttons.size() == 1) return buttons[0].id;
  return buttons[defaultIndex].id;
}

gdi::Canvas MessageBoxPicture::AsCanvas() {
  gdi::Canvas canvas;
  // The canvas borrows the buffer: it is stale once the pixels are reassigned or the picture goes.
  canvas.bits = pixels.data();
  canvas.width = width;
  canvas.height = height;
  canvas.pitch = width * 4;
  canvas.layout = gdi::PixelLayout::kBgrx32;
  return canvas;
}

int MessageBoxPicture::ButtonAt(int x, int y) const {
  for (size_t i = 0; i < buttonAreas.size(); ++i) {
    const gdi::Area& a = buttonAreas[i];
    // The right and bottom edges are outside: a button at 10 that is 80 wide takes x from 10 to
    // 89. Gaps between buttons answer -1.
    if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) return static_cast<int>(i);
  }
  return -1;
}

bool RenderMessageBox(const char* text, UINT type, size_t focus, MessageBoxPicture* out) {
  *out = MessageBoxPicture{};
  const LOGFONTA font = BoxFont();
  bool fontOk = true;
  std::vector<Piece> pieces = Pieces(font, text, &fontOk);
  // When the font fails, the box keeps its buttons but shows no text, and the result is false.
  if (!fontOk) pieces.clear();
  // A null text is not read here, because it has no pieces.
  out->lines = BreakLines(text, pieces);
  out->buttons = ButtonsOf(type);
  out->focus = focus < out->buttons.size() ? focus : 0;

  constexpr int kMargin = MessageBoxPicture::kMargin;
  int textWidth = 0;
  for (const std::string& line : out->lines) textWidth = std::max(textWidth, Width(font, line));
  std::vector<int> buttonWidths;
  int buttonsWidth = 0;
  for (const MessageBoxButton& b : out->buttons) {
    int w = std::max(MessageBoxPicture::kMinButtonWidth, Width(font, b.label) + 2 * kMargin);
    buttonWidths.push_back(w);
    buttonsWidth += w;
  }
  // ButtonsOf gives at least one button, so the subtraction cannot wrap.
  buttonsWidth += MessageBoxPicture::kButtonGap * static_cast<int>(out->buttons.size() - 1);
  out->width = std::max({MessageBoxPicture::kMinWidth, textWidth + 2 * kMargin, buttonsWidth + 2 * kMargin});
  int lineCount = static_cast<int>(out->lines.size());
  // Gaps lie only between lines: three lines take 3 * 16 + 2 * 4 = 56 pixels.
  int textHeight = lineCount > 0 ? lineCount * kCellHeight + (lineCount - 1) * kLineGap : 0;
  // Without text its lower margin goes too, leaving one margin above the buttons.
  int buttonTop = kMargin + textHeight + (lineCount > 0 ? kMargin : 0);
  out->height = buttonTop + MessageBoxPicture::kButtonHeight + kMargin;
  // The buffer must have its final size before AsCanvas takes its address.
  out->pixels.assign(static_cast<size_t>(out->width) * out->height * 4, 0);

  gdi::Canvas canvas = out->AsCanvas();
  Fill(canvas, {0, 0, out->width, out->height}, kBoxFace);
  bool drawn = fontOk;
  for (int i = 0; i < lineCount; ++i) {
    const std::string& line = out->lines[static_cast<size_t>(i)];
    gdi::Area area{kMargin, kMargin + i * (kCellHeight + kLineGap), Width(font, line), kCellHeight};
    out->lineAreas.push_back(area);
    gdi::TextLine drawnLine;
    // The drawing stands left of the &&, so later lines are still painted after one has failed.
    drawn = gdi::DrawText(font, line.data(), static_cast<int>(line.size()), &canvas, area.x, area.y, Ref(kBoxInk),
                          false, &drawnLine) && drawn;
  }
  // The buttons sit in one row, centred under the text.
  int x = (out->width - buttonsWidth) / 2;
  for (size_t i = 0; i < out->buttons.size(); ++i) {
    gdi::Area area{x, buttonTop, buttonWidths[i], MessageBoxPicture::kButtonHeight};
    out->buttonAreas.push_back(area);
    Fill(canvas, area, kButtonFace);
    bool focused = i == out->focus;
    // Focus shows in both the thickness and the colour of the frame, which grows inwards and
    // leaves the click area unchanged.
    Frame(canvas, area, focused ? 2 : 1, focused ? kFocusFrame : kButtonFrame);
    const char* label = out->buttons[i].label;
    int labelWidth = Width(font, label);
    gdi::TextLine drawnLine;
    drawn = gdi::DrawText(font, label, static_cast<int>(std::strlen(label)), &canvas,
                          area.x + (area.width - labelWidth) / 2, area.y + (area.height - kCellHeight) / 2,
                          Ref(kBoxInk), false, &drawnLine) && drawn;
    x += area.width + MessageBoxPicture::kButtonGap;
  }
  return drawn;
}

}  // namespace platform::internal
