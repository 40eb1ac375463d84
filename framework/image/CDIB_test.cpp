/*
 * Tests the picture class from outside, mostly with BMP and PNG bytes built in memory from two
 * coordinate patterns, so that each expected pixel can be computed instead of stored. Load and
 * ExpectPattern carry the common path: decode, then compare through the row table. Further tests
 * use a temporary folder, an archive or a test display for files, logging and surfaces. The last
 * one compares a folder of PNG files with pixels decoded by Pillow and is skipped when either is
 * absent.
 */
#include "framework/image/CDIB.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/testing/ArchiveTestFolder.h"
#include "framework/archive/CArchiveFile.h"
#include "framework/archive/CArchiveWriter.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/PictureTestData.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"
#include "platform/gdi/Gdi.h"
#include "platform/display/TestModeDisplay.h"

namespace {

using picture_test::Bytes;
using picture_test::Rgb;

// In the small pictures used here red is the column and green the row, so a shifted or sheared
// pixel shows up at once.
Rgb Pattern(int x, int y) { return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)}; }

// Different factors for x and y make a swapped or flipped plane visible. The value wraps at 256:
// (120, 2) gives 866, stored as 98.
uint8_t PlanePattern(int x, int y) { return static_cast<uint8_t>(x * 7 + y * 13); }

int Load(CDIB& dib, const Bytes& bytes, int isBmp) { return dib.LoadFromMemory(bytes.data(), 0, bytes.size(), isBmp); }

// Every pixel of the picture against the pattern, through the row table.
void ExpectPattern(const CDIB& dib, int width, int height) {
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(dib.GetWidth(), width);
  ASSERT_EQ(dib.GetHeight(), height);
  // Counted and reported once, so that a wrong picture gives one failure instead of one for each
  // pixel.
  int mismatches = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const BYTE* p = dib.GetPixelPtr(x, y);
      // Ties the row table to the plain address formula, on which code that uses GetBits and
      // GetStride relies.
      ASSERT_EQ(p, dib.GetBits() + y * dib.GetStride() + x * 3);
      Rgb c = Pattern(x, y);
      if (p[0] != c.b || p[1] != c.g || p[2] != c.r) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A separate 24-bit section of the same size that receives a GDI copy of the picture's DC.
Bytes CopyThroughGdi(const CDIB& dib) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = dib.GetWidth();
  // Negative for top-down rows like the picture's own, but without the two spare rows, so the
  // result can be compared byte for byte with the start of GetBits.
  info.bmiHeader.biHeight = -dib.GetHeight();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  BitBlt(dc, 0, 0, dib.GetWidth(), dib.GetHeight(), dib.GetDC(), 0, 0, SRCCOPY);
  size_t stride = (static_cast<size_t>(dib.GetWidth()) * 3 + 3) & ~size_t{3};
  // The bytes have to be copied out before DeleteObject below frees the section's memory.
  Bytes out(static_cast<const BYTE*>(bits), static_cast<const BYTE*>(bits) + stride * dib.GetHeight());
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(section);
  return out;
}

TEST(CDIB, ConstructionGivesNoPictureNamedNone) {
  CDIB dib;
  EXPECT_STREQ(dib.GetName(), "none");
  EXPECT_EQ(dib.IsCreated(), 0);
  EXPECT_EQ(dib.HasAlpha(), 0);
  EXPECT_TRUE(dib.GetPlane()->IsEmpty());
  EXPECT_EQ(dib.GetClassNameText(), "CDIB");
  // Release returns early here, so the name stays "none"; after a real picture it would be blank.
  dib.Release();  // nothing to free
  EXPECT_STREQ(dib.GetName(), "none");
}

TEST(CDIB, ABmpOfWidth121IsNotSheared) {
  CDIB dib;
  ASSERT_EQ(Load(dib, picture_test::Bmp24(121, 5, Pattern), 1), 0);
  // 121 x 3 is 363, one short of a multiple of 4. Code that stepped by 363 would slip by one byte
  // on each row.
  EXPECT_EQ(dib.GetStride(), 364);
  // The image size leaves the padding out: 1815, not 364 x 5 = 1820.
  EXPECT_EQ(dib.GetImageSize(), 121 * 5 * 3);
  ExpectPattern(dib, 121, 5);
  // What the memory DC hands to GDI is the same picture, row for row.
  Bytes copy = CopyThroughGdi(dib);
  // The comparison covers the padding bytes too; both sections hold zero there.
  EXPECT_EQ(std::memcmp(copy.data(), dib.GetBits(), copy.size()), 0);
  // The two spare rows exist and are black.
  EXPECT_EQ(dib.GetBits()[364 * 7 - 1], 0);
}

