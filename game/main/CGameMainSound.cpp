// The sound channels of CGameMain: the script's and the screens' banks, and every channel's
// volume from the player's settings.
#include <string>

#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"

namespace {

constexpr int kScriptLevels[11] = {-10000, -5000, -4000, -3000, -2000, -1250, -750, -500, -250, 0, 0};
constexpr int kSystemLevels[11] = {-10000, -5000, -4000, -3000, -2000, -1250, -1000, -750, -500, -250, 0};
constexpr int kFirstVoiceChannel = 5;

bool IsChannel(int channel) { return channel >= 0 && channel < CGameMain::kChannelCount; }

}  // namespace

int CGameMain::ScriptLevelVolume(int level) { return level >= 0 && level <= 10 ? kScriptLevels[level] : 0; }

int CGameMain::SystemLevelVolume(int level) { return level >= 0 && level <= 10 ? kSystemLevels[level] : 0; }

int CGameMain::GetChannelKind(int channel) {
  if (channel >= 2 && channel <= 4) return kKindEffect;
  if (channel >= kFirstVoiceChannel && channel < kChannelCount) return kKindVoice;
  return kKindMusic;
}

CSoundProcess* CGameMain::GetSystemChannel(int channel) {
  return IsChannel(channel) ? &m_systemChannels[channel] : nullptr;
}

CSoundProcess* CGameMain::GetScriptChannel(int channel) {
  return IsChannel(channel) ? &m_scriptChannels[channel] : nullptr;
}

void CGameMain::InitScriptChannels(int count) {
  m_scriptChannelCount = count < 0 ? 0 : (count > kChannelCount ? kChannelCount : count);
  for (int i = 0; i < m_scriptChannelCount; ++i) {
    if (GetChannelKind(i) == kKindMusic) m_scriptChannels[i].SetLoop(1);
  }
}

int CGameMain::PlaySystemSound(int channel, const char* file, int loop, int fadeIn) {
  // The stand-in's record of the request, read by the tests of the roads into the game.
  Request("PlaySystemSound " + std::to_string(channel) + " " + (file ? file : ""));
  CSoundProcess* sound = GetSystemChannel(channel);
  if (!sound) return 0;
  sound->LoadStream(file);
  ApplySoundVolumes();
  if (fadeIn != 0) sound->FadeIn(static_cast<DWORD>(fadeIn), 1);
  sound->Play(loop);
  return 1;
}

int CGameMain::StopSystemSound(int channel, DWORD milliseconds) {
  CSoundProcess* sound = GetSystemChannel(channel);
  if (!sound) return 0;
  if (milliseconds == 0) return sound->Unload();
  return sound->FadeOutAndStop(milliseconds, 1);
}

int CGameMain::ToggleSystemSoundPause(int channel) {
  CSoundProcess* sound = GetSystemChannel(channel);
  return sound ? sound->TogglePause() : 0;
}

int CGameMain::IsSystemSoundPlaying(int channel) {
  CSoundProcess* sound = GetSystemChannel(channel);
  return sound ? sound->IsPlaying() : 0;
}

int CGameMain::IsVoicePlaying() {
  for (int i = 0; i < m_scriptChannelCount; ++i) {
    if (GetChannelKind(i) == kKindVoice && m_scriptChannels[i].IsPlaying() && !m_scriptChannels[i].IsLooping()) {
      return 1;
    }
  }
  return 0;
}

void CGameMain::StopVoices() {
  for (int i = 0; i < m_scriptChannelCount; ++i) {
    if (GetChannelKind(i) == kKindVoice) m_scriptChannels[i].Unload();
  }
}

