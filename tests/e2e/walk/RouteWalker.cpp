// The sample game's player for the end-to-end tests (see RouteWalker.h).
#include "RouteWalker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/task/CTaskList.h"
#include "game/app/CGameApp.h"
#include "game/data/CKidokuManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/WindowTextString.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/mm/Time.h"
#include "scene/movie/CMovieDxShow.h"
#include "screens/backlog/CHistory.h"
#include "screens/config/CConfig.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/tarot/CTarot.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace walker {

namespace {

// CORVINWICK_WALK_TRACE=1 prints what the walker does.
template <typename... Args>
void Trace(const char* format, Args... args) {
  static const bool on = std::getenv("CORVINWICK_WALK_TRACE") != nullptr;
  if (!on) return;
  std::printf("walk: ");
  std::printf(format, args...);
  std::printf("\n");
  std::fflush(stdout);
}

// Where the walker clicks to go on: the middle of the scene, clear of the bar and the boxes.
constexpr int kClickX = 400, kClickY = 300;
// Frames a player looks at a whole message before going on.
constexpr int kReadFrames = 4;
// Frames after which a click that did not take is given again.
constexpr int kRetryFrames = 90;
// The slot the story's own save command saves into (page 1 of the screen, the last panel).
constexpr int kStorySaveSlot = 7;

// Where the sample's save/load table puts a panel (sample/art/saveload.py).
int SlotX(int slot) { return (slot < 4 ? 20 : 410) + 200; }
int SlotY(int slot) { return 70 + 118 * (slot % 4) + 50; }

bool Listed(CGameApp& app, CTask* task) { return app.GetTaskList().Contains(task) != 0; }

}  // namespace

const std::vector<RoutePlan>& SampleRoutes() {
  static const std::vector<RoutePlan> routes = {
      // Lunch in the library, her recommended page: the closer ending.
      {"shiori", 0, {{"shiori.txt:top", 0}, {"shiori_more", 2}}, 0, -1, u8"あのお話の続き"_sj},
      // Lunch on the roof, the world card, believing her.
      {"noel", 2, {{"shiori.txt:top", 1}, {"noel_believe", 0}}, 5, -1, u8"当たったでしょう"_sj},
      // Lunch in the courtyard, home with Milka, her hand taken in the snow.
      {"milka", 1, {{"shiori.txt:top", 2}}, 0, 0, u8"明日も、一緒に学校行こうね"_sj},
  };
  return routes;
}

void PrintTo(const RoutePlan& plan, std::ostream* out) { *out << plan.name; }

Steps& Steps::Until(Condition condition, std::string what, int limit) {
  m_steps.push_back({std::move(condition), nullptr, 0, limit, std::move(what)});
  return *this;
}

Steps& Steps::Do(Action action, int framesAfter) {
  m_steps.push_back({nullptr, std::move(action), framesAfter, 0, ""});
  return *this;
}

bool Steps::Frame(CGameApp& app) {
  if (m_wait > 0) {
    --m_wait;
    return true;
  }
  while (!m_steps.empty()) {
    Step& step = m_steps.front();
    if (step.condition) {
      if (!step.condition(app)) {
        if (++m_waited > step.limit) {
          ADD_FAILURE() << "waited " << step.limit << " frames for: " << step.what;
          m_steps.clear();
          m_waited = 0;
          return false;
        }
        return true;
      }
      m_waited = 0;
      m_steps.pop_front();
      continue;
    }
    Action action = std::move(step.action);
    m_wait = step.framesAfter;
    m_steps.pop_front();
    action(app);
    return true;
  }
  return true;
}

void Press(UINT key) {
  platform::test::Key(key, true);
  platform::test::Key(key, false);
}

void Click(int x, int y) {
  platform::test::MouseMove(x, y);
  platform::test::MouseButton(0, true, x, y);
  platform::test::MouseButton(0, false, x, y);
}

void RightClick(int x, int y) {
  platform::test::MouseButton(1, true, x, y);
  platform::test::MouseButton(1, false, x, y);
}

void AnswerQuestion(bool yes) {
  platform::test::Key(yes ? VK_LEFT : VK_RIGHT, true);
  platform::test::Key(yes ? VK_LEFT : VK_RIGHT, false);
  Press(VK_RETURN);
}

void SelectTitleItem(Steps& steps, int item) {
  auto frames = std::make_shared<int>(0);
  steps.Until([item, frames](CGameApp& app) {
    if (app.GetTitle().GetSelection() == item) return true;
    if ((*frames)++ % 4 == 0) Press(VK_DOWN);
    return false;
  }, "the title's item " + std::to_string(item), 200);
}

