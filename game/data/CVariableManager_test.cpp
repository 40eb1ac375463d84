/*
 * Checks the variable table through its public methods, with no viewer set. The tests build their
 * table from CSV text in memory with FromText; the last one also loads it from a data archive
 * inside a test session. Expected values sit on the edges of the 32-byte name field and the
 * 256-byte value field, where a cut must not split a double-byte character. Records fetched by
 * pointer are read again after a set, so they also show that changes are made in place.
 */
#include "game/data/CVariableManager.h"

#include <optional>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/testing/GameArchiveFixture.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

// Gives a std::string so that + can join the encoded literal to other text; the bytes stay as they
// are.
std::string Sj(const char* text) { return text; }

// The first line of the text is taken as the header and skipped, so the short tables below begin
// with a dummy "h" line.
std::unique_ptr<CVariableManager> FromText(const std::string& text) {
  auto variables = std::make_unique<CVariableManager>();
  variables->LoadFromMemory(text.data(), text.size());
  return variables;
}

// Rows count from 0 after the header: g_clear 0, the string name 1, flow_page 2, DATE 3, the
// number name 4, the second g_clear 5. The type word is accepted in either case.
const std::string kTable =
    "type,name,value,min,max\r\n"
    "INT,g_clear,0,0,1\r\n"
    "STR,name,hello\r\n"
    "int,flow_page,3,0,10\r\n"
    "str,DATE,\r\n"
    "INT,name,7,0,100\r\n"   // the same name once of each kind
    "INT,g_clear,1,0,1\r\n"  // within a kind the first one wins
    "\r\n"
    "INT,after_the_end,1,0,1\r\n";

TEST(CVariableManager, TheTableGivesBothKindsInRowOrder) {
  auto variables = FromText(kTable);
  // The repeated g_clear keeps a record of its own, reachable by index; only the lookup by name
  // stops at the first.
  ASSERT_EQ(variables->GetNumberCount(), 4);
  ASSERT_EQ(variables->GetStringCount(), 2);
  const NumberVariable* flow = variables->GetNumberByIndex(1);
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(flow->row, 2);  // rows are counted over both kinds
  EXPECT_STREQ(flow->name, "flow_page");
  EXPECT_EQ(flow->value, 3);
  EXPECT_EQ(flow->minimum, 0);
  EXPECT_EQ(flow->maximum, 10);
  const StringVariable* date = variables->GetStringByIndex(1);
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->row, 3);
  EXPECT_STREQ(date->name, "DATE");
  EXPECT_STREQ(date->value, "");
  EXPECT_EQ(variables->GetNumberByIndex(4), nullptr);
  EXPECT_EQ(variables->GetNumberByIndex(-1), nullptr);
  EXPECT_EQ(variables->GetStringByIndex(2), nullptr);

  EXPECT_EQ(variables->GetNumber("name"), 7);
  char text[16];
  ASSERT_EQ(variables->GetString("name", text, sizeof(text)), 1);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(variables->GetNumber("g_clear"), 0);
  EXPECT_EQ(variables->FindNumber("after_the_end"), nullptr);
}

TEST(CVariableManager, SetNumberClampsInItsOrder) {
  auto variables = FromText(
      "h\r\n"
      "INT,ten,5,0,10\r\n"
      "INT,flag,0,0,1\r\n"
      "INT,upside_down,4,5,3\r\n"  // minimum above maximum
      "INT,start,50,0,10\r\n");
  // The maximum is tested against the value given, not the one already raised. For upside_down
  // (minimum 5, maximum 3), 4 is first raised to 5, but 4 >= 3 then makes it 3; 1 is raised to 5
  // and stays, since 1 is below 3.
  struct Case {
    const char* name;
    int value;
    int stored;
  } cases[] = {
      {"ten", -3, 0}, {"ten", 99, 10}, {"ten", 10, 10},       {"ten", 0, 0},         {"ten", 7, 7},
      {"flag", 5, 1}, {"flag", -1, 0}, {"upside_down", 4, 3}, {"upside_down", 9, 3}, {"upside_down", 1, 5},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(variables->SetNumber(c.name, c.value, 1), 1) << c.name;
    EXPECT_EQ(variables->GetNumber(c.name), c.stored) << c.name << " " << c.value;
  }
  // The table's own start value is stored as it stands.
  EXPECT_EQ(variables->GetNumber("start"), 50);
  EXPECT_EQ(variables->SetNumber("none", 1, 0), 0);
  EXPECT_EQ(variables->GetNumber("none"), 0);
}

