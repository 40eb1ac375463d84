// The script's sound and movie commands: the 20 script channels, the music of system channel 1
// and the script's movie. Each command that changes a channel or the movie mirrors the change
// in the record a save keeps of it, so that a load restores what the player heard.
#include <algorithm>
#include <cstring>
#include <string>

#include "game/app/CGameApp.h"
#include "game/data/CTextParser.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"
#include "scene/movie/CMovieDxShow.h"

namespace {

constexpr int kFirstVoiceChannel = 5;
constexpr int kSystemMusicChannel = 1;
constexpr char kMovieFolder[] = "movie\\";

// The words of these commands, like their names, are read without regard to ASCII case.
bool IsWord(const char* argument, const char* word) { return CTextParser::EqualNoCase(argument, word); }

void Log(const char* text, const char* file) {
  if (CGameApp* app = GetGameApp()) app->GetErrorLog().ReportFile(text, file, 1);
}

}  // namespace

SoundChannelRecord* CGameMain::GetSoundRecord(int channel) {
  return channel >= 0 && channel < kChannelCount ? &m_soundRecords[channel] : nullptr;
}

void CGameMain::ResetSoundRecords() {
  for (int i = 0; i < kChannelCount; ++i) {
    m_soundRecords[i] = GetChannelKind(i) == kKindMusic ? LoopingRecord() : SoundChannelRecord();
  }
}

CSoundProcess* CGameMain::CommandChannel(int* channel) {
  const int ch = EvalArgument(GetArgument(0));
  if (ch < 0 || ch >= kChannelCount) return nullptr;
  *channel = ch;
  return &m_scriptChannels[ch];
}

int CGameMain::IsHeldBySkip(int channel) const { return m_skip && GetChannelKind(channel) != kKindMusic ? 1 : 0; }

void CGameMain::StopOtherVoices(int channel) {
  for (int i = 0; i < m_scriptChannelCount; ++i) {
    if (i != channel && GetChannelKind(i) == kKindVoice) m_scriptChannels[i].Unload();
  }
}

void CGameMain::LoadScriptChannel(int channel, const char* file) {
  CSoundProcess& sound = m_scriptChannels[channel];
  sound.Unload();
  if (GetChannelKind(channel) == kKindMusic) {
    sound.LoadStream(file);
  } else {
    sound.Load(file, CSoundProcess::kKindStatic);
  }
  ApplySoundVolumes();
  CTextParser::CopyField(m_soundRecords[channel].file, SoundChannelRecord::kFileSize, file);
  if (GetChannelKind(channel) == kKindVoice) SetBacklogVoice(channel - kFirstVoiceChannel, file);
}

int CGameMain::CommandSoundInit() {
  auto release = [this](int i) {
    m_scriptChannels[i].Release();
    m_soundRecords[i] = SoundChannelRecord();
  };
  if (IsWord(GetArgument(0), "ALL")) {
    for (int i = 0; i < m_scriptChannelCount; ++i) release(i);
    return kStepContinue;
  }
  int channel = 0;
  if (CommandChannel(&channel)) release(channel);
  return kStepContinue;
}

int CGameMain::CommandSoundLoad() {
  int channel = 0;
  if (CommandChannel(&channel)) LoadScriptChannel(channel, GetArgument(1));
  return kStepContinue;
}

int CGameMain::CommandSoundPlay() {
  int channel = 0;
  CSoundProcess* sound = CommandChannel(&channel);
  if (!sound) return kStepContinue;
  SoundChannelRecord& record = m_soundRecords[channel];
  const bool voice = GetChannelKind(channel) == kKindVoice;
  if (voice && m_settings[kSettingStopVoiceOnAdvance] == 0) StopVoices();
  LoadScriptChannel(channel, GetArgument(1));
  if (IsFlagOn(GetArgument(2))) {
    sound->FadeIn(static_cast<DWORD>(std::max(0, EvalArgument(GetArgument(3)))), 1);
  } else {
    sound->SetFadeVolume(0);
    record.silenced = 0;
  }
  record.playing = 1;
  // The load forgot the channel's loop flag; the record's is the one a save restores, so the
  // channel plays with it (music loops unless the script turned it off).
  sound->SetLoop(record.loop);
  if (!IsHeldBySkip(channel)) sound->PlayAgain();
  if (voice) {
    if (m_settings[kSettingLowerMusic] == 1 && sound->IsPlaying()) m_voiceDucking = 1;
    ApplySoundVolumes();
  }
  return kStepContinue;
}