TEST(CDIB, APngOfWidth121IsNotSheared) {
  CDIB dib;
  ASSERT_EQ(Load(dib, picture_test::PngRgba(121, 3, Pattern, PlanePattern), 0), 0);
  EXPECT_EQ(dib.GetStride(), 364);
  ExpectPattern(dib, 121, 3);
  // The last pixel of the last row is where an error in the stepping would have added up the most.
  EXPECT_EQ(dib.GetPlane()->GetRow(2)[120], PlanePattern(120, 2));
}

TEST(CDIB, TheReservedFieldBringsABottomUpPlane) {
  CDIB with;
  // The extra pattern makes the helper append a plane; 5 x 3 also has one padding byte per row, so
  // the plane starts after the padded rows, not after the bare pixels.
  ASSERT_EQ(Load(with, picture_test::Bmp24(5, 3, Pattern, PlanePattern), 1), 0);
  EXPECT_EQ(with.HasAlpha(), 1);
  ExpectPattern(with, 5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(with.GetPlane()->GetRow(y)[x], PlanePattern(x, y)) << x << "," << y;
  }
  CDIB without;
  ASSERT_EQ(Load(without, picture_test::Bmp24(5, 3, Pattern), 1), 0);
  // Without the reserved field the plane still exists at the picture's size, filled with zero, and
  // the flag alone tells the two cases apart.
  EXPECT_EQ(without.HasAlpha(), 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(without.GetPlane()->GetRow(y)[x], 0);
  }
}

TEST(CDIB, A32BitBmpSplitsItsAlpha) {
  CDIB dib;
  ASSERT_EQ(Load(dib, picture_test::Bmp32(7, 2, Pattern, PlanePattern), 1), 0);
  EXPECT_EQ(dib.HasAlpha(), 1);
  // Seven pixels take 21 bytes, rounded up to 24; the four-byte pixels of the file have no
  // influence on the section's stride.
  EXPECT_EQ(dib.GetStride(), 24);
  ExpectPattern(dib, 7, 2);
  EXPECT_EQ(dib.GetPlane()->GetRow(0)[6], PlanePattern(6, 0));
  EXPECT_EQ(dib.GetPlane()->GetRow(1)[0], PlanePattern(0, 1));
  // The same layout written with explicit plain masks.
  Bytes masked = picture_test::Bmp32(7, 2, Pattern, PlanePattern);
  Bytes masks(12, 0);
  // Red in the third byte, green in the second and blue in the first: the order that the unmasked
  // 32-bit form has in the file.
  picture_test::Put32(masks, 0, 0xFF0000);
  picture_test::Put32(masks, 4, 0xFF00);
  picture_test::Put32(masks, 8, 0xFF);
  masked.insert(masked.begin() + 54, masks.begin(), masks.end());
  // The 12 mask bytes now sit between the headers and the pixels, so the pixel offset moves from
  // 54 to 66.
  picture_test::Put32(masked, 10, 66);
  picture_test::Put32(masked, 30, BI_BITFIELDS);
  CDIB withMasks;
  ASSERT_EQ(Load(withMasks, masked, 1), 0);
  ExpectPattern(withMasks, 7, 2);
}

TEST(CDIB, OtherBitCountsAreAnUnknownFormatLoggedOnTheArchiveRoad) {
  for (int bits : {1, 4, 8, 16}) {
    Bytes bmp = picture_test::BmpHeader(4, 4, bits, 54);
    // A 4 x 4 picture at 16 bits needs 32 bytes, so a lack of data cannot be the reason for the
    // refusal.
    bmp.resize(54 + 64, 0);
    CDIB dib;
    EXPECT_EQ(Load(dib, bmp, 1), CDIB::kUnknownFormat) << bits;
    EXPECT_EQ(dib.IsCreated(), 0);
  }
  ArchiveTestFolder folder;
  Bytes bmp = picture_test::BmpHeader(4, 4, 16, 54);
  bmp.resize(54 + 32, 0);
  CArchiveWriter writer;
  ASSERT_EQ(writer.Add("k16.bmp", bmp.data(), bmp.size()), CArchiveWriter::kOk);
  Bytes archiveBytes;
  ASSERT_EQ(writer.Build(archiveBytes), CArchiveWriter::kOk);
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(folder.Write("pic.arc", archiveBytes).c_str()), 1);
  CDIB dib;
  // The member was added as k16.bmp and is asked for in capitals: the lookup ignores case, while
  // the log line and the picture's name show the spelling that was asked for.
  EXPECT_EQ(dib.Read("K16.BMP", &archive), CDIB::kUnknownFormat);
  EXPECT_EQ(GetEngineLog().GetLastMessage(), std::string(u8"CDIB::Readで無効なフォーマットのファイル K16.BMP"_sj));
  // Read sets the name before decoding, so it is there even though no picture was loaded.
  EXPECT_STREQ(dib.GetName(), "K16.BMP");
  EXPECT_EQ(dib.Read("missing.bmp", &archive), CDIB::kNoPicture);
}

