/*
 * Checks the hover test against three small rectangles, and the sounds against the requests the
 * game records. Each test gets a fresh application from the fixture, whose SetUp builds the rows
 * from text with ParseLayoutRows.
 */
#include "screens/frame/CScreenHover.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "platform/base/TestMode.h"
#include "screens/frame/LayoutRows.h"

namespace {

class ScreenHoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    m_app = std::make_unique<CGameApp>();
    SetApp(m_app.get());
    // Row 1 and row 2 overlap at (60, 60); row 3 lies apart.
    const std::string table = "rows,3\r\nx\r\n0,0,0,0,100,100\r\n0,0,50,50,100,100\r\n0,0,400,400,10,10\r\n";
    ParseLayoutRows(table.data(), table.size(), m_rows, 4);
  }
  void TearDown() override {
    // Unset before the application is destroyed, so that the global pointer does not outlive it.
    SetApp(nullptr);
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameMain& Game() { return m_app->GetGameMain(); }
  std::unique_ptr<CGameApp> m_app;
  LayoutRow m_rows[4];
};

TEST_F(ScreenHoverTest, TheLastRowHitWins) {
  CScreenHover hover;
  struct Case {
    // Row 1 spans 0 to 100 and row 2 spans 50 to 150 on both axes, so (100, 100) lies in both and
    // row 2 wins, while (149, 149) lies in row 2 alone.
    int x, y, row;
  } cases[] = {{10, 10, 1}, {60, 60, 2}, {100, 100, 2}, {149, 149, 2}, {405, 405, 3}, {300, 300, 0}};
  for (const Case& c : cases) EXPECT_EQ(hover.Test(m_rows, 4, c.x, c.y, 0), c.row) << c.x;
  // Rows the screen does not offer are skipped; none while blocked (the dialog open).
  EXPECT_EQ(hover.Test(m_rows, 4, 60, 60, 0, [](int row) { return row != 2; }), 1);
  EXPECT_EQ(hover.Test(m_rows, 4, 60, 60, 1), 0);
  EXPECT_EQ(hover.GetHovered(), 0);
  // Only the rows of the array count.
  EXPECT_EQ(hover.Test(m_rows, 2, 60, 60, 0), 1);
}

TEST_F(ScreenHoverTest, TheHoverSoundsOnceForEachNewRowAndNeverForEmptySpace) {
  CScreenHover hover;
  // Empties the record first, so that the comparisons below see the sounds of their own step.
  Game().TakeRequests();
  const std::vector<std::string> sound{"PlaySystemSound 2 mouse.ogg"};
  // The second (60, 60) sounds again because the steps over empty space set the previous row to 0;
  // (405, 405) and the last (10, 10) sound with no empty space between.
  struct Step {
    int x, y;
    bool sounds;
  } steps[] = {{10, 10, true},    {20, 20, false}, {60, 60, true},   {70, 70, false}, {300, 300, false},
               {300, 310, false}, {60, 60, true},  {405, 405, true}, {10, 10, true}};
  for (const Step& s : steps) {
    hover.Test(m_rows, 4, s.x, s.y, 0);
    EXPECT_EQ(hover.PaintSound(&Game()), s.sounds ? 1 : 0) << s.x;
    EXPECT_EQ(Game().TakeRequests(), s.sounds ? sound : std::vector<std::string>{}) << s.x;
    EXPECT_EQ(hover.GetPrevious(), hover.GetHovered());
  }
  // Onto empty space: the hover is cleared, silently.
  hover.Test(m_rows, 4, 300, 300, 0);
  EXPECT_EQ(hover.GetHovered(), 0);
  EXPECT_EQ(hover.PaintSound(&Game()), 0);
  EXPECT_TRUE(Game().TakeRequests().empty());
  CScreenHover::ClickSound(&Game());
  EXPECT_EQ(Game().TakeRequests(), std::vector<std::string>{"PlaySystemSound 3 ok.ogg"});
}

}  // namespace
