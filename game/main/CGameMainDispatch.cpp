// The command table of the script runner: every command name the scripts may use, in the
// order they are looked up, each with the member that carries it out. A row whose handler is
// still null belongs to a command family not carried out yet; it does nothing and answers 0,
// as an unknown name does, so that scripts using it run on.
#include <cstring>

#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"

namespace {

// Only the letters A to Z are folded, by arithmetic and not through the locale, so "zoommove"
// finds ZoomMove on any system setting. Other bytes, such as the slash of "/WinFontSize", must
// match exactly.
bool SameCommandName(const char* a, const char* b) {
  for (int i = 0; i < CScriptParser::kNameSize; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    // This test comes before the one for the terminator, so a name that is only the beginning of
    // another does not match. For "Image" against "ImageLoad" the sixth bytes are 0 and 'l', which
    // differ, and the answer is false. Neither string is read past its end.
    if (x != y) return false;
    if (x == 0) return true;
  }
  // Reached when kNameSize bytes agree without a terminator; such names count as equal, and the
  // bound keeps the loop from reading on.
  return true;
}

}  // namespace

// The rows must number exactly kCommandCount. One too many does not compile, but one too few
// leaves a last row with a null name, which the lookup would read through. Names are compared
// whole, so Image may stand before ImageLoad without hiding it; if a name were entered twice, the
// earlier row would win. Several names may share a handler, as SltRun, SltRunCD3 and SltRunCD5 do.
// A row's position is also the index that GetCommandName and IsCommandBuilt take, so inserting a
// row shifts those after it.
const CGameMain::CommandRow CGameMain::kCommands[kCommandCount] = {
    // image and zoom objects; issue 23
    {"ImageCreate", &CGameMain::CommandImageCreate},
    {"ImageInit", &CGameMain::CommandImageInit},
    {"BgInit", &CGameMain::CommandBgInit},
    {"ChrInit", &CGameMain::CommandChrInit},
    {"Image", &CGameMain::CommandImage},
    {"ImageLoad", &CGameMain::CommandImageLoad},
    {"ImageLoadInit", &CGameMain::CommandImageLoadInit},
    {"ImageLoadEye", &CGameMain::CommandImageLoadEye},
    {"ImagePos", &CGameMain::CommandImagePos},
    {"ImageVisible", &CGameMain::CommandImageVisible},
    {"ImageRGBA", &CGameMain::CommandImageRGBA},
    {"ImageReverse", &CGameMain::CommandImageReverse},
    {"ImageNegaposi", &CGameMain::CommandImageNegaposi},
    {"ImageRate", &CGameMain::CommandImageRate},
    {"ImageMove", &CGameMain::CommandImageMove},
    {"ImageFade", &CGameMain::CommandImageFade},
    {"ImageShake", &CGameMain::CommandImageShake},
    {"ImageShake2", &CGameMain::CommandImageShake2},
    {"ImagePry", &CGameMain::CommandImagePry},
    {"ImageParts", &CGameMain::CommandImageParts},
    {"ImagePartsDel", &CGameMain::CommandImagePartsDel},
    {"ImageMoveRate", &CGameMain::CommandImageMoveRate},
    {"ImageMono", &CGameMain::CommandImageMono},
    {"ImageMoveRotate", &CGameMain::CommandImageMoveRotate},
    {"ImageScroll", &CGameMain::CommandImageScroll},
    {"ZoomCreate", &CGameMain::CommandZoomCreate},
    {"ZoomInit", &CGameMain::CommandZoomInit},
    {"ZoomVisible", &CGameMain::CommandZoomVisible},
    {"ZoomDst", &CGameMain::CommandZoomDst},
    {"ZoomSrc", &CGameMain::CommandZoomSrc},
    {"ZoomMove", &CGameMain::CommandZoomMove},
    {"ZoomFade", &CGameMain::CommandZoomFade},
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
    {"EasyRain", &CGameMain::CommandEasyRain},
    {"EasyRainPow", &CGameMain::CommandEasyRainPow},
    {"EasyRainSpeed", &CGameMain::CommandEasyRainSpeed},
    {"EasyRainAngle", &CGameMain::CommandEasyRainAngle},
    {"EasyRainRand", &CGameMain::CommandEasyRainRand},
    {"EasySnow", &CGameMain::CommandEasySnow},
    {"EasySnowPow", &CGameMain::CommandEasySnowPow},
    {"EasySnowSpeed", &CGameMain::CommandEasySnowSpeed},
    {"EasySnowAngle", &CGameMain::CommandEasySnowAngle},
    {"EasySnowRand", &CGameMain::CommandEasySnowRand},
    {"EasyLeaf", &CGameMain::CommandEasyLeaf},
    {"EasyLeafPow", &CGameMain::CommandEasyLeafPow},
    {"EasyLeafSpeed", &CGameMain::CommandEasyLeafSpeed},
    {"EasyLeafAngle", &CGameMain::CommandEasyLeafAngle},
    {"EasyLeafRand", &CGameMain::CommandEasyLeafRand},
    {"Update", &CGameMain::CommandUpdate},
    {"RkoScope", &CGameMain::CommandRkoScope},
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
    // message windows and waits (CGameMainCmdWindow.cpp; KW here)
    {"WinCurrent", &CGameMain::CommandWinCurrent},
    {"WinType", &CGameMain::CommandWinType},
    {"WinImage", &CGameMain::CommandWinImage},
    {"WinMsgLength", &CGameMain::CommandWinMsgLength},
    {"WinDefFontColor", &CGameMain::CommandWinDefFontColor},
    {"WinDefFontSize", &CGameMain::CommandWinDefFontSize},
    {"WinFrame", &CGameMain::CommandWinFrame},
    {"WinPos", &CGameMain::CommandWinPos},
    {"WinMsgHome", &CGameMain::CommandWinMsgHome},
    {"WinClear", &CGameMain::CommandWinClear},
    {"WinFontColor", &CGameMain::CommandWinFontColor},
    {"/WinFontColor", &CGameMain::CommandWinFontColorEnd},
    {"WinFontSize", &CGameMain::CommandWinFontSize},
    {"/WinFontSize", &CGameMain::CommandWinFontSizeEnd},
    {"WinNumber", &CGameMain::CommandWinNumber},
    {"WinString", &CGameMain::CommandWinString},
    {"WinRubi", &CGameMain::CommandWinRubi},
    {"WinEmo", &CGameMain::CommandWinEmo},
    {"WinAlign", &CGameMain::CommandWinAlign},
    {"KW", &CGameMain::CommandKW},
    {"TW", &CGameMain::CommandTW},
    {"SystemIcon", &CGameMain::CommandSystemIcon},
    {"WinOn", &CGameMain::CommandWinOn},
    {"WinOff", &CGameMain::CommandWinOff},
    {"HistoryLine", &CGameMain::CommandHistoryLine},
    {"Face", &CGameMain::CommandFace},
    // game flow; issue 28
    {"SceneSet", &CGameMain::CommandSceneSet},
    {"TitleReturn", &CGameMain::CommandTitleReturn},
    {"DemoEnd", &CGameMain::CommandDemoEnd},
    {"DemoRun", &CGameMain::CommandDemoRun},
    {"SaveRun", &CGameMain::CommandSaveRun},
    {"WebJump", &CGameMain::CommandWebJump},
};