TEST(CDIB, DamagedBmpsAreRefusedWithoutReadingPastTheData) {
  Bytes good = picture_test::Bmp24(5, 3, Pattern, PlanePattern);
  // Three rows of 15 bytes, each padded to 16, end at 102; the 15 plane bytes bring the file to
  // 117.
  size_t rowsEnd = 54 + 16 * 3;
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Changes a single header field of the good file, so that each case has one thing wrong with it;
  // the 16000 x 16000 case patches a second field itself.
  auto with = [&](size_t at, uint32_t value, bool wide = true) {
    Bytes b = good;
    if (wide) {
      picture_test::Put32(b, at, value);
    } else {
      picture_test::Put16(b, at, value);
    }
    return b;
  };
  // The offsets are those that LoadBmp reads: 10 pixel offset, 14 header size, 18 width, 22
  // height, 30 compression. 0xFFFFFFFB is a width of -5, and a pixel offset equal to the file size
  // leaves no room for any row.
  std::vector<Case> cases = {
      {"shorter than the headers", Bytes(good.begin(), good.begin() + 53)},
      {"width 0", with(18, 0)},
      {"negative width", with(18, 0xFFFFFFFB)},
      {"top-down rows", with(22, static_cast<uint32_t>(-3))},
      {"height 0", with(22, 0)},
      {"absurd width", with(18, 0x7FFFFFFF)},
      {"absurd height", with(22, 100000)},
      {"too many pixels", [&] { Bytes b = with(18, 16000); picture_test::Put32(b, 22, 16000); return b; }()},
      {"pixels past the end", with(10, static_cast<uint32_t>(good.size()))},
      {"pixel offset inside the headers", with(10, 20)},
      {"a huge pixel offset", with(10, 0xFFFFFFF0)},
      {"rows one byte short", Bytes(good.begin(), good.begin() + rowsEnd - 1)},
      {"plane claimed but short", Bytes(good.begin(), good.end() - 1)},
      {"run-length compression", with(30, 1)},
      {"an old 12-byte header", with(14, 12)},
      {"masks on a 24-bit picture", with(30, BI_BITFIELDS)},
  };
  // No masks are inserted, so the decoder finds the first pixels where the masks should be. The
  // file is 54 + 16 = 70 bytes long, enough for the 12 mask bytes to be read and found different.
  Bytes oddMasks = picture_test::Bmp32(2, 2, Pattern, PlanePattern);
  picture_test::Put32(oddMasks, 30, BI_BITFIELDS);
  cases.push_back({"32-bit masks of another order", oddMasks});
  for (const Case& c : cases) {
    CDIB dib;
    // An exact-size copy, so that AddressSanitizer sees any read past it.
    std::vector<uint8_t> exact(c.bytes);
    EXPECT_EQ(dib.LoadFromMemory(exact.data(), 0, exact.size(), 1), CDIB::kDamaged) << c.what;
    EXPECT_EQ(dib.IsCreated(), 0) << c.what;
  }
  CDIB dib;
  // The control: it shows that the cases above fail because of their one change and not because of
  // the base file.
  EXPECT_EQ(Load(dib, good, 1), 0) << "the good file itself loads";
}

