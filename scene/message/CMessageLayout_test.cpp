// Line breaking, kinsoku, icons, ruby, slots and positions of the message layout, on texts
// whose cells and pixels are worked out by hand.
#include "scene/message/CMessageLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Cp932.h"
#include "scene/message/WindowTextStateLayout.h"

namespace {

// A CP932 literal as a string (a helper call: Clang 14 crashes on std::string(u8"..."_sj)
// inside a larger expression).
std::string Sj(const char* s) { return s; }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Flattens the record through its save layout, so two states can be compared byte for byte, with
// the positions and tables a test does not name included.
std::vector<BYTE> Bytes(const WindowTextState& s) {
  std::vector<BYTE> out(window_text_state_layout::kSize);
  window_text_state_layout::Write(s, out.data());
  return out;
}

// gtest builds a new fixture for each test, so settings and text never carry over between tests.
// Within one test both do, which is why the loops below call ClearBuffer before each case.
class MessageLayoutTest : public ::testing::Test {
 protected:
  // Appends behind the cells already there, with the font size and colour the layout has at that
  // moment. Returns 1 when all the text fitted and 0 when the record ran full. The length is
  // passed on, so a zero byte inside the text reaches AddString.
  int Add(const std::string& text) { return layout.AddString(buffer.get(), text.data(), text.size()); }
  const MessageCell& Cell(int i) const { return buffer->cells[i]; }
  // Copies the cell's bytes up to their zero, so that == compares text and not addresses. The
  // index is not checked; tests assert the count first where a wrong one would make it run off.
  std::string Char(int i) const { return buffer->cells[i].character; }

