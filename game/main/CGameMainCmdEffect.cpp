// The script's weather, letterbox and scene-update commands. The weather values live in the
// record a save keeps, whether or not an effect runs, so that switching an effect on (or loading
// a save) hands the script's last values to it. Update turns what is on screen into the
// previous-screen picture, composes the new scene into the cache and lets one transition run
// between the two while the game task is out of the task list.
#include <algorithm>

#include "game/app/CGameApp.h"
#include "game/data/CTextParser.h"
#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"

namespace {

constexpr int kWorkSurface = 0;
constexpr int kPatternSurface = 1;

// The words of these commands, like their names, are read without regard to ASCII case.
bool IsWord(const char* argument, const char* word) { return CTextParser::EqualNoCase(argument, word); }

// A negative duration from a script would be a fade of some 49 days; it counts as none.
DWORD Milliseconds(int value) { return value > 0 ? static_cast<DWORD>(value) : 0; }

// Start's answer 0 is a task that runs, 2 a running one that took the new arguments; a refusal
// (1) has either called the completion already or never will.
bool Runs(int started) { return started != 1; }

CDirectDrawSurface* BackBuffer() {
  CGameApp* app = GetGameApp();
  return app ? app->GetDraw().GetBackBuffer() : nullptr;
}

int LoadPicture(const char* name, CDirectDrawSurface* surface) {
  CGameApp* app = GetGameApp();
  return app ? app->LoadSurface(name, surface) : 0;
}

int LoadPlane(const char* name, CAlphaPlane* plane) {
  CGameApp* app = GetGameApp();
  return app ? app->LoadAlphaPlane(name, plane) : 0;
}

}  // namespace

// ---- Weather ----

void CGameMain::StartRain(int prefill) {
  SetWeatherTask(kWeatherRain, m_rain.get());
  m_weatherRecord.rain.on = 1;
  m_rain->SetFromRecord(m_weatherRecord.rain);
  m_rain->Start(BackBuffer(), kWeatherPriority, prefill, 1);
}

void CGameMain::StartSnow(int prefill) {
  SetWeatherTask(kWeatherSnow, m_snow.get());
  // A picture that cannot be had leaves its sprite empty; those flakes are not drawn.
  LoadPicture(u8"雪.bmp"_sj, m_snow->GetSprite(0));
  LoadPicture(u8"雪2.bmp"_sj, m_snow->GetSprite(1));
  LoadPicture(u8"雪3.bmp"_sj, m_snow->GetSprite(2));
  m_snow->SetFromRecord(m_weatherRecord.snow);
  m_snow->Start(BackBuffer(), kWeatherPriority, prefill, 1);
  m_weatherRecord.snow.on = 1;
}

void CGameMain::StartLeaves(int prefill) {
  SetWeatherTask(kWeatherLeaves, m_leaves.get());
  m_leaves->SetFromRecord(m_weatherRecord.leaves);
  // The start sets the sheet entries back to single frames, so the script's sheets come after.
  m_leaves->Start(BackBuffer(), kWeatherPriority, prefill, 1);
  LoadPicture("chaha00.bmp", m_leaves->GetSprite(0));
  LoadPicture("chaha01.bmp", m_leaves->GetSprite(1));
  LoadPicture("chaha02.bmp", m_leaves->GetSprite(2));
  m_leaves->SetScriptSprites();
  m_weatherRecord.leaves.on = 1;
}

void CGameMain::RestartWeather(int prefill) {
  if (m_weatherRecord.rain.on) {
    StartRain(prefill);
  } else {
    m_rain->Stop();
  }
  if (m_weatherRecord.snow.on) {
    StartSnow(prefill);
  } else {
    m_snow->Stop();
  }
  if (m_weatherRecord.leaves.on) {
    StartLeaves(prefill);
  } else {
    m_leaves->Stop();
  }
}

void CGameMain::StopWeather() {
  m_rain->Stop();
  m_snow->Stop();
  m_leaves->Stop();
}

int CGameMain::CommandEasyRain() {
  if (IsFlagOn(GetArgument(0))) {
    StartRain(IsWord(GetArgument(1), "Now") ? 1 : 0);
  } else {
    m_weatherRecord.rain.on = 0;
    m_rain->Stop();
  }
  return kStepContinue;
}

