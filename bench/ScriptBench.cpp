// The script parser against the physical limit: the label table and every segment of a 1 MB
// script (lines of the sample game's kinds: speakers, message text, image, sound, window and
// flow commands, labels and comments) beside a memcpy of its bytes; and the read-text table
// built over an archive of such scripts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/data/CKidokuManager.h"
#include "game/script/CScriptParser.h"
#include "game/testing/ScriptArchiveApp.h"
#include "platform/base/Cp932.h"

namespace {

// 1 << 20 is 1,048,576 bytes, the exact length GeneratedScript returns for it.
constexpr size_t kScriptSize = 1 << 20;

// Only copies the bytes into a std::string; it converts nothing itself.
std::string Sj(const char* text) { return text; }

// Lines cycled until the size is reached, with a label before every scene.
std::string GeneratedScript(size_t size) {
  // One cycle mixes plain text, single and chained tags, an expression argument, and both comment
  // forms, so the parser meets its different cases in every stretch of the script.
  const std::vector<std::string> scene = {
      Sj(u8"// 場面の始まり。背景と音楽を置いてから窓を開く。\r\n"_sj),
      "<ImageLoad 0,bg_street.png,0,0>\r\n",
      "<Update Cross,1000>\r\n",
      "<SoundLoad 0,BGM_002.ogg><SoundLoop 0,ON><SoundRun 0,Play,ON,2000>\r\n",
      "<WinPos 0,440><WinMsgHome 116,44><WinImage adv_win.bmp>\r\n",
      "<WinOn ON>\r\n",
      Sj(u8"坂の上の町、コーヴィンウィック。\r\n朝を告げる時計塔の鐘が、屋根の向こうから響いてくる。<KW><WinClear>\r\n"_sj),
      Sj(u8"<Image 1,ミルカ,中,1><Update Cross,500>\r\n"_sj),
      "<SoundPlay 5,v_milka_01.ogg>\r\n",
      Sj(u8"【ミルカ】\r\n「おはよう、ユウ！　今日も寝ぼすけさんだね」<KW><WinClear>\r\n"_sj),
      Sj(u8"【ユウ】\r\n「……ミルカか。朝から元気だな」<KW><WinClear>\r\n"_sj),
      "<Mov flow_page,1><Add love_milka,1>\r\n",
      "<If next_scene,(love_milka>3)>\r\n",
      Sj(u8"<SltAdd 1,一緒に行く><SltAdd 2,先に行く><SltRun>\r\n"_sj),
      "<TW 60>\r\n",
      "/* a block comment\r\n   over two lines */\r\n",
  };
  std::string text;
  int number = 0;
  while (text.size() < size) {
    // The running number makes every label name in a script different: scene0, scene1 and so on.
    text += "[scene" + std::to_string(number++) + "]\r\n";
    for (const std::string& line : scene) text += line;
  }
  // The loop stops after a whole cycle and so usually overshoots. The cut gives the exact size,
  // but may fall inside a tag, a comment or a two-byte character, so a walk over the text must
  // cope with an end at any byte.
  text.resize(size);
  return text;
}

// Times one complete pass: the label table is rebuilt, then the text is walked from 0 to its end.
// BM_ScriptLabels and BM_ScriptSegments time the two steps separately.
void BM_ScriptLabelsAndSegments(benchmark::State& state) {
  const std::string text = GeneratedScript(kScriptSize);
  ScriptRecord record;
  record.text.assign(text.begin(), text.end());
  CScriptParser parser;
  char segment[CScriptParser::kWorkSize];
  int segments = 0;
  for (auto _ : state) {
    CScriptParser::BuildLabels(&record);
    // Reset in each pass, so the counter reports the segments of one walk and not a total that
    // grows with the iterations.
    segments = 0;
    int position = 0;
    while (position < record.Size()) {
      // GetText returns the position where the next call starts. The loop ends only because that
      // position keeps moving forward to the size.
      position = parser.GetText(record.Text(), record.Size(), position, segment, sizeof(segment), 0);
      ++segments;
    }
    benchmark::DoNotOptimize(segment);
    benchmark::ClobberMemory();
  }
  // The text counts once per pass although two steps go over it, so this rate is expected to be
  // lower than that of either step alone.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["segments"] = segments;
  state.counters["labels"] = record.LabelCount();
}
BENCHMARK(BM_ScriptLabelsAndSegments)->Unit(benchmark::kMicrosecond);

// The two halves of the above apart.
void BM_ScriptLabels(benchmark::State& state) {
  const std::string text = GeneratedScript(kScriptSize);
  ScriptRecord record;
  record.text.assign(text.begin(), text.end());
  for (auto _ : state) {
    // The same record is used in every pass, so each one after the first rebuilds a table that is
    // already there.
    CScriptParser::BuildLabels(&record);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScriptLabels)->Unit(benchmark::kMicrosecond);

// Needs no ScriptRecord: the walk works on the raw bytes and does not use the label table.
void BM_ScriptSegments(benchmark::State& state) {
  const std::string text = GeneratedScript(kScriptSize);
  const int size = static_cast<int>(text.size());
  CScriptParser parser;
  char segment[CScriptParser::kWorkSize];
  for (auto _ : state) {
    int position = 0;
    while (position < size) position = parser.GetText(text.data(), size, position, segment, sizeof(segment), 0);
    benchmark::DoNotOptimize(segment);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScriptSegments)->Unit(benchmark::kMicrosecond);

// What the runner does with each tag on top: the name and every argument.
void BM_ScriptSegmentsAndArguments(benchmark::State& state) {
  const std::string text = GeneratedScript(kScriptSize);
  const int size = static_cast<int>(text.size());
  CScriptParser parser;
  char segment[CScriptParser::kWorkSize];
  char name[CScriptParser::kNameSize];
  char argument[CScriptParser::kNameSize];
  for (auto _ : state) {
    int position = 0;
    while (position < size) {
      position = parser.GetText(text.data(), size, position, segment, sizeof(segment), 0);
      // Message text has no name or arguments to take apart, so only tags go on to GetCommand and
      // GetArg.
      if (CScriptParser::IsText(segment)) continue;
      int count = CScriptParser::GetCommand(segment, name, sizeof(name));
      // Stops at the smaller of the tag's own count and kMaxArgs; a count of zero leaves the loop
      // at once.
      for (int n = 0; n < count && n < CScriptParser::kMaxArgs; ++n) {
        // Every call gets the whole segment and an index, and each result overwrites the one
        // before, so a single buffer is enough.
        CScriptParser::GetArg(segment, n, argument, sizeof(argument));
      }
    }
    benchmark::DoNotOptimize(argument);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScriptSegmentsAndArguments)->Unit(benchmark::kMicrosecond);

// The same bytes copied: what no walk over them can beat.
void BM_ScriptMemcpy(benchmark::State& state) {
  // Uses the same generated text as the parser benchmarks, so the byte counts are equal and the
  // rates can be compared.
  const std::string text = GeneratedScript(kScriptSize);
  std::vector<char> out(text.size());
  for (auto _ : state) {
    std::memcpy(out.data(), text.data(), text.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScriptMemcpy)->Unit(benchmark::kMicrosecond);

// The start-up's table over an archive of 24 scripts of 64 KB, stored plain.
void BM_KidokuBuild(benchmark::State& state) {
  GameArchiveFixture::Members scripts;
  for (int i = 0; i < 24; ++i) {
    std::string name = "scene" + std::to_string(i) + ".txt";
    // Each script is 65,536 bytes. The label numbers restart in every call, so all 24 have the
    // same contents and differ only in member name.
    scripts.emplace_back(name, GameArchiveFixture::ToBytes(GeneratedScript(64 << 10)));
  }
  scripts.emplace_back("ver.txt", GameArchiveFixture::ToBytes("1.00\r\n"));
  ScriptArchiveApp app(scripts);
  if (!app.IsOpen()) {
    state.SkipWithError("the script archive was not written");
    return;
  }
  // Declared outside the loop, so every pass builds again into the same manager, and the count
  // read at the end is that of the last build.
  CKidokuManager kidoku;
  for (auto _ : state) {
    if (!kidoku.Build(app.Scripts())) state.SkipWithError("no script qualified");
    benchmark::ClobberMemory();
  }
  // 24 x 65,536 is 1,572,864 bytes a pass; the few bytes of ver.txt are left out. The 24 must
  // follow the loop that fills the archive, and the 64 << 10 the size given there.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 24 * (64 << 10));
  state.counters["files"] = kidoku.GetFileCount();
}
BENCHMARK(BM_KidokuBuild)->Unit(benchmark::kMillisecond);

}  // namespace
