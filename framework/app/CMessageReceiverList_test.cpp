/*
 * Dispatches a message through the receiver list to probes that write their names into a shared
 * log, so the log shows both who was offered the message and in which order. Offered clears that
 * log, dispatches once and hands back a copy, which makes each call an independent picture of the
 * list. The cases follow a receiver through being added, marked removed, purged, disabled and
 * destroyed, both between walks and from inside one.
 */
#include "framework/app/CMessageReceiverList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The name is logged before the hook runs, so a probe that changes the list still shows up as
// called. The default answer 0 lets the dispatch go on to the next receiver.
struct Probe : CMessageReceiver {
  Probe(std::string name, std::vector<std::string>* log, int answer = 0) : name(std::move(name)), log(log), answer(answer) {}
  int WndProc(HWND, UINT, WPARAM, LPARAM) override {
    log->push_back(name);
    if (onMessage) onMessage();
    return answer;
  }
  std::string name;
  std::vector<std::string>* log;
  int answer;
  std::function<void()> onMessage;
};

std::vector<std::string> Offered(CMessageReceiverList& list, std::vector<std::string>& log, LRESULT* answer = nullptr) {
  log.clear();
  LRESULT a = list.Dispatch(nullptr, WM_USER, 0, 0);
  if (answer) *answer = a;
  return log;
}

using Names = std::vector<std::string>;

TEST(CMessageReceiverList, FirstNonZeroAnswerEndsTheDispatch) {
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log, 5), c("c", &log);
  CMessageReceiverList list;
  list.Add(&a, 1);
  list.Add(&b, 1);
  list.Add(&c, 1);
  LRESULT answer = 0;
  // b's answer 5 stops the walk, so c is missing from the log and 5 becomes the result of the
  // dispatch.
  EXPECT_EQ(Offered(list, log, &answer), (Names{"a", "b"}));
  EXPECT_EQ(answer, 5);
}

TEST(CMessageReceiverList, RemovedReceiverAddedAgainKeepsItsPlace) {
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log), c("c", &log);
  CMessageReceiverList list;
  list.Add(&a, 1);
  list.Add(&b, 0);
  list.Add(&c, 1);
  // SetRemoved only marks the receiver. With no dispatch or purge before the next Add, b still
  // holds the second place, and adding it takes the mark back instead of appending a second entry.
  b.SetRemoved(1);
  EXPECT_EQ(list.Add(&b, 1), 1);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(b.GetKeep(), 0);  // the keep flag of the first Add stays
  EXPECT_EQ(Offered(list, log), (Names{"a", "b", "c"}));
}

TEST(CMessageReceiverList, RemovedReceiverIsPurgedAndComesBackAtTheEnd) {
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log), c("c", &log);
  CMessageReceiverList list;
  list.Add(&a, 1);
  list.Add(&b, 0);
  list.Add(&c, 1);
  b.SetRemoved(1);
  // This dispatch skips b and also drops it from the list, so the count falls to 2 without a call
  // to Purge. Its removed flag is cleared on the way out, which leaves b ready to be added again.
  EXPECT_EQ(Offered(list, log), (Names{"a", "c"}));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(b.IsRemoved(), 0);
  list.Add(&b, 0);
  EXPECT_EQ(Offered(list, log), (Names{"a", "c", "b"}));
}

TEST(CMessageReceiverList, The257thReceiverIsRefused) {
  std::vector<std::string> log;
  std::vector<std::unique_ptr<Probe>> probes;
  CMessageReceiverList list;
  // The list holds at most 256 receivers. All probes answer 0, so a single dispatch reaches each
  // of them and the log size equals the number held.
  for (int i = 0; i < 256; ++i) {
    probes.push_back(std::make_unique<Probe>("p", &log));
    ASSERT_EQ(list.Add(probes.back().get(), 0), 1);
  }
  Probe extra("extra", &log);
  EXPECT_EQ(list.Add(&extra, 0), 0);
  Offered(list, log);
  EXPECT_EQ(log.size(), 256u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "extra"), 0);
}

TEST(CMessageReceiverList, ChangesDuringTheWalk) {
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log), c("c", &log), late("late", &log);
  CMessageReceiverList list;
  list.Add(&a, 1);
  list.Add(&b, 1);
  list.Add(&c, 1);
  // a removes b (skipped from then on) and adds a receiver that is offered the same message.
  a.onMessage = [&] {
    b.SetRemoved(1);
    list.Add(&late, 0);
  };
  EXPECT_EQ(Offered(list, log), (Names{"a", "c", "late"}));
  // Without the hook the second walk changes nothing itself, so it shows the state that the first
  // one left behind.
  a.onMessage = nullptr;
  EXPECT_EQ(Offered(list, log), (Names{"a", "c", "late"}));
}

TEST(CMessageReceiverList, DisabledReceiversAreSkippedAndPurgeClearsTheFlagOfGameReceivers) {
  std::vector<std::string> log;
  Probe engine("engine", &log), game("game", &log);
  CMessageReceiverList list;
  list.Add(&engine, 1);
  list.Add(&game, 0);
  engine.SetDisabled(1);
  game.SetDisabled(1);
  EXPECT_TRUE(Offered(list, log).empty());
  engine.SetRemoved(1);
  game.SetRemoved(1);
  list.Purge();
  // Both receivers leave the list, but the one added with keep flag 1 stays disabled, while the
  // one added with 0 is enabled again.
  EXPECT_EQ(engine.IsDisabled(), 1);
  EXPECT_EQ(game.IsDisabled(), 0);
}

TEST(CMessageReceiverList, DestroyedReceiverLeavesTheList) {
  std::vector<std::string> log;
  Probe a("a", &log), c("c", &log);
  auto b = std::make_unique<Probe>("b", &log);
  auto d = std::make_unique<Probe>("d", &log);
  CMessageReceiverList list;
  list.Add(&a, 1);
  list.Add(b.get(), 0);
  list.Add(&c, 1);
  list.Add(d.get(), 0);
  // Outside a walk the destroyed receiver is gone at once: the count drops from 4 to 3 before any
  // dispatch.
  b.reset();
  EXPECT_EQ(list.GetCount(), 3);
  // Destroyed by an earlier receiver in the middle of a walk: never called, and gone after it.
  a.onMessage = [&] { d.reset(); };
  EXPECT_EQ(Offered(list, log), (Names{"a", "c"}));
  EXPECT_EQ(list.GetCount(), 2);
}

}  // namespace