  CMessageLayout layout;
  std::unique_ptr<WindowTextState> buffer = std::make_unique<WindowTextState>();
};

// The numbers worked out in the other tests rest on these: 27 columns, 20-pixel cells and an area
// of 800 by 600.
TEST_F(MessageLayoutTest, DefaultsAfterConstruction) {
  EXPECT_EQ(layout.GetRendererStyle(), 2);
  EXPECT_EQ(layout.GetColumnsPerLine(), 27);
  EXPECT_EQ(layout.GetFontSize(), 20);
  EXPECT_EQ(layout.GetRed() + layout.GetGreen() + layout.GetBlue(), 3 * 255);
  EXPECT_EQ(layout.GetReadRed(), 0);
  EXPECT_EQ(layout.GetReadGreen(), 255);
  EXPECT_EQ(layout.GetReadBlue(), 255);
  EXPECT_EQ(layout.GetAreaWidth(), 800);
  EXPECT_EQ(layout.GetAreaHeight(), 600);
  EXPECT_EQ(layout.GetRubySize(), 12);
  EXPECT_STREQ(layout.GetFontName(), "");
  EXPECT_EQ(layout.GetIconCount(), 0);
}

// Where the line of the 28th character starts: an automatic break leaves a spacer cell before
// it (one pixel further right); the script's own line end does not.
TEST_F(MessageLayoutTest, SecondLineAfterAnAutomaticBreakStartsOnePixelFurther) {
  struct Case {
    std::string text;
    int cell;  // where the last character lands
    int x;
    int cellsBefore[2];  // kinds of the two cells before it
  };
  const std::string row = Repeat(Sj(u8"あ"_sj), 27);
  // First case: 27 characters fill cells 0 to 26, the break takes 27, the spacer 28 and い lands on
  // 29. Second case: 26 characters, the line end as one cell at 26, and い on 27. The spacer has
  // the kind of a double-byte cell, but no text and size 0, so only the one-pixel gap after it is
  // left.
  const Case cases[] = {
      {row + Sj(u8"い"_sj), 29, 1, {MessageCell::kNewline, MessageCell::kDoubleByte}},
      {Repeat(Sj(u8"あ"_sj), 26) + "\r\n" + Sj(u8"い"_sj), 27, 0, {MessageCell::kDoubleByte, MessageCell::kNewline}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    CMessageLayout::ClearBuffer(buffer.get());
    ASSERT_EQ(Add(c.text), 1);
    // Stops the test here if a cell is missing or extra, since every index below is counted from
    // this one.
    ASSERT_EQ(buffer->count, c.cell + 1);
    EXPECT_EQ(Char(c.cell), Sj(u8"い"_sj));
    EXPECT_EQ(Cell(c.cell).line, 1);
    EXPECT_EQ(Cell(c.cell).x, c.x);
    EXPECT_EQ(Cell(c.cell - 2).kind, c.cellsBefore[0]);
    EXPECT_EQ(Cell(c.cell - 1).kind, c.cellsBefore[1]);
    EXPECT_EQ(Cell(25).line, 0);
    // A cell advances by its size plus one pixel, 20 + 1 = 21, so cell 26 starts at 546. In the
    // second case that cell is the line end, which stands where a 27th character would.
    EXPECT_EQ(Cell(26).x, 26 * 21);
  }
  // The buffer still holds the second case here: both bytes of a line end share one cell. The
  // first case is then laid out again to look at its spacer.
  EXPECT_EQ(Char(26), "\r\n");
  CMessageLayout::ClearBuffer(buffer.get());
  Add(cases[0].text);
  EXPECT_EQ(Cell(28).size, 0) << "the spacer";
  EXPECT_EQ(Char(28), "");
  EXPECT_EQ(Cell(28).red, 0);
  EXPECT_EQ(Cell(27).size, 20) << "the break takes the text's size";
  EXPECT_EQ(layout.GetCellPos(buffer.get(), 29).x - 1, 0);
}

// The dropped line end takes cell 28, where the spacer would have been, so the next line starts at
// x 0. Cells 29 to 57 hold 29 characters, the break is 58, its spacer 59 and the 30th character
// 60, which makes 61 cells.
TEST_F(MessageLayoutTest, ALineEndRightAfterABreakIsDroppedAndTheNextLineHolds29Columns) {
  ASSERT_EQ(Add(Repeat(Sj(u8"あ"_sj), 27) + "\r\n" + Repeat(Sj(u8"い"_sj), 30)), 1);
  EXPECT_EQ(Cell(27).kind, MessageCell::kNewline);
  EXPECT_EQ(Cell(28).kind, MessageCell::kDroppedNewline);
  EXPECT_EQ(Cell(28).size, 0);
  EXPECT_EQ(Char(28), "");
  EXPECT_EQ(buffer->lineEnds[0], 28);
  for (int k = 29; k < 29 + 29; ++k) EXPECT_EQ(Cell(k).line, 1) << k;
  EXPECT_EQ(Cell(29).x, 0) << "the dropped line end takes no room";
  EXPECT_EQ(Cell(58).kind, MessageCell::kNewline) << "the 30th character breaks";
  EXPECT_EQ(Char(60), Sj(u8"い"_sj));
  EXPECT_EQ(Cell(60).line, 2);
  EXPECT_EQ(buffer->count, 61);
}

// The kinsoku rules: closing marks hang past the last column, an opening bracket moves down,
// a closing mark after a line end is pulled back.
TEST_F(MessageLayoutTest, KinsokuKeepsMarksWithTheirText) {
  struct Case {
    const char* name;
    std::string text;
    int cell;  // the cell to look at
    std::string character;
    int line;
    int x;
    int kindAfter;  // kind of the cell after it
  };
  const std::string a26 = Repeat(Sj(u8"あ"_sj), 26);
  // With 26 characters in cells 0 to 25, the 27th column is cell 26. The marks 。 and 」 take 26 and
  // 27, one column too many, and only then comes the break. The bracket 「 would end the line at
  // 26, so it changes places with the break: the newline goes to 26 and 「 to 27 at x 0. In the
  // fourth case 。 and the line end change places, which puts the mark at 1 and the newline at 2.
  const Case cases[] = {
      {"closing marks hang", a26 + Sj(u8"。」い"_sj), 27, Sj(u8"」"_sj), 0, 27 * 21, MessageCell::kNewline},
      {"the first of them too", a26 + Sj(u8"。」い"_sj), 26, Sj(u8"。"_sj), 0, 26 * 21, MessageCell::kDoubleByte},
      {"an opening bracket moves down", a26 + Sj(u8"「い"_sj), 27, Sj(u8"「"_sj), 1, 0, MessageCell::kDoubleByte},
      {"a mark after a line end is pulled back", Sj(u8"あ"_sj) + "\r\n" + Sj(u8"。い"_sj), 1, Sj(u8"。"_sj), 0, 21,
       MessageCell::kNewline},
      {"a plain character after a line end stays", Sj(u8"あ"_sj) + "\r\n" + Sj(u8"いう"_sj), 2, Sj(u8"い"_sj), 1, 0,
       MessageCell::kDoubleByte},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMessageLayout::ClearBuffer(buffer.get());
    ASSERT_EQ(Add(c.text), 1);
    EXPECT_EQ(Char(c.cell), c.character);
    EXPECT_EQ(Cell(c.cell).line, c.line);
    EXPECT_EQ(Cell(c.cell).x, c.x);
    EXPECT_EQ(Cell(c.cell + 1).kind, c.kindAfter);
  }
  CMessageLayout::ClearBuffer(buffer.get());
  Add(a26 + Sj(u8"。」い"_sj));
  // Two hanging marks push everything on: 26 characters, 2 marks, the break at 28 and the spacer
  // at 29 come before い.
  EXPECT_EQ(Char(30), Sj(u8"い"_sj));
  EXPECT_EQ(Cell(30).line, 1);
}

// A layout pass goes over cells that an earlier pass has already moved, so a moved pair must not
// be moved back. The first text leaves the newline at 26, 「 at 27, the spacer at 28 and い at 29.
// The second adds う at 30 and pulls 、 up to 31, before its line end at 32.
TEST_F(MessageLayoutTest, TheMovesHoldWhenTheBufferIsLaidOutAgain) {
  Add(Repeat(Sj(u8"あ"_sj), 26) + Sj(u8"「い"_sj));
  Add(Sj(u8"う"_sj) + "\r\n" + Sj(u8"、え"_sj));
  const std::vector<BYTE> once = Bytes(*buffer);
  layout.Layout(buffer.get());
  EXPECT_EQ(Bytes(*buffer), once);
  EXPECT_EQ(Char(27), Sj(u8"「"_sj));
  EXPECT_EQ(Char(31), Sj(u8"、"_sj));
  EXPECT_EQ(Cell(31).line, 1);
}

// 27 columns hold 54 letters. After 53 letters the b is the 54th and still fits. After 54 it
// breaks, and the newline and the spacer put it at 54 + 2 = 56. A letter is half of 20 pixels wide
// plus the gap, so it advances by 11.
TEST_F(MessageLayoutTest, SingleByteCharactersCountHalfAColumn) {
  struct Case {
    int letters;
    int lineOfTheNext;
  };
  for (const Case& c : {Case{53, 0}, Case{54, 1}}) {
    SCOPED_TRACE(c.letters);
    CMessageLayout::ClearBuffer(buffer.get());
    ASSERT_EQ(Add(std::string(c.letters, 'a') + "b"), 1);
    const int b = c.lineOfTheNext ? c.letters + 2 : c.letters;
    EXPECT_EQ(Char(b), "b");
    EXPECT_EQ(Cell(b).line, c.lineOfTheNext);
    EXPECT_EQ(Cell(c.letters - 1).x, (c.letters - 1) * 11);
    EXPECT_EQ(Cell(0).kind, MessageCell::kSingleByte);
  }
}

// Every byte of a long single-byte text becomes a cell: the breaks' extra cells must not eat
// characters at the end.
TEST_F(MessageLayoutTest, EverySingleByteCharacterAppears) {
  for (int n : {55, 200}) {
    SCOPED_TRACE(n);
    CMessageLayout::ClearBuffer(buffer.get());
    std::string text;
    // The bytes run from '!' (33) to 'z' (122): never zero, which would end the text, and never a
    // CP932 lead byte, which would take the next byte with it.
    for (int i = 0; i < n; ++i) text += static_cast<char>('!' + i % 90);
    ASSERT_EQ(Add(text), 1);
    std::string shown;
    for (int k = 0; k < buffer->count; ++k) {
      // Breaks and spacers have other kinds, so what is collected is the text alone, in cell
      // order.
      if (Cell(k).kind == MessageCell::kSingleByte) shown += Char(k);
    }
    EXPECT_EQ(shown, text);
  }
}

// An icon's number is its row in the list counted from 0 after the header, so star is 1 and heart
// 0. An unknown name still gets a cell, with icon -1. The 20 characters, 3 icons and 7 more
// characters fill cells 0 to 29 but only 27 columns, so the break comes at 30, the spacer at 31
// and い at 32.
TEST_F(MessageLayoutTest, IconsTakeACellButNoColumn) {
  const std::string list = "no,name,file\r\n1,heart,heart.png\r\n2,star,star.png\r\n";
  layout.ReadIconList(list.data(), list.size());
  Add(Repeat(Sj(u8"あ"_sj), 20));
  ASSERT_EQ(layout.AddIcon(buffer.get(), "star", 4), 1);
  ASSERT_EQ(layout.AddIcon(buffer.get(), "heart", 5), 1);
  ASSERT_EQ(layout.AddIcon(buffer.get(), "moon", 4), 1);
  Add(Repeat(Sj(u8"あ"_sj), 7) + Sj(u8"い"_sj));
  EXPECT_EQ(Cell(20).kind, MessageCell::kIcon);
  EXPECT_EQ(Cell(20).icon, 1);
  EXPECT_EQ(Cell(21).icon, 0);
  EXPECT_EQ(Cell(22).icon, -1) << "a name not in the table";
  EXPECT_EQ(Cell(22).size, 20);
  EXPECT_EQ(Cell(23).x, 23 * 21) << "an icon is as wide as a cell";
  EXPECT_EQ(Cell(29).line, 0) << "27 characters and 3 icons on the first line";
  EXPECT_EQ(Cell(30).kind, MessageCell::kNewline);
  EXPECT_EQ(Char(32), Sj(u8"い"_sj));
  // The run width adds up the cell sizes without the one-pixel gaps: 600, although the cells
  // themselves advance by 21.
  EXPECT_EQ(CMessageLayout::GetRunWidth(buffer.get(), 0, 30), 30 * 20);
}

TEST_F(MessageLayoutTest, AlignmentMovesALineByItsFreeRoom) {
  struct Case {
    int alignment;
    int vertical;
    int offset;
  };
  // Ten cells are 200 pixels long. Across 800 pixels 600 stay free: alignment 1 shifts by half of
  // it and 2 by all of it. A vertical line is measured against the height, 600 - 200 = 400. Other
  // alignment values do not shift.
  const Case cases[] = {{0, 0, 0}, {1, 0, 300}, {2, 0, 600}, {3, 0, 0}, {-1, 0, 0}, {1, 1, 200}, {2, 1, 400}};
  Add(Repeat(Sj(u8"あ"_sj), 10));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment * 10 + c.vertical);
    // The offset is worked out at the time of the call from the area and the vertical flag, so the
    // text need not be added again after a change.
    layout.SetArea(c.alignment, 800, 600);
    buffer->vertical = c.vertical;
    EXPECT_EQ(layout.GetLineOffset(buffer.get(), 0), c.offset);
  }
  buffer->vertical = 0;
  layout.SetArea(1, 801, 600);
  EXPECT_EQ(layout.GetLineOffset(buffer.get(), 0), 300) << "halves truncate";
  layout.SetArea(1, 100, 600);
  // A line longer than the area has negative room, 100 - 200 = -100, and half of that starts it 50
  // pixels before the area's edge.
  EXPECT_EQ(layout.GetLineOffset(buffer.get(), 0), -50);
  EXPECT_EQ(layout.GetLineOffset(buffer.get(), 20), 50) << "a line past the tables counts as empty";
  layout.SetOrigin(5, 0);
  // A position is the origin plus the line's offset plus the cell's own x: 5 - 50 + 21 = -24.
  EXPECT_EQ(layout.GetCellPos(buffer.get(), 1).x, 5 - 50 + 21);
}

