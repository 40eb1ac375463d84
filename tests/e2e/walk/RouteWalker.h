// A player of the sample game for the end-to-end tests: every frame it looks at what the
// program shows (the title, a movie, a question, a screen, a choice, a whole message) and
// answers it with injected input only (clicks, keys, the wheel), the way a player would. A
// plan says which choices it takes, by position; errands hooked to the walk's messages play
// the side roads (saving, loading, the screens). It reads the program's state only to see.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Types.h"

class CGameApp;
class CGameMain;

namespace walker {

// The choices of one road through the story, by position.
struct RoutePlan {
  const char* name = "";
  int lunch = 0;                // the school map's region picked (0 library, 1 courtyard, 2 roof)
  // The plain choices' buttons, each choice known by its first entry's target
  // ("script:label", or the label alone within the script); 0 for a choice not listed.
  std::vector<std::pair<std::string, int>> picks;
  int tarotEntry = 0;           // the tarot card taken (its entry; kind 6 is entry 5), wherever dealt
  int zapButton = -1;           // the timed choice's button clicked; -1 lets the time run out
  std::string endingText;       // a piece of the route's own ending text (CP932)
};

// The sample's three routes.
const std::vector<RoutePlan>& SampleRoutes();
// A plan by its name in the test's output.
void PrintTo(const RoutePlan& plan, std::ostream* out);

// How the walk gets through the messages: reading each one to its end and clicking, or with
// skip mode on (it stops at choices, and the walker turns it on again).
enum class Pace { kRead, kSkip };

// What the title menu is asked for next.
enum class TitleAction { kNewGame, kQuit };

// A message the walk saw whole: where the runner stood and what it showed.
struct SeenMessage {
  std::string script;
  int position = 0;
  std::string text;
};

// Waits and actions in frame order, for the errands: each step waits until its condition
// holds (failing the test when it does not in its limit of frames), acts, then lets frames
// pass.
class Steps {
 public:
  using Condition = std::function<bool(CGameApp&)>;
  using Action = std::function<void(CGameApp&)>;
  Steps& Until(Condition condition, std::string what, int limit = 1200);
  Steps& Do(Action action, int framesAfter = 3);
  bool Empty() const { return m_steps.empty(); }
  // One frame of the front step; false when a wait ran out (the steps are dropped).
  bool Frame(CGameApp& app);

 private:
  struct Step {
    Condition condition;
    Action action;
    int framesAfter = 0;
    int limit = 0;
    std::string what;
  };
  std::deque<Step> m_steps;
  int m_wait = 0;
  int m_waited = 0;
};

// Input as a player gives it.
void Press(UINT key);
void Click(int x, int y);
void RightClick(int x = 400, int y = 300);
// A question answered by the keys: the arrow picks the button, the Enter key presses it.
void AnswerQuestion(bool yes);

// The title menu's item chosen by the arrow keys, one press every few frames.
void SelectTitleItem(Steps& steps, int item);

// Conditions the errands wait for.
bool GameAtWholeMessage(CGameApp& app);
bool QuestionShown(CGameApp& app);
bool TitleAtMenu(CGameApp& app);

class RouteWalker {
 public:
  using Errand = std::function<void(Steps&)>;

  explicit RouteWalker(RoutePlan plan);
  // The plan of the next games.
  void SetPlan(RoutePlan plan) { m_plan = std::move(plan); }

  // The title menu's next items, taken in order; when none is left the walker waits there.
  void QueueTitle(TitleAction action) { m_title.push_back(action); }
  void SetPace(Pace pace) { m_pace = pace; }
  Pace GetPace() const { return m_pace; }
  // The title's opening is watched to its menu, or clicked through; movies are clicked
  // through.
  void WatchOpening(bool watch) { m_watchOpening = watch; }
  // An errand started at the walk's n-th whole message (counted from 0 over the whole run,
  // repeats after a load included), before it is clicked on.
  void At(int message, Errand errand) { m_errands.push_back({message, std::move(errand)}); }
  // An errand started at the first whole message after the walk's n-th choice (of any kind).
  void AfterChoice(int choices, Errand errand) { m_afterChoice.push_back({choices, std::move(errand)}); }
  // Called at every whole message seen with its number, before the errands; steps it adds
  // run before the walk goes on.
  using MessageHook = std::function<void(CGameApp&, int, const SeenMessage&, Steps&)>;
  void OnMessage(MessageHook hook) { m_onMessage = std::move(hook); }
  // Called each time the title's menu is reached, with the number of games ended so far.
  using TitleHook = std::function<void(CGameApp&, int, Steps&)>;
  void OnTitleMenu(TitleHook hook) { m_onTitleMenu = std::move(hook); }
  // Called when a choice of any kind stands open, before it is taken, with the number of
  // choices taken so far.
  using ChoiceHook = std::function<void(CGameApp&, int, Steps&)>;
  void OnChoice(ChoiceHook hook) { m_onChoice = std::move(hook); }

  // The frame handler's body: false ends the run (a wait ran out, or the walk went wrong).
  bool Frame(CGameApp& app, int frame);

  const std::vector<SeenMessage>& Messages() const { return m_messages; }
  // Every (read-flag file, message) pair the runner waited at: whole messages and the
  // script's timed waits.
  const std::set<std::pair<int, int>>& Waits() const { return m_waits; }
  bool Failed() const { return m_failed; }
  int GamesEnded() const { return m_gamesEnded; }
  // The virtual time the games spent on their text: the story running with nothing else on
  // the screen (no choice, question, screen or movie waiting for the player, no errand).
  DWORD TextTime() const { return m_textTime; }
  // The types of the questions the walker answered on its own (not in an errand), all yes.
  const std::vector<std::string>& QuestionsAnswered() const { return m_questions; }
  // What the program showed at the last frame, for a failure's message.
  const std::string& LastState() const { return m_lastState; }

 private:
  bool ServeTitle(CGameApp& app, int frame);
  bool ServeScreens(CGameApp& app);
  bool ServeGame(CGameApp& app);
  void Advance(CGameApp& app);
  // The choice hook once for the open choice: true when it left steps to run first.
  bool TakeChoiceHook(CGameApp& app);
  void NoteWaits(CGameApp& app);
  static bool AtTimedWaitTag(CGameMain& game);
  // Whether the frame belongs to the text's time (see TextTime).
  bool OnText(CGameApp& app) const;

  RoutePlan m_plan;
  Pace m_pace = Pace::kRead;
  bool m_watchOpening = true;
  std::deque<TitleAction> m_title;
  std::vector<std::pair<int, Errand>> m_errands;
  std::vector<std::pair<int, Errand>> m_afterChoice;
  MessageHook m_onMessage;
  TitleHook m_onTitleMenu;
  ChoiceHook m_onChoice;
  bool m_atMenu = false;
  bool m_choiceShown = false;
  Steps m_errand;
  int m_wait = 0;
  bool m_failed = false;

  std::vector<SeenMessage> m_messages;
  std::set<std::pair<int, int>> m_waits;
  int m_readFrames = 0;
  bool m_afterErrand = false;
  bool m_wasTimed = false;
  int m_choicesTaken = 0;
  bool m_choiceWasOpen = false;
  bool m_maskWasOpen = false;
  bool m_inGame = false;
  int m_gamesEnded = 0;
  DWORD m_lastClock = 0;
  DWORD m_textTime = 0;
  int m_saveSlotDone = 0;
  std::vector<std::string> m_questions;
  std::string m_lastState;
};

}  // namespace walker