bool GameAtWholeMessage(CGameApp& app) {
  CGameMain& game = app.GetGameMain();
  if (!game.IsGameStarted() || !Listed(app, &game) || !game.IsClickWait()) return false;
  const WindowTextState* text = game.GetWindowText(-1);
  return text && text->count > 0 && text->revealIndex > text->count - 1;
}

bool QuestionShown(CGameApp& app) {
  CYesNoManager& yesNo = app.GetYesNo();
  return yesNo.IsOpen() && !yesNo.IsFadingIn() && !yesNo.IsClosing() && yesNo.GetOpacity() >= 255;
}

bool TitleAtMenu(CGameApp& app) {
  return app.GetTitle().GetState() == CTitle::kStateMenu && Listed(app, &app.GetTitle());
}

RouteWalker::RouteWalker(RoutePlan plan) : m_plan(std::move(plan)) {}

bool RouteWalker::Frame(CGameApp& app, int frame) {
  if (frame == 3) platform::test::MouseButton(0, false, 5, 5);
  const DWORD now = timeGetTime();
  CGameMain& game = app.GetGameMain();
  if (OnText(app)) m_textTime += now - m_lastClock;
  m_lastState = std::string(game.GetScript().name) + " at " + std::to_string(game.GetScriptPosition()) +
                ", click wait " + std::to_string(game.IsClickWait()) + ", skip " + std::to_string(game.IsSkipMode()) +
                ", game listed " + std::to_string(Listed(app, &game)) + ", choice " +
                std::to_string(game.IsChoiceActive()) + ", save/load " + std::to_string(app.GetSaveLoad().IsOpen()) +
                ", question " + std::to_string(app.GetYesNo().IsOpen()) + ", movie " +
                std::to_string(app.GetMovie().IsPlaying()) + ", title listed " +
                std::to_string(Listed(app, &app.GetTitle())) + ", text \"" + WindowTextString(game.GetWindowText(-1)) + "\"";
  m_lastClock = now;
  NoteWaits(app);
  if (!m_errand.Empty()) {
    if (!m_errand.Frame(app)) m_failed = true;
    // A message the errand brought (a load) is looked at anew; the one it stood at is not.
    if (m_errand.Empty()) {
      m_readFrames = 0;
      m_afterErrand = true;
    }
    return !m_failed;
  }
  if (m_wait > 0) {
    --m_wait;
    return true;
  }
  if (!Listed(app, &app.GetTitle())) m_atMenu = false;
  if (app.GetMovie().IsPlaying()) {
    // Clicked through: a click lands every few frames until it ends.
    if (frame % 10 == 0) Click(5, 5);
    return true;
  }
  if (ServeScreens(app)) return true;
  if (Listed(app, &app.GetTitle())) return ServeTitle(app, frame);
  if (game.IsGameStarted()) m_inGame = true;
  ServeGame(app);
  return !m_failed;
}

bool RouteWalker::ServeTitle(CGameApp& app, int frame) {
  CTitle& title = app.GetTitle();
  if (m_inGame) {
    m_inGame = false;
    ++m_gamesEnded;
  }
  if (title.GetState() != CTitle::kStateMenu) {
    m_atMenu = false;
    if (!m_watchOpening && frame % 10 == 5) Click(5, 5);
    return true;
  }
  if (!m_atMenu) {
    m_atMenu = true;
    if (m_onTitleMenu) m_onTitleMenu(app, m_gamesEnded, m_errand);
    if (!m_errand.Empty()) return true;
  }
  if (m_title.empty()) return true;
  int item = CTitle::kItemNewGame;
  switch (m_title.front()) {
    case TitleAction::kNewGame: item = CTitle::kItemNewGame; break;
    case TitleAction::kQuit: item = CTitle::kItemQuit; break;
  }
  if (title.GetSelection() != item) {
    Press(VK_DOWN);
    m_wait = 3;
    return true;
  }
  m_title.pop_front();
  Press(VK_RETURN);
  m_wait = 10;
  return true;
}