TEST(CDIB, LoadingOverAPictureIsRefusedAndReadKeepsTheNewName) {
  ArchiveTestFolder folder;
  CDIB dib;
  ASSERT_EQ(Load(dib, picture_test::Bmp24(2, 2, Pattern), 1), 0);
  Bytes other = picture_test::Bmp24(3, 3, [](int, int) { return Rgb{9, 9, 9}; });
  EXPECT_EQ(Load(dib, other, 1), CDIB::kAlreadyLoaded);
  EXPECT_EQ(dib.GetWidth(), 2);
  // The pixel is checked as well as the width, since a refused load must not have touched the old
  // picture's contents.
  EXPECT_EQ(dib.GetPixelPtr(1, 1)[0], Pattern(1, 1).b);
  std::string path = folder.Write("other.bmp", other);
  EXPECT_EQ(dib.Read(path.c_str(), nullptr), CDIB::kAlreadyLoaded);
  // Read fetches the bytes and sets the name before LoadFromMemory refuses, so the old picture now
  // carries the new file's name.
  EXPECT_STREQ(dib.GetName(), "other.bmp");
  EXPECT_EQ(dib.GetWidth(), 2);
  dib.Release();
  // Release blanks the name; it does not go back to the "none" of a new object.
  EXPECT_EQ(dib.GetName()[0], '\0');
  EXPECT_EQ(dib.GetWidth(), 0);
  // The same call that was refused above succeeds once the picture has been released.
  EXPECT_EQ(dib.Read(path.c_str(), nullptr), 0);
  EXPECT_EQ(dib.GetWidth(), 3);
  EXPECT_EQ(dib.HasAlpha(), 0);
  CDIB missing;
  EXPECT_EQ(missing.Read(folder.SystemPath("absent.bmp").c_str(), nullptr), CDIB::kNoPicture);
}

TEST(CDIB, TheExtensionAloneChoosesTheDecoder) {
  ArchiveTestFolder folder;
  Bytes png = picture_test::PngRgba(2, 2, Pattern, PlanePattern);
  CDIB upper;
  EXPECT_EQ(upper.Read(folder.Write("A.PNG", png).c_str(), nullptr), 0);
  EXPECT_EQ(upper.HasAlpha(), 1);
  EXPECT_STREQ(upper.GetName(), "A.PNG");
  CDIB mixed;
  EXPECT_EQ(mixed.Read(folder.Write("b.pNg", png).c_str(), nullptr), 0);
  // PNG bytes under another name are read as a BMP, which they are not.
  CDIB misnamed;
  // Just the failure is asserted, not its code, because which BMP check trips depends on the PNG's
  // bytes.
  EXPECT_NE(misnamed.Read(folder.Write("c.bmp", png).c_str(), nullptr), 0);
  EXPECT_EQ(misnamed.IsCreated(), 0);
  CDIB noExtension;
  // The name consists of the letters alone; without a dot before them it does not count as an
  // extension, and the file goes to the BMP decoder.
  EXPECT_NE(noExtension.Read(folder.Write("png", png).c_str(), nullptr), 0);
}

