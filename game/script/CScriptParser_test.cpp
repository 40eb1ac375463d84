/*
 * Checks the script parser by feeding it small scripts and tags written out by hand and comparing
 * the segments, arguments, labels and stack entries it answers. The helpers at the top turn its
 * buffer-and-position calls into strings and vectors, and the position one GetText call answers is
 * the start of the next. Fixed cases pin the rules and the byte limits, exact-size buffers expose
 * reads past the text, and a seeded random run compares the searching scans with a plain
 * reference. The tests that raise a message box or load through an application run inside a
 * platform test session, which must outlive what is done in it.
 */
#include "game/script/CScriptParser.h"

#include <optional>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/testing/ScriptArchiveApp.h"
#include "game/testing/ScriptSegmentReference.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

// Makes a std::string of the converted literal, so that CP932 text can be joined with + and
// compared byte by byte.
std::string Sj(const char* text) { return text; }

// Every segment of a text from the start, as the runner would take them with keep 0.
struct Segment {
  std::string text;
  int next;
};
// Follows the runner's path through a whole script: each answer becomes the next start. The loop
// ends only because every call moves forward, which the EXPECT_GT states. The last answer may be
// size + 1, so the condition is "less than" and not "unequal".
std::vector<Segment> Segments(const std::string& script) {
  CScriptParser parser;
  std::vector<Segment> segments;
  int size = static_cast<int>(script.size());
  int position = 0;
  while (position < size) {
    char out[CScriptParser::kWorkSize];
    int next = parser.GetText(script.data(), size, position, out, sizeof(out), 0);
    EXPECT_GT(next, position);
    segments.push_back({out, next});
    position = next;
  }
  return segments;
}

// Takes the one segment that begins at position 0. The answered position is handed out only when
// the caller passes `next`.
std::string First(const std::string& script, int keep = 0, int* next = nullptr) {
  CScriptParser parser;
  char out[CScriptParser::kWorkSize];
  int n = parser.GetText(script.data(), static_cast<int>(script.size()), 0, out, sizeof(out), keep);
  if (next) *next = n;
  return out;
}

// Splits a tag the way a command handler would: the count from GetCommand bounds the GetArg calls,
// and a refusal ends the list early. Every tag passed through here is also asked for the argument
// at index `count`, which must be refused with the buffer left as it was.
std::vector<std::string> Arguments(const std::string& tag, std::string* name) {
  char command[CScriptParser::kNameSize];
  int count = CScriptParser::GetCommand(tag.c_str(), command, sizeof(command));
  if (name) *name = command;
  std::vector<std::string> arguments;
  for (int n = 0; n < count; ++n) {
    char argument[CScriptParser::kNameSize] = "untouched";
    if (!CScriptParser::GetArg(tag.c_str(), n, argument, sizeof(argument))) break;
    arguments.push_back(argument);
  }
  char past[8] = "keep";
  EXPECT_EQ(CScriptParser::GetArg(tag.c_str(), count, past, sizeof(past)), 0) << tag;
  EXPECT_STREQ(past, "keep") << tag;
  return arguments;
}

TEST(CScriptParser, TagsSplitIntoNameAndTrimmedArguments) {
  struct Case {
    std::string tag;
    std::string name;
    std::vector<std::string> arguments;
  };
  // A blank or line break after the name opens an argument list, so "<KW >" has one empty argument
  // where "<KW>" has none. Parentheses shield ">" but not ",", hence "(a,b)" falls into "(a" and
  // "b)". A comma inside a comment separates nothing. In "<WebJump x//y>" the comment runs over
  // the closing ">" as well, and no argument can be read.
  const std::vector<Case> cases = {
      {"<KW>", "KW", {}},
      {"< KW\r\n>", "KW", {""}},
      {"<KW >", "KW", {""}},
      {"<ImageLoad 0 , bg01.bmp ,100,200 >", "ImageLoad", {"0", "bg01.bmp", "100", "200"}},
      {"<If lbl,(a>3)>", "If", {"lbl", "(a>3)"}},
      {"<If lbl,(a,b)>", "If", {"lbl", "(a", "b)"}},
      {"<WebJump x//y>", "WebJump", {}},
      {"<A 1/* 2, 3 */,4>", "A", {"1", "4"}},
      {"<A 1,// gone\r\n2>", "A", {"1", "2"}},
      {"<\tSoundLoad\t0,\t\r\nBGM_002.ogg\r\n>", "SoundLoad", {"0", "BGM_002.ogg"}},
      {"<A ,,>", "A", {"", "", ""}},
      // Double-byte characters are no part of a command name.
      {Sj(u8"<Aあb 1>"_sj), "Ab", {"1"}},
      // Full-width spaces are trimmed, a trail byte like the one of "ー" is not.
      {Sj(u8"<WinString 　名前ー　, ー >"_sj), "WinString", {Sj(u8"名前ー"_sj), Sj(u8"ー"_sj)}},
  };
  for (const Case& c : cases) {
    std::string name;
    std::vector<std::string> arguments = Arguments(c.tag, &name);
    EXPECT_EQ(name, c.name) << c.tag;
    EXPECT_EQ(arguments, c.arguments) << c.tag;
  }
}

