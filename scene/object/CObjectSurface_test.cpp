// Object surfaces over a memory loader in 8888: the blit rules against the blits they name,
// wrap-around scrolling, filter variants, frame animations on the shared clock and the
// blinking eye with the game's generator.
#include "scene/object/CObjectSurface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Crt.h"
#include "scene/object/AnimationDefinitionLayout.h"
#include "scene/object/CAnimation.h"
#include "scene/object/CSurfaceBank.h"
#include "scene/testing/ObjectTestWorld.h"

namespace {

using object_test::Pixel;
using object_test::Same;
using Blit = CObjectSurface::Blit;


// Green holds the column and blue the row, so a pixel taken from the wrong place shows up in a
// comparison. Pixel (2, 1) gives red 74 + 11 = 85, green 13 and blue 10, which is 0x550D0A. Only
// red is masked; the other two fit a byte at the 8 by 6 size used here.
uint32_t Patterned(int x, int y) { return static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 16 | (x * 5 + 3) << 8 | (y * 9 + 1); }

std::vector<BYTE> Text(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

class CObjectSurfaceTest : public object_test::World {
 protected:
  void SetUp() override {
    World::SetUp();
    // A picture whose plane runs 0..255 across and whose top-left byte is 200.
    m_loader.AddPicture("pic.png", {8, 6, Patterned, [](int x, int y) {
                                      // The formula alone would give 0 in the corner. The 200
                                      // there lets this picture reach kBlend below full opacity,
                                      // because that rule looks at the top-left byte only.
                                      return static_cast<uint8_t>(x == 0 && y == 0 ? 200 : (x * 36 + y * 7) % 256);
                                    }});
    // Here the corner is 0 and the rest 180, so the same draw at zoom 100 and opacity 200 falls
    // past kBlend to kZoom.
    m_loader.AddPicture("clear.png", {8, 6, Patterned, [](int x, int y) {
                                        return static_cast<uint8_t>(x == 0 && y == 0 ? 0 : 180);
                                      }});
    m_loader.AddPicture("opaque.png", {8, 6, Patterned, nullptr});
  }
  // Paints the same background on each call, so two targets differ only by the blits made on them.
  // The channels never carry into each other (blue peaks at 64 + 57 + 15 = 136) and the plane
  // stops at 205. At 20 by 16 there is room for the 8 by 6 picture at (3, 2) even at zoom 150.
  void Target(CDirectDrawSurface& s) {
    Make(s, 20, 16, 0);
    object_test::Paint(s, [](int x, int y) { return static_cast<uint32_t>(0x203040 + x * 0x010203 + y * 0x030201); });
    object_test::PaintPlane(s, [](int x, int y) { return static_cast<uint8_t>(x * 10 + y); });
  }
  // The last number of a frame is its duration, and the frame lasts one draw more than that, so a
  // full blink cycle takes 7 draws. The sheet name must match the picture that AddEye registers.
  AnimationDefinition TwoFrameEye() {
    AnimationDefinition d;
    d.frames[0] = AnimationFrame{0, 0, 4, 2, 0, 0, 5};  // open, 6 draws
    d.frames[1] = AnimationFrame{4, 0, 4, 2, 0, 0, 0};  // closed, 1 draw
    std::strcpy(d.sheetName, "eyes.png");
    return d;
  }
  // Stores the definition in its file layout together with its sheet. The left half of the sheet
  // is green and the right half red, matching the source columns 0 and 4 of the two frames, so one
  // pixel tells which frame was drawn.
  void AddEye(const std::string& name, const AnimationDefinition& d) {
    std::vector<BYTE> b(animation_definition_layout::kSize);
    animation_definition_layout::Write(d, b.data());
    m_loader.AddFile(name, b);
    m_loader.AddPicture("eyes.png", {8, 2, [](int x, int) { return x < 4 ? 0x00C000u : 0x600000u; }, nullptr});
  }

  // m_services below keeps the addresses of these members, so all surfaces in a test share one
  // loader, one bank and one clock. The tests change the clock through m_clock directly.
  CAnimation m_animation{&m_loader};
  CSurfaceBank m_bank;
  FrameClock m_clock;
  ObjectServices m_services{&m_loader, &m_animation, &m_bank, &m_clock};
};

TEST(CObjectSurfaceBlit, EachRuleOnce) {
  struct Case {
    int zoom, opacity, scrolling, hasAlpha, opaque, topLeft;
    Blit want;
  };
  // The less obvious rows: opacity 0 still chooses a blit, a picture without alpha is copied even
  // if not marked opaque, the opaque flag does not matter below opacity 255, and scrolling has no
  // effect away from zoom 100.
  const Case cases[] = {
      {0, 255, 0, 1, 0, 255, Blit::kNothing},    {-50, 200, 0, 1, 0, 255, Blit::kNothing},
      {100, 255, 1, 1, 0, 255, Blit::kScrolled}, {100, 128, 1, 1, 0, 255, Blit::kScrolled},
      {100, 255, 0, 1, 1, 255, Blit::kCopy},     {100, 255, 0, 0, 0, 255, Blit::kCopy},
      {100, 255, 0, 1, 0, 255, Blit::kAlphaCopy}, {100, 200, 0, 1, 1, 1, Blit::kBlend},
      {100, 200, 0, 1, 0, 0, Blit::kZoom},       {50, 255, 0, 1, 0, 255, Blit::kZoomAlpha},
      {50, 255, 1, 1, 1, 255, Blit::kZoomAlpha}, {50, 255, 0, 0, 0, 255, Blit::kStretch},
      {50, 200, 0, 1, 0, 255, Blit::kZoom},      {250, 0, 0, 1, 0, 255, Blit::kZoom},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CObjectSurface::ChooseBlit(c.zoom, c.opacity, c.scrolling, c.hasAlpha, c.opaque, c.topLeft), c.want)
        << "zoom " << c.zoom << " opacity " << c.opacity << " scrolling " << c.scrolling << " alpha " << c.hasAlpha
        << " opaque " << c.opaque << " top-left " << c.topLeft;
  }
}

TEST_F(CObjectSurfaceTest, DrawMakesTheBlitItsRuleNames) {
  enum Want { kZoomAlpha, kZoom, kAlphaCopy, kCopy, kBlend, kNone };
  struct Case {
    const char* picture;
    int zoom, opacity;
    Want want;
    int scale;
  };
  // The scale is the zoom in 1024ths: 50 becomes 512, 150 becomes 1536 and 100 becomes 1024. It is
  // 0 where the expected blit takes no scale. A zoom of INT_MAX is positive, yet the draw must
  // still report 0 and leave the target as it was.
  const Case cases[] = {
      {"pic.png", 50, 255, kZoomAlpha, 512}, {"pic.png", 50, 200, kZoom, 512},
      {"pic.png", 150, 90, kZoom, 1536},     {"pic.png", 100, 255, kAlphaCopy, 0},
      {"opaque.png", 100, 255, kCopy, 0},    {"pic.png", 100, 200, kBlend, 0},
      {"clear.png", 100, 200, kZoom, 1024},  {"pic.png", 0, 255, kNone, 0},
      {"pic.png", -100, 255, kNone, 0},      {"pic.png", INT_MAX, 255, kNone, 0},
  };
  for (const Case& c : cases) {
    CObjectSurface object(&m_services);
    ASSERT_EQ(object.LoadBase(c.picture), 1);
    // The zoom has to follow the load, because LoadBase resets it to 100.
    object.SetRate(c.zoom);
    CDirectDrawSurface got, want;
    Target(got);
    Target(want);
    CDirectDrawSurface* p = object.GetSurface();
    int drawn = object.DrawBase(&got, 3, 2, c.opacity);
    // Makes the expected blit by hand on the second target, with the picture the object itself
    // holds. For kNone the target keeps its background, so the comparison also proves that a
    // refused draw changed no pixel.
    switch (c.want) {
      case kZoomAlpha:
        want.ZoomBltAlpha(3, 2, p, c.scale);
        break;
      case kZoom:
        want.ZoomBlt(3, 2, p, 0, 0, 8, 6, c.scale, c.opacity, 0);
        break;
      case kAlphaCopy:
        want.BitBlt(3, 2, 8, 6, p, 0, 0, 2);
        break;
      case kCopy:
        want.BitBlt(3, 2, 8, 6, p, 0, 0, 0);
        break;
      case kBlend:
        want.BlendBlt(&want, 3, 2, 8, 6, p, 0, 0, c.opacity);
        break;
      case kNone:
        break;
    }
    EXPECT_EQ(drawn, c.want == kNone ? 0 : 1) << c.picture << " at " << c.zoom;
    EXPECT_TRUE(Same(got, want)) << c.picture << " at zoom " << c.zoom << ", opacity " << c.opacity;
  }
}

TEST_F(CObjectSurfaceTest, TheRulesTellApartWhatTheyChooseBetween) {
  // Guards the table above: the blits it compares against differ on these pictures.
  CObjectSurface object(&m_services);
  ASSERT_EQ(object.LoadBase("pic.png"), 1);
  CDirectDrawSurface a, b;
  Target(a);
  Target(b);
  a.ZoomBlt(3, 2, object.GetSurface(), 0, 0, 8, 6, 512, 200, 0);
  b.ZoomBlt(3, 2, object.GetSurface(), 0, 0, 8, 6, 1024, 200, 0);
  EXPECT_FALSE(Same(a, b));
  Target(a);
  Target(b);
  // This pair is what the top-left byte decides between at zoom 100 and opacity 200. If both gave
  // the same pixels, a wrong choice there would go unnoticed.
  a.BlendBlt(&a, 3, 2, 8, 6, object.GetSurface(), 0, 0, 200);
  b.ZoomBlt(3, 2, object.GetSurface(), 0, 0, 8, 6, 1024, 200, 0);
  EXPECT_FALSE(Same(a, b));
}

TEST_F(CObjectSurfaceTest, NothingIsDrawnWithoutPictures) {
  CObjectSurface object(&m_services);
  EXPECT_EQ(object.GetRate(), 0) << "0 until the first reset";
  CDirectDrawSurface target;
  Target(target);
  // A missing picture still counts as a successful load; the failure shows only when a draw
  // returns 0.
  EXPECT_EQ(object.LoadBase("missing.png"), 1);
  EXPECT_STREQ(object.GetFileName(), "missing.png") << "the name is kept for the save";
  EXPECT_EQ(object.GetRate(), 100);
  EXPECT_EQ(object.DrawBase(&target, 0, 0, 255), 0);
  EXPECT_EQ(object.Draw(nullptr, 0, 0, object.GetSurface(), 100, 255), 0);
  CDirectDrawSurface empty;
  ASSERT_EQ(object.LoadBase("pic.png"), 1);
  EXPECT_EQ(object.DrawBase(&empty, 0, 0, 255), 0);
  EXPECT_EQ(object.DrawVariant(&target, 0, 0, 0, 255), 0) << "no variants";
  EXPECT_EQ(object.GetAnimeFrame(0), nullptr);
  EXPECT_EQ(object.GetVariant(0), nullptr);
}

TEST_F(CObjectSurfaceTest, CreateBlankMakesAnOpaqueEmptyPicture) {
  CObjectSurface object(&m_services);
  ASSERT_EQ(object.LoadBase("pic.png"), 1);
  // Called on a surface that already holds a picture, to show that the reset drops the old name
  // and size.
  ASSERT_EQ(object.CreateBlank(1280, 720), 1);
  EXPECT_STREQ(object.GetFileName(), "");
  EXPECT_EQ(object.GetSurface()->GetWidth(), 1280);
  EXPECT_EQ(object.GetSurface()->GetHeight(), 720);
  EXPECT_EQ(object.GetSurface()->GetAlphaPlane()->GetRow(719)[1279], 255);
  EXPECT_EQ(object.GetSurface()->GetAlphaPlane()->GetRow(0)[0], 255);
  EXPECT_EQ(object.CreateBlank(0, 5), 0);
}

// Picture pixel (x, y) = 0x0100 x (x + 1) + (y + 1): each pixel tells where it came from.
uint32_t Where(int x, int y) { return static_cast<uint32_t>((x + 1) << 8 | (y + 1)); }

TEST_F(CObjectSurfaceTest, ScrollingWrapsAroundInBothDirections) {
  m_loader.AddPicture("band.png", {8, 4, Where, nullptr});
  struct Case {
    double speedX, speedY;
    int draws;
    int wantX, wantY;  // where the picture's corner lands after the last draw
  };
  // The offset moves before each draw and wraps into the picture's size. Five draws at -2 give
  // -10, which wraps to 6 in a width of 8; four give -8, which must land on 0. With fractions the
  // whole part counts after wrapping: -0.5 becomes 3.5 in a height of 4, so the corner is at row
  // 3.
  const Case cases[] = {
      {-2, 0, 1, 6, 0}, {-2, 0, 2, 4, 0}, {-2, 0, 4, 0, 0}, {-2, 0, 5, 6, 0}, {3, 0, 1, 3, 0},
      {3, 0, 3, 1, 0},  {0, -1, 1, 0, 3}, {0, 1, 5, 0, 1}, {-2, 1, 2, 4, 2}, {2.5, -0.5, 1, 2, 3},
  };
  for (const Case& c : cases) {
    CObjectSurface object(&m_services);
    ASSERT_EQ(object.LoadBase("band.png"), 1);
    // Scrolling is set after the load because the reset in LoadBase turns it off. A new object per
    // case makes the offsets start at 0, since SetScroll leaves them alone.
    object.SetScroll(1, c.speedX, c.speedY);
    EXPECT_EQ(object.GetScrollMode(), 1);
    CDirectDrawSurface target;
    for (int i = 0; i < c.draws; ++i) {
      // A new target for each draw leaves only the last one visible. It has the picture's size, so
      // the wrapped tiles must cover it completely.
      Make(target, 8, 4, 0);
      ASSERT_EQ(object.DrawBase(&target, 0, 0, 255), 1);
    }
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Works back from the target to the picture. With the corner at column 6, target column 0
        // shows picture column (0 - 6 + 8) % 8 = 2; adding the size keeps the remainder from going
        // negative.
        ASSERT_EQ(Pixel(target, x, y), Where((x - c.wantX + 8) % 8, (y - c.wantY + 4) % 4))
            << "speed " << c.speedX << ", " << c.speedY << " after " << c.draws << " at " << x << ", " << y;
      }
    }
  }
}