int CGameMain::ReplayVoices() {
  // Noted by name, as the system commands' tests follow each command to its member.
  Request("ReplayVoices");
  // The backlog's head entry holds the voices of the message on screen until it is cleared;
  // after the game has ended it belongs to no message the player sees.
  if (!m_gameStarted) return 0;
  int replayed = 0;
  for (int i = kFirstVoiceChannel; i < m_scriptChannelCount; ++i) {
    char file[BacklogRing::kVoiceSize] = {};
    if (!GetBacklogVoice(i - kFirstVoiceChannel, file, sizeof file)) continue;
    CSoundProcess& sound = m_scriptChannels[i];
    // Loaded whole, as the script's voice channels load it: a stream reads only Ogg Vorbis
    // and MP3, and a WAV voice would stay silent.
    sound.Load(file, CSoundProcess::kKindStatic);
    ApplySoundVolumes();
    // The loop flag the script last played the channel with: the record's, which a load of
    // the channel leaves as it was.
    sound.SetLoop(m_soundRecords[i].loop);
    if (sound.PlayAgain()) ++replayed;
  }
  return replayed > 0 ? 1 : 0;
}

void CGameMain::StopAllSounds() {
  for (int i = 0; i < m_scriptChannelCount; ++i) m_scriptChannels[i].Unload();
  for (int i = 0; i < kChannelCount; ++i) {
    if (i == 1 && (m_gameMode == kModeGalleryReplay || m_gameMode == kModeDemo)) continue;
    if (i == 4 && m_systemChannels[i].IsPlaying()) continue;
    m_systemChannels[i].Unload();
  }
}

void CGameMain::ApplySoundVolumes() {
  CGameApp* app = GetGameApp();
  const int panic = app && app->IsPanicActive() ? 1 : 0;
  const int master = (m_settings[kSettingMasterLevel] - 10) * 1000;
  const int muteAll = m_settings[kSettingMuteAll];
  auto voiceLevel = [this](int channel) {
    return m_settings[kSettingVoiceChannelLevel + channel - kFirstVoiceChannel] * m_settings[kSettingVoiceLevel] / 10;
  };
  auto voiceMute = [this](int channel) { return m_settings[kSettingVoiceChannelMute + channel - kFirstVoiceChannel]; };

  for (int i = 0; i < m_scriptChannelCount; ++i) {
    CSoundProcess& c = m_scriptChannels[i];
    c.SetMuteA(muteAll);
    c.SetMasterVolume(master);
    int level = 10, mute = 0;
    int kind = GetChannelKind(i);
    if (kind == kKindMusic) {
      level = m_settings[kSettingMusicLevel];
      mute = m_settings[kSettingMuteMusic];
    } else if (kind == kKindVoice) {
      if (m_settings[kSettingMuteVoice] == 1) {
        level = m_settings[kSettingVoiceLevel];
        mute = 1;
      } else {
        level = voiceLevel(i);
        mute = voiceMute(i);
      }
    } else {
      level = m_settings[kSettingEffectLevel];
      mute = m_settings[kSettingMuteEffect];
    }
    if (panic) mute = 1;
    int v = ScriptLevelVolume(level);
    if (kind == kKindMusic && m_settings[kSettingLowerMusic] && m_voiceDucking) {
      v -= (v + 10000) * 5 / 100;
      v = v < CSoundProcess::kSilent ? CSoundProcess::kSilent : (v > 0 ? 0 : v);
    }
    c.SetMuteB(mute);
    c.SetCategoryVolume(v);
  }

  for (int i = 0; i < kChannelCount; ++i) {
    CSoundProcess& c = m_systemChannels[i];
    if (i < kFirstVoiceChannel) {
      c.SetMuteA(muteAll);
      c.SetMasterVolume(master);
      bool music = i <= 1;
      int level = m_settings[music ? kSettingMusicLevel : kSettingEffectLevel];
      int mute = panic ? 1 : m_settings[music ? kSettingMuteMusic : kSettingMuteEffect];
      c.SetMuteB(mute);
      c.SetCategoryVolume(SystemLevelVolume(level));
    } else {
      c.SetMuteB(voiceMute(i));
      c.SetCategoryVolume(SystemLevelVolume(voiceLevel(i)));
    }
  }
}