// Each case describes a small PNG together with the pixels and plane bytes it must decode to,
// covering the colour types, bit depths, transparency keys and interlacing that the decoder has to
// bring to one common form.
TEST(CDIB, PngForms) {
  using picture_test::PngPicture;
  struct Case {
    const char* what;
    PngPicture picture;
    std::vector<Rgb> colours;     // expected pixels, row by row
    std::vector<uint8_t> plane;   // expected plane bytes
  };
  std::vector<Case> cases;
  {
    PngPicture s;
    s.width = 3;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    s.palette = {{10, 20, 30}, {40, 50, 60}, {0, 255, 0}};
    // Transparency for the first two palette entries. The expected plane is still 255 throughout,
    // because a palette picture has no alpha channel of its own.
    s.paletteAlpha = {0, 128};
    // Uses the palette backwards, so that an index taken for a position would give the wrong
    // colours.
    s.rows = {{2, 1, 0}};
    cases.push_back({"palette with tRNS", s, {{0, 255, 0}, {40, 50, 60}, {10, 20, 30}}, {255, 255, 255}});
  }
  {
    PngPicture s;
    s.width = 2;
    s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Pairs of grey and alpha: 90 with 10, then 200 with 255. The grey value is repeated in all
    // three colours.
    s.rows = {{90, 10, 200, 255}};
    cases.push_back({"grey with alpha", s, {{90, 90, 90}, {200, 200, 200}}, {10, 255}});
  }
  {
    PngPicture s;
    s.width = 2;
    s.depth = 16;
    // Two bytes per sample, high byte first. The high byte alone is kept: 0x12FF becomes 0x12 and
    // is not rounded up to 0x13.
    s.rows = {{0x12, 0xFF, 0x34, 0x01, 0x56, 0x80, 0xFF, 0xFF, 0x00, 0xFF, 0x80, 0x00}};
    cases.push_back({"16-bit RGB", s, {{0x12, 0x34, 0x56}, {0xFF, 0x00, 0x80}}, {255, 255}});
  }
  {
    PngPicture s;
    s.width = 2;
    s.depth = 16;
    s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Alpha is shortened in the same way: 0x7FFF becomes 0x7F.
    s.rows = {{1, 0, 2, 0, 3, 0, 0x7F, 0xFF, 4, 4, 5, 5, 6, 6, 0, 0}};
    cases.push_back({"16-bit RGBA", s, {{1, 2, 3}, {4, 5, 6}}, {0x7F, 0}});
  }
  {
    PngPicture s;
    s.width = 9;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.depth = 1;
    // The ninth pixel needs a second byte, of which just the top bit counts.
    s.rows = {{0xA5, 0x80}};  // 1 0 1 0 0 1 0 1 | 1
    std::vector<Rgb> c;
    for (int bit : {1, 0, 1, 0, 0, 1, 0, 1, 1}) c.push_back(bit ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
    cases.push_back({"1-bit grey", s, c, std::vector<uint8_t>(9, 255)});
  }
  {
    PngPicture s;
    s.width = 2;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.depth = 4;
    // Two pixels in one byte, high half first. Four bits are spread over eight by multiplying by
    // 17: 3 becomes 0x33 and 15 becomes 0xFF.
    s.rows = {{0x3F}};
    cases.push_back({"4-bit grey", s, {{0x33, 0x33, 0x33}, {0xFF, 0xFF, 0xFF}}, {255, 255}});
  }
  {
    PngPicture s;
    s.width = 2;
    s.colorType = PNG_COLOR_TYPE_RGB;
    // The key colour 1, 2, 3 is exactly the first pixel. A decoder that applied it would make that
    // pixel transparent, but the plane is expected to be 255.
    s.greyKey = true;
    s.key.red = 1;
    s.key.green = 2;
    s.key.blue = 3;
    s.rows = {{1, 2, 3, 4, 5, 6}};
    cases.push_back({"RGB with a tRNS key", s, {{1, 2, 3}, {4, 5, 6}}, {255, 255}});
  }
  {
    PngPicture s;
    // Five by five is the smallest size at which each of the seven interlace passes contains at
    // least one pixel.
    s.width = 5;
    s.height = 5;
    s.interlaced = true;
    std::vector<Rgb> c;
    for (int y = 0; y < 5; ++y) {
      Bytes row;
      for (int x = 0; x < 5; ++x) {
        row.insert(row.end(), {static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 50), 7});
        c.push_back({static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 50), 7});
      }
      s.rows.push_back(row);
    }
    cases.push_back({"interlaced RGB", s, c, std::vector<uint8_t>(25, 255)});
  }
  for (const Case& c : cases) {
    Bytes png = picture_test::Png(c.picture);
    ASSERT_FALSE(png.empty()) << c.what;
    CDIB dib;
    ASSERT_EQ(Load(dib, png, 0), 0) << c.what;
    EXPECT_EQ(dib.HasAlpha(), 1) << c.what;
    // Must hold before the loop, which uses the picture's width to turn a running index into
    // coordinates.
    ASSERT_EQ(dib.GetWidth() * dib.GetHeight(), static_cast<int>(c.colours.size())) << c.what;
    for (size_t i = 0; i < c.colours.size(); ++i) {
      // Row by row: in a picture 5 wide, index 7 is x 2, y 1.
      int x = static_cast<int>(i) % dib.GetWidth(), y = static_cast<int>(i) / dib.GetWidth();
      const BYTE* p = dib.GetPixelPtr(x, y);
      EXPECT_EQ(p[2], c.colours[i].r) << c.what << " pixel " << i;
      EXPECT_EQ(p[1], c.colours[i].g) << c.what << " pixel " << i;
      EXPECT_EQ(p[0], c.colours[i].b) << c.what << " pixel " << i;
      EXPECT_EQ(dib.GetPlane()->GetRow(y)[x], c.plane[i]) << c.what << " plane " << i;
    }
  }
}

