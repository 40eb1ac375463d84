/*
 * Deals six entries onto six places and runs the draw from opening to pick. Pictures are held by
 * place and entries by their original index, with m_dealt leading from a place to its entry.
 * OnDraw steps through the states, and in the running state Paint does the input as well as the
 * drawing: it tracks the pointer, draws names and cards, then turns a click into a question. The
 * answer is read by the pointer tracking of a later frame, which calls the jump hook and starts
 * the leaving.
 */
#include "screens/tarot/CTarot.h"

#include <cstdio>
#include <cstring>

#include "framework/image/CAlphaPlane.h"
#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"
#include "platform/window/Window.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

struct Place {
  int x, y;
};
// Top left corners, indexed by place. Drawing and hit testing both read this table, so a changed
// entry moves the card and its hit area together.
constexpr Place kPlaces[CTarot::kPlaceCount] = {{614, 44}, {637, 224}, {548, 391}, {348, 424}, {291, 224}, {396, 61}};

// A text field of the script's copied with its end guaranteed: a name that filled its field
// is cut at the field's last byte.
template <int N>
void CopyField(char (&to)[N], const char (&from)[N]) {
  // Both arrays share N, or the call does not compile, so the copy cannot overrun. A 32-byte field
  // keeps at most 31 characters.
  std::memcpy(to, from, N);
  to[N - 1] = '\0';
}

int DialogOpen() {
  CGameApp* app = GetGameApp();
  return app && app->GetYesNo().IsOpen() ? 1 : 0;
}

}  // namespace

CTarot::CTarot() {
  SetNames("CTarot", u8"CTarot::【コンフィグ】"_sj);
  SetHandler<&CTarot::OnUpdate>(0);
  SetHandler<&CTarot::OnDraw>(1);
}

CTarot::~CTarot() { Terminate(); }

int CTarot::StartWithoutOwner(const TarotEntry (&entries)[kPlaceCount], const Hooks& hooks) {
  if (!m_frame.StartWithoutOwner(this, kPriority)) return 0;
  Begin(entries, hooks);
  return 1;
}

// The order matters: the old surfaces go first, because LoadPictures skips the name picture of
// some places and would leave an earlier run's there; the deal comes before LoadPictures, which
// chooses each file through m_dealt.
void CTarot::Begin(const TarotEntry (&entries)[kPlaceCount], const Hooks& hooks) {
  for (int i = 0; i < kPlaceCount; ++i) {
    m_entries[i].value = entries[i].value;
    m_entries[i].kind = entries[i].kind;
    CopyField(m_entries[i].picture, entries[i].picture);
    CopyField(m_entries[i].script, entries[i].script);
    CopyField(m_entries[i].label, entries[i].label);
  }
  m_hooks = hooks;
  m_asking = 0;
  m_askedPlace = kNoPlace;
  FreeSurfaces();
  if (CGameApp* app = GetGameApp()) {
    app->LoadSurface("sys_trtbg.bmp", &m_background);
    app->LoadSurface("tarot_r99.bmp", &m_cardBack);
  }
  Deal();
  LoadPictures();
  m_pointed = kNoPlace;
  m_previous = kNoPlace;
  m_nameLevel = 0;
  m_largeLevel = 0;
}

// Gives each entry in turn a random place, drawing again while the place is taken, so m_dealt ends
// as a permutation of 0 to 5. A random 8 means place 2 (8 % 6); if that is taken, another number
// is drawn, so the count of rand calls varies.
void CTarot::Deal() {
  int taken[kPlaceCount] = {};
  for (int entry = 0; entry < kPlaceCount; ++entry) {
    int place = 0;
    do {
      place = crt::rand() % kPlaceCount;
    } while (taken[place]);
    taken[place] = 1;
    m_dealt[place] = entry;
  }
}

void CTarot::CardFile(const char* prefix, int value, char* out, int size) {
  if (!out || size <= 0) return;
  // With "tarot_r", value 7 gives "tarot_r07.bmp" and value 0 gives "tarot_r99.bmp", the file
  // Begin loads as the card back. A short buffer gets a cut but terminated name.
  std::snprintf(out, static_cast<size_t>(size), "%s%02d.bmp", prefix, value > 0 ? value : kBackValue);
}

