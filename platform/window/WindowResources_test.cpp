/*
 * Checks the string and icon lookups against a small table that is registered while a test runs.
 * The fixture swaps its table in and puts the former one back, since the registration outlives a
 * single test. The cases cover truncation at the end of the buffer, missing ids, an icon without
 * pixels to show, and lookups with nothing registered, which a separate test sets up by hand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/Cp932.h"
#include "platform/window/Resources.h"
#include "platform/window/Window.h"

namespace {

const uint32_t kPixels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00000000};

const ResourceString kStrings[] = {
    {1, u8"「Corvinwick-体験版-」"_sj},
    {2, "ClassName"},
    {3, "ab\x82\xa0"},  // "ab" and one double-byte character
    {4, ""},
};

const ResourceIcon kIcons[] = {
    {103, 2, 2, kPixels}, {104, 0, 2, kPixels},  // no pixels to show: not an icon
};

const ModuleResources kResources{kStrings, 4, kIcons, 2};

class WindowResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = platform::GetModuleResources();
    platform::RegisterModuleResources(&kResources);
  }
  void TearDown() override { platform::RegisterModuleResources(m_saved); }

 private:
  const ModuleResources* m_saved = nullptr;
};

TEST_F(WindowResourcesTest, LoadStringCopiesWithinTheBuffer) {
  struct Case {
    UINT id;
    int bufferMax;
    int wantLength;
    const char* want;
  };
  // bufferMax counts the terminator: 5 leaves room for four bytes, so "ClassName" ends as "Clas".
  // For id 3 a limit of 4 leaves three bytes, one short of "ab" plus the two-byte character.
  const Case cases[] = {
      {2, 256, 9, "ClassName"}, {2, 5, 4, "Clas"},
      {3, 5, 4, "ab\x82\xa0"},  {3, 4, 2, "ab"},  // the double-byte character at the limit is left out whole
      {3, 3, 2, "ab"},          {3, 1, 0, ""},
      {4, 10, 0, ""},           {99, 10, 0, ""},  // missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " into " << c.bufferMax);
    char buffer[300];
    // The fill makes a write at buffer[bufferMax] show; with 300 bytes that index stays inside the
    // array even for the largest limit, 256.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(LoadStringA(nullptr, c.id, buffer, c.bufferMax), c.wantLength);
    EXPECT_STREQ(buffer, c.want);
    EXPECT_EQ(buffer[c.bufferMax], 'X');  // nothing written past the buffer
  }
  char title[256];
  EXPECT_EQ(LoadStringA(nullptr, 1, title, sizeof title), static_cast<int>(std::strlen(kStrings[0].text)));
  EXPECT_STREQ(title, kStrings[0].text);
  EXPECT_EQ(LoadStringA(nullptr, 2, nullptr, 10), 0);
  char untouched = 'X';
  EXPECT_EQ(LoadStringA(nullptr, 2, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'X');
}

TEST_F(WindowResourcesTest, IconsByIdAndBack) {
  HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(103));
  ASSERT_NE(icon, nullptr);
  const ResourceIcon* resource = platform::GetIconResource(icon);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->id, 103u);
  EXPECT_EQ(resource->pixels, kPixels);
  EXPECT_EQ(LoadIconA(nullptr, "#103"), icon);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(104)), nullptr);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(999)), nullptr);
  EXPECT_EQ(LoadIconA(nullptr, "#10x"), nullptr);
  EXPECT_EQ(platform::GetIconResource(nullptr), nullptr);
  // A cursor handle is an address outside kIcons, so it must not pass for an icon.
  EXPECT_EQ(platform::GetIconResource(LoadCursorA(nullptr, IDC_ARROW)), nullptr);
}

TEST(WindowResourcesNoneTest, NothingRegisteredFindsNothing) {
  const ModuleResources* saved = platform::GetModuleResources();
  platform::RegisterModuleResources(nullptr);
  // Starts with text, so the empty result proves that the buffer is cleared even without a table.
  char buffer[8] = "abc";
  EXPECT_EQ(LoadStringA(nullptr, 1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(103)), nullptr);
  platform::RegisterModuleResources(saved);
}

}  // namespace