TEST_F(MessageLayoutTest, LinesStandOnTheirBottomBelowTheRubyRoom) {
  layout.SetOrigin(10, 100);
  Add(Sj(u8"あい"_sj) + "\r\n");
  layout.SetFontSize(30);
  Add(Sj(u8"う"_sj));
  layout.SetFontSize(20);
  Add(Sj(u8"え"_sj));
  EXPECT_EQ(buffer->lineHeights[0], 23);
  EXPECT_EQ(buffer->lineHeights[1], 33);
  const MessagePoint first = layout.GetCellPos(buffer.get(), 0);
  EXPECT_EQ(first.x, 10);
  EXPECT_EQ(first.y, 100 + 15);
  EXPECT_EQ(layout.GetCellPos(buffer.get(), 1).x, 10 + 21);
  // Line 1 starts 23 pixels lower plus another gap; the small cell sits on the line's bottom.
  const MessagePoint big = layout.GetCellPos(buffer.get(), 3);
  const MessagePoint small = layout.GetCellPos(buffer.get(), 4);
  EXPECT_EQ(big.y, 100 + 23 + 24 + 3);
  EXPECT_EQ(small.y, 100 + 23 + 24 + 13);
  EXPECT_EQ(small.x, 10 + 31);
}

// The size is compared with the line's height, which already includes the 3 extra pixels. Size 22
// therefore leaves 23 as it is, though 22 + 3 would be more; 24 exceeds it and gives 24 + 3 = 27.
TEST_F(MessageLayoutTest, ALargerCellRaisesTheLineOnlyPastItsHeight) {
  Add(Sj(u8"あ"_sj));
  layout.SetFontSize(22);
  Add(Sj(u8"い"_sj));
  EXPECT_EQ(buffer->lineHeights[0], 23) << "22 does not exceed 23";
  layout.SetFontSize(24);
  Add(Sj(u8"う"_sj));
  EXPECT_EQ(buffer->lineHeights[0], 27);
}

