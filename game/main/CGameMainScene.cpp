// The composition of the game screen: the scene cache, the animation pass over the image
// objects, the letterbox, the movie's frame or still, and the cover pictures that a save's
// thumbnail puts over listed pictures.
//
// The cache is what keeps a still scene cheap: while the scene-animating flag is 0 a frame is
// one copy of it. While something moves the objects are drawn straight onto the target; the
// first frame in which nothing moved composes the cache once more and clears the flag.
#include <algorithm>
#include <string>

#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "scene/effect/CEasyWeather.h"
#include "scene/object/CMoveManager.h"
#include "scene/movie/CMovieDxShow.h"

namespace {

// Nothing of the composition adds to the dirty rectangle by itself (alpha blits add none),
// yet every pixel of the frame is drawn anew, so the whole frame is presented.
void MarkWhole(CDirectDrawSurface* target) {
  // BitBltAlpha and ZoomBlt are among the calls this covers: without the mark, a present limited
  // to the dirty rectangle could leave their pixels off the window.
  target->AddDirtyRect(0, 0, CGameMain::kSceneWidth, CGameMain::kSceneHeight);
}

// Create reports success as 0, while this helper returns 1 for success. The surface is released
// first, so the scene surfaces can be made again over old ones; after a failure it stays released.
int CreateBlack(CDirectDrawSurface* surface, int width, int height) {
  surface->Release();
  if (surface->Create(width, height, DDSCAPS_SYSTEMMEMORY) != 0) return 0;
  surface->Clear(0, 0, 0);
  return 1;
}

}  // namespace

// Goes on after a failed surface, so the ones that can be made exist even when the result is 0.
int CGameMain::CreateSceneSurfaces() {
  int made = 1;
  for (int i = 0; i < kWindowCount; ++i) {
    m_windowSurfaces[i].image.Release();
    if (m_windowSurfaces[i].text.Create(kSceneWidth, kSceneHeight, DDSCAPS_SYSTEMMEMORY) != 0) {
      made = 0;
    } else {
      m_messageLayout.ClearSurface(&m_windowSurfaces[i].text);
    }
  }
  // A missing frame picture only leaves window 0 without its frame.
  m_objectLoader.LoadSurface("adv_win.bmp", &m_windowSurfaces[0].image);
  // The plain & does not short-circuit and both sides are 0 or 1, so one failure holds the result
  // at 0 while the later surfaces are still made.
  made &= CreateBlack(&m_sceneCache, kSceneWidth, kSceneHeight);
  made &= CreateBlack(&m_previousScreen, kSceneWidth, kSceneHeight);
  made &= CreateBlack(GetSurface(kMovieSurface), kSceneWidth, kSceneHeight);
  made &= CreateBlack(GetSurface(0), kSceneWidth, kSceneHeight);
  CDirectDrawSurface* plate = GetSurface(kNamePlateSurface);
  // The alpha plane belongs to the created surface, so it is asked for after CreateBlack. Filled
  // with 0, it leaves the plate without a visible pixel until a name is drawn.
  if (CreateBlack(plate, kNamePlateWidth, kNamePlateHeight) && plate->GetAlphaPlane()) {
    plate->GetAlphaPlane()->Fill(0);
  } else {
    made = 0;
  }
  m_covers.clear();
  return made;
}

void CGameMain::ReleaseSceneSurfaces() {
  for (auto& pair : m_windowSurfaces) {
    pair.image.Release();
    pair.text.Release();
  }
  m_sceneCache.Release();
  m_previousScreen.Release();
  for (auto& surface : m_surfaces) surface->Release();
  m_covers.clear();
}