TEST_F(CObjectSurfaceTest, AScrollingPictureIsDrawnOnceBelowFullOpacity) {
  m_loader.AddPicture("band.png", {8, 4, Where, nullptr});
  CObjectSurface object(&m_services);
  ASSERT_EQ(object.LoadBase("band.png"), 1);
  object.SetScroll(1, -2, 0);
  CDirectDrawSurface target;
  Make(target, 8, 4, 0x000000);
  ASSERT_EQ(object.DrawBase(&target, 0, 0, 128), 1);
  EXPECT_DOUBLE_EQ(object.GetScrollInfo()->offsetX, 6.0);
  // The corner is at column 6, so a single copy covers columns 6 and 7 only. Row 1 is read because
  // its blue value of 2 still leaves something at half opacity, where a value of 1 could round to
  // 0.
  for (int x = 0; x < 6; ++x) EXPECT_EQ(Pixel(target, x, 1), 0u) << "no wrapped copy at " << x;
  EXPECT_NE(Pixel(target, 6, 1), 0u);
  object.SetScroll(1, std::nan(""), 0);
  EXPECT_EQ(object.GetScrollMode(), 0) << "a speed that is no number stops the scrolling";
  object.SetScroll(1, 1e9, 0);
  EXPECT_EQ(object.GetScrollMode(), 0);
}

