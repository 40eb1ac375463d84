/*
 * Drives the zoom commands as a script would, by running whole tags through ExecCommand on a test
 * application and then reading the records, the wait state and the error log. Each test starts
 * from two zoom objects, the first with known rectangles, so every number expected later can be
 * traced to the setup. Time comes from the test clock, which the tests set and advance by hand.
 * Refusals are recognised by a log that has grown and by records that have not changed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "game/testing/SceneTestApp.h"
#include "platform/base/TestMode.h"

namespace {

using scene_test::SceneApp;

// The setup gives object 0 the source 1,2,3,4 and the destination 5,6,7,8. The eight values all
// differ, so a command that touched the wrong pair would show up at once. Object 1 gets no
// rectangle.
class ZoomCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app = std::make_unique<SceneApp>(8888, scene_test::Members{});
    ASSERT_TRUE(m_app->IsOpen());
    ASSERT_EQ(Run("<ZoomCreate 2>"), CGameMain::kStepContinue);
    ASSERT_EQ(Main().GetZoomObjectCount(), 2);
    ASSERT_EQ(Run("<ZoomSrc 0,1,2,3,4>"), CGameMain::kStepContinue);
    ASSERT_EQ(Run("<ZoomDst 0,5,6,7,8>"), CGameMain::kStepContinue);
  }

  CGameMain& Main() { return m_app->Main(); }
  // Use it only with an index below the object count: the expectation records a failure but does
  // not leave the function before the record is dereferenced.
  ZoomObjectRecord& Zoom(int n) {
    ZoomObjectRecord* record = Main().GetZoomObject(n);
    EXPECT_NE(record, nullptr);
    return *record;
  }
  int Run(const std::string& tag) { return Main().ExecCommand(tag.c_str()); }
  // A log that does not exist yet reads as an empty string, so comparing sizes works for the very
  // first report too.
  std::string ErrorLog() {
    std::ifstream in(m_app->Folder().HostPath("GameErrorLog.txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static int AnyMoverActive(const ZoomObjectRecord& r) {
    return r.srcPosMover.active | r.dstPosMover.active | r.srcSizeMover.active | r.dstSizeMover.active |
           r.alphaMover.active;
  }

  std::unique_ptr<SceneApp> m_app;
};

TEST_F(ZoomCommandTest, EachWordMovesItsOwnPairFromItsCurrentValues) {
  struct Case {
    const char* word;
    // The pointer to member lets one loop body check the mover that belongs to each word.
    MoverRecord ZoomObjectRecord::*mover;
    int fromX, fromY;
  };
  const Case cases[] = {
      {"SrcPos", &ZoomObjectRecord::srcPosMover, 1, 2},
      {"DstPos", &ZoomObjectRecord::dstPosMover, 5, 6},
      {"SrcSize", &ZoomObjectRecord::srcSizeMover, 3, 4},
      {"DstSize", &ZoomObjectRecord::dstSizeMover, 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Cleared for each word, so that the later check proves this very move set it again.
    Main().SetSceneAnimating(0);
    platform::test::SetClock(0);
    EXPECT_EQ(Run(std::string("<ZoomMove 0,30,") + c.word + ",100,200,ON,+,->"), CGameMain::kStepWait);
    const MoverRecord& m = Zoom(0).*c.mover;
    EXPECT_EQ(m.active, 1);
    EXPECT_EQ(m.step, 0);
    EXPECT_EQ(m.stepCount, 30);
    EXPECT_EQ(m.fromX, c.fromX);
    EXPECT_EQ(m.fromY, c.fromY);
    EXPECT_EQ(m.toX, 100);
    EXPECT_EQ(m.toY, 200);
    EXPECT_EQ(m.curveX, 1);
    EXPECT_EQ(m.curveY, 2);
    EXPECT_EQ(Main().IsSceneAnimating(), 1);
    // The 30 frames last 1000 milliseconds: at 999 the wait still runs, and one more ends it.
    platform::test::AdvanceClock(999);
    EXPECT_EQ(Main().UpdateTimedWait(), 1);
    platform::test::AdvanceClock(1);
    EXPECT_EQ(Main().UpdateTimedWait(), 0);
  }
}

TEST_F(ZoomCommandTest, InstantModeSetsThePairAtOnce) {
  Main().SetSetting(CGameMain::kSettingEffectsOff, 1);
  EXPECT_EQ(Run("<ZoomMove 0,30,SrcSize,100,200,ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(Zoom(0).srcW, 100);
  EXPECT_EQ(Zoom(0).srcH, 200);
  // The position keeps its value from the setup, which shows that only the named pair was written.
  EXPECT_EQ(Zoom(0).srcX, 1);
  EXPECT_EQ(Main().IsTimedWaitActive(), 0);
  EXPECT_EQ(Run("<ZoomFade 0,30,ON,ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(Zoom(0).visible, 1);
  EXPECT_EQ(AnyMoverActive(Zoom(0)), 0);
}

TEST_F(ZoomCommandTest, AnUnknownWordStartsNoMoverAndSetsNothing) {
  // Both modes are tried because the word has to be refused before the instant branch could write
  // through an empty pair.
  for (int instant = 0; instant <= 1; ++instant) {
    SCOPED_TRACE(instant);
    Main().SetSetting(CGameMain::kSettingEffectsOff, instant);
    // The log grows over the loop, so each pass compares with the size just before its own tag.
    const size_t logged = ErrorLog().size();
    EXPECT_EQ(Run("<ZoomMove 0,30,Middle,100,200,ON>"), CGameMain::kStepContinue);
    EXPECT_EQ(AnyMoverActive(Zoom(0)), 0);
    EXPECT_EQ(Zoom(0).dstX, 5);
    EXPECT_EQ(Zoom(0).dstY, 6);
    EXPECT_EQ(Main().IsTimedWaitActive(), 0);
    EXPECT_GT(ErrorLog().size(), logged);
  }
}

TEST_F(ZoomCommandTest, ZoomFadeRunsTheAlphaMoverBothWays) {
  struct Case {
    const char* tag;
    int visible, alpha, to;
  };
  // Both fades run on the same object. The second finds alpha at 0, so reading 255 afterwards
  // proves that the command sets the start value itself. Neither tag has a wait argument, so the
  // script goes on at once.
  const Case cases[] = {{"<ZoomFade 1,20,ON>", 1, 0, 255}, {"<ZoomFade 1,20,OFF>", 0, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(Run(c.tag), CGameMain::kStepContinue);
    EXPECT_EQ(Zoom(1).visible, c.visible);
    EXPECT_EQ(Zoom(1).alpha, c.alpha);
    EXPECT_EQ(Zoom(1).alphaMover.active, 1);
    EXPECT_EQ(Zoom(1).alphaMover.stepCount, 20);
    EXPECT_EQ(Zoom(1).alphaMover.fromX, c.alpha);
    EXPECT_EQ(Zoom(1).alphaMover.toX, c.to);
  }
}

TEST_F(ZoomCommandTest, BadIndexesAndCountsAreRefused) {
  // With two objects, index 2 is the first one out of range. The counts 21 and -1 lie on either
  // side of what ZoomCreate accepts.
  const char* const tags[] = {"<ZoomMove 2,30,SrcPos,9,9>", "<ZoomSrc -1,0,0,0,0>", "<ZoomDst 2,0,0,0,0>",
                              "<ZoomVisible 5,ON>",         "<ZoomFade 2,10,ON>",   "<ZoomInit 3>",
                              "<ZoomCreate 21>",            "<ZoomCreate -1>"};
  for (const char* tag : tags) {
    SCOPED_TRACE(tag);
    const size_t logged = ErrorLog().size();
    EXPECT_EQ(Run(tag), CGameMain::kStepContinue);
    EXPECT_GT(ErrorLog().size(), logged);
    EXPECT_EQ(Main().GetZoomObjectCount(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(AnyMoverActive(Zoom(i)), 0);
      EXPECT_EQ(Zoom(i).visible, 0);
    }
    EXPECT_EQ(Zoom(0).srcX, 1);
    EXPECT_EQ(Zoom(0).dstW, 7);
  }
  // Run last, because it wipes the rectangles the loop relies on: the widths 3 and 7 both become
  // 0.
  EXPECT_EQ(Run("<ZoomInit ALL>"), CGameMain::kStepContinue);
  EXPECT_EQ(Zoom(0).srcW, 0);
  EXPECT_EQ(Zoom(0).dstW, 0);
}

}  // namespace