// Walks the table from the top and returns the index of the first match, or -1 for a null, empty
// or unknown name. The index is valid for GetCommandName and IsCommandBuilt.
int CGameMain::FindCommand(const char* name) {
  if (!name || name[0] == '\0') return -1;
  for (int i = 0; i < kCommandCount; ++i) {
    if (SameCommandName(kCommands[i].name, name)) return i;
  }
  return -1;
}

// Null for an index outside the table, so the -1 of a failed FindCommand can be passed straight
// in. The text belongs to the table and must not be freed.
const char* CGameMain::GetCommandName(int index) {
  return (index >= 0 && index < kCommandCount) ? kCommands[index].name : nullptr;
}

// An index outside the table and a row with a null handler both give 0, so the answer alone does
// not tell an unknown command from one not carried out yet.
int CGameMain::IsCommandBuilt(int index) {
  return (index >= 0 && index < kCommandCount && kCommands[index].handler) ? 1 : 0;
}

// Splits the tag into a name and arguments, finds the row and calls its handler. Handlers take no
// parameters: they read the arguments from the members filled here. Running another tag from
// inside a handler would overwrite them, so a handler that does so must fetch its own arguments
// first.
int CGameMain::ExecCommand(const char* tag) {
  // Cleared before the null test, so that even a null tag leaves no name or arguments of the
  // previous command behind. It also makes omitted arguments empty: after a ZoomMove with curves
  // in slots 6 and 7, a shorter one finds those slots blank and not the old curves.
  std::memset(m_commandName, 0, sizeof m_commandName);
  std::memset(m_args, 0, sizeof m_args);
  m_argCount = 0;
  if (!tag) return kStepContinue;
  // The parser is given the size of the name buffer, and its answer is the number of arguments.
  int count = CScriptParser::GetCommand(tag, m_commandName, static_cast<int>(sizeof m_commandName));
  // The count is brought into the range 0 to kMaxArgs before the loop, which writes one slot per
  // argument. A negative answer is run as a command without arguments, and arguments beyond the
  // limit are dropped.
  if (count < 0) count = 0;
  if (count > CScriptParser::kMaxArgs) count = CScriptParser::kMaxArgs;
  m_argCount = count;
  for (int i = 0; i < count; ++i) CScriptParser::GetArg(tag, i, m_args[i], CScriptParser::kNameSize);

  const int row = FindCommand(m_commandName);
  // The row must be tested before it is used as an index, since -1 means no match.
  if (row < 0 || !kCommands[row].handler) return kStepContinue;
  // The handler's answer is passed on unchanged and decides whether the script runs on or stops:
  // ZoomVisible gives kStepContinue, KW gives kStepWait.
  return (this->*kCommands[row].handler)();
}

// The click wait: the player's advance clears the flag; auto mode waits for a voice that was
// playing when the wait began. The text takes its direction from the window's style again,
// since the text record may have been cleared or loaded since the style was set.
int CGameMain::CommandKW() {
  m_clickWait = 1;
  // Taken once, at the start of the wait, so a voice that begins later does not count as one to
  // wait for.
  m_voiceAtWait = IsVoicePlaying() ? 1 : 0;
  // Without a text record the direction is left alone, and the wait begins all the same.
  if (WindowTextState* text = GetWindowText(-1)) text->vertical = window_fields::Read(*text).style.vertical;
  return kStepWait;
}
