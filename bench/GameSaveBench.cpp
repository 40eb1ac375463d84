// One save and one load of two busy scenes; the target for each is under one 33 ms frame.
//
// The worst case: ten 800 x 600 image objects with alpha planes, two zoom views and text in
// the three windows. The save composes and reduces the thumbnail and writes about 140 kB
// through a temporary file; the load reads and checks it whole, decodes the ten pictures again
// and renders the windows. Nearly all of its time is the decoding of the ten pictures.
//
// The sample game's busiest moment (the clock tower: a background, characters with their
// blinking eyes, a zoom view, the windows, music and a voice): an opaque 800 x 600
// background, three 360 x 560 characters with alpha and eye sheets, a 120 x 120 prop, one
// zoom view, the three windows, an Ogg music stream looping and a voice playing.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "framework/testing/PictureTestData.h"
#include "framework/testing/SoundTestData.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/testing/SceneTestApp.h"
#include "platform/audio/TestModeAudio.h"
#include "scene/object/CObjectManager.h"

namespace {

picture_test::Rgb Pattern(int x, int y, int tint) {
  return picture_test::Rgb{static_cast<uint8_t>(x ^ tint), static_cast<uint8_t>(y), static_cast<uint8_t>(tint)};
}

scene_test::Members WorstPictures() {
  scene_test::Members pictures;
  for (int i = 0; i < 10; ++i) {
    const int tint = i * 25;
    pictures.push_back({"chara" + std::to_string(i) + ".png",
                        picture_test::PngRgba(
                            800, 600, [tint](int x, int y) { return Pattern(x, y, tint); },
                            [](int x, int) { return static_cast<uint8_t>(x & 0xff); })});
  }
  return pictures;
}

// A character's figure: opaque inside an ellipse, transparent around it, with a soft edge.
uint8_t FigureAlpha(int x, int y, int width, int height) {
  const double dx = (x - width / 2.0) / (width / 2.0), dy = (y - height / 2.0) / (height / 2.0);
  const double d = dx * dx + dy * dy;
  return d < 0.9 ? 255 : (d < 1.0 ? static_cast<uint8_t>((1.0 - d) * 2550) : 0);
}

scene_test::Members SamplePictures() {
  scene_test::Members pictures;
  picture_test::PngPicture background;
  background.width = 800;
  background.height = 600;
  background.colorType = PNG_COLOR_TYPE_RGB;
  for (int y = 0; y < background.height; ++y) {
    picture_test::Bytes row;
    for (int x = 0; x < background.width; ++x) {
      row.push_back(static_cast<uint8_t>(20 + y / 5));
      row.push_back(static_cast<uint8_t>(30 + (x + y) % 90));
      row.push_back(static_cast<uint8_t>(90 + x / 8));
    }
    background.rows.push_back(row);
  }
  pictures.push_back({"bg_tower_inside.png", picture_test::Png(background)});
  for (int i = 0; i < 3; ++i) {
    const int tint = 60 + i * 60;
    pictures.push_back({"st" + std::to_string(i) + ".png",
                        picture_test::PngRgba(
                            360, 560, [tint](int x, int y) { return Pattern(x, y, tint); },
                            [](int x, int y) { return FigureAlpha(x, y, 360, 560); })});
    pictures.push_back({"st" + std::to_string(i) + "_eye.png",
                        picture_test::PngRgba(
                            96 * 3, 44, [tint](int x, int y) { return Pattern(y, x, tint); },
                            [](int x, int y) { return FigureAlpha(x % 96, y, 96, 44); })});
  }
  pictures.push_back({"pendulum.png", picture_test::PngRgba(
                                          120, 120, [](int x, int y) { return Pattern(x, y, 200); },
                                          [](int x, int y) { return FigureAlpha(x, y, 120, 120); })});
  return pictures;
}

// Text in the three windows, and the scene drawn once and saved.
bool FinishScene(CGameMain& main) {
  const std::string line(60, 'a');
  for (int w = 0; w < CGameMain::kWindowCount; ++w) {
    main.ApplyWindowStyle(w);
    main.GetMessageLayout().AddString(main.GetWindowText(w), line.data(), line.size());
  }
  main.SetSceneAnimating(1);
  auto back = scene_test::SceneApp::Make(800, 600, 0, 0, 0);
  main.DrawScene(back.get(), 1, 1);
  return main.Save("bench.sav") == 1;
}

bool BuildWorstCase(scene_test::SceneApp& app) {
  CGameMain& main = app.Main();
  main.CreateImageObjects(10);
  for (int i = 0; i < 10; ++i) {
    ImageObjectRecord* record = main.GetImageObject(i);
    CObjectManager::LoadImage(record, ("chara" + std::to_string(i) + ".png").c_str());
    CObjectManager::SetVisible(record, 1);
    CObjectManager::SetPos(record, i * 40 - 200, 0);
  }
  main.CreateZoomObjects(2);
  for (int i = 0; i < 2; ++i) {
    ZoomObjectRecord* zoom = main.GetZoomObject(i);
    CObjectManager::SetVisible(zoom, 1);
    CObjectManager::SetZoomDst(zoom, i * 400 + 20, 420, 300, 160);
    CObjectManager::SetZoomSrc(zoom, 200, 100, 400, 300);
  }
  return FinishScene(main);
}

bool BuildSampleScene(scene_test::SceneApp& app) {
  CGameApp& game = app.App();
  const GameArchiveFixture& folder = app.Folder();
  platform::test::SetAudioDevicePresent(true);
  const auto ogg = sound_test::Ogg(20);  // a piece of music, streamed
  std::vector<int16_t> samples(static_cast<size_t>(44100) * 2 * 3);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 37) % 6000 - 3000);
  if (ogg.empty() || !folder.WriteArchive("bgm.arc", {{"BGM_004.ogg", sound_test::ReadBytes(ogg)}}) ||
      !folder.WriteArchive("vo.arc", {{"v_noel_07.wav", sound_test::PcmWav(samples, 44100, 2)}}) ||
      game.OpenContentArchives() != 1 || game.GetSoundManager().Init(nullptr) != 0) {
    return false;
  }
  CGameMain& main = app.Main();
  main.ApplySoundVolumes();
  main.CreateImageObjects(10);
  ImageObjectRecord* background = main.GetImageObject(0);
  CObjectManager::LoadImage(background, "bg_tower_inside.png");
  CObjectManager::SetVisible(background, 1);
  for (int i = 0; i < 3; ++i) {
    ImageObjectRecord* record = main.GetImageObject(1 + i);
    const std::string name = "st" + std::to_string(i);
    CObjectManager::LoadImage(record, (name + ".png").c_str());
    CObjectManager::LoadEye(record, (name + "_eye.png").c_str(), 132, 184);
    CObjectManager::SetVisible(record, 1);
    CObjectManager::SetPos(record, 20 + i * 220, 40);
  }
  ImageObjectRecord* prop = main.GetImageObject(4);
  CObjectManager::LoadImage(prop, "pendulum.png");
  CObjectManager::SetVisible(prop, 1);
  CObjectManager::SetPos(prop, 340, 20);
  main.CreateZoomObjects(1);
  ZoomObjectRecord* zoom = main.GetZoomObject(0);
  CObjectManager::SetVisible(zoom, 1);
  CObjectManager::SetZoomDst(zoom, 500, 40, 280, 210);
  CObjectManager::SetZoomSrc(zoom, 300, 100, 200, 150);
  for (const char* tag : {"<SoundLoad 1,BGM_004.ogg>", "<SoundLoop 1,ON>", "<SoundRun 1,Play>",
                          "<SoundPlay 7,v_noel_07.wav>"}) {
    main.ExecCommand(tag);
  }
  if (!main.GetScriptChannel(1)->IsPlaying() || !main.GetScriptChannel(7)->IsPlaying()) return false;
  return FinishScene(main);
}