int CGameMain::CommandEasyRainPow() {
  m_weatherRecord.rain.power = EvalArgument(GetArgument(0));
  m_rain->SetCount(m_weatherRecord.rain.power);
  return kStepContinue;
}

int CGameMain::CommandEasyRainSpeed() {
  m_weatherRecord.rain.speed = EvalArgument(GetArgument(0));
  m_rain->SetSpeed(m_weatherRecord.rain.speed);
  return kStepContinue;
}

int CGameMain::CommandEasyRainAngle() {
  m_weatherRecord.rain.angle = EvalArgument(GetArgument(0));
  m_rain->SetDirection(m_weatherRecord.rain.angle);
  return kStepContinue;
}

int CGameMain::CommandEasyRainRand() {
  m_weatherRecord.rain.spread = EvalArgument(GetArgument(0));
  m_rain->SetSpread(m_weatherRecord.rain.spread);
  return kStepContinue;
}

int CGameMain::CommandEasySnow() {
  if (IsFlagOn(GetArgument(0))) {
    StartSnow(IsWord(GetArgument(1), "Now") ? 1 : 0);
  } else {
    m_snow->Stop();
    m_weatherRecord.snow.on = 0;
  }
  return kStepContinue;
}

int CGameMain::CommandEasySnowPow() {
  m_weatherRecord.snow.power = EvalArgument(GetArgument(0));
  m_snow->SetCount(m_weatherRecord.snow.power);
  return kStepContinue;
}

int CGameMain::CommandEasySnowSpeed() {
  m_weatherRecord.snow.speed = EvalArgument(GetArgument(0));
  m_snow->SetSpeed(static_cast<double>(m_weatherRecord.snow.speed));
  return kStepContinue;
}

int CGameMain::CommandEasySnowAngle() {
  m_weatherRecord.snow.angle = EvalArgument(GetArgument(0));
  m_snow->SetDirection(m_weatherRecord.snow.angle);
  return kStepContinue;
}

int CGameMain::CommandEasySnowRand() {
  m_weatherRecord.snow.spread = EvalArgument(GetArgument(0));
  m_snow->SetSpread(m_weatherRecord.snow.spread);
  return kStepContinue;
}

int CGameMain::CommandEasyLeaf() {
  if (IsFlagOn(GetArgument(0))) {
    StartLeaves(IsWord(GetArgument(1), "Now") ? 1 : 0);
  } else {
    m_leaves->Stop();
    m_weatherRecord.leaves.on = 0;
  }
  return kStepContinue;
}

int CGameMain::CommandEasyLeafPow() {
  m_weatherRecord.leaves.power = EvalArgument(GetArgument(0));
  m_leaves->SetCount(m_weatherRecord.leaves.power);
  return kStepContinue;
}

int CGameMain::CommandEasyLeafSpeed() {
  m_weatherRecord.leaves.speed = EvalArgument(GetArgument(0));
  m_leaves->SetSpeed(static_cast<double>(m_weatherRecord.leaves.speed));
  return kStepContinue;
}

int CGameMain::CommandEasyLeafAngle() {
  m_weatherRecord.leaves.angle = EvalArgument(GetArgument(0));
  m_leaves->SetDirection(m_weatherRecord.leaves.angle);
  return kStepContinue;
}

int CGameMain::CommandEasyLeafRand() {
  m_weatherRecord.leaves.spread = EvalArgument(GetArgument(0));
  m_leaves->SetSpread(m_weatherRecord.leaves.spread);
  return kStepContinue;
}

// ---- Letterbox ----

int CGameMain::CommandRkoScope() {
  SetLetterbox(IsFlagOn(GetArgument(0)), IsFlagOn(GetArgument(1)));
  SetSceneAnimating(1);
  return kStepContinue;
}

// ---- The scene update ----

int CGameMain::CommandUpdate() {
  const DWORD milliseconds = Milliseconds(EvalArgument(GetArgument(1)));
  FinishMovers(-1);
  m_previousScreen.BitBlt(0, 0, kSceneWidth, kSceneHeight, &m_sceneCache, 0, 0, 0);
  DrawObjects(&m_sceneCache);
  if (IsInstantMode()) return kStepStop;
  // The game stops only for a transition that will call it back; otherwise the new scene simply
  // shows from the next frame.
  if (StartTransition(GetArgument(0), milliseconds, BackBuffer())) End();
  return kStepStop;
}

