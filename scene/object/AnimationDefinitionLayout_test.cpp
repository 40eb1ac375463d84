// The definition file against bytes placed by hand at the offsets the files use.
#include "scene/object/AnimationDefinitionLayout.h"
#include "scene/testing/LayoutBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

namespace layout = animation_definition_layout;

using layout_bytes::Put32;

// The offsets are plain numbers instead of the layout's constants, so a wrong constant shows up as
// a mismatch and does not shift both sides alike.
std::vector<BYTE> HandBuilt() {
  std::vector<BYTE> b(1392, 0);
  Put32(b, 0, 3);             // frame 0 source x
  Put32(b, 4, 5);             // source y
  Put32(b, 8, 32);            // width
  Put32(b, 12, 16);           // height
  Put32(b, 16, 0xAAAA);       // not read
  Put32(b, 20, 0xBBBB);       // not read
  Put32(b, 24, 2);            // duration
  // The last frame proves the stride: its width lies at 39 * 28 + 8 = 1100 and its duration at
  // 1116, the last int before offset 1120.
  Put32(b, 39 * 28 + 8, 7);   // frame 39 width
  Put32(b, 39 * 28 + 24, 0xFFFFFFFFu);  // frame 39 duration -1
  Put32(b, 1120, 0x1234);
  Put32(b, 1124, 4);  // loop count
  b[1128] = 9;
  // Seven bytes leave out the terminator; the zeros already in the vector end the name.
  std::memcpy(&b[1129], "eye.png", 7);
  b[1389] = 1;
  b[1390] = 0x55;
  b[1391] = 0x66;
  return b;
}

TEST(AnimationDefinitionLayout, SizeAndOffsets) {
  EXPECT_EQ(layout::kSize, 1392u);
  EXPECT_EQ(layout::kFrameSize * AnimationDefinition::kFrameCount, 1120u);
  std::vector<BYTE> bytes = HandBuilt();
  AnimationDefinition d;
  layout::Read(bytes.data(), bytes.size(), &d);
  EXPECT_EQ(d.frames[0].sourceX, 3);
  EXPECT_EQ(d.frames[0].sourceY, 5);
  EXPECT_EQ(d.frames[0].width, 32);
  EXPECT_EQ(d.frames[0].height, 16);
  EXPECT_EQ(d.frames[0].duration, 2);
  EXPECT_EQ(d.frames[39].width, 7);
  EXPECT_EQ(d.frames[39].duration, -1);
  EXPECT_EQ(d.frames[1].width, 0);
  EXPECT_EQ(d.loopCount, 4);
  EXPECT_STREQ(d.sheetName, "eye.png");
  EXPECT_EQ(d.blitMode, 1);
  // Filled with 0xEE so that a byte Write failed to set would differ from the hand-built one.
  std::vector<BYTE> written(1392, 0xEE);
  layout::Write(d, written.data());
  EXPECT_EQ(written, bytes) << "every byte, the unread ones too, goes back where it was";
}

TEST(AnimationDefinitionLayout, AShortFileReadsAsFarAsItGoesAndTheNameAlwaysEnds) {
  std::vector<BYTE> bytes = HandBuilt();
  AnimationDefinition d;
  layout::Read(bytes.data(), 30, &d);
  EXPECT_EQ(d.frames[0].duration, 2);
  EXPECT_EQ(d.frames[1].sourceX, 0) << "bytes 28..29 only";
  EXPECT_EQ(d.loopCount, 0);
  EXPECT_STREQ(d.sheetName, "");

  // Fills 1129..1388 completely, leaving no terminator in the field. The blit mode at 1389 must
  // still read as 1.
  std::memset(&bytes[1129], 'a', 260);
  layout::Read(bytes.data(), bytes.size(), &d);
  EXPECT_EQ(std::strlen(d.sheetName), 259u) << "an unterminated name ends at the field's last byte";
  EXPECT_EQ(d.blitMode, 1);
  // A null pointer counts as an empty file whatever size says. The previous read left width 32 in
  // frame 0, so the 0 also shows that Read clears old contents.
  layout::Read(nullptr, 1392, &d);
  EXPECT_EQ(d.frames[0].width, 0);
}

}  // namespace
