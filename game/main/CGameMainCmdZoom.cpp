// The script's zoom object commands: the views that capture a rectangle of the composed scene
// and draw it elsewhere, their rectangles and the movers that change them over frames.
#include <cstring>
#include <string>

#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "game/save/SaveFile.h"
#include "platform/base/Cp932.h"

namespace {

std::string Sj(const char* text) { return text; }

// Each letter is tested in turn, so a null argument or a shorter word stops at the first failed
// test and nothing past the terminator is read. "ALL" and "all" pass, while "ALL1" fails because
// the fourth character must end the string.
bool IsAll(const char* argument) {
  return argument && (argument[0] == 'A' || argument[0] == 'a') && (argument[1] == 'L' || argument[1] == 'l') &&
         (argument[2] == 'L' || argument[2] == 'l') && argument[3] == '\0';
}

// Joins message, command and value into one line, for example ending in "ZoomCreate 21". Without
// an application there is no log to write to and the report is dropped.
void ReportRefused(const char* what, const char* command, int value) {
  CGameApp* app = GetGameApp();
  if (!app) return;
  const std::string line = Sj(what) + command + " " + std::to_string(value);
  app->GetErrorLog().Report(line.c_str(), 1);
}

// The four rectangle pairs ZoomMove can change, with the mover of each.
struct ZoomPair {
  int* first;
  int* second;
  MoverRecord* mover;
};

// The words are compared with their case, unlike command names and ALL. On false the pair is left
// as the caller set it. On true its pointers lead into the record itself, so writing through them
// changes the object.
bool SelectPair(ZoomObjectRecord* record, const char* word, ZoomPair* pair) {
  if (std::strcmp(word, "SrcPos") == 0) {
    *pair = {&record->srcX, &record->srcY, &record->srcPosMover};
  } else if (std::strcmp(word, "DstPos") == 0) {
    *pair = {&record->dstX, &record->dstY, &record->dstPosMover};
  } else if (std::strcmp(word, "SrcSize") == 0) {
    *pair = {&record->srcW, &record->srcH, &record->srcSizeMover};
  } else if (std::strcmp(word, "DstSize") == 0) {
    *pair = {&record->dstW, &record->dstH, &record->dstSizeMover};
  } else {
    return false;
  }
  return true;
}

}  // namespace

// A bad index is logged here, so callers need no report of their own. The result is then null, and
// a command that touches the record itself, as ZoomMove and ZoomFade do, must test it first.
ZoomObjectRecord* CGameMain::ZoomArgument(const char* command) {
  const int n = EvalArgument(GetArgument(0));
  ZoomObjectRecord* record = GetZoomObject(n);
  if (!record) ReportRefused(u8"[×]番号が範囲外です: "_sj, command, n);
  return record;
}

int CGameMain::CommandZoomCreate() {
  const int count = EvalArgument(GetArgument(0));
  // As for the image objects: no more views than a save file holds.
  if (count < 0 || count > save_file::kMaxZoomObjects) {
    ReportRefused(u8"[×]オブジェクト数が範囲外です: "_sj, "ZoomCreate", count);
    return kStepContinue;
  }
  // Reached only with a count in range, so a refused count leaves the existing objects as they
  // were.
  CreateZoomObjects(count);
  return kStepContinue;
}

int CGameMain::CommandZoomInit() {
  // The word is tested before the argument is evaluated as an index.
  if (IsAll(GetArgument(0))) {
    for (int i = 0; i < m_zoomCount; ++i) CObjectManager::InitZoom(&m_zooms[i]);
    return kStepContinue;
  }
  CObjectManager::InitZoom(ZoomArgument("ZoomInit"));
  return kStepContinue;
}

int CGameMain::CommandZoomVisible() {
  CObjectManager::SetVisible(ZoomArgument("ZoomVisible"), IsFlagOn(GetArgument(1)));
  return kStepContinue;
}

int CGameMain::CommandZoomDst() {
  CObjectManager::SetZoomDst(ZoomArgument("ZoomDst"), EvalArgument(GetArgument(1)), EvalArgument(GetArgument(2)),
                             EvalArgument(GetArgument(3)), EvalArgument(GetArgument(4)));
  return kStepContinue;
}

int CGameMain::CommandZoomSrc() {
  CObjectManager::SetZoomSrc(ZoomArgument("ZoomSrc"), EvalArgument(GetArgument(1)), EvalArgument(GetArgument(2)),
                             EvalArgument(GetArgument(3)), EvalArgument(GetArgument(4)));
  return kStepContinue;
}

int CGameMain::CommandZoomMove() {
  ZoomObjectRecord* record = ZoomArgument("ZoomMove");
  if (!record) return kStepContinue;
  ZoomPair pair{};
  // Another word names no pair: a mover started for it would have no start value.
  if (!SelectPair(record, GetArgument(2), &pair)) {
    ReportRefused(u8"[×]ZoomMoveの対象が不明です: "_sj, GetArgument(2), EvalArgument(GetArgument(0)));
    return kStepContinue;
  }
  const int frames = EvalArgument(GetArgument(1));
  const int a = EvalArgument(GetArgument(3));
  const int b = EvalArgument(GetArgument(4));
  if (IsInstantMode()) {
    *pair.first = a;
    *pair.second = b;
    return kStepContinue;
  }
  // The mover starts from the values the pair holds now: after "ZoomSrc 0,1,2,3,4" a SrcSize move
  // begins at 3,4. Argument 5 says whether the script waits for it, and 6 and 7 give a curve for
  // each component.
  return StartMover(pair.mover, frames, *pair.first, *pair.second, a, b, CurveWord(GetArgument(6)),
                    CurveWord(GetArgument(7)), GetArgument(5));
}

int CGameMain::CommandZoomFade() {
  ZoomObjectRecord* record = ZoomArgument("ZoomFade");
  if (!record) return kStepContinue;
  const int frames = EvalArgument(GetArgument(1));
  const int in = IsFlagOn(GetArgument(2));
  if (IsInstantMode()) {
    CObjectManager::SetVisible(record, in);
    return kStepContinue;
  }
  // The start value must be stored before StartMover, which is given alpha as its starting point.
  record->alpha = in ? 0 : 255;
  CObjectManager::SetVisible(record, in);
  // Alpha is a single value, so it travels as the first component and the second goes from 0 to 0.
  return StartMover(&record->alphaMover, frames, record->alpha, 0, in ? 255 : 0, 0, 0, 0, GetArgument(3));
}
