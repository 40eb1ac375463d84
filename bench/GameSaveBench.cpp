// One save and one load of a busy scene: ten 800 x 600 image objects with alpha planes, two
// zoom views and text in the three windows. The save composes and reduces the thumbnail and
// writes about 140 kB through a temporary file; the load reads and checks it whole, decodes
// the ten pictures again and renders the windows. The target for each is under one 33 ms
// frame.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/testing/PictureTestData.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/testing/SceneTestApp.h"
#include "scene/object/CObjectManager.h"

namespace {

scene_test::Members Pictures() {
  scene_test::Members pictures;
  for (int i = 0; i < 10; ++i) {
    const auto tint = static_cast<uint8_t>(i * 25);
    pictures.push_back({"chara" + std::to_string(i) + ".png",
                        picture_test::PngRgba(
                            800, 600,
                            [tint](int x, int y) {
                              return picture_test::Rgb{static_cast<uint8_t>(x ^ tint), static_cast<uint8_t>(y), tint};
                            },
                            [](int x, int) { return static_cast<uint8_t>(x & 0xff); })});
  }
  return pictures;
}

struct SaveScene {
  scene_test::SceneApp app{8888, Pictures()};
  bool ready = false;

  SaveScene() {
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
    const std::string line(60, 'a');
    for (int w = 0; w < CGameMain::kWindowCount; ++w) {
      main.ApplyWindowStyle(w);
      main.GetMessageLayout().AddString(main.GetWindowText(w), line.data(), line.size());
    }
    main.SetSceneAnimating(1);
    auto back = scene_test::SceneApp::Make(800, 600, 0, 0, 0);
    main.DrawScene(back.get(), 1, 1);
    ready = main.Save("bench.sav") == 1;
  }
};

void GameSave(benchmark::State& state) {
  SaveScene scene;
  if (!scene.ready) {
    state.SkipWithError("no display, archives or save folder");
    return;
  }
  for (auto _ : state) {
    if (scene.app.Main().Save("bench.sav") != 1) state.SkipWithError("the save failed");
  }
}

void GameLoad(benchmark::State& state) {
  SaveScene scene;
  if (!scene.ready) {
    state.SkipWithError("no display, archives or save folder");
    return;
  }
  for (auto _ : state) {
    if (scene.app.Main().Load("bench.sav") != 1) state.SkipWithError("the load failed");
  }
}

BENCHMARK(GameSave)->Unit(benchmark::kMillisecond);
BENCHMARK(GameLoad)->Unit(benchmark::kMillisecond);

}  // namespace