// The count and the reading limit differ on purpose: the tag holds 0 to 59, so GetCommand says 60,
// while index 49 is the last that GetArg hands out. Each argument's value equals its index, which
// shows that the right one was read.
TEST(CScriptParser, AtMostFiftyArgumentsAreRead) {
  std::string tag = "<Many 0";
  for (int i = 1; i < 60; ++i) tag += "," + std::to_string(i);
  tag += ">";
  char name[CScriptParser::kNameSize];
  EXPECT_EQ(CScriptParser::GetCommand(tag.c_str(), name, sizeof(name)), 60);
  char argument[CScriptParser::kNameSize];
  ASSERT_EQ(CScriptParser::GetArg(tag.c_str(), 49, argument, sizeof(argument)), 1);
  EXPECT_STREQ(argument, "49");
  std::strcpy(argument, "keep");
  EXPECT_EQ(CScriptParser::GetArg(tag.c_str(), 50, argument, sizeof(argument)), 0);
  EXPECT_STREQ(argument, "keep");
}

TEST(CScriptParser, LongNamesAndArgumentsAreCutOnACharacter) {
  std::string tag = "<" + std::string(300, 'N') + " ";
  // 200 characters of two bytes make 400 bytes, over the limit of 259. That limit is odd, so a
  // plain byte cut would leave half a character at the end.
  for (int i = 0; i < 200; ++i) tag += Sj(u8"あ"_sj);
  tag += ">";
  char name[CScriptParser::kNameSize];
  EXPECT_EQ(CScriptParser::GetCommand(tag.c_str(), name, sizeof(name)), 1);
  EXPECT_EQ(std::strlen(name), 259u);
  char argument[CScriptParser::kNameSize];
  ASSERT_EQ(CScriptParser::GetArg(tag.c_str(), 0, argument, sizeof(argument)), 1);
  EXPECT_EQ(std::strlen(argument), 258u);  // 129 whole characters
}

TEST(CScriptParser, SegmentsOfTextAndTags) {
  struct Case {
    std::string script;
    int keep;
    std::string segment;
    int next;  // -1: the index of the first "<"
  };
  // Holds the first "<" of the scripts that use -1 for `next`. Cases with a "<" inside a comment,
  // or with a tag that is consumed, give the position as a number.
  const std::string tail = "<KW>\r\n";
  const std::vector<Case> cases = {
      {"Hello.<KW>\r\n", 0, "Hello.", -1},
      {"<KW>\r\nabc", 0, "<KW>", 4},
      {"abc // note\r\ndef" + tail, 0, "abc \r\ndef", -1},
      {"[top]\r\n" + tail, 0, "<KW>", 11},
      {"abc\r\n[here]\r\ndef" + tail, 0, "abc\r\n\r\ndef", -1},
      {"\r\n\r\nabc" + tail, 0, "abc", -1},
      {"\r\n\r\nabc" + tail, 1, "\r\n\r\nabc", -1},
      {"/* <KW> */x" + tail, 0, "x", 11},
      {"// <KW>\r\nx" + tail, 0, "x", 10},
      // The byte after a label is text, even a bracket.
      {"[a][b]" + tail, 0, "[b]", -1},
      // A label open at the tag ends at the tag.
      {"a[b" + tail, 0, "a", -1},
      // "ー" ends in the byte of "[": it opens no label.
      {Sj(u8"ーー"_sj) + tail, 0, Sj(u8"ーー"_sj), -1},
      {"no tag at all", 0, "", 14},
  };
  for (const Case& c : cases) {
    int next = 0;
    EXPECT_EQ(First(c.script, c.keep, &next), c.segment) << c.script;
    // For "Hello.<KW>" the -1 becomes 6, the index of "<": after message text the tag itself is
    // still to be read.
    int expected = c.next >= 0 ? c.next : static_cast<int>(c.script.find('<'));
    EXPECT_EQ(next, expected) << c.script;
  }
}