// The screens and questions that open on the story's own account: a question is answered
// yes, the story's save command saves into its slot, the tarot's card is picked; a screen
// the walker did not open itself is left.
bool RouteWalker::ServeScreens(CGameApp& app) {
  CGameMain& game = app.GetGameMain();
  if (app.GetYesNo().IsOpen()) {
    if (!QuestionShown(app)) return true;
    m_questions.push_back(std::to_string(app.GetYesNo().GetType()));
    AnswerQuestion(true);
    m_wait = 10;
    return true;
  }
  CSaveLoad& saveLoad = app.GetSaveLoad();
  if (saveLoad.IsOpen()) {
    if (saveLoad.GetState() != CSaveLoad::kStateRunning || !Listed(app, &saveLoad)) return true;
    if (saveLoad.GetMode() == CSaveLoad::kModeSave && !m_saveSlotDone) {
      Click(SlotX(kStorySaveSlot), SlotY(kStorySaveSlot));
      m_saveSlotDone = 1;
      m_wait = 10;
      return true;
    }
    RightClick();
    m_wait = 10;
    return true;
  }
  m_saveSlotDone = 0;
  for (bool open : {app.GetConfig().IsOpen() != 0, app.GetHistory().IsOpen() != 0}) {
    if (!open) continue;
    RightClick();
    m_wait = 30;
    return true;
  }
  CTarot& tarot = game.GetTarotScreen();
  if (tarot.IsRunning()) {
    if (!Listed(app, &tarot) || tarot.IsAsking()) return true;
    // The deal is random: the card is found where its entry lies.
    for (int place = 0; place < CTarot::kPlaceCount; ++place) {
      if (tarot.GetDealt(place) != m_plan.tarotEntry) continue;
      const int x = CTarot::PlaceX(place) + 20, y = CTarot::PlaceY(place) + 20;
      if (!tarot.IsCardHitAt(place + 1, x, y)) break;
      Trace("tarot: place %d", place);
      Click(x, y);
      m_wait = 10;
      return true;
    }
    return true;
  }
  return false;
}

bool RouteWalker::ServeGame(CGameApp& app) {
  CGameMain& game = app.GetGameMain();
  if (!game.IsGameStarted() || !Listed(app, &game)) return false;
  if (game.IsMaskChoiceActive()) {
    if (!m_maskWasOpen) {
      m_maskWasOpen = true;
      m_wait = 20;
      return true;
    }
    if (TakeChoiceHook(app)) return true;
    for (int y = 5; y < 440; y += 10) {
      for (int x = 5; x < 800; x += 10) {
        if (game.HitTestMaskChoice(x, y) != m_plan.lunch) continue;
        platform::test::MouseMove(x, y);
        Click(x, y);
        ++m_choicesTaken;
        m_choiceShown = false;
        m_maskWasOpen = false;
        m_wait = 10;
        return true;
      }
    }
    ADD_FAILURE() << "no region of the map for entry " << m_plan.lunch;
    m_failed = true;
    return false;
  }
  if (game.IsChoiceActive()) {
    if (!m_choiceWasOpen) {
      // Let its buttons appear first.
      m_choiceWasOpen = true;
      m_wait = 20;
      return true;
    }
    if (TakeChoiceHook(app)) return true;
    int pick = 0;
    const ChoiceEntry& first = game.GetChoiceBlock().entries[0];
    const std::string target = first.script[0] ? std::string(first.script) + ":" + first.label : first.label;
    for (const auto& [key, button] : m_plan.picks) {
      if (key == target) pick = button;
    }
    const POINT p = CGameMain::GetChoiceSlotPos(pick);
    Trace("choice %d: '%s' button %d, cursor %d", m_choicesTaken, target.c_str(), pick, game.GetChoiceBlock().cursor);
    platform::test::MouseMove(p.x + CGameMain::kChoiceButtonWidth / 2, p.y + CGameMain::kChoiceButtonHeight / 2);
    Click(p.x + CGameMain::kChoiceButtonWidth / 2, p.y + CGameMain::kChoiceButtonHeight / 2);
    ++m_choicesTaken;
    m_choiceShown = false;
    m_choiceWasOpen = false;
    m_wait = 10;
    return true;
  }
  // The timed choice: while the walk wants one of its buttons it waits for the buttons to
  // slide in rather than read on and let the time run out.
  const CGameMain::ZapDisplayState& zap = game.GetZapDisplay();
  const bool zapPending = zap.running && m_plan.zapButton >= 0;
  if (zapPending) {
    if (zap.appear < 20 || zap.slide[m_plan.zapButton] != 0 || !zap.shown[m_plan.zapButton]) return true;
    // Pointed at first, then pressed.
    const int x = CGameMain::ZapButtonX(0) + 14, y = CGameMain::ZapButtonY(m_plan.zapButton) + 30;
    if (zap.hovered != m_plan.zapButton) {
      platform::test::MouseMove(x, y);
    } else {
      Click(x, y);
      ++m_choicesTaken;
      m_wait = 10;
      return true;
    }
    m_wait = 3;
    return true;
  }
  if (m_pace == Pace::kSkip && game.IsClickWait() && !game.IsSkipMode()) {
    // Skip mode stops at choices and whatever else asks for the player; turned on again (it
    // takes only while the bar is shown, which comes back a few frames after a choice). It is
    // refused where the message after this one in the script's text is unread, though play
    // goes elsewhere: there the player clicks on and tries at the next message.
    const int tried = m_readFrames++;
    if (tried % 5 == 0 && tried < 15) Press(VK_F6);
    if (tried == 20 && GameAtWholeMessage(app)) Click(kClickX, kClickY);
    if (tried > 60 || (tried > 20 && !GameAtWholeMessage(app))) m_readFrames = 0;
    return true;
  }
  if (!GameAtWholeMessage(app)) {
    m_readFrames = 0;
    return false;
  }
  Advance(app);
  return true;
}

