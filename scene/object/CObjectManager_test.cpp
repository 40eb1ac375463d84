// Image and zoom objects over a memory loader in 8888: index and null checks, the draw rules
// with movers, rotations, filters and the eye, and the zoom views.
#include "scene/object/CObjectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scene/object/AnimationDefinitionLayout.h"
#include "scene/object/CAnimation.h"
#include "scene/object/CSurfaceBank.h"
#include "scene/testing/ObjectTestWorld.h"

namespace {

using object_test::Pixel;
using object_test::Same;


// Gives each pixel of a picture its own colour: green grows by 7 a column and blue by 11 a row, so
// a shifted or mirrored copy cannot match by chance. (3, 2) has red 113, green 26 and blue 25.
// Only red is masked, because up to 10 x 8 green stays at 68 or below and blue at 80 or below,
// inside their bytes.
uint32_t Patterned(int x, int y) { return static_cast<uint32_t>((x * 29 + y * 13) & 0xFF) << 16 | (x * 7 + 5) << 8 | (y * 11 + 3); }

// Ties a memory loader to the services that the object surfaces use. Surfaces and the manager keep
// just the address of m_services, so records have to die before the fixture does, as the locals of
// a test body do.
class CObjectManagerTest : public object_test::World {
 protected:
  void SetUp() override {
    World::SetUp();
    // The alpha is 255 at the top left and at most 9 x 25 + 7 x 3 = 246 elsewhere. The plane is
    // therefore not opaque, which selects the alpha copy at full opacity, and its first byte is
    // not 0, which selects the blend below 255.
    m_loader.AddPicture("chara.png", {10, 8, Patterned, [](int x, int y) {
                                        return static_cast<uint8_t>(x == 0 && y == 0 ? 255 : (x * 25 + y * 3) % 256);
                                      }});
    m_loader.AddPicture("other.png", {10, 8, [](int, int) { return 0x3060C0u; }, nullptr});
    AnimationDefinition d;
    d.frames[0] = AnimationFrame{0, 0, 2, 2, 0, 0, 100};
    std::strcpy(d.sheetName, "eyes.png");
    std::vector<BYTE> b(animation_definition_layout::kSize);
    animation_definition_layout::Write(d, b.data());
    m_loader.AddFile("eye.ani", b);
    m_loader.AddPicture("eyes.png", {2, 2, [](int, int) { return 0x00C000u; }, nullptr});
  }
  ImageObjectRecord NewObject() {
    ImageObjectRecord r;
    r.surface = std::make_unique<CObjectSurface>(&m_services);
    return r;
  }
  // Paints a background on which each pixel differs: red is 16 + x + 2y and green is 32 + x. At
  // the far corner of 24 x 20 the parts are 77, 55 and 90, so none carries into its neighbour. A
  // second call paints over what a draw left behind.
  void Scene(CDirectDrawSurface& s, int w = 24, int h = 20) {
    Make(s, w, h, 0);
    object_test::Paint(s, [](int x, int y) { return static_cast<uint32_t>(0x102030 + x * 0x010101 + y * 0x020001); });
  }