TEST_F(CObjectSurfaceTest, VariantsApplyPartPictureMirrorNegativeGreyAndToneInOrder) {
  // Three different colours and three different plane bytes make it visible where each column ends
  // up, in the picture and in the plane.
  m_loader.AddPicture("two.png", {3, 1, [](int x, int) { return x == 0 ? 0x102030u : x == 1 ? 0x405060u : 0x0A0B0Cu; },
                                  [](int x, int) { return static_cast<uint8_t>(x == 0 ? 255 : x == 1 ? 128 : 7); }});
  m_loader.AddPicture("dot.png", {1, 1, [](int, int) { return 0xFF0000u; }, nullptr});
  CObjectSurface object(&m_services);
  ASSERT_EQ(object.LoadBase("two.png"), 1);
  ASSERT_EQ(object.CreateVariants(1), 1);

  FilterRecord f;
  f.negative = 1;
  f.mono = 1;
  f.toneStrength = 100;
  f.toneRed = 255;
  ASSERT_EQ(object.BuildVariant(0, &f), 1);
  // The same steps on a copy, in the order negative, grey, tone.
  CDirectDrawSurface want;
  // Colours and plane are copied by separate calls, then the effects run in place on the copy.
  Make(want, 3, 1, 0);
  want.BitBlt(0, 0, 3, 1, object.GetSurface(), 0, 0, 0);
  want.GetAlphaPlane()->Blt(0, 0, 3, 1, object.GetSurface()->GetAlphaPlane(), 0, 0, 0);
  want.Negate();
  m_loader.GreyFilter(&want);
  want.BlendColor(100, 255, 0, 0);
  EXPECT_TRUE(Same(*object.GetVariant(0), want));
  EXPECT_EQ(object.GetVariantFilter(0)->toneStrength, 100);

  // Grey before tone and after negative: another order gives other pixels.
  CDirectDrawSurface other;
  Make(other, 3, 1, 0);
  other.BitBlt(0, 0, 3, 1, object.GetSurface(), 0, 0, 0);
  other.GetAlphaPlane()->Blt(0, 0, 3, 1, object.GetSurface()->GetAlphaPlane(), 0, 0, 0);
  // This order ends on grey, which takes the red tint away again, while the right order puts the
  // tint on last.
  other.BlendColor(100, 255, 0, 0);
  other.Negate();
  m_loader.GreyFilter(&other);
  EXPECT_FALSE(Same(want, other));

  FilterRecord parts;
  CObjectSurface::SetParts(&parts, "dot.png", 1, 0);
  // Building again starts from the base picture, not from the old variant: pixel 0 is back to
  // 0x102030 with no trace of the earlier effects. The part is one pixel in size, so it covers
  // column 1 alone.
  ASSERT_EQ(object.BuildVariant(0, &parts), 1);
  CDirectDrawSurface* v = object.GetVariant(0);
  EXPECT_EQ(Pixel(*v, 0, 0), 0x102030u);
  EXPECT_EQ(Pixel(*v, 1, 0), 0xFF0000u) << "the part laid over the picture";
  EXPECT_EQ(v->GetAlphaPlane()->GetRow(0)[1], 128) << "the plane stays the base picture's";

  parts.reverse = 1;
  // Column x moves to 2 - x, so the part in the middle stays put while the plane bytes 255 and 7
  // change ends. The pointer v stays usable because a rebuild fills the same slot; CreateVariants
  // would replace the table behind it.
  ASSERT_EQ(object.BuildVariant(0, &parts), 1);
  EXPECT_EQ(Pixel(*v, 0, 0), 0x0A0B0Cu) << "mirrored left to right";
  EXPECT_EQ(Pixel(*v, 1, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(*v, 2, 0), 0x102030u);
  EXPECT_EQ(v->GetAlphaPlane()->GetRow(0)[0], 7);
  EXPECT_EQ(v->GetAlphaPlane()->GetRow(0)[2], 255);

  CObjectSurface::ClearParts(&parts);
  EXPECT_STREQ(parts.partName, "");
  EXPECT_EQ(parts.partX, 0);
  EXPECT_EQ(object.BuildVariant(1, &parts), 0);
  EXPECT_EQ(object.BuildVariant(-1, &parts), 0);
  EXPECT_EQ(object.CreateVariants(-1), 0);
  EXPECT_EQ(object.CreateVariants(CObjectSurface::kMaxVariants + 1), 0);
  // A refused count still drops the old table, so variant 0 is gone although both calls returned
  // 0.
  EXPECT_EQ(object.GetVariant(0), nullptr);
}

TEST_F(CObjectSurfaceTest, AVariantOfAnEmptyPictureHasNoPicture) {
  CObjectSurface object(&m_services);
  ASSERT_EQ(object.LoadBase("missing.png"), 1);
  ASSERT_EQ(object.CreateVariants(1), 1);
  FilterRecord f;
  f.negative = 1;
  // Building succeeds without a base picture. The slot exists but has no surface, so GetVariant
  // gives a pointer and the draw returns 0.
  EXPECT_EQ(object.BuildVariant(0, &f), 1);
  EXPECT_EQ(object.GetVariant(0)->GetSurface(), nullptr);
  CDirectDrawSurface target;
  Target(target);
  EXPECT_EQ(object.DrawVariant(&target, 0, 0, 0, 255), 0);
}

TEST_F(CObjectSurfaceTest, FrameAnimationsRunOnTheSharedClock) {
  const uint32_t colours[] = {0x110000, 0x002200, 0x000033};
  for (int i = 0; i < 3; ++i) {
    uint32_t c = colours[i];
    m_loader.AddPicture("f" + std::to_string(i) + ".png", {4, 4, [c](int, int) { return c; }, nullptr});
  }
  // The first line is a heading and is skipped. The upper-case extension must count as a file
  // picture too, whereas a name without one, like face01 below, is looked up in the bank.
  m_loader.AddFile("anim.csv", Text("no,time,picture\r\n0,2,f0.png\r\n1,1,F1.PNG\r\n2,0,f2.png\r\n"));
  m_loader.AddPicture("F1.PNG", {4, 4, [](int, int) { return 0x002200u; }, nullptr});
  m_loader.AddFile("one.csv", Text("h\n0,5,f2.png\n"));
  m_loader.AddFile("bank.csv", Text("h\n0,1,face01\n"));
  m_loader.AddFile("empty.csv", Text("h\n"));

  CObjectSurface a(&m_services), b(&m_services), one(&m_services), bank(&m_services);
  ASSERT_EQ(a.LoadFrameCsv("anim.csv"), 1);
  EXPECT_EQ(m_loader.reads.back(), "anim.csv@3");
  EXPECT_STREQ(a.GetFileName(), "anim.csv");
  EXPECT_EQ(a.GetFrameCount(), 3);
  ASSERT_EQ(b.LoadFrameCsv("anim.csv"), 1);
  // A new surface has zoom 0, at which nothing is drawn, so the test sets the zoom itself.
  a.SetRate(100);
  b.SetRate(100);
  CDirectDrawSurface target;
  Make(target, 4, 4, 0);
  std::vector<uint32_t> shown;
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(a.DrawAnimeFrame(&target, 0, 0, 255), 1);
    shown.push_back(Pixel(target, 1, 1));
  }
  // The clock advances before the picture is drawn. The first draw uses up one of the two ticks of
  // f0, so f0 shows once at the start and twice on later rounds. A duration of 0 still shows its
  // frame for one draw.
  std::vector<uint32_t> want = {0x110000, 0x002200, 0x000033, 0x110000, 0x110000, 0x002200};
  EXPECT_EQ(shown, want) << "durations 2, 1 and 0 draws";

  // Two objects on screen advance the one clock twice a frame.
  m_clock = FrameClock{};
  shown.clear();
  for (int i = 0; i < 3; ++i) {
    a.DrawAnimeFrame(&target, 0, 0, 255);
    shown.push_back(Pixel(target, 1, 1));
    b.DrawAnimeFrame(&target, 0, 0, 255);
  }
  // Object a gets the 1st, 3rd and 5th step of the sequence above, and b takes the steps between.
  want = {0x110000, 0x000033, 0x110000};
  EXPECT_EQ(shown, want);

  // The clock past an object's own frames: that object shows its first frame.
  ASSERT_EQ(one.LoadFrameCsv("one.csv"), 1);
  one.SetRate(100);
  m_clock.index = 2;
  m_clock.tick = 0;
  Make(target, 4, 4, 0);
  EXPECT_EQ(one.DrawAnimeFrame(&target, 0, 0, 255), 1);
  EXPECT_EQ(Pixel(target, 1, 1), 0x000033u);
  EXPECT_EQ(m_clock.index, 2) << "duration 5 is not reached: the clock stays";
  // A negative index must also fall back to a frame that exists.
  m_clock.index = -7;
  EXPECT_EQ(one.DrawAnimeFrame(&target, 0, 0, 255), 1);

  ASSERT_EQ(bank.LoadFrameCsv("bank.csv"), 1);
  bank.SetRate(100);
  EXPECT_EQ(bank.DrawAnimeFrame(&target, 0, 0, 255), 0) << "the bank has no surfaces";
  // A failed load has already released the earlier frames, so the object then counts as having no
  // animation and its draw returns 1.
  EXPECT_EQ(bank.LoadFrameCsv("empty.csv"), 0);
  EXPECT_EQ(bank.GetFrameCount(), 0);
  EXPECT_EQ(bank.DrawAnimeFrame(&target, 0, 0, 255), 1) << "no animation";
  EXPECT_EQ(bank.LoadFrameCsv("missing.csv"), 0);
  EXPECT_NE(a.GetAnimeFrame(2), nullptr);
  EXPECT_EQ(a.GetAnimeFrame(3), nullptr);
  EXPECT_EQ(a.GetAnimeFrame(-1), nullptr);
}

