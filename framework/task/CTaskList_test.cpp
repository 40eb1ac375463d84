/*
 * Checks the order in which the scheduler runs tasks, what happens when handlers add, remove or
 * kill tasks in the middle of a phase, and when owned tasks are deleted. Probes write their calls
 * to a shared log, so a walk is compared as a list of names, while Counted tasks count their
 * destructions. Frame runs both phases between Lock and Unlock; tests of a single walk call
 * RunPhase alone.
 */
#include "framework/task/CTaskList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Logs each call under its label. The hook runs after the log entry, so a task that removes itself
// in the hook still appears once.
struct Probe : CTask {
  Probe(std::string name, std::vector<std::string>* log) : label(std::move(name)), log(log) {
    SetHandler<&Probe::Update>(0);
    SetHandler<&Probe::Draw>(1);
  }
  void Update() {
    log->push_back(label + ".update");
    if (onUpdate) onUpdate();
  }
  void Draw() { log->push_back(label + ".draw"); }
  std::string label;
  std::vector<std::string>* log;
  std::function<void()> onUpdate;
};

// The list deletes through a CTask pointer; the virtual destructor of CTask makes the count reach
// this class.
struct Counted : CTask {
  explicit Counted(int* deleted) : deleted(deleted) {}
  ~Counted() override { ++*deleted; }
  int* deleted;
};

using Names = std::vector<std::string>;

// Each RunPhase resets the queued flag, and Unlock deletes only while it is 0. An owned task swept
// after phase 0 is thus deleted by this frame's Unlock, one swept after phase 1 by a later one.
void Frame(CTaskList& list) {
  list.Lock();
  list.RunPhase(0);
  list.RunPhase(1);
  list.Unlock();
}

TEST(CTaskList, RunsInPriorityOrderAndEqualPrioritiesNewestFirst) {
  std::vector<std::string> log;
  Probe late("late", &log), first("first", &log), second("second", &log), early("early", &log);
  CTaskList list;
  EXPECT_EQ(list.AddTask(&late, 0xA0000000u), 0);
  EXPECT_EQ(list.AddTask(&first, 0x80000000u), 0);
  EXPECT_EQ(list.AddTask(&second, 0x80000000u), 0);
  EXPECT_EQ(list.AddTask(&early, 0x10u), 0);
  list.RunPhase(0);
  // A task goes behind the last one of strictly lower priority. For the second 0x80000000 that is
  // the head, so it lands before the first; early, added last with 0x10, comes before both.
  EXPECT_EQ(log, (Names{"early.update", "second.update", "first.update", "late.update"}));
}

TEST(CTaskList, RefusesTheTailPriorityAndATaskAlreadyListed) {
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log);
  CTaskList list;
  EXPECT_EQ(list.AddTask(&a, 0xFFFFFFFFu), 1);
  EXPECT_EQ(list.Contains(&a), 0);
  ASSERT_EQ(list.AddTask(&b, 0x90000000u), 0);
  // A refused second add must not touch the task: its priority stays 0x90000000 and does not
  // become 0x10.
  EXPECT_EQ(list.AddTask(&b, 0x10u), 2);
  EXPECT_EQ(b.GetPriority(), 0x90000000u);
}

TEST(CTaskList, TaskKilledInUpdateDoesNotDrawAndIsSweptAfterThePhase) {
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log);
  CTaskList list;
  list.AddTask(&b, 0x90000000u);
  list.AddTask(&a, 0x80000000u);
  a.onUpdate = [&] {
    b.SetKill(1);
    EXPECT_EQ(list.Contains(&b), 1);  // still linked until the sweep
  };
  Frame(list);
  // b lies behind a, so the flag already costs it its update in this phase, and the sweep after
  // phase 0 unlinks it before the draw.
  EXPECT_EQ(log, (Names{"a.update", "a.draw"}));
  EXPECT_EQ(list.Contains(&b), 0);
  // The sweep clears the flag, so the task can be listed again and run.
  EXPECT_EQ(b.IsKilled(), 0);
}

TEST(CTaskList, TaskAddedBehindTheRunningOneRunsInTheSamePhase) {
  std::vector<std::string> log;
  Probe a("a", &log), behind("behind", &log), before("before", &log);
  CTaskList list;
  list.AddTask(&a, 0x80000000u);
  a.onUpdate = [&] {
    list.AddTask(&behind, 0x90000000u);
    list.AddTask(&before, 0x70000000u);
    a.onUpdate = nullptr;
  };
  list.RunPhase(0);
  // The walk reads the next link after the handler returns. The task at 0x90000000 still lies
  // ahead of it, the one at 0x70000000 has been passed and waits for the next phase.
  EXPECT_EQ(log, (Names{"a.update", "behind.update"}));
  log.clear();
  list.RunPhase(0);
  EXPECT_EQ(log, (Names{"before.update", "a.update", "behind.update"}));
}