// Returns 0 for a null target, and for a live movie that is missing or does not loop; in those
// cases no object is drawn and no mover steps. Otherwise the objects go over whatever the movie
// branch put down, and the result is 1.
int CGameMain::DrawScene(CDirectDrawSurface* target, int live, int covers) {
  if (!target) return 0;
  MarkWhole(target);
  if (m_movieWait) {
    CMovieDxShow* movie = m_sceneMovie;
    if (live) {
      CDirectDrawSurface* frame = GetSurface(kMovieSurface);
      if (movie) movie->BlitToSurface(frame, 0, 0, kSceneWidth, kSceneHeight, 0, 0);
      // With no movie object this copies what the movie surface last held.
      target->BitBlt(0, 0, kSceneWidth, kSceneHeight, frame, 0, 0, 0);
      if (!movie || !movie->GetLoop()) return 0;
    } else {
      CDirectDrawSurface* overlay = movie ? movie->GetOverlaySurface() : nullptr;
      if (overlay && overlay->GetSurface()) {
        target->BitBlt(0, 0, kSceneWidth, kSceneHeight, overlay, 0, 0, 0);
        char name[CObjectSurface::kNameSize] = {};
        // Object -1 puts the still's cover at the top-left corner in its own size.
        if (covers && CGameApp::GetFileName(overlay->GetFileName().c_str(), name, static_cast<int>(sizeof name))) {
          DrawHighlight(target, name, -1);
        }
      } else {
        target->Clear(0, 0, 0);
      }
    }
  } else if (!m_sceneAnimating) {
    // No mover steps on this path, so a change to a record stays unseen until the animating flag
    // is raised. While a movie waits this path is not taken, even with the flag at 0.
    target->BitBlt(0, 0, kSceneWidth, kSceneHeight, &m_sceneCache, 0, 0, 0);
    DrawMaskHoverAtMouse(target);
    return 1;
  }

  int moving = 0;
  for (int i = 0; i < m_imageCount; ++i) {
    ImageObjectRecord& record = m_images[i];
    // Movers advance by drawn frame, not by time. The last step of a mover still counts as
    // movement, so the cache is composed one frame later.
    moving += StepObjectMovers(&record);
    if (record.drawMode == 1 || record.drawMode == 2) ++moving;
    if (record.surface && record.surface->GetScrollMode() != 0) ++moving;
  }
  if (m_letterboxLevel > 0 || m_letterboxOn) ++moving;
  if (moving == 0) {
    m_sceneAnimating = 0;
    // Composing twice in this frame does not disturb the letterbox: it is off and at level 0 here,
    // and DrawLetterbox leaves it there.
    DrawObjects(&m_sceneCache);
    ++m_sceneComposeCount;
  }
  DrawObjects(target);
  DrawMaskHoverAtMouse(target);
  return 1;
}

void CGameMain::DrawMaskHoverAtMouse(CDirectDrawSurface* target) {
  // One sample supplies both coordinates, so x and y belong to the same moment.
  const MousePosition mouse = CMouse::GetPos();
  DrawMaskHover(target, CMouse::PosX(mouse), CMouse::PosY(mouse));
}

// Returns how many of the four movers took a step; 0 means the object is at rest.
int CGameMain::StepObjectMovers(ImageObjectRecord* record) {
  int steps = 0;
  steps += CMoveManager::Step(&record->positionMover, MoverKind::kCurve, &record->x, &record->y);
  int unused = 0;
  steps += CMoveManager::Step(&record->alphaMover, MoverKind::kLinear, &record->alpha, &unused);
  steps += CMoveManager::Step(&record->shakeMover, MoverKind::kShake, &record->dx, &record->dy);
  // The rate is stepped in a local copy and written back through SetRate when a step was taken.
  int rate = CObjectManager::GetRate(record);
  if (CMoveManager::Step(&record->rateMover, MoverKind::kCurve, &rate, &unused)) {
    CObjectManager::SetRate(record, rate);
    ++steps;
  }
  return steps;
}

int CGameMain::DrawObjects(CDirectDrawSurface* target) {
  if (!target) return 0;
  int drawn = 0;
  for (int k = 0; k < m_imageCount; ++k) {
    // Position k runs from the bottom to the top, and GetDrawOrder turns it into an object index.
    drawn += CObjectManager::Draw(GetImageObject(GetDrawOrder(k)), target) ? 1 : 0;
    // Drawn here, the bars cover the bottom-most object and leave the others in front. The level
    // moves once per pass, and not at all when there are no objects.
    if (k == 0) DrawLetterbox(target);
  }
  // While a movie waits, its picture already lies on the target and a clear would wipe it out.
  if (drawn == 0 && !m_movieWait) target->Clear(0, 0, 0);
  MarkWhole(target);
  return 1;
}