TEST_F(CObjectSurfaceTest, TheEyeTakesTheFilterItIsGivenAndPassesOnTheLoad) {
  AddEye("eye.ani", TwoFrameEye());
  CObjectSurface object(&m_services);
  FilterRecord negative;
  negative.negative = 1;
  EXPECT_EQ(object.LoadEye("eye.ani", 10, 20, &negative), 1);
  CDirectDrawSurface target;
  Make(target, 40, 40, 0);
  EXPECT_EQ(object.DrawEye(&target, 5, 6), 1);
  // The eye lands at (5 + 10, 6 + 20) = (15, 26), and the inverse of 0x00C000 is 0xFF3FFF.
  EXPECT_EQ(Pixel(target, 15, 26), 0xFF3FFFu) << "the sheet inverted";
  EXPECT_EQ(Pixel(target, 14, 26), 0u);

  // Loading the eye again reads a new sheet, so the negative applied before does not carry over.
  EXPECT_EQ(object.LoadEye("eye.ani", 1, 2, nullptr), 1);
  Make(target, 40, 40, 0);
  object.DrawEye(&target, 0, 0);
  EXPECT_EQ(Pixel(target, 1, 2), 0x00C000u) << "no filter without one";
  EyeRecord* eye = object.GetEyeInfo();
  EXPECT_EQ(eye->loaded, 1);
  EXPECT_STREQ(eye->name, "eye.ani");
  EXPECT_EQ(eye->x, 1);
  EXPECT_EQ(eye->y, 2);

  EXPECT_EQ(object.LoadEye("missing.ani", 3, 4, &negative), 0);
  EXPECT_EQ(object.GetEyeState().loaded, 0);
  object.ClearEye();
  EXPECT_EQ(eye->loaded, 0);
  EXPECT_STREQ(eye->name, "");
  EXPECT_EQ(object.GetEyeState().x, 0);
  EXPECT_EQ(object.DrawEye(&target, 0, 0), 0);
}

