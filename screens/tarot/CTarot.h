// The story's tarot draw: six entries dealt face down onto six fixed places in a random
// order. Pointing at a card turns it face up and fades in its large picture and its name
// picture; clicking it asks the tarot question, and a yes hands the dealt entry to the
// caller's jump and closes the screen with a fade back to the game. Nothing else leaves it:
// the right button is consumed. It plays no hover or click sounds of its own.
#pragma once

#include <functional>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CGameTask.h"
#include "screens/frame/CScreenFrame.h"
#include "screens/tarot/TarotEntry.h"

class CTarot : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0x80000000u;
  static constexpr int kPlaceCount = 6;
  static constexpr int kNoPlace = -1;
  static constexpr int kLargeX = 12, kLargeY = 172;
  static constexpr int kNameX = 200, kNameY = 0;
  static constexpr int kNameStep = 15;   // opacity per frame of the name pictures' cross-fade
  static constexpr int kLargeStep = 10;  // and of the large picture's fade
  static constexpr int kOpaque = 255;
  // The value put in file names for an entry without a card, and the card back.
  static constexpr int kBackValue = 99;

  enum State { kFirst = 0, kRunning = 1, kLeaving = 3, kFinal = 4 };

  // What the screen needs of the game. `jump` gets the index (0 to 5) of the entry picked and
  // answers 1 when the game moved to its target; on 0 the screen stays open, as a failed pick
  // leaves a choice open. `gamePicture`, when set, draws the game screen the screen fades
  // back to on leaving; without it the screen ends at once.
  struct Hooks {
    std::function<int(int entry)> jump;
    CScreenFrame::Painter gamePicture;
  };

  CTarot();
  ~CTarot() override;

  // Opens the screen over `owner`, whose member Completion is called once when it closes,
  // with a copy of the six entries (names cut at their fields): 0 and nothing changed when
  // already open; else 1, dealt and loaded.
  template <auto Completion>
  int Start(const TarotEntry (&entries)[kPlaceCount], CGameTask* owner, const Hooks& hooks) {
    if (!m_frame.Start<Completion>(this, owner, kPriority)) return 0;
    Begin(entries, hooks);
    return 1;
  }
  int StartWithoutOwner(const TarotEntry (&entries)[kPlaceCount], const Hooks& hooks);
  // Ends an open screen without resuming its owner and releases the pictures; always 1.
  int Terminate();
  int IsRunning() const { return m_frame.IsRunning(); }

  // 1 when the mouse lies on place n - 1's card (n = 1 to 6; edges included) and the entry
  // dealt there holds a card.
  int IsCardHit(int n) const;
  int IsCardHitAt(int n, int x, int y) const;
  void Paint(CDirectDrawSurface* target);
  void OnUpdate() {}
  void OnDraw();
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  int GetState() const { return m_frame.GetState(); }
  // The entry (0 to 5) dealt onto a place, -1 outside.
  int GetDealt(int place) const;
  int GetPointed() const { return m_pointed; }
  int GetPreviouslyPointed() const { return m_previous; }
  int GetNameLevel() const { return m_nameLevel; }
  int GetLargeLevel() const { return m_largeLevel; }
  // 1 from a question this screen asked until its answer is read.
  int IsAsking() const { return m_asking; }
  static int PlaceX(int place);
  static int PlaceY(int place);
  // The file of a card value's small face ("tarot_r") or large picture ("tarot_s"), the
  // back's value for a value of 0 or less.
  static void CardFile(const char* prefix, int value, char* out, int size);

 private:
  void Begin(const TarotEntry (&entries)[kPlaceCount], const Hooks& hooks);
  void Deal();
  void LoadPictures();
  void FreeSurfaces();
  void Resume();
  void TrackPointer();
  void DrawNames(CDirectDrawSurface* target);
  void DrawCards(CDirectDrawSurface* target);
  static int Grow(int level, int step);

  CScreenFrame m_frame;
  CDirectDrawSurface m_background;
  CDirectDrawSurface m_cardBack;
  CDirectDrawSurface m_small[kPlaceCount];
  CDirectDrawSurface m_large[kPlaceCount];
  CDirectDrawSurface m_name[kPlaceCount];
  TarotEntry m_entries[kPlaceCount];
  int m_dealt[kPlaceCount] = {};
  int m_pointed = kNoPlace;
  int m_previous = kNoPlace;
  int m_nameLevel = 0;
  int m_largeLevel = 0;
  // The question asked by this screen and the place it was asked for: only that question's
  // answer counts, never one left in the dialog by an earlier question.
  int m_asking = 0;
  int m_askedPlace = kNoPlace;
  Hooks m_hooks;
};
