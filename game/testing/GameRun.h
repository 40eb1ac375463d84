// Test support: the program's own start-up and frame loop, run in the test mode through the
// entry's own start (instance check, archive paths, application information, Run), in the
// current folder (a GameArchiveFixture's). A probe task, first in every frame's update, hands
// each frame to the test, which acts there (injects input, calls the game's objects) and
// checks; when the test's handler answers false the window is destroyed, so the game ends on
// its normal road.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/archive/LayoutTable.h"
#include "framework/task/CGameTask.h"
#include "game/app/CGameApp.h"
#include "game/app/ProgramEntry.h"
#include "game/data/CKeyConfig.h"
#include "platform/window/Window.h"

class GameRun {
 public:
  // Called in the update of every frame, counted from 1; false ends the run.
  using FrameHandler = std::function<bool(CGameApp& app, int frame)>;
  static constexpr DWORD kProbePriority = 0x10000000u;

  explicit GameRun(FrameHandler handler, int frameLimit = 5000)
      : m_probe(std::move(handler), frameLimit), m_app(&m_probe) {}
  ~GameRun() { UnregisterClassA(CQBLApp::GetClassName(), nullptr); }
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // The program's start as the entry makes it; 1 when the frame loop was reached (the instance
  // check passed).
  int Run() {
    if (!RunProgram(m_app, nullptr, nullptr, nullptr, 0)) return 0;
    // The shut-down posts a WM_QUIT that nobody reads; it must not end the next run.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    UnregisterClassA(CQBLApp::GetClassName(), nullptr);
    return 1;
  }

  CGameApp& App() { return m_app; }
  // The frames the probe saw, and whether the run went on until the limit.
  int Frames() const { return m_probe.frames; }
  bool HitLimit() const { return m_probe.hitLimit; }

  // A key table text as start-up reads it (before scrambling): the header, then one line per
  // slot with the command name given for it (CP932), empty slots without a name.
  static std::string KeyTable(const std::vector<std::pair<int, const char*>>& slots) {
    std::vector<std::string> names(CKeyConfig::kSlotCount);
    for (const auto& [slot, name] : slots) {
      if (slot >= 0 && slot < static_cast<int>(names.size())) names[static_cast<size_t>(slot)] = name;
    }
    std::string text = "key,command\r\n";
    for (size_t i = 0; i < names.size(); ++i) text += "slot" + std::to_string(i) + "," + names[i] + "\r\n";
    return text;
  }
  // The bytes of a layout table as the layout archive stores them.
  static std::vector<uint8_t> Scrambled(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    ScrambleLayout(bytes.data(), bytes.size(), LayoutKey());
    return bytes;
  }

 private:
  class Probe : public CGameTask {
   public:
    Probe(FrameHandler handler, int limit) : m_handler(std::move(handler)), m_limit(limit) {
      SetNames("CGameRunProbe", "CGameRunProbe::test");
      SetHandler<&Probe::OnUpdate>(0);
    }
    void OnUpdate() {
      if (m_done) return;
      CGameApp* app = GetGameApp();
      ++frames;
      bool goOn = m_handler(*app, frames);
      if (goOn && frames >= m_limit) {
        hitLimit = true;
        goOn = false;
      }
      if (!goOn) {
        m_done = true;
        DestroyWindow(app->GetHwnd());
      }
    }
    int frames = 0;
    bool hitLimit = false;

   private:
    FrameHandler m_handler;
    int m_limit;
    bool m_done = false;
  };

  class RunApp : public CGameApp {
   public:
    explicit RunApp(Probe* probe) : m_probe(probe) {}
    int MainLoop() override {
      m_probe->Start(kProbePriority);
      return CGameApp::MainLoop();
    }

   private:
    Probe* m_probe;
  };

  Probe m_probe;
  RunApp m_app;
};

// A run's frames as a list of steps: each step acts in one frame, then lets the frames it asks
// for pass (messages injected in a frame are handled one a frame from the next one on); the
// run ends after the last step.
class GameSteps {
 public:
  using Action = std::function<void(CGameApp& app)>;

  GameSteps& Do(Action action, int framesAfter = 1) {
    m_steps.push_back({std::move(action), framesAfter});
    return *this;
  }
  GameSteps& Wait(int frames) {
    return Do([](CGameApp&) {}, frames);
  }
  GameRun::FrameHandler Handler() {
    return [this](CGameApp& app, int) {
      if (m_wait > 0) {
        --m_wait;
        return true;
      }
      if (m_steps.empty()) return false;
      Step step = std::move(m_steps.front());
      m_steps.pop_front();
      step.action(app);
      m_wait = step.framesAfter;
      return true;
    };
  }

 private:
  struct Step {
    Action action;
    int framesAfter;
  };
  std::deque<Step> m_steps;
  int m_wait = 0;
};
