// One busy frame of scene objects: ten 800 x 600 image objects with alpha planes (character
// pictures: an opaque body with a soft edge on a transparent ground), two zoom views captured
// from the composed scene and drawn over it, and one blinking eye. The frame budget is 33 ms;
// the objects' share of it is the figure to watch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CDirectDrawSurface.h"
#include "platform/display/TestModeDisplay.h"
#include "scene/object/AnimationDefinitionLayout.h"
#include "scene/object/CAnimation.h"
#include "scene/object/CObjectLoader.h"
#include "scene/object/CObjectManager.h"
#include "scene/object/CSurfaceBank.h"

namespace {

// Opacity of a soft-edged ellipse centred in the picture, with half-axes of 0.3 w and 0.45 h. The
// distance from the centre is 1 on the rim, and the factor 40 makes the ramp steep: it is full at
// 0.975 or less and zero from 1 outwards. In an 800 x 600 picture at y = 300, x = 640 gives 0, x =
// 637 gives about 127, and x = 634 reaches about 255.
int Body(int x, int y, int w, int h) {
  double dx = (x - w / 2.0) / (w * 0.3), dy = (y - h / 2.0) / (h * 0.45);
  double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * 40.0;
  return static_cast<int>(std::clamp(edge * 255.0, 0.0, 255.0));
}

// Pictures made in memory: "chara" ones 800 x 600 with a body-shaped plane, "eyes.png" the
// eye sheet; the one file is the eye's definition.
class BenchLoader : public CObjectLoader {
 public:
  // Returns 0 for any name but the eye's. The definition is built as a struct and then written in
  // its file layout, so the caller receives bytes as if from disk.
  int ReadFile(const char* name, int, std::vector<BYTE>* bytes) override {
    if (std::strcmp(name, "eye.ani") != 0) return 0;
    AnimationDefinition d;
    // The two 64 x 24 frames lie side by side at x = 0 and x = 64, which is why LoadSurface makes
    // the sheet 128 x 24. Change both together.
    d.frames[0] = AnimationFrame{0, 0, 64, 24, 0, 0, 90};
    d.frames[1] = AnimationFrame{64, 0, 64, 24, 0, 0, 3};
    std::strcpy(d.sheetName, "eyes.png");
    // Write gets only a pointer, so the buffer must have its full size first.
    bytes->assign(animation_definition_layout::kSize, 0);
    animation_definition_layout::Write(d, bytes->data());
    return 1;
  }
  int LoadSurface(const char* name, CDirectDrawSurface* surface) override {
    surface->Release();
    bool eyes = std::strcmp(name, "eyes.png") == 0;
    int w = eyes ? 128 : 800, h = eyes ? 24 : 600;
    if (surface->Create(w, h, DDSCAPS_SYSTEMMEMORY) != 0) return 0;
    BYTE* bits = surface->Lock();
    // The name's hash varies the colours, so that pictures with different names do not share the
    // same pixels.
    uint32_t tint = static_cast<uint32_t>(std::hash<std::string>{}(name));
    for (int y = 0; y < h; ++y) {
      // Steps by the pitch because a row may be longer than its pixels. Writing 32 bits a pixel
      // relies on BusySceneFrame choosing format 8888 before anything is loaded.
      uint32_t* row = reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * surface->GetPitch());
      for (int x = 0; x < w; ++x) row[x] = (tint ^ static_cast<uint32_t>(x * 0x010203 + y * 0x030201)) & 0xFFFFFF;
    }
    surface->Unlock();
    CAlphaPlane* plane = surface->GetAlphaPlane();
    // The eye sheet is opaque throughout, while the other pictures take Body's ellipse, which
    // leaves the blend both transparent and partly covered pixels.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) plane->GetRow(y)[x] = static_cast<BYTE>(eyes ? 255 : Body(x, y, w, h));
    }
    return 1;
  }
  int GreyFilter(CDirectDrawSurface*) override { return 1; }
};

void BusySceneFrame(benchmark::State& state) {
  platform::test::ResetDisplay();
  platform::test::SetDisplayPixelFormat(8888);
  CDirectDrawManager& manager = GetDirectDrawManager();
  CDirectDrawSurface primary;
  if (manager.Init(nullptr, 0, 0) != 0 || manager.CreatePrimary(&primary) != 0) {
    state.SkipWithError("no display");
    return;
  }
  {
    // The inner scope destroys the objects and their surfaces before the primary is released and
    // the manager cleared. Within it, services holds the addresses of the locals above it, so they
    // must be declared first and outlive the records.
    BenchLoader loader;
    CAnimation animation(&loader);
    CSurfaceBank bank;
    FrameClock clock;
    ObjectServices services{&loader, &animation, &bank, &clock};
    CObjectManager objects(&services);

    CDirectDrawSurface scene;
    scene.Create(800, 600, DDSCAPS_SYSTEMMEMORY);
    std::vector<ImageObjectRecord> images(10);
    for (size_t i = 0; i < images.size(); ++i) {
      ImageObjectRecord& r = images[i];
      r.surface = std::make_unique<CObjectSurface>(&services);
      CObjectManager::LoadImage(&r, ("chara" + std::to_string(i) + ".png").c_str());
      CObjectManager::SetVisible(&r, 1);
      // The x positions run from -200 to 160 in steps of 40, so most pictures hang partly over a
      // screen edge and overlap their neighbours.
      CObjectManager::SetPos(&r, static_cast<int>(i) * 40 - 200, 0);
    }
    // The name must match the one BenchLoader::ReadFile accepts. Only this record gets an eye.
    CObjectManager::LoadEye(&images[3], "eye.ani", 380, 160);
    std::vector<ZoomObjectRecord> zooms(2);
    for (size_t i = 0; i < zooms.size(); ++i) {
      objects.CreateZoomWithDefaults(&zooms[i]);
      CObjectManager::SetVisible(&zooms[i], 1);
      // The views land at x = 20 and x = 420, each 300 x 160, so they stand side by side and end
      // at y = 580.
      CObjectManager::SetZoomDst(&zooms[i], static_cast<int>(i) * 400 + 20, 420, 300, 160);
      CObjectManager::SetZoomSrc(&zooms[i], 200, 100, 400, 300);
    }
    for (auto _ : state) {
      // Clearing first gives every iteration the same ground; otherwise the blends would build on
      // the previous frame.
      scene.Clear(40, 60, 90);
      for (ImageObjectRecord& r : images) CObjectManager::Draw(&r, &scene);
      // A second pass after all the images, so the eye of image 3 also lies over images 4 to 9.
      for (ImageObjectRecord& r : images) CObjectManager::DrawEye(&r, &scene);
      for (ZoomObjectRecord& z : zooms) {
        // Each view captures just before it draws, so the second capture comes after the first
        // view is on the scene. The source rows, 100 to 399, end above the views at y = 420, so
        // neither view shows up in the other.
        CObjectManager::CaptureZoom(&z, &scene);
        CObjectManager::DrawZoom(&z, &scene);
      }
      benchmark::DoNotOptimize(scene.Lock());
      scene.Unlock();
    }
  }
  primary.Release();
  manager.ClearSurfaces();
  // The display settings outlive this function, so they are reset for whatever runs next in the
  // process.
  platform::test::ResetDisplay();
}
BENCHMARK(BusySceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