TEST(CScriptParser, TextThenItsTagThenTheNextText) {
  const std::string script = Sj(u8"【Ren】\r\nHello.<KW><WinClear>\r\nBye.<KW>\r\n"_sj);
  std::vector<Segment> segments = Segments(script);
  // The line break after the last tag is a last, empty segment that reaches past the end.
  ASSERT_EQ(segments.size(), 6u);
  EXPECT_EQ(segments[0].text, Sj(u8"【Ren】\r\nHello."_sj));
  EXPECT_EQ(segments[1].text, "<KW>");
  EXPECT_EQ(segments[2].text, "<WinClear>");
  // The line break before "Bye." is gone because it stood at the start of a segment, while the one
  // after the name in the first segment lies inside the text and stays.
  EXPECT_EQ(segments[3].text, "Bye.");
  EXPECT_EQ(segments[4].text, "<KW>");
  EXPECT_EQ(segments[5].text, "");
  EXPECT_EQ(segments[5].next, static_cast<int>(script.size()) + 1);
  EXPECT_EQ(CScriptParser::IsText(segments[0].text.c_str()), 1);
  EXPECT_EQ(CScriptParser::IsText(segments[1].text.c_str()), 0);
}

TEST(CScriptParser, AParenthesisKeepsTheTagOpen) {
  // Closing at the first ">" would give "<If lbl,(a>" and leave "3)>x" to be shown as message
  // text.
  EXPECT_EQ(First("<If lbl,(a>3)>x<KW>"), "<If lbl,(a>3)>");
}

TEST(CScriptParser, TooMuchTextShowsTheBoxOnceAndKeeps1023Bytes) {
  std::optional<platform::test::Session> testMode(std::in_place);
  // Taking the records also empties them, so boxes left from before cannot be counted below.
  platform::test::TakeMessageBoxes();
  std::string script = std::string(1500, 'a') + "<KW>\r\n";
  CScriptParser parser;
  char out[CScriptParser::kWorkSize];
  int next = parser.GetText(script.data(), static_cast<int>(script.size()), 0, out, sizeof(out), 0, "main.txt");
  EXPECT_EQ(std::string(out), std::string(1023, 'a'));
  // The 477 bytes beyond the cut are skipped, not handed out as a second segment: reading goes on
  // at the tag, at index 1500.
  EXPECT_EQ(next, 1500);
  std::vector<platform::test::MessageBoxRecord> boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Sj(u8"スクリプトサイズオーバーフロー!!"_sj));
  EXPECT_EQ(boxes[0].caption, "main.txt");
  // The icon is held in bits 4 to 7 of a message box type; the mask leaves the button and other
  // flags out of the comparison.
  EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONERROR));
  next = parser.GetText(script.data(), static_cast<int>(script.size()), next, out, sizeof(out), 0, "main.txt");
  EXPECT_STREQ(out, "<KW>");
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());

  // A double-byte character that does not fit whole is left out.
  std::string wide = std::string(1022, 'a') + Sj(u8"あ"_sj) + "<KW>";
  // 1022 bytes plus the two of the character would be 1024, one over the limit. Dropping it counts
  // as an overflow, so the box appears here too.
  parser.GetText(wide.data(), static_cast<int>(wide.size()), 0, out, sizeof(out), 0, "main.txt");
  EXPECT_EQ(std::string(out), std::string(1022, 'a'));
  EXPECT_EQ(platform::test::TakeMessageBoxes().size(), 1u);
  testMode.reset();
}