TEST(CTaskList, AHandlerThatRemovesTasksLeavesTheWalkGoing) {
  // a runs first and removes what the case says; every task still listed behind it runs.
  struct Case {
    const char* name;
    std::vector<int> removed;  // 0 a itself, 1 b, 2 c (b and c lie behind a)
    Names log;
  } cases[] = {
      {"itself", {0}, {"a.update", "b.update", "c.update", "last.update"}},
      {"the next", {1}, {"a.update", "c.update", "last.update"}},
      {"itself, then the next", {0, 1}, {"a.update", "c.update", "last.update"}},
      {"the next, then itself", {1, 0}, {"a.update", "c.update", "last.update"}},
      {"itself and the two behind", {0, 1, 2}, {"a.update", "last.update"}},
      {"the one after the next", {2}, {"a.update", "b.update", "last.update"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    Probe first("first", &log), a("a", &log), b("b", &log), cc("c", &log), last("last", &log);
    CTask* tasks[] = {&a, &b, &cc};
    CTaskList list;
    list.AddTask(&first, 1);
    list.AddTask(&a, 2);
    list.AddTask(&b, 3);
    list.AddTask(&cc, 4);
    list.AddTask(&last, 5);
    a.onUpdate = [&] {
      // Removing a sets the resume point to b, and removing b then moves it on to c. In the other
      // order a's next link is already c when a goes, so both orders continue with c.
      for (int i : c.removed) EXPECT_EQ(list.RemoveTask(tasks[i]), 0) << c.name;
    };
    list.RunPhase(0);
    Names expected{"first.update"};
    expected.insert(expected.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(log, expected) << c.name;
  }
}

TEST(CTaskList, ATaskThatRemovesAndAddsItselfAgainDoesNotRunTwice) {
  std::vector<std::string> log;
  Probe early("early", &log), a("a", &log), b("b", &log);
  CTaskList list;
  list.AddTask(&early, 1);
  list.AddTask(&a, 5);
  list.AddTask(&b, 6);
  a.onUpdate = [&] {
    list.RemoveTask(&a);
    // Only the head, with 0, is below priority 1, so a lands before early. The walk resumes at b,
    // noted by the removal; reading a's new next link would run early again.
    list.AddTask(&a, 1);  // now before early: it runs next phase, not again in this one
    a.onUpdate = nullptr;
  };
  list.RunPhase(0);
  EXPECT_EQ(log, (Names{"early.update", "a.update", "b.update"}));
}

TEST(CTaskList, RemoveTaskAnswersAndASecondRemoveChangesNothing) {
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log), c("c", &log), loose("loose", &log);
  CTaskList list;
  list.AddTask(&a, 1);
  list.AddTask(&b, 2);
  list.AddTask(&c, 3);
  EXPECT_EQ(list.RemoveTask(&b), 0);
  // The first removal cleared the links, and a missing next link answers 2, the same as for a task
  // that was never listed.
  EXPECT_EQ(list.RemoveTask(&b), 2);
  EXPECT_EQ(list.RemoveTask(&loose), 2);
  // The next link is tested before the previous one: the head has a next link but no previous one
  // and answers 1, the tail has no next link and answers 2.
  EXPECT_EQ(list.RemoveTask(list.GetHead()), 1);
  EXPECT_EQ(list.RemoveTask(list.GetTail()), 2);
  list.RunPhase(0);
  EXPECT_EQ(log, (Names{"a.update", "c.update"}));
  EXPECT_EQ(a.GetNext(), &c);
  EXPECT_EQ(c.GetPrev(), &a);
}

TEST(CTaskList, OwnedTaskEndedInTheDrawPhaseIsDeletedOneFrameLater) {
  int deleted = 0;
  CTaskList list;
  auto* updateEnded = new Counted(&deleted);
  updateEnded->SetOwned(1);
  list.AddTask(updateEnded, 5);
  updateEnded->SetKill(1);  // killed before the frame: swept after phase 0
  Frame(list);
  EXPECT_EQ(deleted, 1);

  struct Killer : CTask {
    CTask* victim = nullptr;
    Killer() { SetHandler<&Killer::Draw>(1); }
    void Draw() {
      if (victim) victim->SetKill(1);
      // One mark is enough, and the victim is deleted a frame later: the pointer must not be used
      // after that.
      victim = nullptr;
    }
  } killer;
  auto* drawEnded = new Counted(&deleted);
  drawEnded->SetOwned(1);
  // The killer is declared after the list and so is destroyed before it while still linked; the
  // destructor of CTask takes it out.
  list.AddTask(&killer, 4);
  list.AddTask(drawEnded, 5);
  killer.victim = drawEnded;
  Frame(list);  // swept after phase 1, which queued it: it waits
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(list.GetGarbageCount(), 1u);
  // Nothing is swept in this frame, so the flag stays 0 and Unlock deletes the waiting task.
  Frame(list);
  EXPECT_EQ(deleted, 2);
}

TEST(CTaskList, RemoveAllUnlinksEveryTaskAndDeletesTheOwnedOnes) {
  int deleted = 0;
  std::vector<std::string> log;
  Probe kept("kept", &log);
  CTaskList list;
  auto* owned = new Counted(&deleted);
  owned->SetOwned(1);
  list.AddTask(owned, 7);
  list.AddTask(&kept, 8);
  kept.SetSleep(1);
  // Deletes at once, without regard to the queued flag. Unlike the sweep it leaves the sleep flag
  // alone, so kept is still asleep afterwards.
  list.RemoveAll();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(list.Contains(&kept), 0);
  EXPECT_EQ(kept.IsSleeping(), 1);
  EXPECT_EQ(list.GetHead()->GetNext(), list.GetTail());
}

TEST(CTaskList, TaskDestroyedWhileLinkedLeavesTheList) {
  std::vector<std::string> log;
  Probe a("a", &log);
  CTaskList list;
  {
    // Destroyed at the end of the block while linked between the head and a. Its destructor joins
    // these two, or the phase below would walk into a dead object.
    Probe gone("gone", &log);
    list.AddTask(&gone, 3);
    list.AddTask(&a, 4);
  }
  list.RunPhase(0);
  EXPECT_EQ(log, (Names{"a.update"}));
}

}  // namespace