void CTarot::LoadPictures() {
  CGameApp* app = GetGameApp();
  if (!app) return;
  for (int place = 0; place < kPlaceCount; ++place) {
    const TarotEntry& entry = m_entries[m_dealt[place]];
    char file[32];
    CardFile("tarot_r", entry.value, file, sizeof file);
    app->LoadSurface(file, &m_small[place]);
    CardFile("tarot_s", entry.value, file, sizeof file);
    app->LoadSurface(file, &m_large[place]);
    if (entry.value > 0 && entry.picture[0]) app->LoadSurface(entry.picture, &m_name[place]);
    // The large picture fades in through a plane of its own, whatever the file carried.
    int w = m_large[place].GetWidth(), h = m_large[place].GetHeight();
    CAlphaPlane* plane = m_large[place].GetAlphaPlane();
    if (w > 0 && h > 0 && plane) {
      plane->Release();
      if (plane->Create(w, h) == 0) plane->Fill(kOpaque);
    }
  }
}

void CTarot::FreeSurfaces() {
  m_background.Release();
  m_cardBack.Release();
  for (int place = 0; place < kPlaceCount; ++place) {
    m_small[place].Release();
    m_large[place].Release();
    m_name[place].Release();
  }
}

// Does nothing on a closed screen, so the destructor can call it unconditionally. After a normal
// close the surfaces were already released in OnDraw's last state.
int CTarot::Terminate() {
  if (!m_frame.IsRunning()) return 1;
  m_frame.Terminate(this);
  m_asking = 0;
  FreeSurfaces();
  return 1;
}

int CTarot::PlaceX(int place) { return place >= 0 && place < kPlaceCount ? kPlaces[place].x : 0; }
int CTarot::PlaceY(int place) { return place >= 0 && place < kPlaceCount ? kPlaces[place].y : 0; }

int CTarot::GetDealt(int place) const { return place >= 0 && place < kPlaceCount ? m_dealt[place] : -1; }

int CTarot::IsCardHitAt(int n, int x, int y) const {
  int place = n - 1;
  if (place < 0 || place >= kPlaceCount) return 0;
  // An entry without a card is never hit, so its place stays face down and cannot be clicked.
  if (m_entries[m_dealt[place]].value <= 0) return 0;
  const CDirectDrawSurface& card = m_small[place];
  return CGameApp::PtInRect(x, y, kPlaces[place].x, kPlaces[place].y, card.GetWidth(), card.GetHeight());
}

int CTarot::IsCardHit(int n) const {
  MousePosition p = CMouse::GetPos();
  return IsCardHitAt(n, CMouse::PosX(p), CMouse::PosY(p));
}

// Holds the sum at 255. A name starting from 0 in steps of 15 is opaque on its 17th paint; a large
// picture in steps of 10 reaches 250 on the 25th and is held to 255 on the 26th.
int CTarot::Grow(int level, int step) { return level + step >= kOpaque ? kOpaque : level + step; }

void CTarot::TrackPointer() {
  CGameApp* app = GetGameApp();
  // Paint calls this only while the dialog is closed, so a set flag means the question has been
  // settled. Clearing it first makes the answer count once.
  if (m_asking) {
    m_asking = 0;
    int yes = app && app->GetYesNo().GetAnswer() == CYesNoManager::kAnswerYes;
    // The hook gets the entry's index, not the place. A no, a missing hook or a result other than
    // 1 falls through to ordinary tracking, and the screen stays open.
    if (yes && m_hooks.jump && m_hooks.jump(m_dealt[m_askedPlace]) == 1) {
      m_frame.SetState(kLeaving);
      m_previous = m_pointed;
      m_pointed = kNoPlace;
      m_nameLevel = 0;
      m_largeLevel = 0;
      if (app) app->GetYesNo().SetAnswer(CYesNoManager::kAnswerNone);
      return;
    }
  }
  int hit = kNoPlace;
  // The search stops at the first hit, so the lowest place wins where two areas share a point.
  for (int n = 1; n <= kPlaceCount && hit == kNoPlace; ++n) {
    if (IsCardHit(n)) hit = n - 1;
  }
  // The levels restart only on a change of card; while the pointer rests on one card they keep
  // growing from paint to paint.
  if (hit != kNoPlace && hit != m_pointed) {
    m_previous = m_pointed;
    m_pointed = hit;
    m_nameLevel = 0;
    m_largeLevel = 0;
  }
  if (app) app->GetYesNo().SetAnswer(CYesNoManager::kAnswerNone);
  if (hit == kNoPlace) {
    // A second frame off the cards sets m_previous to none as well. Even after a single such frame
    // the next card hit takes over the empty m_pointed as its previous, so names cross-fade only
    // when the pointer goes from card to card between two frames.
    m_previous = m_pointed;
    m_pointed = kNoPlace;
    m_nameLevel = 0;
    m_largeLevel = 0;
  }
}

