// The rotation record and the image and zoom objects of save files, against bytes placed by
// hand at their offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "scene/object/ImageObjectRecordLayout.h"
#include "scene/object/RotationRecordLayout.h"
#include "scene/object/ZoomObjectRecordLayout.h"
#include "scene/testing/LayoutBytes.h"

namespace {

using layout_bytes::Put32;
using layout_bytes::PutDouble;

// A swinging rotation (mode 3) placed without the layout's own offsets, so that an offset wrong in
// both Read and Write cannot cancel itself out. Bytes 4 to 7 and 20 to 23 are padding and stay
// zero. The seven fields hold seven different values, so two swapped fields would show.
std::vector<BYTE> HandRotation() {
  std::vector<BYTE> b(48, 0);
  Put32(b, 0, 3);
  PutDouble(b, 8, 0.1);
  Put32(b, 16, 30);
  PutDouble(b, 24, 6.2);
  PutDouble(b, 32, 359.5);
  Put32(b, 40, 0xFFFFFC00u);  // -1024: the middle
  Put32(b, 44, 12);
  return b;
}

TEST(RotationRecordLayout, SizeAndOffsets) {
  EXPECT_EQ(rotation_record_layout::kSize, 48u);
  std::vector<BYTE> b = HandRotation();
  RotationRecord r;
  ASSERT_EQ(rotation_record_layout::Read(b.data(), &r), 1);
  EXPECT_EQ(r.mode, 3);
  EXPECT_EQ(r.speed, 0.1);
  // Exact comparison works even for 0.1, because the bits of a double are copied and never
  // recomputed.
  EXPECT_EQ(r.start, 30);
  EXPECT_EQ(r.phase, 6.2);
  EXPECT_EQ(r.angle, 359.5);
  EXPECT_EQ(r.centreX, -1024);
  EXPECT_EQ(r.centreY, 12);
  // The 0xEE filler makes any byte that Write skips differ from the zeros in b.
  std::vector<BYTE> out(48, 0xEE);
  rotation_record_layout::Write(r, out.data());
  EXPECT_EQ(out, b) << "both paddings written as zero";
}

TEST(RotationRecordLayout, DoublesThatAreNotFiniteOrTooLargeAreRefused) {
  // 1e10 and -1e300 are finite, so they test the magnitude limit on both sides of zero; the other
  // three test the finite check.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 1e10, -1e300};
  for (size_t field : {size_t{8}, size_t{24}, size_t{32}}) {
    for (double d : bad) {
      std::vector<BYTE> b = HandRotation();
      PutDouble(b, field, d);
      RotationRecord r;
      // The stored mode is 3, so a 7 afterwards proves that the refused read left the record
      // alone.
      r.mode = 7;
      EXPECT_EQ(rotation_record_layout::Read(b.data(), &r), 0) << field << " " << d;
      EXPECT_EQ(r.mode, 7);
    }
  }
}

TEST(ImageObjectRecordLayout, SizeAndOffsets) {
  namespace L = image_object_record_layout;
  EXPECT_EQ(L::kSize, 1196u);
  // The zero fill also ends the names, which are copied below without their terminators.
  std::vector<BYTE> b(1196, 0);
  std::memcpy(&b[0], "bg01.png", 8);
  std::memcpy(&b[260], "second", 6);
  Put32(b, 520, 150);
  b[524] = 9;                     // tone strength
  Put32(b, 524 + 8, 1);           // mono
  std::memcpy(&b[524 + 16], "p.png", 5);
  Put32(b, 808, 1);
  Put32(b, 812, 1);
  Put32(b, 816, 0);
  Put32(b, 820, 2);
  // 0xFFFFFFFB is -5 as an int32, so this also checks that the sign survives.
  Put32(b, 824, 0xFFFFFFFBu);
  Put32(b, 828, 600);
  Put32(b, 832, 17);
  std::vector<BYTE> rot = HandRotation();
  std::memcpy(&b[836], rot.data(), 48);
  Put32(b, 884, 1);
  // Nested fields are given as block start plus inner offset: 884 + 24 = 908 is the scroll
  // record's speedX.
  PutDouble(b, 884 + 24, -2.0);
  Put32(b, 924, 1);
  std::memcpy(&b[928], "eye.ani", 7);
  Put32(b, 924 + 264, 33);
  ImageObjectSave s;
  ASSERT_EQ(L::Read(b.data(), &s), 1);
  EXPECT_STREQ(s.pictureName, "bg01.png");
  EXPECT_STREQ(s.secondName, "second");
  EXPECT_EQ(s.zoomRate, 150);
  EXPECT_EQ(s.filter.toneStrength, 9);
  EXPECT_EQ(s.filter.mono, 1);
  EXPECT_STREQ(s.filter.partName, "p.png");
  EXPECT_EQ(s.filtered, 1);
  EXPECT_EQ(s.visible, 1);
  EXPECT_EQ(s.exists, 0);
  EXPECT_EQ(s.drawMode, 2);
  EXPECT_EQ(s.x, -5);
  EXPECT_EQ(s.y, 600);
  EXPECT_EQ(s.priority, 17);
  EXPECT_EQ(s.rotation.start, 30);
  EXPECT_EQ(s.rotation.centreX, -1024);
  EXPECT_EQ(s.scroll.mode, 1);
  EXPECT_EQ(s.scroll.speedX, -2.0);
  EXPECT_EQ(s.eye.loaded, 1);
  EXPECT_STREQ(s.eye.name, "eye.ani");
  EXPECT_EQ(s.eye.x, 33);

  PutDouble(b, 836 + 32, std::numeric_limits<double>::infinity());
  EXPECT_EQ(L::Read(b.data(), &s), 0) << "a rotation angle that is no number";
  // Puts the valid rotation back. Otherwise the next refusal could come from the infinite angle
  // and would prove nothing about the scroll offset.
  std::memcpy(&b[836], rot.data(), 48);
  PutDouble(b, 884 + 8, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(L::Read(b.data(), &s), 0) << "a scroll offset that is no number";
}

TEST(ImageObjectRecordLayout, WriteTakesTheRecordAndItsSurface) {
  namespace L = image_object_record_layout;
  // All service pointers are null here: the test needs the file name that LoadBase keeps, not a
  // loaded picture.
  ObjectServices none;
  ImageObjectRecord r;
  r.surface = std::make_unique<CObjectSurface>(&none);
  r.surface->LoadBase("face.png");
  r.surface->SetRate(80);
  r.surface->SetScroll(1, 1.5, 0);
  r.filter.negative = 1;
  r.visible = 1;
  r.drawMode = 1;
  r.x = 12;
  r.y = -3;
  r.priority = 4;
  r.rotation.angle = 45.0;
  r.dx = 99;  // not stored
  r.alpha = 77;
  std::vector<BYTE> b(1196, 0xEE);
  L::Write(r, b.data());
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[0]), "face.png");
  EXPECT_EQ(b[259], 0);
  EXPECT_EQ(b[260], 0);
  ImageObjectSave s;
  ASSERT_EQ(L::Read(b.data(), &s), 1);
  EXPECT_EQ(s.zoomRate, 80);
  EXPECT_EQ(s.filter.negative, 1);
  EXPECT_EQ(s.visible, 1);
  EXPECT_EQ(s.drawMode, 1);
  EXPECT_EQ(s.x, 12);
  EXPECT_EQ(s.y, -3);
  EXPECT_EQ(s.priority, 4);
  EXPECT_EQ(s.rotation.angle, 45.0);
  EXPECT_EQ(s.scroll.speedX, 1.5);
  EXPECT_EQ(s.scroll.mode, 1);
  // This works only while no stored value contains the byte 0xEE, so keep that in mind when
  // changing the values above.
  for (size_t i = 0; i < b.size(); ++i) ASSERT_NE(b[i], 0xEE) << "byte " << i << " left unwritten";
}