  CAnimation m_animation{&m_loader};
  CSurfaceBank m_bank;
  FrameClock m_clock;
  // Takes the addresses of the three members above it, and m_manager takes the address of this
  // one. m_loader comes from the base class and so exists before them.
  ObjectServices m_services{&m_loader, &m_animation, &m_bank, &m_clock};
  CObjectManager m_manager{&m_services};
};

TEST(CObjectManagerIndex, IndicesOutsideTheArrayGiveNoRecord) {
  ImageObjectRecord images[3];
  ZoomObjectRecord zooms[2];
  struct Case {
    int index;
    bool found;
  };
  // Index 2 is the last of the three images but one past the two zoom records, so the same case
  // finds one and not the other. The int limits would show up a bound check whose arithmetic
  // overflows.
  const Case cases[] = {{0, true}, {2, true}, {3, false}, {-1, false}, {INT_MIN, false}, {INT_MAX, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(CObjectManager::GetImage(images, 3, c.index), c.found ? &images[c.index] : nullptr) << c.index;
    EXPECT_EQ(CObjectManager::GetZoom(zooms, 2, c.index), c.index < 2 && c.found ? &zooms[c.index] : nullptr);
  }
  EXPECT_EQ(CObjectManager::GetImage(nullptr, 3, 0), nullptr);
}

TEST(CObjectManagerNull, ANullRecordAnswersZero) {
  ObjectServices none;
  CObjectManager manager(&none);
  CDirectDrawSurface target;
  FilterRecord f;
  // A filter with something in it: an empty one would answer 0 for a real record too and prove
  // nothing.
  f.negative = 1;
  EXPECT_EQ(CObjectManager::SetPriority(nullptr, 3), 0);
  EXPECT_EQ(CObjectManager::Init(nullptr), 0);
  EXPECT_EQ(CObjectManager::LoadImage(nullptr, "a.png"), 0);
  EXPECT_EQ(CObjectManager::LoadAnime(nullptr, "a.csv"), 0);
  EXPECT_EQ(CObjectManager::LoadEye(nullptr, "a.ani", 0, 0), 0);
  EXPECT_EQ(CObjectManager::ClearEye(nullptr), 0);
  EXPECT_EQ(CObjectManager::ApplyFilter(nullptr, &f, 0), 0);
  EXPECT_EQ(CObjectManager::SetRGBA(nullptr, 1, 2, 3, 4), 0);
  EXPECT_EQ(CObjectManager::SetParts(nullptr, "p.png", 0, 0), 0);
  EXPECT_EQ(CObjectManager::ClearParts(nullptr), 0);
  EXPECT_EQ(CObjectManager::SetPos(nullptr, 1, 1), 0);
  POINT p = CObjectManager::GetDrawPos(nullptr);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // The cast picks the overload, since a bare nullptr would fit both the image and the zoom
  // version.
  EXPECT_EQ(CObjectManager::SetVisible(static_cast<ImageObjectRecord*>(nullptr), 1), 0);
  EXPECT_EQ(CObjectManager::SetVisible(static_cast<ZoomObjectRecord*>(nullptr), 1), 0);
  EXPECT_EQ(CObjectManager::SetDrawMode(nullptr, 1), 0);
  EXPECT_EQ(CObjectManager::SetRate(nullptr, 50), 0);
  EXPECT_EQ(CObjectManager::GetRate(nullptr), 0);
  EXPECT_EQ(CObjectManager::SetRotate(nullptr, 1, 1.0, 0, 0, 0, 1), 0);
  EXPECT_EQ(CObjectManager::UpdateRotate(nullptr), 0);
  EXPECT_EQ(CObjectManager::Draw(nullptr, &target), 0);
  EXPECT_EQ(CObjectManager::DrawEye(nullptr, &target), 0);
  EXPECT_EQ(CObjectManager::GetObjectSurface(nullptr), nullptr);
  EXPECT_EQ(CObjectManager::Exists(nullptr), 0);
  EXPECT_EQ(CObjectManager::StepMovers(nullptr), 0);
  EXPECT_EQ(CObjectManager::InitZoom(nullptr), 0);
  EXPECT_EQ(manager.CreateZoom(nullptr), 0);
  EXPECT_EQ(CObjectManager::CaptureZoom(nullptr, &target), 0);
  EXPECT_EQ(CObjectManager::DrawZoom(nullptr, &target), 0);
  EXPECT_EQ(CObjectManager::StepZoomMovers(nullptr), 0);
  ImageObjectRecord r;
  EXPECT_EQ(CObjectManager::SetPriority(&r, 3), 1);
  EXPECT_EQ(r.priority, 3);
  EXPECT_EQ(CObjectManager::Exists(&r), 1) << "the exists field is not read";
}

// Fades from 255 to 0 in 3 steps of 85. The first StepMovers shows the start value, and the fourth
// reaches the end and stops the mover. Three frames are therefore drawn although visible is 0, and
// the last is not.
TEST_F(CObjectManagerTest, AFadingObjectIsDrawnWithTheMoversAlphaUntilItEnds) {
  ImageObjectRecord r = NewObject();
  ASSERT_EQ(CObjectManager::LoadImage(&r, "chara.png"), 1);
  CObjectManager::SetPos(&r, 2, 3);
  r.visible = 0;
  r.alphaMover = MoverRecord{};
  r.alphaMover.fromX = 255;
  r.alphaMover.toX = 0;
  r.alphaMover.stepCount = 3;
  r.alphaMover.active = 1;
  const int wantAlpha[] = {255, 170, 85, 0};
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_EQ(CObjectManager::StepMovers(&r), 1);
    EXPECT_EQ(r.alpha, wantAlpha[frame]);
    CDirectDrawSurface got, want;
    Scene(got);
    Scene(want);
    int drawn = CObjectManager::Draw(&r, &got);
    if (frame < 3) {
      EXPECT_EQ(drawn, 1) << "frame " << frame;
      // DrawBase on the same surface is the reference. At rate 100 it takes the alpha copy for 255
      // and the blend for 170 and 85, because the picture's top left alpha is not 0.
      r.surface->DrawBase(&want, 2, 3, wantAlpha[frame]);
      EXPECT_TRUE(Same(got, want)) << "frame " << frame;
    } else {
      EXPECT_EQ(drawn, 0) << "the mover has ended and the object is not visible";
      EXPECT_TRUE(Same(got, want));
    }
  }
}

TEST_F(CObjectManagerTest, AVisibleObjectWithAnEndedMoverIsOpaque) {
  ImageObjectRecord r = NewObject();
  ASSERT_EQ(CObjectManager::LoadImage(&r, "chara.png"), 1);
  CObjectManager::SetVisible(&r, 1);
  // A leftover alpha that must not be used: without an active alpha mover the object is drawn at
  // 255.
  r.alpha = 100;
  CDirectDrawSurface got, want;
  Scene(got);
  Scene(want);
  ASSERT_EQ(CObjectManager::Draw(&r, &got), 1);
  want.BitBlt(0, 0, 10, 8, r.surface->GetSurface(), 0, 0, 2);
  EXPECT_TRUE(Same(got, want));
  r.dx = 3;
  r.dy = -2;
  POINT at = CObjectManager::GetDrawPos(&r);
  EXPECT_EQ(at.x, 3);
  EXPECT_EQ(at.y, -2);
  // dx is still 3, so a plain int sum would overflow here.
  r.x = INT_MAX;
  EXPECT_EQ(CObjectManager::GetDrawPos(&r).x, INT_MAX) << "held at the int range";
  r.x = 0;
  r.drawMode = 7;
  Scene(got);
  Scene(want);
  EXPECT_EQ(CObjectManager::Draw(&r, &got), 1) << "an unknown mode draws nothing";
  EXPECT_TRUE(Same(got, want));
}

// The swing's angle is sin(phase) x 30, and the phase grows by the speed on each draw. Past pi the
// sine is negative: a phase of 4.7 gives about -30, which is shown as 330.
TEST_F(CObjectManagerTest, ASwingRestartsAt627AndNegativeAnglesShowPlus360) {
  ImageObjectRecord r = NewObject();
  ASSERT_EQ(CObjectManager::SetRotate(&r, 3, 0.1, 30, 0, 0, 1), 1);
  EXPECT_EQ(r.drawMode, 2);
  EXPECT_EQ(r.rotation.phase, 0.0);
  int restartDraw = -1;
  for (int draw = 1; draw <= 70; ++draw) {
    double before = r.rotation.phase;
    CObjectManager::UpdateRotate(&r);
    if (r.rotation.phase == 0.0 && before > 0.0) {
      restartDraw = draw;
      EXPECT_GE(before + 0.1, CObjectManager::kSwingRestart);
      EXPECT_LT(before, CObjectManager::kSwingRestart) << "the draw that reaches 6.27 restarts";
    } else {
      EXPECT_NEAR(r.rotation.phase, before + 0.1, 1e-9);
    }
    // Taken from the phase after the draw, so the restarting draw itself shows angle 0.
    double swing = std::sin(r.rotation.phase) * 30;
    EXPECT_NEAR(r.rotation.angle, swing < 0 ? swing + 360 : swing, 1e-9) << "draw " << draw;
    EXPECT_GE(r.rotation.angle, 0.0);
    EXPECT_LT(r.rotation.angle, 360.0);
  }
  EXPECT_EQ(restartDraw, 63) << "0.1 x 63 = 6.3 is the first phase at or past 6.27";
}

// Follows one angle through turns in both directions: mode 1 subtracts the speed and mode 2 adds
// it. 45 - 10 = 35, 35 + 30 = 65, 65 - 70 = -5 shown as 355, and after a reset 355 + 10 = 365
// shown as 5.
TEST_F(CObjectManagerTest, SetRotateWithAndWithoutReset) {
  ImageObjectRecord r = NewObject();
  ASSERT_EQ(CObjectManager::SetRotate(&r, 1, 10.0, 45, 3, 4, 1), 1);
  EXPECT_EQ(r.rotation.angle, 45.0);
  EXPECT_EQ(r.rotation.phase, 45.0);
  EXPECT_EQ(r.drawMode, 2);
  CObjectManager::UpdateRotate(&r);
  EXPECT_EQ(r.rotation.angle, 35.0);
  ASSERT_EQ(CObjectManager::SetRotate(&r, 2, 30.0, 90, 3, 4, 0), 1);
  EXPECT_EQ(r.rotation.angle, 35.0) << "no reset: the angle goes on from where it was";
  CObjectManager::UpdateRotate(&r);
  EXPECT_EQ(r.rotation.angle, 65.0);
  ASSERT_EQ(CObjectManager::SetRotate(&r, 1, 70.0, 0, 0, 0, 0), 1);
  CObjectManager::UpdateRotate(&r);
  EXPECT_EQ(r.rotation.angle, 355.0) << "-5 shows as 355";
  ASSERT_EQ(CObjectManager::SetRotate(&r, 2, 10.0, 355, 0, 0, 1), 1);
  CObjectManager::UpdateRotate(&r);
  EXPECT_EQ(r.rotation.angle, 5.0);
  ASSERT_EQ(CObjectManager::SetRotate(&r, 0, 1.0, 0, 0, 0, 1), 1);
  EXPECT_EQ(r.drawMode, 0);
  // A speed that is not finite is refused before it is stored, so the 1.0 from the call above must
  // still be there.
  EXPECT_EQ(CObjectManager::SetRotate(&r, 1, std::nan(""), 0, 0, 0, 1), 0);
  EXPECT_EQ(CObjectManager::SetRotate(&r, 1, HUGE_VAL, 0, 0, 0, 1), 0);
  EXPECT_EQ(r.rotation.speed, 1.0) << "nothing taken";
}

TEST_F(CObjectManagerTest, DrawModeTwoRotatesTheBasePicture) {
  struct Case {
    int mode;
    double speed;
    int start;
    // In 1024ths of a full turn, with the fraction dropped: 45.5 x 1024 / 360 = 129.4 gives 129.
    int wantSteps;
  };
  // Modes 1 and 2 turn once before the draw: 90 - 0 = 90 degrees is 256 steps; 0 - 90 is
  // -90, shown as 270 = 768 steps.
  const Case cases[] = {{1, 0.0, 90, 256}, {1, 90.0, 0, 768}, {2, 45.5, 0, 129}};
  for (const Case& c : cases) {
    ImageObjectRecord r = NewObject();
    ASSERT_EQ(CObjectManager::LoadImage(&r, "chara.png"), 1);
    r.visible = 1;
    ASSERT_EQ(CObjectManager::SetRotate(&r, c.mode, c.speed, c.start, -1024, -1024, 1), 1);
    r.x = 6;
    r.y = 5;
    CDirectDrawSurface got, want;
    Scene(got);
    Scene(want);
    EXPECT_EQ(CObjectManager::Draw(&r, &got), 1);
    want.RotateBltAlpha(6, 5, r.surface->GetSurface(), 0, 0, 10, 8, c.wantSteps, 1024.0f, -1024, -1024);
    EXPECT_TRUE(Same(got, want)) << "mode " << c.mode << " speed " << c.speed;
  }
}

TEST_F(CObjectManagerTest, FiltersOnImageObjects) {
  ImageObjectRecord r = NewObject();
  ASSERT_EQ(CObjectManager::LoadImage(&r, "other.png"), 1);
  r.visible = 1;
  FilterRecord onlyPosition;
  onlyPosition.partX = 4;
  onlyPosition.partY = 5;
  r.filtered = 1;
  EXPECT_EQ(CObjectManager::ApplyFilter(&r, &onlyPosition, 0), 0);
  EXPECT_EQ(r.filtered, 0) << "a part position without a name is no filter";

  // SetRGBA just stores the tone; the variant is not built until ApplyFilter runs.
  ASSERT_EQ(CObjectManager::SetRGBA(&r, 255, 0, 0, 128), 1);
  ASSERT_EQ(CObjectManager::ApplyFilter(&r, &r.filter, 0), 1);
  EXPECT_EQ(r.filtered, 1);
  CDirectDrawSurface got;
  Scene(got);
  ASSERT_EQ(CObjectManager::Draw(&r, &got), 1);
  CDirectDrawSurface want;
  Make(want, 10, 8, 0x3060C0);
  want.BlendColor(128, 255, 0, 0);
  EXPECT_EQ(Pixel(got, 1, 1), Pixel(want, 1, 1)) << "the toned variant is drawn";
  EXPECT_NE(Pixel(got, 1, 1), 0x3060C0u);

  // The reverse flag alone makes a filter: the variant is the picture mirrored.
  ImageObjectRecord m = NewObject();
  ASSERT_EQ(CObjectManager::LoadImage(&m, "chara.png"), 1);
  m.filter.reverse = 1;
  ASSERT_EQ(CObjectManager::ApplyFilter(&m, &m.filter, 0), 1);
  CDirectDrawSurface* variant = m.surface->GetVariant(0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(Pixel(*variant, x, 2), Patterned(9 - x, 2)) << x;
  EXPECT_EQ(CObjectManager::ApplyFilter(&m, &m.filter, 1), 0) << "only variant 0 exists";

  // SetParts builds the variant again by itself: no ApplyFilter call stands between it and the
  // pixels checked below.
  ASSERT_EQ(CObjectManager::SetParts(&m, "other.png", 5, 0), 1);
  EXPECT_STREQ(m.filter.partName, "other.png");
  // The part lies on the picture at x 5..9 and is mirrored with it, to 0..4: a part that
  // belongs to a place on the picture stays on that place.
  EXPECT_EQ(Pixel(*m.surface->GetVariant(0), 1, 1), 0x3060C0u);
  // Column 6 shows source column 9 - 6 = 3, which lies left of the part. The variant is fetched
  // again here because creating variants anew frees the array that an earlier pointer points into.
  EXPECT_EQ(Pixel(*m.surface->GetVariant(0), 6, 1), Patterned(3, 1));
  ASSERT_EQ(CObjectManager::ClearParts(&m), 1);
  EXPECT_STREQ(m.filter.partName, "");
  EXPECT_EQ(m.filter.partX, 0);
  EXPECT_EQ(m.filtered, 1) << "the reverse flag still filters";
}

TEST_F(CObjectManagerTest, InitKeepsTheMonoFlagSoTheNextLoadIsGrey) {
  ImageObjectRecord r = NewObject();
  r.filter.mono = 1;
  r.filter.toneStrength = 9;
  r.filter.partX = 3;
  r.priority = 6;
  r.dx = 2;
  r.alpha = 50;
  r.x = 7;
  r.visible = 1;
  ASSERT_EQ(CObjectManager::Init(&r), 1);
  EXPECT_EQ(r.filter.mono, 1);
  EXPECT_EQ(r.filter.toneStrength, 0);
  EXPECT_EQ(r.filter.partX, 0);
  EXPECT_EQ(r.priority, 6);
  EXPECT_EQ(r.dx, 2);
  EXPECT_EQ(r.alpha, 50);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.visible, 0);
  EXPECT_EQ(CObjectManager::GetRate(&r), 100);
  ASSERT_EQ(CObjectManager::LoadImage(&r, "other.png"), 1);
  EXPECT_EQ(r.filtered, 0);
  ASSERT_EQ(CObjectManager::ApplyFilter(&r, &r.filter, 0), 1);
  r.visible = 1;
  CDirectDrawSurface got;
  Scene(got);
  ASSERT_EQ(CObjectManager::Draw(&r, &got), 1);
  // The plain mean of the three parts: (48 + 96 + 192) / 3 = 112.
  uint32_t grey = (0x30 + 0x60 + 0xC0) / 3;
  // Column 4 is column 2 of the picture because dx is still 2. The leftover alpha of 50 plays no
  // part without an active mover.
  EXPECT_EQ(Pixel(got, 4, 4), grey << 16 | grey << 8 | grey);
}

TEST_F(CObjectManagerTest, TheEyeFollowsTheCurrentFilterNotAStaleVariant) {
  ImageObjectRecord r = NewObject();
  ASSERT_EQ(CObjectManager::LoadImage(&r, "other.png"), 1);
  r.filter.negative = 1;
  ASSERT_EQ(CObjectManager::ApplyFilter(&r, &r.filter, 0), 1);
  ASSERT_EQ(CObjectManager::LoadEye(&r, "eye.ani", 1, 1), 1);
  CDirectDrawSurface target;
  Make(target, 12, 12, 0);
  r.x = 2;
  ASSERT_EQ(CObjectManager::DrawEye(&r, &target), 1);
  // The object's x of 2 and the eye's 1 add up to column 3, and the negative of 00C000 is FF3FFF.
  EXPECT_EQ(Pixel(target, 3, 1), 0xFF3FFFu) << "a filtered object's eye is filtered";

  r.filter.negative = 0;
  EXPECT_EQ(CObjectManager::ApplyFilter(&r, &r.filter, 0), 0);
  // This variant still holds the negative filter, so an eye that took its filter from here would
  // come out negated. The object's filtered field has to decide.
  ASSERT_NE(r.surface->GetVariantFilter(0), nullptr) << "the old variant is still there";
  ASSERT_EQ(CObjectManager::LoadEye(&r, "eye.ani", 1, 1), 1);
  Make(target, 12, 12, 0);
  CObjectManager::DrawEye(&r, &target);
  EXPECT_EQ(Pixel(target, 3, 1), 0x00C000u) << "not filtered once the filter is empty";
  EXPECT_EQ(CObjectManager::LoadEye(&r, "none.ani", 1, 1), 0) << "the load's result";
  EXPECT_EQ(CObjectManager::ClearEye(&r), 1);
  // A failed load still sets loaded to 1, so this 0 comes from ClearEye.
  EXPECT_EQ(r.surface->GetEyeInfo()->loaded, 0);
}

TEST_F(CObjectManagerTest, MoversStepPositionRateShakeAndAlpha) {
  ImageObjectRecord r = NewObject();
  ASSERT_EQ(CObjectManager::LoadImage(&r, "chara.png"), 1);
  r.positionMover = MoverRecord{};
  r.positionMover.fromX = 0;
  r.positionMover.toX = 100;
  r.positionMover.fromY = 50;
  r.positionMover.toY = 0;
  r.positionMover.stepCount = 10;
  r.positionMover.active = 1;
  // x runs on a curve and y runs straight. Halfway, x has covered 25 of its 100, as 0.5 squared
  // gives, while y has covered 25 of its 50.
  r.positionMover.curveX = 1;
  r.rateMover.fromX = 100;
  r.rateMover.toX = 200;
  r.rateMover.stepCount = 10;
  r.rateMover.active = 1;
  // The first call shows step 0, so 6 calls stand at step 5 of 10.
  for (int i = 0; i < 6; ++i) CObjectManager::StepMovers(&r);
  EXPECT_EQ(r.x, 25);
  EXPECT_EQ(r.y, 25);
  EXPECT_EQ(CObjectManager::GetRate(&r), 150);
  // This makes 16 calls in all, where 11 reach the end: the surplus must leave the end values
  // alone.
  for (int i = 0; i < 10; ++i) CObjectManager::StepMovers(&r);
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(CObjectManager::GetRate(&r), 200);
  EXPECT_EQ(r.positionMover.active, 0);
}

TEST_F(CObjectManagerTest, FrameAnimatedObjects) {
  // The bytes spell a first line "h" and then the row 0,0,other.png. The png ending makes the
  // frame load its own picture instead of looking in the bank, to which nothing was added.
  m_loader.AddFile("walk.csv", std::vector<BYTE>{'h', '\n', '0', ',', '0', ',', 'o', 't', 'h', 'e', 'r', '.', 'p',
                                                 'n', 'g', '\n'});
  ImageObjectRecord r = NewObject();
  ASSERT_EQ(CObjectManager::LoadAnime(&r, "walk.csv"), 1);
  CObjectManager::SetDrawMode(&r, 1);
  r.visible = 1;
  CDirectDrawSurface target;
  Scene(target);
  EXPECT_EQ(CObjectManager::Draw(&r, &target), 1);
  EXPECT_EQ(Pixel(target, 3, 3), 0x3060C0u);
  EXPECT_EQ(CObjectManager::LoadAnime(&r, "missing.csv"), 1) << "no error of its own";
  EXPECT_EQ(r.surface->GetFrameCount(), 0);
}

TEST_F(CObjectManagerTest, ANewZoomViewAndItsDefaults) {
  ZoomObjectRecord z;
  z.visible = 1;
  z.reserved = 4;
  z.filter.negative = 1;
  ASSERT_EQ(m_manager.CreateZoomWithDefaults(&z), 1);
  ASSERT_TRUE(z.surface);
  EXPECT_EQ(z.surface->GetSurface()->GetWidth(), 1280);
  EXPECT_EQ(z.surface->GetSurface()->GetHeight(), 720);
  // A sample near the far corner, to show that the plane was filled at the full picture size.
  EXPECT_EQ(z.surface->GetSurface()->GetAlphaPlane()->GetRow(700)[1200], 255);
  EXPECT_EQ(z.exists, 1);
  EXPECT_EQ(z.visible, 0);
  EXPECT_EQ(z.reserved, 0);
  EXPECT_TRUE(z.filter.IsEmpty());
  EXPECT_EQ(z.dstX, 580);
  EXPECT_EQ(z.dstY, 430);
  EXPECT_EQ(z.dstW, 200);
  EXPECT_EQ(z.dstH, 150);
  EXPECT_EQ(z.srcX, 0);
  EXPECT_EQ(z.srcY, 0);
  EXPECT_EQ(z.srcW, 800);
  EXPECT_EQ(z.srcH, 600);
  CObjectSurface* kept = z.surface.get();
  z.dstW = 9;
  ASSERT_EQ(CObjectManager::InitZoom(&z), 1);
  EXPECT_EQ(z.surface.get(), kept) << "InitZoom keeps the surface";
  EXPECT_EQ(z.dstW, 0);
  ASSERT_EQ(m_manager.CreateZoom(&z), 1);
  EXPECT_EQ(z.surface.get(), kept) << "an existing surface is used again";
  RECT rect{0, 0, 1, 1};
  EXPECT_EQ(CObjectManager::RestoreZoom(&z, &rect), 1);
}

TEST_F(CObjectManagerTest, CaptureAndDrawAZoomView) {
  ZoomObjectRecord z;
  ASSERT_EQ(m_manager.CreateZoom(&z), 1);
  // 8 x 6 stretched to 12 x 9 is a factor of 1.5 on both axes. The capture is kept at the
  // destination's size, starting at (0, 0) of the picture.
  CObjectManager::SetZoomSrc(&z, 2, 2, 8, 6);
  CObjectManager::SetZoomDst(&z, 10, 8, 12, 9);
  CDirectDrawSurface scene, target, want;
  Scene(scene);
  Scene(target);
  Scene(want);

  // Invisible: nothing captured, nothing drawn.
  CDirectDrawSurface* picture = z.surface->GetSurface();
  EXPECT_EQ(CObjectManager::CaptureZoom(&z, &scene), 0);
  EXPECT_EQ(Pixel(*picture, 0, 0), 0u);
  EXPECT_EQ(CObjectManager::DrawZoom(&z, &target), 0);
  EXPECT_TRUE(Same(target, want));

  CObjectManager::SetVisible(&z, 1);
  z.filter.negative = 1;
  z.filter.toneStrength = 60;
  z.filter.toneBlue = 255;
  z.filter.mono = 1;     // no effect on zoom views
  z.filter.reverse = 1;  // nor this
  ASSERT_EQ(CObjectManager::CaptureZoom(&z, &scene), 1);
  CDirectDrawSurface capture;
  // Repeats the capture by hand in the order it must have: stretch, negate, then tone. With the
  // tone laid on first, the negative would turn the blue tint to yellow.
  Make(capture, 1280, 720, 0);
  capture.StretchBlt(0, 0, 12, 9, &scene, 2, 2, 8, 6);
  capture.Negate();
  capture.BlendColor(60, 0, 0, 255);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 12; ++x) ASSERT_EQ(Pixel(*picture, x, y), Pixel(capture, x, y)) << x << ", " << y;
  }
  EXPECT_EQ(m_loader.greys, 0);
  ASSERT_EQ(CObjectManager::DrawZoom(&z, &target), 1);
  want.BitBlt(10, 8, 12, 9, picture, 0, 0, 0);
  EXPECT_TRUE(Same(target, want));

  // Hidden again while its alpha mover fades it: the last capture, blended.
  CObjectManager::SetVisible(&z, 0);
  z.alphaMover.active = 1;
  z.alpha = 120;
  Scene(target);
  Scene(want);
  ASSERT_EQ(CObjectManager::DrawZoom(&z, &target), 1);
  want.ZoomBlt(10, 8, picture, 0, 0, 12, 9, 1024, 120, 0);
  EXPECT_TRUE(Same(target, want));
}