TEST_F(MessageLayoutTest, RelayoutShrinksEveryCellButTheEmptyOnes) {
  Add(Repeat(Sj(u8"あ"_sj), 27) + Sj(u8"い"_sj) + Repeat(Sj(u8"う"_sj), 26) + "\r\n" + "ab");
  ASSERT_EQ(Cell(28).size, 0);
  ASSERT_EQ(Cell(57).kind, MessageCell::kDroppedNewline);
  EXPECT_EQ(layout.Relayout(buffer.get(), 15), 1);
  EXPECT_EQ(buffer->lineHeights[0], 15);
  EXPECT_EQ(buffer->lineHeights[1], 15);
  // Cells of size 0 must keep it. Given 15 pixels, the spacer and the dropped line end would push
  // the text behind them to the right.
  EXPECT_EQ(Cell(28).size, 0) << "the spacer";
  EXPECT_EQ(Cell(57).size, 0) << "the dropped line end";
  EXPECT_EQ(Cell(56).size, 15) << "the break's newline";
  EXPECT_EQ(Cell(27).size, 15);
  EXPECT_EQ(Cell(1).x, 16);
  EXPECT_EQ(Cell(29).y, 15);
  EXPECT_EQ(Cell(59).x, 8) << "half a 15-pixel cell is 7";
}

// Reading runs down, so the step of 21 goes into y, while x counts back from the right edge. The
// first column is at 800 - 20 - 12 - 3 = 765. The next lies one line height and one more ruby room
// further left: 765 - 23 - 12 = 730.
TEST_F(MessageLayoutTest, VerticalLinesRunFromTheRightEdge) {
  buffer->vertical = 1;
  Add(Sj(u8"あい"_sj) + "\r\n" + Sj(u8"う"_sj));
  const MessagePoint second = layout.GetCellPos(buffer.get(), 1);
  EXPECT_EQ(second.x, 800 - 20 - 12 - 3);
  EXPECT_EQ(second.y, 21);
  const MessagePoint nextColumn = layout.GetCellPos(buffer.get(), 3);
  EXPECT_EQ(nextColumn.x, 800 - 20 - (23 + 24) - 3);
  EXPECT_EQ(nextColumn.y, 0);
}

