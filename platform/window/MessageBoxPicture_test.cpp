/*
 * Renders message boxes into memory and checks the layout that RenderMessageBox reports against
 * the pixels it drew. The helpers reduce pixels to dark ink and count it by area, so the tests
 * need neither a stored image nor a known glyph size. Each rendering test asserts success first,
 * because the checks after it index the picture's lines, areas and pixels. The last test works on
 * the button list alone and draws nothing.
 */
#include "platform/window/MessageBoxPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Cp932.h"
#include "platform/window/Window.h"

namespace {

using platform::internal::MessageBoxPicture;

// All three channels must be dark, so only label and text strokes count: the grey frame (173)
// fails on every channel and the focus frame (0, 120, 215) fails on blue. The point must lie
// inside the picture, as nothing is clipped here.
bool IsInk(const MessageBoxPicture& p, int x, int y) {
  const BYTE* px = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
  return px[0] < 128 && px[1] < 128 && px[2] < 128;
}

int InkIn(const MessageBoxPicture& p, const platform::gdi::Area& a) {
  int n = 0;
  for (int y = a.y; y < a.y + a.height; ++y) {
    for (int x = a.x; x < a.x + a.width; ++x) n += IsInk(p, x, y) ? 1 : 0;
  }
  return n;
}

// The right and bottom edges are exclusive. Slack widens the area sideways only, so ink above or
// below a line is still reported.
bool Inside(const platform::gdi::Area& a, int x, int y, int slack) {
  return x >= a.x - slack && x < a.x + a.width + slack && y >= a.y && y < a.y + a.height;
}

std::string Repeat(const char* piece, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += piece;
  return s;
}

std::string Sj(const char* text) { return std::string(text); }

// Every dark pixel lies in a text line or a button, and every line has ink of its own.
void ExpectInkOnlyInLinesAndButtons(const MessageBoxPicture& p) {
  // An ASSERT that fails in here leaves this helper only; the calling test runs on.
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (!IsInk(p, x, y)) continue;
      bool placed = false;
      // A stroke may reach one pixel past its line's cells to the side; button labels get no such
      // allowance.
      for (const auto& a : p.lineAreas) placed = placed || Inside(a, x, y, 1);
      for (const auto& a : p.buttonAreas) placed = placed || Inside(a, x, y, 0);
      ASSERT_TRUE(placed) << "ink at " << x << "," << y;
    }
  }
  for (size_t i = 0; i < p.lineAreas.size(); ++i) {
    // An empty line, as between two newlines, keeps its area but has nothing to draw.
    if (!p.lines[i].empty()) {
      EXPECT_GT(InkIn(p, p.lineAreas[i]), 0) << "line " << i;
    }
  }
}

TEST(MessageBoxPicture, ALongLineWrapsGreedilyWithinTheWidestLine) {
  const std::string text = Repeat(u8"あ"_sj, 70);
  MessageBoxPicture p;
  ASSERT_TRUE(platform::internal::RenderMessageBox(text.c_str(), MB_OK, 0, &p));
  ASSERT_GE(p.lines.size(), 2u);
  std::string joined;
  for (const std::string& line : p.lines) joined += line;
  // With no space or newline in the text, wrapping may neither drop nor repeat a character.
  EXPECT_EQ(joined, text);
  // Each character of this text takes two bytes in CP932, so half the byte count is the number of
  // characters.
  size_t perLine = p.lines[0].size() / 2;
  ASSERT_GT(perLine, 0u);
  int advance = p.lineAreas[0].width / static_cast<int>(perLine);
  // Proves the division left no remainder, so advance is the true cell width. With 16-pixel cells,
  // say, 30 characters fill 480 and the 70 wrap as 30, 30 and 10.
  EXPECT_EQ(advance * static_cast<int>(perLine), p.lineAreas[0].width);
  // As many as fit, and not one more.
  EXPECT_LE(p.lineAreas[0].width, MessageBoxPicture::kMaxTextWidth);
  EXPECT_GT(p.lineAreas[0].width + advance, MessageBoxPicture::kMaxTextWidth);
  // The last line is left out of the loop, since it holds whatever remains.
  for (size_t i = 0; i + 1 < p.lines.size(); ++i) EXPECT_EQ(p.lines[i].size(), perLine * 2) << "line " << i;
  // The text sets the width here because it is wider than the one button and than kMinWidth.
  EXPECT_EQ(p.width, p.lineAreas[0].width + 2 * MessageBoxPicture::kMargin);
  // The lines go down the box without touching.
  for (size_t i = 1; i < p.lineAreas.size(); ++i) {
    EXPECT_EQ(p.lineAreas[i].x, p.lineAreas[0].x);
    EXPECT_GE(p.lineAreas[i].y, p.lineAreas[i - 1].y + p.lineAreas[i - 1].height);
  }
  ExpectInkOnlyInLinesAndButtons(p);
}