TEST_F(CObjectManagerTest, ZoomRectanglesAreCutToTheCapture) {
  ZoomObjectRecord z;
  ASSERT_EQ(m_manager.CreateZoom(&z), 1);
  CObjectManager::SetVisible(&z, 1);
  CObjectManager::SetZoomSrc(&z, 0, 0, 24, 20);
  // The destination is larger than both the capture and the target, so the draw has to stop at the
  // capture's 1280 x 720.
  CObjectManager::SetZoomDst(&z, 0, 0, 5000, 3000);
  CDirectDrawSurface scene, target;
  Scene(scene);
  // This full blue cannot come from the scene, whose blue reaches 48 + 23 + 19 = 90 at most.
  Make(target, 1400, 800, 0x0000FF);
  EXPECT_EQ(CObjectManager::CaptureZoom(&z, &scene), 1);
  EXPECT_EQ(CObjectManager::DrawZoom(&z, &target), 1);
  EXPECT_NE(Pixel(target, 1279, 719), 0x0000FFu);
  EXPECT_EQ(Pixel(target, 1280, 100), 0x0000FFu) << "nothing beyond the capture";
  EXPECT_EQ(Pixel(target, 100, 720), 0x0000FFu);
  CObjectManager::SetZoomDst(&z, 0, 0, -5, 10);
  EXPECT_EQ(CObjectManager::DrawZoom(&z, &target), 0);
}