TEST(CScriptParser, UnclosedTagsAndLabelsStopInsideTheText) {
  // The copy stops at 259 bytes; the rest of the text is read on from there.
  std::string script = "<If lbl,(a>3" + std::string(400, 'x') + "<KW>\r\n";
  // The "(" is never closed, so neither the ">" after "a" nor the one of "<KW>" ends the tag; only
  // the 259-byte limit does.
  int next = 0;
  std::string tag = First(script, 0, &next);
  EXPECT_EQ(tag.size(), 259u);
  EXPECT_EQ(tag.substr(0, 12), "<If lbl,(a>3");
  EXPECT_EQ(next, 259);

  // The "]" lies at index 401, out of reach of the copy. The cut label is still answered, with the
  // position after its last copied byte, instead of the search moving on to "[real]".
  std::string stray = "[" + std::string(400, 'y') + "]\r\n[real]\r\n";
  char label[CScriptParser::kTagSize];
  int position = CScriptParser::NextLabel(stray.data(), static_cast<int>(stray.size()), 0, label, sizeof(label));
  EXPECT_EQ(position, 259);
  EXPECT_EQ(std::strlen(label), 259u);

  // An unclosed tag at the end is cut at the end of the text, never beyond it.
  std::string open = "abc<If (x";
  // The cut tag ends on the last byte, so its answer is exactly the size. The size + 1 answer
  // belongs to a text in which no tag is found.
  std::vector<Segment> segments = Segments(open);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[1].text, "<If (x");
  EXPECT_EQ(segments[1].next, static_cast<int>(open.size()));
}

TEST(CScriptParser, ScansEndAtTheTextsSize) {
  // Each text is handed over in a buffer of exactly its size, so that a read past it is
  // seen by the sanitizer.
  const std::vector<std::string> texts = {
      "abc//no line end",      "abc/*no end", "<KW>/", "[", "<", "<A (", "abc\r",
      Sj(u8"あ"_sj).substr(0, 1), "ab" + Sj(u8"い"_sj).substr(0, 1),
  };
  CScriptParser parser;
  for (const std::string& t : texts) {
    // A std::string keeps a zero after its last byte, which would hide a read of one byte too
    // many; the vector has no such byte.
    std::vector<char> bytes(t.begin(), t.end());
    int size = static_cast<int>(bytes.size());
    int position = 0;
    while (position < size) {
      char out[CScriptParser::kWorkSize];
      int next = parser.GetText(bytes.data(), size, position, out, sizeof(out), 0);
      ASSERT_GT(next, position) << t;
      position = next;
    }
    // One past the size is the farthest any answer may lie, even for a text that ends in a lone
    // lead byte or an open comment.
    EXPECT_LE(position, size + 1) << t;
    EXPECT_GE(CScriptParser::CountLabels(bytes.data(), size), 0);
  }
  char out[8];
  std::string lead = Sj(u8"あ"_sj).substr(0, 1);
  std::vector<char> one(lead.begin(), lead.end());
  // The lone lead byte is the whole text. It must be taken as a single byte, and as no tag
  // follows, the answer is 1 + 1 with nothing in `out`.
  EXPECT_EQ(parser.GetText(one.data(), 1, 0, out, sizeof(out), 0), 2);
  EXPECT_STREQ(out, "");
}

