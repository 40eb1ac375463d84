// The image and zoom object arrays of the game screen, their drawing order and the services
// the script commands and the save loader use on them.
#include <cstring>

#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"

// Any array already there is torn down first, so the count can change between calls. A count of 0
// leaves no objects and returns 1; a negative count also leaves none but returns 0.
int CGameMain::CreateImageObjects(int count) {
  DestroyImageObjects();
  if (count <= 0) return count == 0 ? 1 : 0;
  m_images = std::make_unique<ImageObjectRecord[]>(static_cast<size_t>(count));
  m_imageCount = count;
  for (int i = 0; i < count; ++i) {
    ImageObjectRecord& record = m_images[i];
    record.surface = std::make_unique<CObjectSurface>(&m_objectServices);
    // A surface starts at zoom 0, which draws nothing even once a picture is set directly.
    record.surface->Reset();
    // Priorities start as the identity, which RebuildDrawOrder accepts: three objects get 0, 1, 2
    // and the order {0, 1, 2}.
    record.priority = i;
  }
  RebuildDrawOrder();
  return 1;
}

void CGameMain::DestroyImageObjects() {
  for (int i = 0; i < m_imageCount; ++i) {
    ImageObjectRecord& record = m_images[i];
    record.filter = FilterRecord{};
    CObjectManager::Init(&record);
    record.surface.reset();
  }
  m_images.reset();
  m_imageCount = 0;
  m_drawOrder.clear();
}

int CGameMain::CreateZoomObjects(int count) {
  DestroyZoomObjects();
  if (count <= 0) return count == 0 ? 1 : 0;
  m_zooms = std::make_unique<ZoomObjectRecord[]>(static_cast<size_t>(count));
  m_zoomCount = count;
  for (int i = 0; i < count; ++i) m_objectManager.CreateZoomWithDefaults(&m_zooms[i]);
  return 1;
}

void CGameMain::DestroyZoomObjects() {
  for (int i = 0; i < m_zoomCount; ++i) {
    CObjectManager::InitZoom(&m_zooms[i]);
    m_zooms[i].surface.reset();
  }
  m_zooms.reset();
  m_zoomCount = 0;
}

// Inverts the priorities into m_drawOrder, where slot p holds the index of the object with
// priority p: priorities 2, 0, 1 give the order {1, 2, 0}. Returns 0 when they were no permutation
// and had to be reset.
int CGameMain::RebuildDrawOrder() {
  // -1 marks a slot as free, which is how the loop notices a priority held twice.
  m_drawOrder.assign(static_cast<size_t>(m_imageCount), -1);
  int permutation = 1;
  for (int i = 0; i < m_imageCount; ++i) {
    const int p = m_images[i].priority;
    // Priorities come from scripts and save files: one outside the array or held twice
    // would leave an object undrawn and another drawn twice, or index past the order.
    if (p < 0 || p >= m_imageCount || m_drawOrder[static_cast<size_t>(p)] != -1) {
      permutation = 0;
      break;
    }
    m_drawOrder[static_cast<size_t>(p)] = i;
  }
  if (permutation) return 1;
  // Priorities and slots are all rewritten, so nothing of the half-filled order survives.
  for (int i = 0; i < m_imageCount; ++i) {
    m_images[i].priority = i;
    m_drawOrder[static_cast<size_t>(i)] = i;
  }
  if (CGameApp* app = GetGameApp()) {
    app->GetErrorLog().Report(u8"[×]画像オブジェクトの優先順位が壊れていたため初期化しました"_sj, 1);
  }
  return 0;
}

int CGameMain::SetObjectPriority(int object, int priority) {
  ImageObjectRecord* record = GetImageObject(object);
  if (!record || priority < 0 || priority >= m_imageCount) return 0;
  const int old = record->priority;
  if (old == priority) return 1;
  // The object holding the wanted priority takes the old one in exchange, which keeps the
  // priorities a permutation: with 0, 1, 2, moving object 2 to priority 1 gives 0, 2, 1.
  const int holder = GetDrawOrder(priority);
  if (ImageObjectRecord* other = GetImageObject(holder)) other->priority = old;
  record->priority = priority;
  RebuildDrawOrder();
  return 1;
}

// Ends running movers at once by jumping to their targets. A negative index means all objects.
// Returns 1 when a mover was running, otherwise 0.
int CGameMain::FinishMovers(int index) {
  if (index >= m_imageCount) return 0;
  const int first = index < 0 ? 0 : index;
  const int last = index < 0 ? m_imageCount : index + 1;
  int ended = 0;
  for (int i = first; i < last; ++i) {
    ImageObjectRecord& r = m_images[i];
    if (r.positionMover.active) {
      r.positionMover.active = 0;
      r.x = r.positionMover.toX;
      r.y = r.positionMover.toY;
      ended = 1;
    }
    if (r.rateMover.active) {
      r.rateMover.active = 0;
      CObjectManager::SetRate(&r, r.rateMover.toX);
      ended = 1;
    }
    if (r.shakeMover.active) {
      r.shakeMover.active = 0;
      // A shake has no target to jump to: its offset goes back to zero and x and y stay as they
      // are.
      r.dx = 0;
      r.dy = 0;
      ended = 1;
    }
    if (r.alphaMover.active) {
      r.alphaMover.active = 0;
      r.alpha = r.alphaMover.toX;
      ended = 1;
    }
  }
  // The scene cache is composed again only when all objects were finished together. A surface
  // still scrolling keeps the scene animating, so then the flag is left alone.
  if (index < 0 && ended) {
    int scrolling = 0;
    for (int i = 0; i < m_imageCount; ++i) {
      if (m_images[i].surface && m_images[i].surface->GetScrollMode() != 0) scrolling = 1;
    }
    if (!scrolling) {
      m_sceneAnimating = 0;
      DrawObjects(&m_sceneCache);
      ++m_sceneComposeCount;
    }
  }
  return ended;
}

// Stands the picture on the bottom edge of the scene, centred on x 200, 400 or 600 by the word. A
// picture 200 wide goes to x 100, 300 or 500. Another word leaves x unchanged, still sets y and
// returns 1.
int CGameMain::PlaceObject(int object, const char* word) {
  ImageObjectRecord* record = GetImageObject(object);
  if (!record || !record->surface || !word) return 0;
  CDirectDrawSurface* picture = record->surface->GetSurface();
  const int width = picture->GetWidth();
  record->y = kSceneHeight - picture->GetHeight();
  if (std::strcmp(word, u8"左"_sj) == 0) {
    record->x = 200 - width / 2;
  } else if (std::strcmp(word, u8"中"_sj) == 0) {
    record->x = 400 - width / 2;
  } else if (std::strcmp(word, u8"右"_sj) == 0) {
    record->x = 600 - width / 2;
  }
  return 1;
}

ImageObjectRecord* CGameMain::GetImageObject(int index) {
  return CObjectManager::GetImage(m_images.get(), m_imageCount, index);
}

ZoomObjectRecord* CGameMain::GetZoomObject(int index) {
  return CObjectManager::GetZoom(m_zooms.get(), m_zoomCount, index);
}

int CGameMain::GetDrawOrder(int k) const {
  return (k >= 0 && k < static_cast<int>(m_drawOrder.size())) ? m_drawOrder[static_cast<size_t>(k)] : -1;
}
