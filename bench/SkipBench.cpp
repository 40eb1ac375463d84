// Skip mode over a long script: the game task's update and draw for every frame of a script
// of 1000 messages played on skip, from the first message to the end. Each message takes
// one frame on skip, so the counter "x_realtime" is how many times faster than a 30 frames a
// second loop the game task gets through the script (the presenting of the frames is not in
// it: the display has a benchmark of its own).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "game/data/CKidokuManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/testing/SystemButtonTable.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/TestMode.h"

namespace {

constexpr int kMessages = 1000;

std::string ThousandMessages() {
  std::string text;
  for (int i = 0; i < kMessages; ++i) {
    text += "Message " + std::to_string(i) + " of the long script, a line of ordinary length.<KW>\r\n";
  }
  return text;
}

void BM_SkipThroughAThousandMessages(benchmark::State& state) {
  platform::test::Session session;
  ScriptArchiveApp app({{"long.txt", GameArchiveFixture::ToBytes(ThousandMessages())}});
  CGameMain& game = app.App().GetGameMain();
  app.App().GetKidokuManager().Build(app.Scripts());
  game.SetSetting(CGameMain::kSettingSkipUnread, 1);
  const std::string bar =
      button_table::Text({"parts.bmp"}, {button_table::Simple("skip", button_table::Top(), 0, 0, 10, 10, 0)});
  long frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    game.StartGame("long.txt", nullptr);
    app.App().GetSystemButtons().LoadDefinition(bar.data(), bar.size());
    game.SetSkipMode(1);
    const int end = game.GetScript().Size();
    const auto start = std::chrono::steady_clock::now();
    long n = 0;
    while (game.GetScriptPosition() < end && game.IsSkipMode() && n < 10 * kMessages) {
      game.OnUpdate();
      game.OnDraw();
      ++n;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frames += n;
    game.EndGame();
    app.App().GetTaskList().SweepKilled();
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["x_realtime"] = seconds > 0 ? (static_cast<double>(frames) / 30.0) / seconds : 0;
}
BENCHMARK(BM_SkipThroughAThousandMessages)->Unit(benchmark::kMillisecond);

}  // namespace