// Texts made of the bytes the scans stop at, double-byte characters whose trail byte is "["
// or in the lead range, lone lead bytes and long runs: the searching scans must answer what
// the byte-by-byte rules answer, from every position.
TEST(CScriptParser, SegmentsAndLabelsAgreeWithTheByteByByteRules) {
  const std::vector<std::string> tokens = {
      "<", ">", "[", "]", "(", ")", "/", "*", "//", "/*", "*/", "\r\n", "\r", "\n", ",", " ", "a", "KW",
      Sj(u8"ー"_sj), Sj(u8"メ"_sj), Sj(u8"あ"_sj), Sj(u8"　"_sj), Sj(u8"あ"_sj).substr(0, 1),
      std::string(300, 'x'), std::string(700, 'y'),
  };
  // The fixed seed and the plain remainder, instead of a library distribution, give the same
  // scripts on every run and every standard library, so a round number in a failure can be
  // reproduced.
  std::mt19937 random(19);
  CScriptParser parser;
  for (int round = 0; round < 120; ++round) {
    std::string script;
    int count = 1 + static_cast<int>(random() % 120);
    for (int t = 0; t < count; ++t) {
      // The last two tokens are the long runs. Seven times out of eight such a pick is drawn again
      // from the others, which keeps most scripts dense with delimiters while some still pass the
      // 259 and 1023 byte limits.
      size_t pick = random() % tokens.size();
      // The long runs only now and then.
      if (pick >= tokens.size() - 2 && random() % 8 != 0) pick = random() % (tokens.size() - 2);
      script += tokens[pick];
    }
    std::vector<char> bytes(script.begin(), script.end());
    const int size = static_cast<int>(bytes.size());
    // Starting at every byte also begins scans on trail bytes, inside comments and in the middle
    // of tags. Both sides must judge such a start by the bytes from there on.
    for (int position = 0; position < size; ++position) {
      for (int keep = 0; keep < 2; ++keep) {
        char out[CScriptParser::kWorkSize];
        int got = parser.GetText(bytes.data(), size, position, out, sizeof(out), keep);
        std::string expected;
        bool overflow = false;
        int want = script_reference::GetText(bytes.data(), size, position, keep, &expected, &overflow);
        ASSERT_EQ(got, want) << "round " << round << " position " << position << " keep " << keep;
        ASSERT_EQ(std::string(out), expected) << "round " << round << " position " << position;
      }
      char label[CScriptParser::kTagSize];
      int got = CScriptParser::NextLabel(bytes.data(), size, position, label, sizeof(label));
      std::string expected;
      int openAt = -1;
      int end = script_reference::ScanDelimited(bytes.data(), size, position, &expected, '[', ']', &openAt);
      // The reference answers the index of the last byte consumed, NextLabel the position after
      // it, hence end + 1. Without an opening bracket the expected answer is size + 1.
      ASSERT_EQ(got, openAt < 0 ? size + 1 : end + 1) << "round " << round << " position " << position;
      ASSERT_EQ(std::string(label), expected) << "round " << round << " position " << position;
    }
  }
}

TEST(CScriptParser, LabelTableFindsTheFirstOfANameWithoutCase) {
  ScriptRecord record;
  std::string text = "[Top]\r\nabc<KW>\r\n[second]\r\n[top]\r\n<KW>//[hidden]\r\n/*[gone]*/[end]";
  record.text.assign(text.begin(), text.end());
  CScriptParser::BuildLabels(&record);
  // The last label ends the text and leads nowhere.
  ASSERT_EQ(record.LabelCount(), 3);
  EXPECT_STREQ(record.labels[0].name, "Top");
  // A label's position is the index just past its "]": "[Top]" fills 0 to 4, so a jump lands on 5.
  EXPECT_EQ(record.labels[0].position, 5);
  EXPECT_EQ(CScriptParser::FindLabel(&record, "top"), 5);
  EXPECT_EQ(CScriptParser::FindLabel(&record, "TOP"), 5);
  EXPECT_EQ(CScriptParser::FindLabel(&record, "second"), static_cast<int>(text.find("[second]") + 8));
  EXPECT_EQ(CScriptParser::FindLabel(&record, "hidden"), -1);
  EXPECT_EQ(CScriptParser::FindLabel(&record, "gone"), -1);
  EXPECT_EQ(CScriptParser::FindLabel(&record, "end"), -1);
  // Names must match over their whole length; a mere beginning of "Top" is not found.
  EXPECT_EQ(CScriptParser::FindLabel(&record, "to"), -1);

  CScriptParser::FreeFile(&record);
  EXPECT_EQ(record.LabelCount(), 0);
  EXPECT_EQ(CScriptParser::FindLabel(&record, "top"), -1);
}

TEST(CScriptParser, LongLabelNamesKeep64BytesAndAreFoundByTheirName) {
  std::string longName(70, 'L');
  std::string other = std::string(64, 'L') + "X";
  ScriptRecord record;
  std::string text = "[" + longName + "]\r\n";
  record.text.assign(text.begin(), text.end());
  CScriptParser::BuildLabels(&record);
  ASSERT_EQ(record.LabelCount(), 1);
  // The length is given explicitly, so the check does not lean on a terminator after the 64th
  // byte.
  EXPECT_EQ(std::string(record.labels[0].name, 64), std::string(64, 'L'));
  // The position counts the label as it stands in the text, 70 letters and two brackets, and not
  // the shortened name.
  EXPECT_EQ(CScriptParser::FindLabel(&record, longName.c_str()), 72);
  // Over 64 bytes only the first 64 tell names apart.
  EXPECT_EQ(CScriptParser::FindLabel(&record, other.c_str()), 72);

  CScriptParser::AllocLabels(&record, 2);
  // The table has two entries, so 2 is the first index outside it. Entry 0 stays unfilled after
  // the refused empty label, and the search must pass over it to reach entry 1.
  EXPECT_EQ(CScriptParser::AddLabel(&record, 2, "[x]", 1), 0);
  EXPECT_EQ(CScriptParser::AddLabel(&record, -1, "[x]", 1), 0);
  EXPECT_EQ(CScriptParser::AddLabel(&record, 0, "", 1), 0);
  EXPECT_EQ(CScriptParser::AddLabel(&record, 1, "[x]", 9), 1);
  EXPECT_EQ(CScriptParser::FindLabel(&record, "X"), 9);
}