TEST(CDIB, DamagedPngsAreRefusedAndKeepNothing) {
  Bytes good = picture_test::PngRgba(4, 4, Pattern, PlanePattern);
  Bytes badCrc = good;
  // The signature takes 8 bytes, the chunk's length and type 8 more and its data 13, so the
  // checksum starts at 29.
  badCrc[29] ^= 0xFF;  // the IHDR's checksum
  Bytes hugeWidth = good;
  picture_test::Bytes w = {0x00, 0x01, 0x86, 0xA0};  // 100000, big-endian
  // The width is the first field of the IHDR data, at 8 + 8 = 16.
  std::copy(w.begin(), w.end(), hugeWidth.begin() + 16);
  // The closing IEND chunk is 12 bytes long, so cutting 20 bytes also removes the image data's
  // checksum and its last 4 bytes.
  struct Case {
    const char* what;
    Bytes bytes;
    int result;
  } cases[] = {
      {"empty", Bytes(), CDIB::kNoPngSignature},
      {"no signature", Bytes(good.begin() + 1, good.end()), CDIB::kNoPngSignature},
      {"the signature alone", Bytes(good.begin(), good.begin() + 8), CDIB::kDamaged},
      {"cut inside the header", Bytes(good.begin(), good.begin() + 20), CDIB::kDamaged},
      {"cut inside the image data", Bytes(good.begin(), good.end() - 20), CDIB::kDamaged},
      {"a damaged checksum", badCrc, CDIB::kDamaged},
      {"an absurd width", hugeWidth, CDIB::kDamaged},
  };
  for (const Case& c : cases) {
    CDIB dib;
    // A copy of the exact size, so that a memory checker can notice a read beyond the last byte.
    std::vector<uint8_t> exact(c.bytes);
    EXPECT_EQ(dib.LoadFromMemory(exact.data(), 0, exact.size(), 0), c.result) << c.what;
    EXPECT_EQ(dib.IsCreated(), 0) << c.what;
    // A decoding that fails halfway may already have made the section and the plane; both have to
    // be gone again.
    EXPECT_TRUE(dib.GetPlane()->IsEmpty()) << c.what;
  }
}

TEST(CDIB, SaveBmpWritesTheSeventyEightBytesOfAThreeByTwoPicture) {
  ArchiveTestFolder folder;
  CDIB dib;
  ASSERT_EQ(dib.Create(3, 2, 1, 24), 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      BYTE* p = dib.GetPixelPtr(x, y);
      // Each colour has its own range and depends on x or y, so swapped channels, rows or columns
      // all give a wrong byte.
      p[0] = static_cast<BYTE>(10 * x + y);
      p[1] = static_cast<BYTE>(100 + x);
      p[2] = static_cast<BYTE>(200 + y);
    }
  }
  std::string path = folder.SystemPath("dump.bmp");
  ASSERT_EQ(dib.SaveBmp(path.c_str()), 0);
  // Read with the standard library rather than with the picture class, so that a mistake shared by
  // writer and reader cannot hide.
  std::ifstream in(folder.HostPath("dump.bmp"), std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 54 header bytes and two rows of 9 pixel bytes padded to 12.
  ASSERT_EQ(file.size(), 78u);
  auto u32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24; };
  auto u16 = [&](size_t at) { return file[at] | file[at + 1] << 8; };
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(u32(2), 78);
  EXPECT_EQ(u32(6), 0);
  EXPECT_EQ(u32(10), 54);
  EXPECT_EQ(u32(14), 40);
  EXPECT_EQ(u32(18), 3);
  EXPECT_EQ(u32(22), 2);
  EXPECT_EQ(u16(26), 1);
  EXPECT_EQ(u16(28), 24);
  EXPECT_EQ(u32(30), 0);
  EXPECT_EQ(u32(34), 24);
  // The resolution and colour count fields, which SaveBmp leaves at zero.
  for (size_t at = 38; at < 54; ++at) EXPECT_EQ(file[at], 0) << at;
  // The last row first, 9 bytes of pixels and 3 of zero padding each.
  for (int fileRow = 0; fileRow < 2; ++fileRow) {
    // The rows are stored bottom-up, so the first row in the file is picture row 1.
    int y = 1 - fileRow;
    for (int x = 0; x < 3; ++x) {
      size_t at = 54 + fileRow * 12 + x * 3;
      EXPECT_EQ(file[at], 10 * x + y);
      EXPECT_EQ(file[at + 1], 100 + x);
      EXPECT_EQ(file[at + 2], 200 + y);
    }
    for (int pad = 9; pad < 12; ++pad) EXPECT_EQ(file[54 + fileRow * 12 + pad], 0);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.HostPath("dump.bmp.tmp")));
  // It reads back as the same picture.
  CDIB back;
  ASSERT_EQ(back.Read(path.c_str(), nullptr), 0);
  // 24 bytes are two rows of 12, so the padding is compared as well.
  EXPECT_EQ(std::memcmp(back.GetBits(), dib.GetBits(), 24), 0);
}