TEST(ZoomObjectRecordLayout, SizeAndOffsets) {
  namespace L = zoom_object_record_layout;
  EXPECT_EQ(L::kSize, 328u);
  std::vector<BYTE> b(328, 0);
  b[0] = 5;
  Put32(b, 12, 1);  // negative
  Put32(b, 284, 0x55);
  Put32(b, 288, 1);
  Put32(b, 292, 1);
  const uint32_t rect[8] = {580, 430, 200, 150, 0xFFFFFFFFu, 2, 800, 600};
  // The eight values fill bytes 296 to 327, the end of the block. For i = 4, 0xFFFFFFFF lands at
  // 312 and is read as srcX = -1.
  for (int i = 0; i < 8; ++i) Put32(b, 296 + 4 * i, rect[i]);
  ZoomObjectRecord z;
  // Read fills the record in place, so a field outside the block must keep this value.
  z.alpha = 42;
  L::Read(b.data(), &z);
  EXPECT_EQ(z.filter.toneStrength, 5);
  EXPECT_EQ(z.filter.negative, 1);
  EXPECT_EQ(z.reserved, 0x55);
  EXPECT_EQ(z.visible, 1);
  EXPECT_EQ(z.exists, 1);
  EXPECT_EQ(z.dstX, 580);
  EXPECT_EQ(z.dstY, 430);
  EXPECT_EQ(z.dstW, 200);
  EXPECT_EQ(z.dstH, 150);
  EXPECT_EQ(z.srcX, -1);
  EXPECT_EQ(z.srcY, 2);
  EXPECT_EQ(z.srcW, 800);
  EXPECT_EQ(z.srcH, 600);
  EXPECT_EQ(z.alpha, 42) << "not stored";
  std::vector<BYTE> out(328, 0xEE);
  L::Write(z, out.data());
  EXPECT_EQ(out, b);
}

}  // namespace