TEST(MessageBoxPicture, LinesBreakAtNewlinesAndAfterSpacesNeverInsideACharacter) {
  struct Case {
    std::string text;
    std::vector<std::string> want;  // empty: only the checks below
  };
  const Case cases[] = {
      {Sj(u8"一行目\r\n二行目\nthree"_sj), {Sj(u8"一行目"_sj), Sj(u8"二行目"_sj), "three"}},
      {"a\n\nb", {"a", "", "b"}},
      {Repeat("word ", 59) + "word", {}},
      // Trail bytes that look like ASCII ("\\" is 0x5C, "@" 0x40): never a break between them.
      {Repeat(u8"表ソ@"_sj, 60), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MessageBoxPicture p;
    ASSERT_TRUE(platform::internal::RenderMessageBox(c.text.c_str(), MB_OK, 0, &p));
    // The cases without a wanted list depend on the font's width for their breaks, so only the
    // rules below apply to them.
    if (!c.want.empty()) {
      EXPECT_EQ(p.lines, c.want);
    }
    for (size_t i = 0; i < p.lines.size(); ++i) {
      const std::string& line = p.lines[i];
      EXPECT_LE(p.lineAreas[i].width, MessageBoxPicture::kMaxTextWidth);
      EXPECT_EQ(line.find('\n'), std::string::npos);
      for (size_t k = 0; k < line.size(); ++k) {
        // Steps over characters as CP932 does, two bytes after a lead byte, so a trail byte is
        // never taken for a character of its own.
        if (cp932::IsLeadByte(static_cast<unsigned char>(line[k]))) {
          ASSERT_LT(k + 1, line.size()) << "a lead byte ends line " << i;
          ++k;
        }
      }
      if (c.text.rfind("word", 0) == 0) {
        // Whole words only: the breaking space is dropped.
        EXPECT_EQ(line.substr(0, 4), "word");
        // A line of n words has 5n - 1 bytes: "word word" is 9, which leaves 4. A kept trailing
        // space would make it 10 and leave 0.
        EXPECT_EQ(line.size() % 5, 4u) << line;
      }
    }
    ExpectInkOnlyInLinesAndButtons(p);
  }
}

TEST(MessageBoxPicture, AnEndlessTextStopsAtTheLastLineAndANullTextHasNone) {
  std::string huge = Repeat(u8"長"_sj, 20000);
  huge += '\x82';  // a lone lead byte at the end
  MessageBoxPicture p;
  ASSERT_TRUE(platform::internal::RenderMessageBox(huge.c_str(), MB_OK, 0, &p));
  EXPECT_EQ(p.lines.size(), static_cast<size_t>(MessageBoxPicture::kMaxLines));
  EXPECT_LT(p.height, 1000);
  MessageBoxPicture empty;
  ASSERT_TRUE(platform::internal::RenderMessageBox(nullptr, MB_OK, 0, &empty));
  EXPECT_TRUE(empty.lines.empty());
  ASSERT_EQ(empty.buttonAreas.size(), 1u);
  // One button at its minimum of 88 and two margins of 16 need only 120, so the minimum width of
  // 200 decides.
  EXPECT_EQ(empty.width, MessageBoxPicture::kMinWidth);
  // Rows follow each other without padding, four bytes a pixel.
  EXPECT_EQ(empty.pixels.size(), static_cast<size_t>(empty.width) * empty.height * 4);
}

TEST(MessageBoxPicture, ButtonsSitCentredInOneRowUnderTheTextWithTheFocusMarked) {
  struct Case {
    UINT type;
    std::vector<int> ids;
    size_t focus;
  };
  // The last case asks for a third button in a box of two, which falls back to index 0.
  const Case cases[] = {
      {MB_OK, {IDOK}, 0},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, 1},
      {MB_YESNO, {IDYES, IDNO}, 0},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, 2},
      {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, 0},
  };
  const std::string text = Sj(u8"セーブしますか？\nSave?"_sj);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    size_t focus = platform::internal::DefaultIndex(c.type, c.ids.size());
    EXPECT_EQ(focus, c.focus);
    MessageBoxPicture p;
    ASSERT_TRUE(platform::internal::RenderMessageBox(text.c_str(), c.type, focus, &p));
    ASSERT_EQ(p.buttons.size(), c.ids.size());
    ASSERT_EQ(p.buttonAreas.size(), c.ids.size());
    const platform::gdi::Area& lastLine = p.lineAreas.back();
    const auto& first = p.buttonAreas.front();
    const auto& last = p.buttonAreas.back();
    int leftGap = first.x;
    int rightGap = p.width - (last.x + last.width);
    // An odd remainder cannot be halved: 201 spare pixels give 100 and 101.
    EXPECT_LE(std::abs(leftGap - rightGap), 1);
    EXPECT_GE(leftGap, MessageBoxPicture::kMargin);
    for (size_t i = 0; i < p.buttonAreas.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& a = p.buttonAreas[i];
      EXPECT_EQ(p.buttons[i].id, c.ids[i]);
      EXPECT_EQ(a.y, first.y);
      EXPECT_GE(a.y, lastLine.y + lastLine.height);
      EXPECT_LE(a.y + a.height, p.height - MessageBoxPicture::kMargin);
      EXPECT_GE(a.width, MessageBoxPicture::kMinButtonWidth);
      if (i > 0) {
        const auto& b = p.buttonAreas[i - 1];
        EXPECT_EQ(a.x, b.x + b.width + MessageBoxPicture::kButtonGap);
      }
      EXPECT_GT(InkIn(p, a), 0) << "no label";
      EXPECT_EQ(p.ButtonAt(a.x + a.width / 2, a.y + a.height / 2), static_cast<int>(i));
      // The frame: the focus colour two pixels wide on the focused button, one grey pixel
      // on the others.
      auto want = i == focus ? platform::internal::kFocusFrame : platform::internal::kButtonFrame;
      // Read at half the button's height, clear of the top and bottom frame. Inset 0 has the frame
      // colour on every button, inset 1 on the focused one only.
      for (int inset : {0, 1}) {
        BYTE r, g, b;
        platform::gdi::ReadPixel(p.AsCanvas(), a.x + inset, a.y + a.height / 2, &r, &g, &b);
        bool frame = r == want.red && g == want.green && b == want.blue;
        EXPECT_EQ(frame, inset == 0 || i == focus) << "inset " << inset;
      }
    }
    EXPECT_EQ(p.ButtonAt(0, 0), -1);
    EXPECT_EQ(p.ButtonAt(first.x - 1, first.y), -1);
    // Moving the focus redraws the buttons and nothing else.
    MessageBoxPicture moved;
    // Wraps round to the first button. A box with one button gives 0 again, so both pictures must
    // then be identical, as the check on changed expects.
    size_t other = (focus + 1) % c.ids.size();
    ASSERT_TRUE(platform::internal::RenderMessageBox(text.c_str(), c.type, other, &moved));
    ASSERT_EQ(moved.pixels.size(), p.pixels.size());
    int changed = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        size_t at = (static_cast<size_t>(y) * p.width + x) * 4;
        // Compares blue, green and red; the fourth byte carries no colour and is ignored.
        if (std::equal(&p.pixels[at], &p.pixels[at] + 3, &moved.pixels[at])) continue;
        ++changed;
        bool inButton = p.ButtonAt(x, y) >= 0;
        ASSERT_TRUE(inButton) << "changed at " << x << "," << y;
      }
    }
    EXPECT_EQ(changed > 0, other != focus);
  }
}

TEST(MessageBoxPicture, TheEscapeAnswerIsCancelThenOkThenTheDefault) {
  struct Case {
    UINT type;
    int want;
  };
  // The third case shows the order of the rules: its default button is No, yet Cancel wins. The
  // last two have neither Cancel nor an OK box, so the answer follows MB_DEFBUTTON.
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDCANCEL},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
  };
  for (const Case& c : cases) {
    auto buttons = platform::internal::ButtonsOf(c.type);
    EXPECT_EQ(platform::internal::EscapeAnswer(buttons, platform::internal::DefaultIndex(c.type, buttons.size())),
              c.want)
        << c.type;
  }
}

}  // namespace
