/*
 * Checks the static objects as they stand before any test changes them, then the logs' memory of
 * their last message, and that GetTime follows the test-mode clock.
 */
#include "framework/app/CEngineStatics.h"

#include <optional>
#include <gtest/gtest.h>

#include "framework/display/CDirectDrawManager.h"
#include "framework/util/CAppMouse.h"
#include "framework/util/CEffectTable.h"
#include "framework/util/CLogFile.h"
#include "framework/util/CTimerResolution.h"
#include "framework/util/GetTime.h"
#include "platform/base/TestMode.h"
#include "platform/mm/Time.h"

namespace {

TEST(CEngineStatics, BuiltBeforeTheEntry) {
  // The 1 ms period was asked for by the first static object, before main ran.
  EXPECT_GE(platform::test::OpenTimerPeriods(), 1);
  EXPECT_EQ(CTimerResolution::IsFine(), 1);
  EXPECT_EQ(GetAppMouse().GetClassNameText(), "CMouse");
  EXPECT_EQ(GetDirectDrawManager().GetClassNameText(), "CDirectDrawManager");
  EXPECT_TRUE(GetSurfaceRegistry().empty());
  EXPECT_TRUE(GetStreamBufferList().empty());
}

TEST(CEngineStatics, LogsAreSwitchedOffButKeepTheLastMessage) {
  GetEngineLog().Print("CreateWindow");
  EXPECT_EQ(GetEngineLog().GetLastMessage(), "CreateWindow");
  // The two logs are separate objects, so a message printed to one does not appear in the other.
  EXPECT_EQ(GetSentakuLog().GetLastMessage(), "");
}

TEST(GetTime, FollowsTheMultimediaClockOnAFineTimer) {
  // The session starts the clock at 5000 ms, so advancing it by 33 must give 5033. The optional
  // lets reset end the session explicitly.
  std::optional<platform::test::Session> testMode(std::in_place, 5000);
  EXPECT_EQ(GetTime(), 5000u);
  platform::test::AdvanceClock(33);
  EXPECT_EQ(GetTime(), timeGetTime());
  EXPECT_EQ(GetTime(), 5033u);
  testMode.reset();
}

}  // namespace