bool RouteWalker::TakeChoiceHook(CGameApp& app) {
  if (m_choiceShown) return false;
  m_choiceShown = true;
  if (m_onChoice) m_onChoice(app, m_choicesTaken, m_errand);
  return !m_errand.Empty();
}

void RouteWalker::Advance(CGameApp& app) {
  CGameMain& game = app.GetGameMain();
  if (m_pace == Pace::kSkip) return;
  const bool afterErrand = m_afterErrand;
  m_afterErrand = false;
  if (m_readFrames == 0) {
    SeenMessage seen;
    seen.script = game.GetScript().name;
    seen.position = game.GetScriptPosition();
    seen.text = WindowTextString(game.GetWindowText(-1));
    if (afterErrand && !m_messages.empty() && m_messages.back().script == seen.script &&
        m_messages.back().position == seen.position && m_messages.back().text == seen.text) {
      m_readFrames = 1;
      return;
    }
    m_messages.push_back(seen);
    Trace("message %s at %d", seen.script.c_str(), seen.position);
    const int number = static_cast<int>(m_messages.size()) - 1;
    if (m_onMessage) m_onMessage(app, number, seen, m_errand);
    if (!m_errand.Empty()) {
      m_readFrames = 1;
      return;
    }
    for (auto& [at, errand] : m_afterChoice) {
      if (at != m_choicesTaken || !errand) continue;
      Errand run = std::move(errand);
      errand = nullptr;
      run(m_errand);
      m_readFrames = 1;
      return;
    }
    for (auto& [at, errand] : m_errands) {
      if (at != number || !errand) continue;
      Errand run = std::move(errand);
      errand = nullptr;
      run(m_errand);
      m_readFrames = 1;
      return;
    }
  }
  ++m_readFrames;
  if (m_readFrames == kReadFrames || (m_readFrames > kReadFrames && m_readFrames % kRetryFrames == 0)) {
    // Mostly a click; now and then the Enter key or the wheel, which go on as well.
    const int number = static_cast<int>(m_messages.size());
    if (number % 5 == 3) {
      Press(VK_RETURN);
    } else if (number % 7 == 5) {
      platform::test::MouseMove(kClickX, kClickY);
      platform::test::MouseWheel(-1);
    } else {
      Click(kClickX, kClickY);
    }
  }
}

bool RouteWalker::OnText(CGameApp& app) const {
  CGameMain& game = app.GetGameMain();
  if (!m_errand.Empty() || !game.IsGameStarted() || !Listed(app, &game)) return false;
  if (game.IsChoiceActive() || game.IsMaskChoiceActive() || app.GetMovie().IsPlaying()) return false;
  return !app.GetYesNo().IsOpen() && !app.GetSaveLoad().IsOpen() && !game.GetTarotScreen().IsRunning();
}

void RouteWalker::NoteWaits(CGameApp& app) {
  CGameMain& game = app.GetGameMain();
  const bool timed = game.IsTimedWaitActive() != 0;
  const bool timedStart = timed && !m_wasTimed;
  m_wasTimed = timed;
  if (!game.IsGameStarted()) return;
  // The runner marks a message read as it reaches its wait and steps the table on to the next
  // one: the message waited at is the one before. The waits are the whole messages and the
  // timed waits of the script's own TW tags (a transition's wait is none).
  if (!GameAtWholeMessage(app) && !(timedStart && AtTimedWaitTag(game))) return;
  const CKidokuManager& kidoku = app.GetKidokuManager();
  if (kidoku.GetCurrentMessage() > 0) m_waits.insert({kidoku.GetCurrentFile(), kidoku.GetCurrentMessage() - 1});
}

bool RouteWalker::AtTimedWaitTag(CGameMain& game) {
  // The tag the runner stopped after: the last one that ends before its position.
  const ScriptRecord& script = game.GetScript();
  const char* text = script.Text();
  int end = std::min(game.GetScriptPosition(), script.Size()) - 1;
  while (end >= 0 && text[end] != '>') --end;
  int start = end;
  while (start >= 0 && text[start] != '<') --start;
  if (start < 0 || end < 0) return false;
  const std::string tag(text + start, static_cast<size_t>(end - start + 1));
  return CKidokuManager::IsMessageWait(tag.c_str()) && tag.compare(0, 3, "<KW") != 0;
}

}  // namespace walker