TEST(CDIB, SaveBmpFailuresLeaveTheOldFile) {
  ArchiveTestFolder folder;
  CDIB empty;
  EXPECT_EQ(empty.SaveBmp(folder.SystemPath("x.bmp").c_str()), 1);
  CDIB dib;
  ASSERT_EQ(dib.Create(2, 2, 1, 24), 0);
  // The temporary file goes beside the target, so a missing folder shows up at its creation as 2,
  // not at the move as 3.
  EXPECT_EQ(dib.SaveBmp(folder.SystemPath("no\\such\\folder\\x.bmp").c_str()), 2);
  // A folder where the file should go: the move fails and nothing is left behind.
  std::filesystem::create_directories(folder.HostPath("taken"));
  std::filesystem::create_directories(folder.HostPath("taken") / "inside");
  EXPECT_EQ(dib.SaveBmp(folder.SystemPath("taken").c_str()), 3);
  EXPECT_TRUE(std::filesystem::is_directory(folder.HostPath("taken")));
  // After a failed move SaveBmp deletes its temporary file.
  EXPECT_FALSE(std::filesystem::exists(folder.HostPath("taken.tmp")));
}

TEST(CDIB, CreateMakesABlackPictureOfTheSupportedFormOnly) {
  CDIB dib;
  // A bit count of 32 is refused here even though 32-bit files can be loaded, since the section
  // itself has 24 bits in every case.
  EXPECT_EQ(dib.Create(4, 3, 1, 32), 1);
  EXPECT_EQ(dib.Create(0, 3, 1, 24), 1);
  EXPECT_EQ(dib.Create(CDIB::kMaxSide + 1, 1, 1, 24), 1);
  EXPECT_EQ(dib.IsCreated(), 0);
  ASSERT_EQ(dib.Create(4, 3, 1, 24), 0);
  EXPECT_EQ(dib.GetStride(), 12);
  EXPECT_EQ(dib.GetPlane()->GetWidth(), 4);
  // Three picture rows and the two spare ones, 12 bytes each.
  for (int i = 0; i < 12 * 5; ++i) ASSERT_EQ(dib.GetBits()[i], 0);
  dib.GetPixelPtr(0, 0)[0] = 77;
  // The 0 here means that a picture is there, not that it has the size asked for; the next two
  // checks show the old one unchanged.
  EXPECT_EQ(dib.Create(8, 8, 1, 24), 0);  // a picture exists: nothing done
  EXPECT_EQ(dib.GetWidth(), 4);
  EXPECT_EQ(dib.GetPixelPtr(0, 0)[0], 77);
}

TEST(CDIB, PixelAddressesOutsideThePictureAreNull) {
  CDIB dib;
  // No section exists yet, so even the first pixel has no address.
  EXPECT_EQ(dib.GetPixelPtr(0, 0), nullptr);
  ASSERT_EQ(dib.Create(5, 4, 1, 24), 0);
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {4, 3, true}, {5, 0, false}, {-1, 0, false}, {0, 4, false}, {0, -1, false}};
  // The cases lie on both sides of each border: x 4 and y 3 are the last valid values of the 5 x 4
  // picture.
  for (const Case& c : cases) EXPECT_EQ(dib.GetPixelPtr(c.x, c.y) != nullptr, c.inside) << c.x << "," << c.y;
}

TEST(CDIB, StretchBltFromScalesThroughGdi) {
  CDIB small, big;
  ASSERT_EQ(Load(small, picture_test::Bmp24(2, 2, Pattern), 1), 0);
  ASSERT_EQ(big.Create(4, 4, 1, 24), 0);
  EXPECT_EQ(big.StretchBltFrom(0, 0, 4, 4, &small, 0, 0, 2, 2), TRUE);
  // At double size a destination coordinate halves, rounding down, to its source: (3, 2) comes
  // from (1, 1), (2, 1) from (1, 0) and (1, 3) from (0, 1). Each line checks a different colour.
  EXPECT_EQ(big.GetPixelPtr(3, 2)[2], Pattern(1, 1).r);
  EXPECT_EQ(big.GetPixelPtr(2, 1)[0], Pattern(1, 0).b);
  EXPECT_EQ(big.GetPixelPtr(1, 3)[1], Pattern(0, 1).g);
  CDIB none;
  // A source without a picture gives 0 before GDI is called.
  EXPECT_EQ(big.StretchBltFrom(0, 0, 4, 4, &none, 0, 0, 2, 2), FALSE);
}

