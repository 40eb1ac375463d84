// The command table of the script runner: every command name the scripts may use, in the
// order they are looked up, each with the member that carries it out. A row whose handler is
// still null belongs to a command family not carried out yet; it does nothing and answers 0,
// as an unknown name does, so that scripts using it run on.
#include <cstring>

#include "game/main/CGameMain.h"

namespace {

bool SameCommandName(const char* a, const char* b) {
  for (int i = 0; i < CScriptParser::kNameSize; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

}  // namespace

const CGameMain::CommandRow CGameMain::kCommands[kCommandCount] = {
    // image and zoom objects; issue 23
    {"ImageCreate", nullptr},
    {"ImageInit", nullptr},
    {"BgInit", nullptr},
    {"ChrInit", nullptr},
    {"Image", nullptr},
    {"ImageLoad", nullptr},
    {"ImageLoadInit", nullptr},
    {"ImageLoadEye", nullptr},
    {"ImagePos", nullptr},
    {"ImageVisible", nullptr},
    {"ImageRGBA", nullptr},
    {"ImageReverse", nullptr},
    {"ImageNegaposi", nullptr},
    {"ImageRate", nullptr},
    {"ImageMove", nullptr},
    {"ImageFade", nullptr},
    {"ImageShake", nullptr},
    {"ImageShake2", nullptr},
    {"ImagePry", nullptr},
    {"ImageParts", nullptr},
    {"ImagePartsDel", nullptr},
    {"ImageMoveRate", nullptr},
    {"ImageMono", nullptr},
    {"ImageMoveRotate", nullptr},
    {"ImageScroll", nullptr},
    {"ZoomCreate", nullptr},
    {"ZoomInit", nullptr},
    {"ZoomVisible", nullptr},
    {"ZoomDst", nullptr},
    {"ZoomSrc", nullptr},
    {"ZoomMove", nullptr},
    {"ZoomFade", nullptr},
    // movies and sound; issue 28
    {"ImageMovieLoad", &CGameMain::CommandImageMovieLoad},
    {"ImageMovieStop", &CGameMain::CommandImageMovieStop},
    {"ImageMoviePause", &CGameMain::CommandImageMoviePause},
    {"ImageMovieRun", &CGameMain::CommandMovieNothing},
    {"ImageMovieLoop", &CGameMain::CommandMovieNothing},
    {"SoundInit", &CGameMain::CommandSoundInit},
    {"SoundLoad", &CGameMain::CommandSoundLoad},
    {"SoundPlay", &CGameMain::CommandSoundPlay},
    {"SysSoundPlay", &CGameMain::CommandSysSoundPlay},
    {"SoundRun", &CGameMain::CommandSoundRun},
    {"SoundLoop", &CGameMain::CommandSoundLoop},
    {"SoundDir", &CGameMain::CommandSoundDir},
    {"SoundMute", &CGameMain::CommandSoundMute},
    {"SoundVolume", &CGameMain::CommandSoundVolume},
    {"SoundLoopPos", &CGameMain::CommandSoundLoopPos},
    {"SoundFade", &CGameMain::CommandSoundFade},
    // weather, letterbox and the scene update; issue 27
    {"EasyRain", nullptr},
    {"EasyRainPow", nullptr},
    {"EasyRainSpeed", nullptr},
    {"EasyRainAngle", nullptr},
    {"EasyRainRand", nullptr},
    {"EasySnow", nullptr},
    {"EasySnowPow", nullptr},
    {"EasySnowSpeed", nullptr},
    {"EasySnowAngle", nullptr},
    {"EasySnowRand", nullptr},
    {"EasyLeaf", nullptr},
    {"EasyLeafPow", nullptr},
    {"EasyLeafSpeed", nullptr},
    {"EasyLeafAngle", nullptr},
    {"EasyLeafRand", nullptr},
    {"Update", nullptr},
    {"RkoScope", nullptr},
    // variables and flow; issue 23
    {"Mov", &CGameMain::CommandMov},
    {"Add", &CGameMain::CommandAdd},
    {"Sub", &CGameMain::CommandSub},
    {"Mul", &CGameMain::CommandMul},
    {"Div", &CGameMain::CommandDiv},
    {"Mod", &CGameMain::CommandMod},
    {"Inc", &CGameMain::CommandInc},
    {"Dec", &CGameMain::CommandDec},
    {"Rnd", &CGameMain::CommandRnd},
    {"If", &CGameMain::CommandIf},
    {"Jump", &CGameMain::CommandJump},
    {"JumpR", &CGameMain::CommandJumpR},
    {"JumpClear", &CGameMain::CommandJumpClear},
    {"Return", &CGameMain::CommandReturn},
    // choices
    {"SltAdd", &CGameMain::CommandSltAdd},
    {"SltDel", &CGameMain::CommandSltDel},
    {"SltRun", &CGameMain::CommandSltRun},
    {"SltRunCD3", &CGameMain::CommandSltRun},
    {"SltRunCD5", &CGameMain::CommandSltRun},
    {"SltMaskHitSet", &CGameMain::CommandSltMaskHitSet},
    {"SltMaskOverSet", &CGameMain::CommandSltMaskOverSet},
    {"SltMaskDel", &CGameMain::CommandSltMaskDel},
    {"SltMaskAdd", &CGameMain::CommandSltMaskAdd},
    {"SltMaskRun", &CGameMain::CommandSltMaskRun},
    {"ZapAdd", &CGameMain::CommandZapAdd},
    {"ZapDel", &CGameMain::CommandZapDel},
    {"ZapRun", &CGameMain::CommandZapRun},
    {"ZapEnd", &CGameMain::CommandZapEnd},
    {"TarotAdd", &CGameMain::CommandTarotAdd},
    {"TarotDel", &CGameMain::CommandTarotDel},
    {"TarotRun", &CGameMain::CommandTarotRun},
    // message windows and waits; issue 23 (KW here)
    {"WinCurrent", nullptr},
    {"WinType", nullptr},
    {"WinImage", nullptr},
    {"WinMsgLength", nullptr},
    {"WinDefFontColor", nullptr},
    {"WinDefFontSize", nullptr},
    {"WinFrame", nullptr},
    {"WinPos", nullptr},
    {"WinMsgHome", nullptr},
    {"WinClear", nullptr},
    {"WinFontColor", nullptr},
    {"/WinFontColor", nullptr},
    {"WinFontSize", nullptr},
    {"/WinFontSize", nullptr},
    {"WinNumber", nullptr},
    {"WinString", nullptr},
    {"WinRubi", nullptr},
    {"WinEmo", nullptr},
    {"WinAlign", nullptr},
    {"KW", &CGameMain::CommandKW},
    {"TW", nullptr},
    {"SystemIcon", nullptr},
    {"WinOn", nullptr},
    {"WinOff", nullptr},
    {"HistoryLine", nullptr},
    {"Face", nullptr},
    // game flow; issue 28
    {"SceneSet", &CGameMain::CommandSceneSet},
    {"TitleReturn", &CGameMain::CommandTitleReturn},
    {"DemoEnd", &CGameMain::CommandDemoEnd},
    {"DemoRun", &CGameMain::CommandDemoRun},
    {"SaveRun", &CGameMain::CommandSaveRun},
    {"WebJump", &CGameMain::CommandWebJump},
};

int CGameMain::FindCommand(const char* name) {
  if (!name || name[0] == '\0') return -1;
  for (int i = 0; i < kCommandCount; ++i) {
    if (SameCommandName(kCommands[i].name, name)) return i;
  }
  return -1;
}

const char* CGameMain::GetCommandName(int index) {
  return (index >= 0 && index < kCommandCount) ? kCommands[index].name : nullptr;
}

int CGameMain::IsCommandBuilt(int index) {
  return (index >= 0 && index < kCommandCount && kCommands[index].handler) ? 1 : 0;
}

int CGameMain::ExecCommand(const char* tag) {
  std::memset(m_commandName, 0, sizeof m_commandName);
  std::memset(m_args, 0, sizeof m_args);
  m_argCount = 0;
  if (!tag) return kStepContinue;
  int count = CScriptParser::GetCommand(tag, m_commandName, static_cast<int>(sizeof m_commandName));
  if (count < 0) count = 0;
  if (count > CScriptParser::kMaxArgs) count = CScriptParser::kMaxArgs;
  m_argCount = count;
  for (int i = 0; i < count; ++i) CScriptParser::GetArg(tag, i, m_args[i], CScriptParser::kNameSize);

  const int row = FindCommand(m_commandName);
  if (row < 0 || !kCommands[row].handler) return kStepContinue;
  return (this->*kCommands[row].handler)();
}

// The click wait: the player's advance clears the flag; auto mode waits for a voice that was
// playing when the wait began.
int CGameMain::CommandKW() {
  m_clickWait = 1;
  m_voiceAtWait = IsVoicePlaying() ? 1 : 0;
  return kStepWait;
}