int CGameMain::CommandSysSoundPlay() {
  CSoundProcess& sound = m_systemChannels[kSystemMusicChannel];
  sound.Unload();
  sound.LoadStream(GetArgument(0));
  ApplySoundVolumes();
  if (IsFlagOn(GetArgument(1))) {
    sound.FadeIn(static_cast<DWORD>(std::max(0, EvalArgument(GetArgument(2)))), 1);
  } else {
    sound.SetFadeVolume(0);
  }
  sound.PlayAgain();
  return kStepContinue;
}

int CGameMain::CommandSoundRun() {
  int channel = 0;
  CSoundProcess* sound = CommandChannel(&channel);
  if (!sound) return kStepContinue;
  SoundChannelRecord& record = m_soundRecords[channel];
  const char* word = GetArgument(1);
  const int fade = IsFlagOn(GetArgument(2));
  const DWORD ms = static_cast<DWORD>(std::max(0, EvalArgument(GetArgument(3))));
  if (!fade) {
    sound->SetFadeVolume(0);
    record.silenced = 0;
  }
  if (IsWord(word, "Play")) {
    if (fade) {
      sound->FadeIn(ms, 1);
      record.silenced = 0;
      if (sound->IsPaused()) {
        sound->TogglePause();
      } else if (!IsHeldBySkip(channel)) {
        sound->Play(record.loop);
      }
    } else if (sound->IsPaused()) {
      sound->TogglePause();
    } else {
      if (GetChannelKind(channel) == kKindVoice && m_settings[kSettingStopVoiceOnAdvance] == 0) {
        StopOtherVoices(channel);
      }
      if (!IsHeldBySkip(channel)) sound->Play(record.loop);
      if (m_settings[kSettingLowerMusic] == 1 && sound->IsPlaying()) m_voiceDucking = 1;
      ApplySoundVolumes();
      // The record's volume goes back to full; the channel's with it, so that a save made now
      // restores the volume that is heard.
      sound->SetVolume(0);
      record.volume = 0;
    }
    record.playing = 1;
    record.paused = 0;
  } else if (IsWord(word, "Pause")) {
    if (sound->IsPaused()) {
      record.playing = 1;
      record.paused = 0;
    } else if (sound->IsPlaying()) {
      record.playing = 0;
      record.paused = 1;
    }
    sound->TogglePause();
  } else if (IsWord(word, "Stop")) {
    if (fade) {
      sound->FadeOutAndStop(ms, 1);
      record.silenced = 1;
    } else {
      sound->Stop();
    }
    record.playing = 0;
    record.paused = 0;
  }
  return kStepContinue;
}

int CGameMain::CommandSoundLoop() {
  int channel = 0;
  CSoundProcess* sound = CommandChannel(&channel);
  if (!sound) return kStepContinue;
  // Any word but "OFF", an empty one too, turns looping on.
  const int loop = IsWord(GetArgument(1), "OFF") ? 0 : 1;
  sound->SetLoop(loop);
  m_soundRecords[channel].loop = loop;
  return kStepContinue;
}

int CGameMain::CommandSoundDir() {
  int channel = 0;
  CSoundProcess* sound = CommandChannel(&channel);
  if (!sound) return kStepContinue;
  const char* word = GetArgument(1);
  const int pan = IsWord(word, "Left")    ? -CSoundProcess::kPanLimit
                  : IsWord(word, "Right") ? CSoundProcess::kPanLimit
                                          : 0;
  sound->SetPan(pan);
  m_soundRecords[channel].pan = pan;
  return kStepContinue;
}

int CGameMain::CommandSoundMute() {
  int channel = 0;
  CSoundProcess* sound = CommandChannel(&channel);
  if (!sound) return kStepContinue;
  const int mute = IsFlagOn(GetArgument(1));
  sound->SetMuteB(mute);
  m_soundRecords[channel].mute = mute;
  return kStepContinue;
}