TEST(CDIB, CopyFromSurfaceNeedsTheSameSizeAndADeviceContext) {
  platform::test::ResetDisplay();
  IDirectDraw* dd = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
  dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  CDirectDrawSurface surface;
  ASSERT_EQ(surface.CreateSurface(dd, 3, 2, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  BYTE* pixels = surface.Lock();
  // One pitch leads to row 1 and 4 bytes to pixel 1, as the surface has four bytes per pixel with
  // blue first.
  pixels[surface.GetPitch() + 4] = 0x42;  // pixel (1, 1), blue
  CDIB other;
  ASSERT_EQ(other.Create(3, 3, 1, 24), 0);
  // Same width but one row more: the sizes have to match exactly, and nothing is scaled.
  EXPECT_EQ(other.CopyFromSurface(&surface), 1);
  CDIB dib;
  ASSERT_EQ(dib.Create(3, 2, 1, 24), 0);
  // Makes one request for a device context fail; the same copy succeeds two calls later.
  platform::test::FailSurfaceGetDC(1);
  EXPECT_EQ(dib.CopyFromSurface(&surface), 2);
  // The failed copy left the picture black, so the 0x42 found below must come from the second
  // attempt.
  EXPECT_EQ(dib.GetPixelPtr(1, 1)[0], 0);
  EXPECT_EQ(dib.CopyFromSurface(&surface), 0);
  EXPECT_EQ(dib.GetPixelPtr(1, 1)[0], 0x42);
  surface.Release();
  dd->Release();
  platform::test::ResetDisplay();
}

// The PNG suite against Pillow's decoding of the same files.
TEST(CDIB, ThePngSuiteDecodesAsAnIndependentDecoderSees) {
  std::filesystem::path suite = std::filesystem::path(CORVINWICK_TESTDATA_DIR) / "pngsuite";
  if (!std::filesystem::is_directory(suite)) GTEST_SKIP() << "no PNG suite at " << suite;
  std::string python;
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    std::string probe = std::string(candidate) + " -c 'import PIL' >/dev/null 2>&1";
    // The command returns 0 only if the interpreter starts and can import Pillow, so both are
    // tested at once.
    if (std::system(probe.c_str()) == 0) {
      python = candidate;
      break;
    }
  }
  if (python.empty()) GTEST_SKIP() << "no Python with Pillow (Debian's python3-pil) to make the reference pixels";
  std::filesystem::path reference = std::filesystem::current_path() / "pngsuite-reference";
  // Clears the results of an earlier run, so that an outdated reference file cannot take part in
  // the comparison.
  std::filesystem::remove_all(reference);
  std::string command = python + " '" CORVINWICK_SOURCE_DIR "/framework/testing/PngReference.py' '" + suite.string() +
                        "' '" + reference.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
    if (entry.path().extension() != ".png") continue;
    std::ifstream pngFile(entry.path(), std::ios::binary);
    Bytes png((std::istreambuf_iterator<char>(pngFile)), std::istreambuf_iterator<char>());
    // The reference has the same stem as the picture: width and height as little-endian 32-bit
    // numbers, then four bytes per pixel in the order red, green, blue, alpha.
    std::ifstream refFile(reference / (entry.path().stem().string() + ".rgba"), std::ios::binary);
    Bytes ref((std::istreambuf_iterator<char>(refFile)), std::istreambuf_iterator<char>());
    // Checked before the eight size bytes are read below.
    ASSERT_GE(ref.size(), 8u) << entry.path();
    int width = ref[0] | ref[1] << 8 | ref[2] << 16 | ref[3] << 24;
    int height = ref[4] | ref[5] << 8 | ref[6] << 16 | ref[7] << 24;
    ASSERT_EQ(ref.size(), 8u + static_cast<size_t>(width) * height * 4) << entry.path();
    // Byte 25 is the IHDR's colour type: 8 of signature, 8 of chunk length and type, 8 of width
    // and height, 1 of bit depth. Types 4 and 6 are the ones with an alpha channel.
    int colorType = png[25];
    bool alphaChannel = colorType == 4 || colorType == 6;
    CDIB dib;
    ASSERT_EQ(Load(dib, png, 0), 0) << entry.path();
    ASSERT_EQ(dib.GetWidth(), width) << entry.path();
    ASSERT_EQ(dib.GetHeight(), height) << entry.path();
    int wrongColour = 0, wrongAlpha = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* want = ref.data() + 8 + (static_cast<size_t>(y) * width + x) * 4;
        const BYTE* got = dib.GetPixelPtr(x, y);
        if (got[2] != want[0] || got[1] != want[1] || got[0] != want[2]) ++wrongColour;
        // Without an alpha channel the plane has to be 255 even where the reference shows
        // transparency, as it may for a tRNS chunk.
        if (dib.GetPlane()->GetRow(y)[x] != (alphaChannel ? want[3] : 255)) ++wrongAlpha;
      }
    }
    EXPECT_EQ(wrongColour, 0) << entry.path();
    EXPECT_EQ(wrongAlpha, 0) << entry.path();
    ++checked;
  }
  // Keeps the test from passing when the folder exists but holds few or no pictures.
  EXPECT_GE(checked, 50);
}

}  // namespace