TEST(CScriptParser, CallStackPushesPopsAndRefusesPastItsEnds) {
  ScriptRecord record;
  char name[JumpStack::kNameSize] = "keep";
  EXPECT_EQ(CScriptParser::PopStack(&record, name, sizeof(name)), -1);
  // The second pop shows that the first left `top` at 0; a count that went below zero would
  // misplace the next push.
  EXPECT_EQ(CScriptParser::PopStack(&record, name, sizeof(name)), -1);
  EXPECT_EQ(record.stack.top, 0);

  ASSERT_EQ(CScriptParser::PushStack(&record, 120, "main.txt"), 1);
  ASSERT_EQ(CScriptParser::PushStack(&record, 7, "map.txt"), 1);
  EXPECT_EQ(CScriptParser::PopStack(&record, name, sizeof(name)), 7);
  EXPECT_STREQ(name, "map.txt");
  // A pop also wipes the entry it leaves, both the position and the name.
  EXPECT_EQ(record.stack.position[1], 0);
  EXPECT_EQ(record.stack.scriptName[1][0], '\0');
  EXPECT_EQ(CScriptParser::PopStack(&record, name, sizeof(name)), 120);
  EXPECT_STREQ(name, "main.txt");
  EXPECT_EQ(CScriptParser::PopStack(&record, name, sizeof(name)), -1);

  // The positions pushed are the entry numbers, so the 99 popped below shows both that the
  // capacity is 100 and that the refused 999 overwrote nothing.
  for (int i = 0; i < JumpStack::kCapacity; ++i) ASSERT_EQ(CScriptParser::PushStack(&record, i, "a.txt"), 1);
  EXPECT_EQ(CScriptParser::PushStack(&record, 999, "b.txt"), 0);
  EXPECT_EQ(record.stack.top, JumpStack::kCapacity);
  EXPECT_EQ(CScriptParser::PopStack(&record, name, sizeof(name)), 99);

  // A name longer than the field keeps its first 31 bytes.
  CScriptParser::ClearStack(&record);
  EXPECT_EQ(record.stack.top, 0);
  std::string longName(40, 'n');
  ASSERT_EQ(CScriptParser::PushStack(&record, 1, longName.c_str()), 1);
  EXPECT_EQ(CScriptParser::PopStack(&record, name, sizeof(name)), 1);
  EXPECT_EQ(std::string(name), std::string(31, 'n'));
}

TEST(CScriptParser, LoadFileReplacesTheTextOnlyWhenTheScriptIsRead) {
  std::optional<platform::test::Session> testMode(std::in_place);
  {
    ScriptArchiveApp app({{"main.txt", GameArchiveFixture::ToBytes("Hello.<KW>\r\n")}});
    ASSERT_TRUE(app.IsOpen());
    ScriptRecord record;
    // The archive holds the name in lower case; asking in capitals shows that case does not matter
    // for a script's name.
    ASSERT_EQ(CScriptParser::LoadFile("MAIN.TXT", &record), 1);
    EXPECT_EQ(std::string(record.text.begin(), record.text.end()), "Hello.<KW>\r\n");
    EXPECT_EQ(CScriptParser::LoadFile("none.txt", &record), 0);
    // The failed load must leave the earlier text in place: "Hello." is 6 bytes, the tag 4 and the
    // line break 2.
    EXPECT_EQ(record.Size(), 12);
    EXPECT_NE(app.ErrorLog().find("none.txt"), std::string::npos);
  }
  // The application ended with the block above, so this load has no file layer to read through. It
  // must answer 0 and leave the fresh record without text.
  ScriptRecord record;
  EXPECT_EQ(CScriptParser::LoadFile("main.txt", &record), 0);
  EXPECT_EQ(record.Text(), nullptr);
  testMode.reset();
}

}  // namespace