int CGameMain::CommandSoundVolume() {
  int channel = 0;
  CSoundProcess* sound = CommandChannel(&channel);
  if (!sound) return kStepContinue;
  // The channel holds the volume within its range; the record holds the same value.
  const int volume = std::clamp(EvalArgument(GetArgument(1)), CSoundProcess::kSilent, 0);
  const char* ms = GetArgument(2);
  if (ms[0] == '\0') {
    sound->SetVolume(volume);
  } else {
    sound->SlideVolume(static_cast<DWORD>(std::max(0, EvalArgument(ms))), volume);
  }
  m_soundRecords[channel].volume = volume;
  return kStepContinue;
}

int CGameMain::CommandSoundLoopPos() {
  int channel = 0;
  CSoundProcess* sound = CommandChannel(&channel);
  if (!sound) return kStepContinue;
  const int position = EvalArgument(GetArgument(1));
  sound->SetLoopPosition(position != 0 ? 1 : 0, position);
  m_soundRecords[channel].loopPosition = position;
  return kStepContinue;
}

int CGameMain::CommandSoundFade() {
  int channel = 0;
  CSoundProcess* sound = CommandChannel(&channel);
  if (!sound) return kStepContinue;
  const DWORD ms = static_cast<DWORD>(std::max(0, EvalArgument(GetArgument(2))));
  // From the fade factor as it stands, not from silence or the base.
  if (IsWord(GetArgument(1), "In")) {
    sound->FadeIn(ms, 0);
    m_soundRecords[channel].silenced = 0;
  } else {
    sound->FadeOut(ms, 0);
    m_soundRecords[channel].silenced = 1;
  }
  return kStepContinue;
}

// The runner waits for the movie (step 6) also when it did not start: the movie task then says
// it finished at once.
int CGameMain::CommandImageMovieLoad() {
  const char* file = GetArgument(0);
  const char* overlay = GetArgument(2);
  const std::string path = std::string(kMovieFolder) + file;
  m_movieRecord = MovieRecord();
  if (path.size() >= static_cast<size_t>(MovieRecord::kNameSize)) {
    // A cut path would name another movie, or none, when a save of this moment is loaded.
    Log(u8"ムービーのパスが長すぎるため再生しません"_sj, path.c_str());
    if (m_movieTask) m_movieTask->Stop(0);
    return kStepMovie;
  }
  std::memcpy(m_movieRecord.file, path.data(), path.size());
  const int loop = IsWord(GetArgument(1), "Loop") ? 1 : 0;
  m_movieRecord.loop = loop;
  CTextParser::CopyField(m_movieRecord.overlay, MovieRecord::kNameSize, overlay);
  if (!m_movieTask) return kStepMovie;
  m_movieTask->SetLoop(loop);
  if (overlay[0] != '\0') m_movieTask->LoadOverlay(overlay);
  if (m_movieTask->Play(path.c_str(), 0, GetSurface(kMovieSurface))) {
    m_movieTask->OnDraw();
    const char* guard = CMovieDxShow::SkipGuard(file);
    CGameApp* app = GetGameApp();
    const int allowed = !guard || (app && app->GetVariableManager().GetNumber(guard) != 0);
    m_movieTask->SetSkipAllowed(allowed);
  }
  return kStepMovie;
}

int CGameMain::CommandImageMovieStop() {
  if (m_movieWait != 1) return kStepContinue;
  if (m_movieTask) m_movieTask->Stop(0);
  m_movieRecord = MovieRecord();
  return kStepContinue;
}

int CGameMain::CommandImageMoviePause() {
  if (m_movieWait != 1) return kStepContinue;
  const int pause = IsFlagOn(GetArgument(0));
  m_movieRecord.paused = pause;
  if (m_movieTask) {
    if (pause) {
      m_movieTask->Pause();
    } else {
      m_movieTask->Resume();
    }
  }
  return kStepContinue;
}

int CGameMain::CommandMovieNothing() { return kStepContinue; }