// The line tables hold 20 lines; later lines take the 20th line's height, so they keep the
// spacing of the lines before them.
TEST_F(MessageLayoutTest, LinesPastTheTwentiethUseTheLastLineHeight) {
  Add(Repeat(Sj(u8"あ"_sj) + "\r\n", 19));
  layout.SetFontSize(30);
  Add(Repeat(Sj(u8"あ"_sj) + "\r\n", 4) + Sj(u8"い"_sj));
  ASSERT_EQ(Cell(19 * 2).line, 19);
  ASSERT_EQ(buffer->lineHeights[19], 33);
  const int line21 = 21 * 2;
  const int line22 = 22 * 2;
  ASSERT_EQ(Cell(line22).line, 22);
  EXPECT_EQ(layout.GetCellPos(buffer.get(), line22).y - layout.GetCellPos(buffer.get(), line21).y, 33 + 12);
  EXPECT_EQ(layout.GetCellPos(buffer.get(), line22).y, 19 * 23 + 3 * 33 + 23 * 12 + 3);
  for (int end : buffer->lineEnds) EXPECT_LE(end, buffer->count);
  ASSERT_EQ(layout.AddRuby(buffer.get(), "ab", 2, line22, line22), 1);
  // Ruby must use the same line height as its base past the tables too, or the two would drift
  // apart.
  EXPECT_EQ(layout.GetRubyCharPos(buffer.get(), 0, 0).y, layout.GetCellPos(buffer.get(), line22).y - 12 - 3 + 2);
}

