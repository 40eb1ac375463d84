/*
 * Checks computed tables against hand-worked values, and the choice between file and calculation.
 * Each test first creates a TableFolder, which makes an empty temporary folder current, so Build
 * finds a table file only if the test wrote one there. The current folder belongs to the whole
 * process, so these tests cannot share a process with others running at the same time.
 */
#include "framework/util/CEffectTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/system/Files.h"

namespace {

namespace fs = std::filesystem;

class TableFolder {
 public:
  TableFolder() {
    m_old = fs::current_path();
    // The test's name keeps the folders of different tests apart, and the seed helps separate
    // runs.
    m_dir = fs::temp_directory_path() / ("effect-table-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
    fs::current_path(m_dir);
  }
  ~TableFolder() {
    // Leaves the folder before deleting it, since some systems refuse to remove a current folder.
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  void Write(const std::vector<uint8_t>& bytes) {
    // Opening truncates any earlier file, and the stream closes on return, so the next Build sees
    // exactly these bytes.
    std::ofstream out(m_dir / CEffectTable::kTableFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  fs::path m_old, m_dir;
};

TEST(CEffectTable, TrigonometricTables) {
  TableFolder folder;
  CEffectTable t;
  t.Build(16, 8);
  EXPECT_FLOAT_EQ(t.FineSine()[0], 0.0f);
  EXPECT_FLOAT_EQ(t.FineSine()[1024], 1.0f);
  EXPECT_FLOAT_EQ(t.FineSine()[3072], -1.0f);
  // Entry 5119 is 4096 + 1023, one whole turn past entry 1023.
  EXPECT_FLOAT_EQ(t.FineSine()[5119], t.FineSine()[1023]);
  struct Case {
    int index, sine, cosine;
  } cases[] = {{0, 0, 1024}, {128, 724, 724}, {256, 1024, 0}, {512, 0, -1024}, {768, -1024, 0}, {1, 6, 1023}};
  for (const Case& c : cases) {
    EXPECT_EQ(t.Sine1024()[c.index], c.sine) << c.index;
    EXPECT_EQ(t.Cosine1024()[c.index], c.cosine) << c.index;
  }
}

TEST(CEffectTable, RampAndDither) {
  TableFolder folder;
  CEffectTable t;
  t.Build(8, 6);
  struct Case {
    size_t index;
    // Each value covers 2048 entries from 524288 on: 526335 is the last 0 and 526336 the first 1,
    // while 255 starts at 524288 + 255 * 2048 = 1046528.
    int value;
  } ramp[] = {{0, 0}, {524287, 0}, {524288, 0}, {526335, 0}, {526336, 1}, {1048575, 255}, {1046528, 255}, {1046527, 254}};
  for (const Case& c : ramp) EXPECT_EQ(t.Ramp()[c.index], c.value) << c.index;
  const int expected[4][4] = {{10, 4, 6, 8}, {12, 0, 2, 14}, {7, 9, 11, 5}, {3, 15, 13, 1}};
  // Six rows and eight columns go past the 4 x 4 pattern, so its repetition is checked both ways.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(t.Dither()[y * 8 + x], expected[y % 4][x % 4]) << x << "," << y;
  }
}

TEST(CEffectTable, CirclePatterns) {
  TableFolder folder;
  CEffectTable t;
  t.Build(800, 600);
  auto at = [&](const int16_t* table, int x, int y) { return table[y * 800 + x]; };
  // Centre: angle 0; the ring's argument is clamped to 2 pi there, giving 1024 sin 1.
  EXPECT_EQ(at(t.AnglePattern(), 400, 300), 0);
  EXPECT_EQ(at(t.RingPattern(), 400, 300), 861);
  // 45 degrees below right: 1024 sin(1/4) = 253.3.
  EXPECT_EQ(at(t.AnglePattern(), 401, 301), 253);
  // Straight left, atan2 = pi: 1024 sin 1 = 861.7.
  EXPECT_EQ(at(t.AnglePattern(), 300, 300), 861);
  // Above: atan2 = -pi/2, 1024 sin(-1/2) = -490.9, wrapped to 533.1.
  EXPECT_EQ(at(t.AnglePattern(), 400, 200), 533);
  // 100 pixels out: 1024 sin(2 pi / (100 * 2 / pi)) = 100.9.
  EXPECT_EQ(at(t.RingPattern(), 500, 300), 100);
  // Offsets of 3 and 4 pixels from the centre give a distance of exactly 5.
  EXPECT_EQ(at(t.AngleDistance(), 403, 304), 5);
  EXPECT_EQ(at(t.RingDistance(), 400, 0), 300);
}

TEST(CEffectTable, ReadsACompleteTableFileAndIgnoresAShortOne) {
  TableFolder folder;
  const int w = 4, h = 2;
  size_t size = CEffectTable::TableFileSize(w, h);
  // Eight dither bytes, the ramp, six patterns of 16 bytes, and two trigonometric tables of 2048
  // bytes. A mismatch must stop the test, because the writes below index by this layout.
  ASSERT_EQ(size, 8u + 1048576u + 6 * 16 + 4096);
  std::vector<uint8_t> bytes(size, 0);
  bytes[0] = 99;                          // first dither byte
  bytes[8 + 1048575] = 7;                 // last ramp byte
  size_t sine = 8 + 1048576 + 6 * 16;
  bytes[sine + 2 * 256] = 0x34;           // sine entry 256, little-endian
  bytes[sine + 2 * 256 + 1] = 0x12;
  // Dropping a single byte must be enough to reject the whole file.
  folder.Write(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
  CEffectTable t;
  t.Build(w, h);
  EXPECT_EQ(t.IsFromFile(), 0);
  EXPECT_EQ(t.Dither()[0], 10);
  EXPECT_EQ(t.Sine1024()[256], 1024);

  // Rebuilding the same object shows that file contents replace the computed tables and that the
  // flag is updated.
  folder.Write(bytes);
  t.Build(w, h);
  EXPECT_EQ(t.IsFromFile(), 1);
  EXPECT_EQ(t.Dither()[0], 99);
  EXPECT_EQ(t.Ramp()[1048575], 7);
  EXPECT_EQ(t.Sine1024()[256], 0x1234);
  EXPECT_FLOAT_EQ(t.FineSine()[1024], 1.0f);  // never read from the file
}

}  // namespace