void CTarot::DrawNames(CDirectDrawSurface* target) {
  if (m_pointed == kNoPlace) return;
  m_nameLevel = Grow(m_nameLevel, kNameStep);
  CDirectDrawSurface& name = m_name[m_pointed];
  if (m_nameLevel < kOpaque) {
    target->BitBltAlpha(kNameX, kNameY, name.GetWidth(), name.GetHeight(), &name, 0, 0, m_nameLevel);
    if (m_previous != kNoPlace) {
      CDirectDrawSurface& old = m_name[m_previous];
      // The two opacities add up to 255: on the first paint the new name has 15 and the old one
      // 240.
      target->BitBltAlpha(kNameX, kNameY, old.GetWidth(), old.GetHeight(), &old, 0, 0, kOpaque - m_nameLevel);
    }
  } else {
    target->InnerAlphaBlt(kNameX, kNameY, name.GetWidth(), name.GetHeight(), &name, 0, 0);
  }
}

void CTarot::DrawCards(CDirectDrawSurface* target) {
  for (int place = 0; place < kPlaceCount; ++place) {
    int x = kPlaces[place].x, y = kPlaces[place].y;
    if (place == m_pointed) {
      // The large picture is drawn in the turn of the pointed place, so cards of higher places are
      // painted after it.
      m_largeLevel = Grow(m_largeLevel, kLargeStep);
      CDirectDrawSurface& large = m_large[place];
      if (m_largeLevel < kOpaque) {
        target->BitBltAlpha(kLargeX, kLargeY, large.GetWidth(), large.GetHeight(), &large, 0, 0, m_largeLevel);
      } else {
        target->InnerAlphaBlt(kLargeX, kLargeY, large.GetWidth(), large.GetHeight(), &large, 0, 0);
      }
      CDirectDrawSurface& face = m_small[place];
      target->InnerAlphaBlt(x, y, face.GetWidth(), face.GetHeight(), &face, 0, 0);
    } else {
      target->InnerAlphaBlt(x, y, m_cardBack.GetWidth(), m_cardBack.GetHeight(), &m_cardBack, 0, 0);
    }
  }
}

void CTarot::Paint(CDirectDrawSurface* target) {
  if (!target) return;
  if (m_background.GetWidth() > 0) {
    target->BitBlt(0, 0, m_background.GetWidth(), m_background.GetHeight(), &m_background, 0, 0, 0);
  }
  // Tracking comes before the drawing and the click check, so both use this frame's card. While
  // the dialog is open it is skipped, and the chosen card stays face up behind the question.
  if (!DialogOpen()) TrackPointer();
  DrawNames(target);
  DrawCards(target);
  if (m_frame.IsClicked() && m_pointed != kNoPlace && m_frame.GetState() != kLeaving) {
    CGameApp* app = GetGameApp();
    if (app && app->GetYesNo().Ask(CYesNoManager::kQuestionTarot)) {
      m_asking = 1;
      m_askedPlace = m_pointed;
    }
  }
  // Cleared whether or not it was used, so a click beside the cards cannot pick one reached later.
  m_frame.ClearClick();
}

void CTarot::Resume() { CScreenFrame::ResumeScreen(this); }

void CTarot::OnDraw() {
  CGameApp* app = GetGameApp();
  switch (m_frame.GetState()) {
    case kFirst:
      m_frame.FadeIn<&CTarot::Resume>(this, [this](CDirectDrawSurface* s) { Paint(s); });
      m_frame.SetState(kRunning);
      break;
    case kRunning:
      if (app) Paint(app->GetDraw().GetBackBuffer());
      break;
    case kLeaving:
      // Without a game picture there is no fade; either way the next draw falls into the default
      // case, which releases the surfaces and closes the frame.
      if (m_hooks.gamePicture) m_frame.FadeOut<&CTarot::Resume>(this, m_hooks.gamePicture);
      m_frame.SetState(kFinal);
      break;
    default:
      FreeSurfaces();
      m_frame.Close(this);
      break;
  }
}

int CTarot::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The right button never leaves: its press is always taken, its release passed on only to
  // the dialog's question.
  if (message == WM_RBUTTONDOWN) return 1;
  if (m_frame.OnMessage(message, DialogOpen(), m_frame.GetState())) return 1;
  return CGameTask::WndProc(hwnd, message, wParam, lParam);
}