TEST_F(MessageLayoutTest, RubySitsCentredOverItsBase) {
  ASSERT_EQ(Add(Sj(u8"は"_sj)), 1);
  const std::string base = Sj(u8"漢字"_sj);
  const std::string ruby = Sj(u8"かんじ"_sj);
  // Adds the base as ordinary cells, here 1 and 2, and then a ruby run over exactly those cells.
  ASSERT_EQ(layout.AddRubyText(buffer.get(), base.data(), base.size(), ruby.data(), ruby.size()), 1);
  ASSERT_EQ(buffer->rubyCount, 1);
  EXPECT_EQ(buffer->ruby[0].first, 1);
  EXPECT_EQ(buffer->ruby[0].last, 2);
  EXPECT_EQ(buffer->ruby[0].text, ruby);
  // Any later text lays the whole buffer out again, which also refreshes the place stored in the
  // run.
  Add("x");
  EXPECT_EQ(buffer->ruby[0].x, 21) << "the layout copies the first cell's place";
  // Base 40 pixels wide, six bytes of ruby: e = 20 + 8 * offset - 15.
  struct Case {
    int offset;
    MessagePoint window;
    MessagePoint small;
  };
  // The offset counts bytes, so 0, 2 and 4 are the three characters. Both forms start 20 - 15 = 5
  // pixels into the base. The window form moves 8 pixels per byte (5, 21, 37) and the small one 5
  // (5, 15, 25). The window form stands 13 pixels above the base's top, the small one at the
  // cell's own y.
  const Case cases[] = {{0, {21 + 5, 15 - 12 - 3 + 2}, {21 + 5, 0}}, {2, {21 + 21, 2}, {21 + 15, 0}},
                        {4, {21 + 37, 2}, {21 + 25, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const MessagePoint w = layout.GetRubyCharPos(buffer.get(), 0, c.offset);
    const MessagePoint s = layout.GetRubyCharPosSmall(buffer.get(), 0, c.offset);
    EXPECT_EQ(w.x, c.window.x);
    EXPECT_EQ(w.y, c.window.y);
    EXPECT_EQ(s.x, c.small.x);
    EXPECT_EQ(s.y, c.small.y);
  }
  buffer->vertical = 1;
  const MessagePoint v = layout.GetRubyCharPos(buffer.get(), 0, 2);
  // In vertical text the ruby stands to the right of its column, and the shift along the base goes
  // into y: 21 for the cell plus 21 for offset 2.
  EXPECT_EQ(v.x, 800 - 20 - 12 - 3 + 20 + 3);
  EXPECT_EQ(v.y, 21 + 21);
  EXPECT_EQ(layout.GetRubyCharPos(buffer.get(), 1, 0).x, 0) << "no such run";
  EXPECT_EQ(layout.GetRubyCharPos(buffer.get(), 20, 0).x, 0);
}

TEST_F(MessageLayoutTest, RubyTextIsCutAndTheTwentyFirstRunRefused) {
  const std::string long_ruby = Repeat(Sj(u8"か"_sj), 20);
  ASSERT_EQ(CMessageLayout::AddRuby(buffer.get(), long_ruby.data(), long_ruby.size(), 0, 0), 1);
  // 20 characters are 40 bytes. The 31st byte is the first half of the 16th character, so it goes
  // too and 30 bytes remain.
  EXPECT_EQ(std::string(buffer->ruby[0].text), Repeat(Sj(u8"か"_sj), 15)) << "cut at 31 bytes, no half character";
  for (int i = 1; i < 20; ++i) ASSERT_EQ(CMessageLayout::AddRuby(buffer.get(), "r", 1, i, i), 1);
  EXPECT_EQ(CMessageLayout::AddRuby(buffer.get(), "r", 1, 0, 0), 0);
  EXPECT_EQ(buffer->rubyCount, 20);
  CMessageLayout::ClearBuffer(buffer.get());
  // A null text still takes up a run, so only 19 more fit below. The buffer has no cells at this
  // point: AddRuby does not check its range against the count.
  EXPECT_EQ(CMessageLayout::AddRuby(buffer.get(), nullptr, 4, 0, 0), 1);
  EXPECT_STREQ(buffer->ruby[0].text, "");
  for (int i = 1; i < 20; ++i) ASSERT_EQ(CMessageLayout::AddRuby(buffer.get(), "r", 1, i, i), 1);
  const std::string base = Sj(u8"字"_sj);
  // The base is added before the run is tried, so a full ruby table gives 0 but leaves the base
  // character in the buffer.
  EXPECT_EQ(layout.AddRubyText(buffer.get(), base.data(), base.size(), "ji", 2), 0);
  EXPECT_EQ(buffer->count, 1) << "the base text stays";
}

// The 400-cell limit is tested before every cell, also the spacer after a break at the last
// cell, which would otherwise land on the cell count.
TEST_F(MessageLayoutTest, FourHundredCellsStayInsideTheRecord) {
  // 372 line ends and 27 characters fill cells 0 to 398, and the break for the 28th takes 399.
  // Neither its spacer nor the character itself fits, hence the 0.
  ASSERT_EQ(Add(Repeat("\r\n", 372)), 1);
  EXPECT_EQ(Add(Repeat(Sj(u8"あ"_sj), 28)), 0);
  EXPECT_EQ(buffer->count, 400);
  EXPECT_EQ(Cell(398).kind, MessageCell::kDoubleByte);
  EXPECT_EQ(Cell(399).kind, MessageCell::kNewline);
  EXPECT_EQ(buffer->columns, 0.0f);
  EXPECT_EQ(buffer->lineHeights[19], 23);

  // Once the record is full, every way of adding must fail without changing a byte: text of both
  // widths, an icon, and ruby with its base.
  const std::vector<BYTE> full = Bytes(*buffer);
  const std::string more = Sj(u8"い"_sj);
  EXPECT_EQ(Add(more), 0);
  EXPECT_EQ(Add("x"), 0);
  EXPECT_EQ(layout.AddIcon(buffer.get(), "star", 4), 0);
  EXPECT_EQ(layout.AddRubyText(buffer.get(), more.data(), more.size(), "i", 1), 0);
  EXPECT_EQ(Bytes(*buffer), full);
}

TEST_F(MessageLayoutTest, TheLastCellOfAFullBufferIsWritten) {
  ASSERT_EQ(Add(Repeat("\r\n", 399)), 1);
  // A return of 0 does not mean that nothing was added: あ takes the last free cell and only い is
  // refused.
  EXPECT_EQ(Add(Sj(u8"あい"_sj)), 0);
  EXPECT_EQ(buffer->count, 400);
  EXPECT_EQ(Char(399), Sj(u8"あ"_sj));
}

TEST_F(MessageLayoutTest, TextEndsAtItsZeroOrItsLength) {
  // The explicit length keeps the zero and the two bytes after it in the string, so it is
  // AddString that has to stop at the zero.
  const std::string text = std::string("ab\0cd", 5);
  Add(text);
  EXPECT_EQ(buffer->count, 2);
  layout.AddString(buffer.get(), "efgh", 2);
  EXPECT_EQ(buffer->count, 4);
  EXPECT_EQ(Char(3), "f");
  const std::string lead = Sj(u8"あ"_sj);
  layout.AddString(buffer.get(), lead.data(), 1);
  EXPECT_EQ(buffer->count, 5);
  EXPECT_EQ(std::strlen(Cell(4).character), 1u) << "a lead byte at the end takes no byte past the text";
  // A null text counts as empty and succeeds; a null buffer fails.
  EXPECT_EQ(layout.AddString(buffer.get(), nullptr, 10), 1);
  EXPECT_EQ(layout.AddString(nullptr, "a", 1), 0);
}

// The sets hold double-byte marks only. An ASCII bracket is in neither, and two single bytes such
// as ?( must not be looked up as if they were one character.
TEST_F(MessageLayoutTest, KinsokuSets) {
  struct Case {
    std::string character;
    int noStart;
    int noEnd;
  };
  const Case cases[] = {
      {Sj(u8"。"_sj), 1, 0}, {Sj(u8"」"_sj), 1, 0}, {Sj(u8"°"_sj), 1, 0}, {Sj(u8"？"_sj), 1, 0},
      {Sj(u8"ヾ"_sj), 1, 0}, {Sj(u8"「"_sj), 0, 1}, {Sj(u8"（"_sj), 0, 1}, {Sj(u8"￥"_sj), 0, 1},
      {Sj(u8"‘"_sj), 0, 1},  {Sj(u8"あ"_sj), 0, 0}, {Sj(u8"ー"_sj), 0, 0}, {")", 0, 0},
      {"?(", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    EXPECT_EQ(CMessageLayout::IsNoLineStart(c.character.data(), c.character.size()), c.noStart);
    EXPECT_EQ(CMessageLayout::IsNoLineEnd(c.character.data(), c.character.size()), c.noEnd);
  }
  const std::string maru = Sj(u8"。"_sj);
  EXPECT_EQ(CMessageLayout::IsNoLineStart(maru.data(), 1), 0) << "half a character";
  // A trail byte of one character and the lead of the next must not read as a mark.
  const std::string pair = std::string("\x81", 1) + maru;
  EXPECT_EQ(CMessageLayout::IsNoLineStart(pair.data() + 1, 2), 1);
  EXPECT_EQ(CMessageLayout::IsNoLineStart("\x42\x81", 2), 0);
}

TEST_F(MessageLayoutTest, IconList) {
  // Rows are numbered by their order, not by their first field. A missing file field gives an
  // empty file name, and fields after the third are ignored.
  const std::string list =
      "no,name,file\r\n"
      "1,heart,icon\\heart.png\r\n"
      "2,Heart,icon\\big.png,extra\r\n"
      "3,lonely\r\n"
      "\r\n"
      "4,after,gone.png\r\n";
  EXPECT_EQ(layout.ReadIconList(list.data(), list.size()), 1);
  ASSERT_EQ(layout.GetIconCount(), 3) << "reading stops at the empty line";
  EXPECT_EQ(layout.FindIcon("heart", 5), 0);
  EXPECT_EQ(layout.FindIcon("Heart", 5), 1) << "names keep their case";
  EXPECT_EQ(layout.FindIcon("lonely", 6), 2);
  EXPECT_EQ(layout.FindIcon("hear", 4), -1);
  EXPECT_EQ(layout.FindIcon("after", 5), -1);
  EXPECT_EQ(layout.FindIcon("no", 2), -1) << "the header is no icon";
  char file[32];
  EXPECT_EQ(layout.GetIconFile(1, file, sizeof file), 1);
  EXPECT_STREQ(file, "icon\\big.png");
  EXPECT_EQ(layout.GetIconFile(2, file, sizeof file), 1);
  EXPECT_STREQ(file, "");
  char small[6];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(layout.GetIconFile(0, small, sizeof small), 1);
  // Six bytes leave room for five characters and the zero.
  EXPECT_STREQ(small, "icon\\") << "cut to the destination";
  // The buffer is filled with x first, to show that an index outside the table clears the whole
  // destination, up to its last byte.
  std::memset(file, 'x', sizeof file);
  EXPECT_EQ(layout.GetIconFile(3, file, sizeof file), 0);
  EXPECT_EQ(file[0], '\0');
  EXPECT_EQ(file[31], '\0');
  EXPECT_EQ(layout.GetIconFile(-1, file, sizeof file), 0);

  EXPECT_EQ(layout.FindIcon(nullptr, 5), -1);
  EXPECT_EQ(layout.ReadIconList(nullptr, 0), 1);
  EXPECT_EQ(layout.GetIconCount(), 0) << "a missing list empties the table";
}

TEST_F(MessageLayoutTest, IconListFieldsAndCount) {
  // The name is cut from 300 to 259 bytes. The file field is 258 bytes plus a two-byte character,
  // so the cut at 259 would split あ and drops it whole.
  std::string list = "h\r\n0," + std::string(300, 'n') + "," + std::string(258, 'f') + Sj(u8"あ"_sj) + "\r\n";
  // These lines end in a bare \n, which also ends a row. With the long row as number 0, i1 to i99
  // fill the table of 100 and the rest are left out.
  for (int i = 1; i < 120; ++i) list += "0,i" + std::to_string(i) + ",p\n";
  layout.ReadIconList(list.data(), list.size());
  EXPECT_EQ(layout.GetIconCount(), 100);
  EXPECT_EQ(layout.FindIcon(std::string(259, 'n').c_str(), 259), 0) << "fields hold 259 bytes";
  EXPECT_EQ(layout.FindIcon("i99", 3), 99);
  EXPECT_EQ(layout.FindIcon("i100", 4), -1);
  std::vector<char> file(400, 'x');
  layout.GetIconFile(0, file.data(), file.size());
  EXPECT_EQ(std::string(file.data()), std::string(258, 'f')) << "no half character";
}

TEST_F(MessageLayoutTest, Slots) {
  Add("abc");
  // -1 stands for the current cell count. The start is taken after abc (3) and the end after de
  // (5), so the slot covers cells 3 and 4 and its end lies one past the last.
  EXPECT_EQ(CMessageLayout::SetSlotStart(buffer.get(), 3, -1), 1);
  Add("de");
  EXPECT_EQ(CMessageLayout::SetSlotEnd(buffer.get(), 3, -1), 1);
  EXPECT_EQ(CMessageLayout::SetSlotText(buffer.get(), 3, std::string(300, 's').c_str()), 1);
  // The pointer leads into the buffer itself, so the SetSlotText call below shows through it.
  const MessageSlot* slot = CMessageLayout::GetSlot(buffer.get(), 3);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->used, 1);
  EXPECT_EQ(slot->first, 3);
  EXPECT_EQ(slot->end, 5);
  EXPECT_EQ(std::strlen(slot->text), 259u);
  EXPECT_EQ(CMessageLayout::SetSlotText(buffer.get(), 3, nullptr), 1);
  EXPECT_STREQ(slot->text, "");
  // An explicit cell is stored as given, even though the buffer holds only five.
  EXPECT_EQ(CMessageLayout::SetSlotStart(buffer.get(), 0, 7), 1);
  EXPECT_EQ(buffer->slots[0].first, 7);
  for (int bad : {-1, 20}) {
    EXPECT_EQ(CMessageLayout::SetSlotStart(buffer.get(), bad, -1), 0);
    EXPECT_EQ(CMessageLayout::SetSlotEnd(buffer.get(), bad, -1), 0);
    EXPECT_EQ(CMessageLayout::SetSlotText(buffer.get(), bad, "x"), 0);
    EXPECT_EQ(CMessageLayout::GetSlot(buffer.get(), bad), nullptr);
  }
}

TEST_F(MessageLayoutTest, SettersStoreTheirValues) {
  // The colour is copied into each cell when it is added, so it has to be set before the text.
  layout.SetColor(1, 2, 3);
  Add("a");
  EXPECT_EQ(Cell(0).red, 1);
  EXPECT_EQ(Cell(0).green, 2);
  EXPECT_EQ(Cell(0).blue, 3);
  layout.SetFontName(std::string(300, 'F').c_str());
  EXPECT_EQ(std::strlen(layout.GetFontName()), 259u);
  const std::string face = Sj(u8"ＭＳ ゴシック"_sj);
  layout.SetFontName(face.c_str());
  EXPECT_EQ(layout.GetFontName(), face);
  layout.SetVertical(1);
  EXPECT_EQ(layout.GetVertical(), 1);
  layout.SetAlign(2);
  EXPECT_EQ(layout.GetAlign(), 2);
}

// A record from a damaged save: every count, index and size is taken as it stands, and
// nothing may read or write outside the record (the sanitizers watch).
TEST_F(MessageLayoutTest, DamagedRecordsStayInsideTheirTables) {
  struct Case {
    const char* name;
    void (*damage)(WindowTextState*);
  };
  // The values are picked to break plain arithmetic: INT_MAX overflows when one is added, 1e30
  // does not fit an int, and a character filled with 0x81 has no zero to stop at.
  const Case cases[] = {
      {"count too large", [](WindowTextState* s) { s->count = 100000; }},
      {"count negative", [](WindowTextState* s) { s->count = -7; }},
      {"ruby count", [](WindowTextState* s) {
         s->rubyCount = 1000;
         s->ruby[0].first = -5;
         s->ruby[1].first = 400;
         s->ruby[2].last = INT_MAX;
       }},
      {"lines", [](WindowTextState* s) {
         s->cells[0].line = INT_MAX;
         s->cells[1].line = -3;
         s->lineEnds[0] = 5000;
         s->lineEnds[1] = -5000;
       }},
      {"sizes", [](WindowTextState* s) {
         for (MessageCell& c : s->cells) c.size = INT_MAX;
         s->count = 400;
       }},
      {"kinds and text", [](WindowTextState* s) {
         for (MessageCell& c : s->cells) {
           c.kind = 99;
           std::memset(c.character, 0x81, sizeof c.character);
         }
         s->count = 399;
       }},
      {"columns", [](WindowTextState* s) { s->columns = 1e30f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMessageLayout::ClearBuffer(buffer.get());
    Add(Sj(u8"漢字"_sj));
    CMessageLayout::AddRuby(buffer.get(), "r", 1, 0, 1);
    c.damage(buffer.get());
    // The damage comes between two rounds of ordinary use, so adding, breaking, pulling back a
    // mark, icons and the new layout all have to work on the bad values.
    Add(Sj(u8"あい"_sj) + "\r\n" + Sj(u8"。"_sj));
    layout.AddIcon(buffer.get(), "x", 1);
    layout.Relayout(buffer.get(), 15);
    EXPECT_GE(buffer->count, 0);
    EXPECT_LE(buffer->count, 400);
    // Each loop runs from one before the first entry to past the last, and the ruby offset of
    // INT_MAX would overflow if it were simply multiplied. The results are not compared; what
    // counts is that no access leaves the record.
    for (int k = -1; k <= 401; ++k) layout.GetCellPos(buffer.get(), k);
    for (int r = -1; r <= 21; ++r) layout.GetRubyCharPos(buffer.get(), r, INT_MAX);
    for (int line = -1; line <= 21; ++line) layout.GetLineOffset(buffer.get(), line);
  }
}

}  // namespace