struct SaveScene {
  scene_test::SceneApp app;
  bool ready = false;

  SaveScene(const scene_test::Members& pictures, bool (*build)(scene_test::SceneApp&)) : app(8888, pictures) {
    if (!app.IsOpen()) return;
    CGameApp& game = app.App();
    if (!app.Folder().WriteArchive("msg.arc",
                                   {{"main.txt", GameArchiveFixture::ToBytes("line<KW>\r\nnext<KW>\r\n")}}) ||
        !game.OpenArchive(CGameApp::kScriptArchive, game.GetMainArchivePath(CGameApp::kScriptArchive).c_str(),
                          archive_keys::kArchiveKey)) {
      return;
    }
    CGameMain& main = app.Main();
    main.SetDefaultSettings();
    if (main.ReadScript("main.txt") != 1) return;
    ready = build(app);
  }
  ~SaveScene() { app.App().GetTaskList().RemoveAll(); }
};

using SceneMaker = std::function<std::unique_ptr<SaveScene>()>;

std::unique_ptr<SaveScene> WorstCase() { return std::make_unique<SaveScene>(WorstPictures(), BuildWorstCase); }

std::unique_ptr<SaveScene> SampleScene() {
  return std::make_unique<SaveScene>(SamplePictures(), BuildSampleScene);
}

void GameSave(benchmark::State& state, const SceneMaker& make) {
  auto scene = make();
  if (!scene->ready) {
    state.SkipWithError("no display, archives, sound device, Ogg encoder or save folder");
    return;
  }
  for (auto _ : state) {
    if (scene->app.Main().Save("bench.sav") != 1) state.SkipWithError("the save failed");
  }
}

void GameLoad(benchmark::State& state, const SceneMaker& make) {
  auto scene = make();
  if (!scene->ready) {
    state.SkipWithError("no display, archives, sound device, Ogg encoder or save folder");
    return;
  }
  for (auto _ : state) {
    if (scene->app.Main().Load("bench.sav") != 1) state.SkipWithError("the load failed");
  }
}

BENCHMARK_CAPTURE(GameSave, TenPictures, SceneMaker(WorstCase))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameLoad, TenPictures, SceneMaker(WorstCase))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameSave, SampleScene, SceneMaker(SampleScene))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameLoad, SampleScene, SceneMaker(SampleScene))->Unit(benchmark::kMillisecond);

}  // namespace