TEST_F(CObjectManagerTest, ZoomMoversStepInTheirOrder) {
  ZoomObjectRecord z;
  ASSERT_EQ(m_manager.CreateZoomWithDefaults(&z), 1);
  // Two steps take three calls, the first showing the start: 200, 300, 400 for the width and 150,
  // 225, 300 for the height.
  z.dstSizeMover.fromX = 200;
  z.dstSizeMover.toX = 400;
  z.dstSizeMover.fromY = 150;
  z.dstSizeMover.toY = 300;
  z.dstSizeMover.stepCount = 2;
  z.dstSizeMover.active = 1;
  z.srcPosMover.fromX = 0;
  z.srcPosMover.toX = -10;
  // With no steps there is no start value to show, so the first call writes -10.
  z.srcPosMover.stepCount = 0;
  z.srcPosMover.active = 1;
  CObjectManager::StepZoomMovers(&z);
  EXPECT_EQ(z.dstW, 200);
  EXPECT_EQ(z.srcX, -10) << "a count of 0 ends at once";
  CObjectManager::StepZoomMovers(&z);
  EXPECT_EQ(z.dstW, 300);
  EXPECT_EQ(z.dstH, 225);
  CObjectManager::StepZoomMovers(&z);
  EXPECT_EQ(z.dstW, 400);
  EXPECT_EQ(z.dstSizeMover.active, 0);
}

}  // namespace