TEST(CVariableManager, LookupsIgnoreTheCaseOfAsciiLettersOnly) {
  // "ア" is 83 41 and "ヂ" 83 61: trail bytes that look like 'A' and 'a'.
  auto variables = FromText("h\r\nINT,G_Clear,1,0,9\r\nINT," + Sj(u8"xア"_sj) + ",2,0,9\r\nSTR,Date,x\r\n");
  EXPECT_EQ(variables->GetNumber("g_clear"), 1);
  EXPECT_EQ(variables->GetNumber("G_CLEAR"), 1);
  EXPECT_EQ(variables->GetNumber(u8"Xア"_sj), 2);
  // The two characters differ only by 20 hex in the trail byte, so folding case byte by byte would
  // make them match.
  EXPECT_EQ(variables->FindNumber(u8"xヂ"_sj), nullptr);
  EXPECT_NE(variables->FindString("DATE"), nullptr);
  EXPECT_EQ(variables->FindString("g_clear"), nullptr);  // the kinds are apart
  // A name matches only at its full length: neither a shorter nor a longer one finds g_clear.
  EXPECT_EQ(variables->FindNumber("g_clea"), nullptr);
  EXPECT_EQ(variables->FindNumber("g_clearx"), nullptr);
}

TEST(CVariableManager, NamesBeginningWithGAndAnUnderscoreAreGlobal) {
  struct Case {
    const char* name;
    int global;
  } cases[] = {{"G_CLEAR", 1}, {"g_scene_mode", 1}, {"G_", 1}, {"flow_page", 0},
               {"Gx", 0},      {"_G", 0},           {"g", 0},  {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(CVariableManager::IsGlobalName(c.name), c.global) << c.name;
  EXPECT_EQ(CVariableManager::IsGlobalName(nullptr), 0);
}

TEST(CVariableManager, AThirtyTwoByteNameFillsItsFieldWithoutATerminator) {
  const std::string full(32, 'n');
  // The second name is cut to the same 32 bytes, so it becomes a duplicate and the first row's 7
  // is the value found.
  auto variables = FromText("h\r\nINT," + full + ",7,0,9\r\nINT," + full + "_longer,8,0,9\r\n");
  const NumberVariable* record = variables->GetNumberByIndex(0);
  ASSERT_NE(record, nullptr);
  // The length is given because the field has no terminator; a plain C string read would run on
  // into the value.
  EXPECT_EQ(std::string(record->name, sizeof(record->name)), full);
  EXPECT_EQ(record->value, 7);
  EXPECT_EQ(variables->GetNumber(full.c_str()), 7);
  EXPECT_EQ(variables->GetNumber(std::string(32, 'N').c_str()), 7);
  EXPECT_EQ(variables->FindNumber(std::string(31, 'n').c_str()), nullptr);
  // Names are compared over their first 32 bytes: the longer name is the same variable.
  EXPECT_EQ(variables->GetNumber((full + "_longer").c_str()), 7);
}

TEST(CVariableManager, ANameIsCutBeforeACharacterThatWouldNotFit) {
  // 31 bytes and a double-byte character: the character does not fit in the 32 bytes.
  const std::string name = std::string(31, 'a') + Sj(u8"あ"_sj);
  auto variables = FromText("h\r\nINT," + name + ",7,0,9\r\n");
  const NumberVariable* record = variables->GetNumberByIndex(0);
  ASSERT_NE(record, nullptr);
  // The 32nd byte stays zero padding instead of holding half a character.
  EXPECT_EQ(std::string(record->name, sizeof(record->name)), std::string(31, 'a') + '\0');
  EXPECT_EQ(variables->GetNumber(name.c_str()), 7);  // cut the same way when looked up
}

TEST(CVariableManager, StringValuesAreCutToTheirFieldOnACharacterBoundary) {
  const std::string longValue(300, 'v');
  // The field takes 255 bytes of text. The last character would fill bytes 255 and 256, so it is
  // dropped whole and 254 remain.
  const std::string wide = std::string(254, 'w') + Sj(u8"あ"_sj);  // 256 bytes
  auto variables = FromText("h\r\nSTR,long," + longValue + "\r\nSTR,wide," + wide + "\r\n");
  const StringVariable* record = variables->FindString("long");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::string(record->value), std::string(255, 'v'));
  EXPECT_EQ(std::string(variables->FindString("wide")->value), std::string(254, 'w'));

  // 253 + 2 + 2 = 257 bytes: the first character ends exactly at byte 255 and stays, the second
  // goes.
  ASSERT_EQ(variables->SetString("long", (std::string(253, 's') + Sj(u8"あい"_sj)).c_str(), 1), 1);
  EXPECT_EQ(std::string(record->value), std::string(253, 's') + Sj(u8"あ"_sj));
  ASSERT_EQ(variables->SetString("long", "short", 0), 1);
  EXPECT_STREQ(record->value, "short");
  // Index 5 is the terminator; index 6 held an 's' before, so a zero here shows that the rest of
  // the field was cleared.
  EXPECT_EQ(record->value[6], '\0');  // the old text does not show through
  EXPECT_EQ(variables->SetString("none", "x", 0), 0);

  // Read into a buffer of any size: cleared, then whole characters only.
  ASSERT_EQ(variables->SetString("long", u8"abあ"_sj, 0), 1);
  char small[4];
  std::memset(small, 'z', sizeof(small));
  // Four bytes leave room for three of text; "ab" fits but the two-byte character does not, and
  // both remaining bytes must be zero.
  ASSERT_EQ(variables->GetString("long", small, sizeof(small)), 1);
  EXPECT_EQ(std::string(small, sizeof(small)), std::string("ab\0\0", 4));
  char untouched[4] = {'z', 'z', 'z', '\0'};
  EXPECT_EQ(variables->GetString("none", untouched, sizeof(untouched)), 0);
  EXPECT_STREQ(untouched, "zzz");
}

TEST(CVariableManager, WholeRecordsReplaceTheirVariable) {
  auto variables = FromText("h\r\nINT,count,1,0,9\r\nSTR,text,old\r\n");
  NumberVariable number{};
  number.row = 5;
  CVariableManager::CopyName(number.name, "COUNT");
  number.value = 50;  // records are taken as they stand, not clamped
  number.minimum = -1;
  number.maximum = 60;
  // The lookup ignores case, and the stored name then takes the record's own spelling, "COUNT".
  ASSERT_EQ(variables->SetNumberRecord("count", number, 1), 1);
  const NumberVariable* stored = variables->GetNumberByIndex(0);
  EXPECT_EQ(stored->row, 5);
  EXPECT_STREQ(stored->name, "COUNT");
  EXPECT_EQ(stored->value, 50);
  EXPECT_EQ(stored->maximum, 60);
  EXPECT_EQ(variables->SetNumberRecord("none", number, 0), 0);

  // A record whose text fills all of its 256 bytes, as a damaged file may hold.
  StringVariable text{};
  CVariableManager::CopyName(text.name, "text");
  std::memset(text.value, 't', sizeof(text.value));
  ASSERT_EQ(variables->SetStringRecord("text", text, 1), 1);
  // Larger than the value field, so the cut to 255 seen below comes from the stored record and not
  // from this buffer.
  char value[300];
  ASSERT_EQ(variables->GetString("text", value, sizeof(value)), 1);
  EXPECT_EQ(std::string(value), std::string(255, 't'));
}

TEST(CVariableManager, AHeaderAloneOrNoFileGivesAnEmptyTable) {
  auto variables = FromText(kTable);
  // 25 is the header's 23 characters plus the line end. Loading over a filled table replaces it,
  // so nothing of kTable remains.
  variables->LoadFromMemory("type,name,value,min,max\r\n", 25);
  EXPECT_EQ(variables->GetNumberCount(), 0);
  EXPECT_EQ(variables->GetStringCount(), 0);
  EXPECT_EQ(variables->GetNumber("g_clear"), 0);
  EXPECT_EQ(variables->SetNumber("g_clear", 1, 0), 0);

  // Held in an optional so that the session can be ended by hand, after the inner block has
  // destroyed the archive application.
  std::optional<platform::test::Session> testMode(std::in_place);
  {
    DataArchiveApp data({{"variable.csv", GameArchiveFixture::ToBytes(kTable)}});
    ASSERT_TRUE(data.IsOpen());
    ASSERT_EQ(variables->Load("variable.csv"), 1);
    EXPECT_EQ(variables->GetNumberCount(), 4);
    EXPECT_EQ(variables->GetNumber("FLOW_PAGE"), 3);
    // A failed load empties the table instead of keeping the one loaded before.
    EXPECT_EQ(variables->Load("none.csv"), 0);
    EXPECT_EQ(variables->GetNumberCount(), 0);
    EXPECT_EQ(variables->GetNumber("flow_page"), 0);
  }
  testMode.reset();
}

}  // namespace