void CGameMain::DrawLetterbox(CDirectDrawSurface* target) {
  if (m_letterboxOn) {
    m_letterboxLevel = std::min(m_letterboxLevel + kLetterboxStep, kLetterboxFull);
  } else {
    m_letterboxLevel = std::max(m_letterboxLevel - kLetterboxStep, 0);
  }
  if (m_letterboxLevel <= 0) return;
  // The division rounds down: with heights 60 and 152 and a full level of 255, level 130 gives 30
  // rows above and 77 below.
  const int top = m_letterboxLevel * kLetterboxTop / kLetterboxFull;
  const int bottom = m_letterboxLevel * kLetterboxBottom / kLetterboxFull;
  target->FillRect(0, 0, kSceneWidth, top, 0, 0, 0);
  target->FillRect(0, kSceneHeight - bottom, kSceneWidth, bottom, 0, 0, 0);
}

// Without immediate, the level moves in the following DrawLetterbox calls. The animating flag is
// not raised here; the caller does that, or a still scene goes on showing its cache.
void CGameMain::SetLetterbox(int on, int immediate) {
  m_letterboxOn = on ? 1 : 0;
  if (immediate) m_letterboxLevel = m_letterboxOn ? kLetterboxFull : 0;
}

void CGameMain::SetWeatherTask(int slot, CEasyWeather* task) {
  if (slot >= 0 && slot < kWeatherSlots) m_weather[slot] = task;
}

void CGameMain::SetWeatherVisible(int flag) {
  CGameApp* app = GetGameApp();
  for (CEasyWeather* task : m_weather) {
    // The slots hold plain pointers, so a task is touched only while the application's task list
    // still contains it.
    if (task && app && app->GetTaskList().Contains(task)) task->SetVisible(flag);
  }
}

int CGameMain::LoadHighlightList(const char* name) {
  // Cleared before the load, so no cover decoded under the old table is reused, even if loading
  // fails.
  m_covers.clear();
  return m_highlights->Load(name);
}

int CGameMain::FindHighlight(const char* picture, char* destination, size_t width) const {
  return m_highlights->Find(picture, destination, width);
}

CDirectDrawSurface* CGameMain::CoverPicture(const char* cover) {
  // Decoded once: a thumbnail asks for every listed object's cover each time it is drawn.
  auto found = m_covers.find(cover);
  if (found != m_covers.end()) return found->second.get();
  auto picture = std::make_unique<CDirectDrawSurface>();
  if (!m_objectLoader.LoadSurface(cover, picture.get()) || !picture->GetAlphaPlane() ||
      picture->GetAlphaPlane()->IsEmpty()) {
    // The null is stored as well, so a cover that cannot be used is not loaded again until the map
    // is cleared.
    picture.reset();
  } else {
    // Only the cover's shape shows, in white.
    picture->Clear(255, 255, 255);
  }
  // Taken before the move, which empties picture. The map owns the surface, and the pointer is
  // good until m_covers is cleared.
  CDirectDrawSurface* kept = picture.get();
  m_covers[cover] = std::move(picture);
  return kept;
}

int CGameMain::DrawHighlight(CDirectDrawSurface* target, const char* picture, int object) {
  if (!target || !picture) return 0;
  char cover[sizeof(HighlightEntry::cover)] = {};
  if (!FindHighlight(picture, cover, sizeof cover)) return 0;
  CDirectDrawSurface* shape = CoverPicture(cover);
  if (!shape) return 0;
  int x = 0, y = 0, rate = 100;
  if (object >= 0) {
    ImageObjectRecord* record = GetImageObject(object);
    if (!record) return 0;
    const POINT at = CObjectManager::GetDrawPos(record);
    x = at.x;
    y = at.y;
    rate = CObjectManager::GetRate(record);
  }
  int result;
  if (rate == 100) {
    result = target->BitBltAlpha(x, y, shape->GetWidth(), shape->GetHeight(), shape, 0, 0, 255);
  } else {
    // A scale of 1024 is full size: rate 200 gives 2048 and rate 50 gives 512.
    result = target->ZoomBlt(x, y, shape, 0, 0, shape->GetWidth(), shape->GetHeight(), rate * 1024 / 100, 255, 0);
  }
  MarkWhole(target);
  return result == 0 ? 1 : 0;
}

// Covers go on top of what the target already shows, so the scene has to be drawn first.
int CGameMain::DrawHighlights(CDirectDrawSurface* target) {
  int drawn = 0;
  for (int i = 0; i < m_imageCount; ++i) {
    CObjectSurface* surface = m_images[i].surface.get();
    if (surface && surface->GetFileName()[0] != '\0') drawn += DrawHighlight(target, surface->GetFileName(), i);
  }
  return drawn ? 1 : 0;
}