int CGameMain::StartTransition(const char* kind, DWORD milliseconds, CDirectDrawSurface* destination) {
  CDirectDrawSurface* from = &m_previousScreen;
  CDirectDrawSurface* to = &m_sceneCache;
  CTransition* chosen = nullptr;
  int started = 1;
  if (IsWord(kind, "Cross")) {
    chosen = &m_updateCross;
    started = m_updateCross.Start<&CGameMain::OnResume>(milliseconds, destination, from, to, nullptr, this);
  } else if (IsWord(kind, "MaskCross") || IsWord(kind, "MaskCrossR")) {
    if (!LoadPlane(GetArgument(2), &m_transitionMask)) return 0;
    chosen = &m_updateMaskCross;
    const int reverse = IsWord(kind, "MaskCrossR") ? 1 : 0;
    started = m_updateMaskCross.Start<&CGameMain::OnResume>(milliseconds, &m_transitionMask, destination, from, to,
                                                             reverse, this);
  } else if (IsWord(kind, "Waip") || IsWord(kind, "Circle")) {
    chosen = &m_updateCircle;
    const int mode = IsWord(kind, "Circle") ? 1 : 0;
    started = m_updateCircle.Start<&CGameMain::OnResume>(milliseconds, mode, destination, from, to, this);
  } else if (IsWord(kind, "Blind")) {
    chosen = &m_updateBlind;
    started = m_updateBlind.Start<&CGameMain::OnResume>(milliseconds, 0, 0, destination, from, to,
                                                        GetSurface(kWorkSurface), this);
  } else if (IsWord(kind, "Water")) {
    chosen = &m_updateWater;
    started = m_updateWater.Start<&CGameMain::OnResume>(kWaterMilliseconds, destination, from, to,
                                                        GetSurface(kWorkSurface), this);
  } else if (IsWord(kind, "NoiseC")) {
    chosen = &m_updateNoise;
    started = m_updateNoise.Start<&CGameMain::OnResume>(milliseconds, destination, from, to,
                                                        GetSurface(kWorkSurface), nullptr, this);
  } else if (IsWord(kind, "ImageCross")) {
    if (!LoadPlane(GetArgument(2), &m_transitionMask)) return 0;
    static const char* const kDirections[] = {"left", "top", "right", "bottom"};
    int direction = -1;
    for (int d = 0; d < 4; ++d) {
      if (IsWord(GetArgument(3), kDirections[d])) direction = d;
    }
    if (direction >= 0) {
      chosen = &m_updateImageCrossDirection;
      started = m_updateImageCrossDirection.Start<&CGameMain::OnResume>(milliseconds, &m_transitionMask, destination,
                                                                        from, to, direction, this);
    } else {
      chosen = &m_updateImageCross;
      started =
          m_updateImageCross.Start<&CGameMain::OnResume>(milliseconds, &m_transitionMask, destination, from, to, this);
    }
  } else if (IsWord(kind, "ImageBlind")) {
    // A rule of another size than the screen is padded with 0 (or cut) to it by the transition.
    if (!LoadPlane(GetArgument(2), &m_transitionMask)) return 0;
    chosen = &m_updateImageBlind;
    started =
        m_updateImageBlind.Start<&CGameMain::OnResume>(milliseconds, &m_transitionMask, destination, from, to, 0, this);
  } else if (IsWord(kind, "Pattern")) {
    CDirectDrawSurface* pattern = GetSurface(kPatternSurface);
    if (!LoadPicture(GetArgument(2), pattern)) return 0;
    // The strip's frames and one more for the new picture; counted unsigned so that no frame
    // count a script gives overflows.
    const DWORD frames = static_cast<DWORD>(std::max(EvalArgument(GetArgument(3)), 0)) + 1;
    chosen = &m_updatePattern;
    started = m_updatePattern.Start<&CGameMain::OnResume>(milliseconds, frames, EvalArgument(GetArgument(4)),
                                                          EvalArgument(GetArgument(5)), destination, to, pattern,
                                                          this);
  } else {
    return 0;
  }
  m_lastTransition = chosen;
  return Runs(started) ? 1 : 0;
}