TEST_F(CObjectSurfaceTest, TheEyeBlinksAndRestartsWhenTheGeneratorSaysSo) {
  AddEye("eye.ani", TwoFrameEye());
  CObjectSurface object(&m_services);
  ASSERT_EQ(object.LoadEye("eye.ani", 0, 0, nullptr), 1);
  const unsigned seed = 7;
  const int draws = 700;
  crt::srand(seed);
  std::vector<int> numbers;
  // Records the numbers the draws will meet, then the same seed is set again. This works only
  // while DrawEye takes exactly one number per draw and nothing else in the loop uses the
  // generator.
  for (int i = 0; i < draws; ++i) numbers.push_back(crt::rand());
  crt::srand(seed);
  CDirectDrawSurface target;
  Make(target, 8, 8, 0);
  int restarts = 0, closed = 0;
  for (int i = 0; i < draws; ++i) {
    // A copy is needed here, because GetEyeState returns a reference to the state that DrawEye is
    // about to change.
    AnimationState before = object.GetEyeState();
    ASSERT_EQ(object.DrawEye(&target, 0, 0), 1);
    if (Pixel(target, 0, 0) == 0x600000u) ++closed;
    const AnimationState& after = object.GetEyeState();
    if (numbers[static_cast<size_t>(i)] % 100 == 0) {
      ++restarts;
      EXPECT_EQ(after.currentFrame, 0) << "draw " << i;
      EXPECT_EQ(after.tick, 0);
    } else {
      // Otherwise the animation ran its own course: 6 draws open, 1 closed.
      bool wasClosedEnd = before.currentFrame == 1;
      // The open frame runs through ticks 0 to 5, and the draw that starts at tick 5 moves on to
      // the closed frame. That one lasts a single draw and leads back to frame 0.
      bool openEnd = before.currentFrame == 0 && before.tick == 5;
      int wantFrame = wasClosedEnd ? 0 : openEnd ? 1 : 0;
      EXPECT_EQ(after.currentFrame, wantFrame) << "draw " << i;
    }
  }
  EXPECT_GT(restarts, 0) << "the seed gives restarts";
  EXPECT_GT(closed, 0);
  // Each closed draw needs six open ones before it, so there are at most 700 / 7 = 100, and
  // restarts only lower that. The limit of 140 leaves room.
  EXPECT_LT(closed, draws / 5) << "mostly open";
}

}  // namespace
