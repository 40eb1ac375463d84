// The script's image object commands: they make the array, load pictures and frame animations
// into its records, place, filter, rotate and scroll them, and start the movers that move, fade,
// shake and zoom them over frames. Drawing them is the scene composition's work.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/data/CImageAliasList.h"
#include "game/main/CGameMain.h"
#include "game/save/SaveFile.h"
#include "platform/base/Cp932.h"

namespace {

// Makes a std::string of the text, so that a message can be built with +.
std::string Sj(const char* text) { return text; }

// A null argument counts as empty too.
bool IsEmpty(const char* argument) { return !argument || argument[0] == '\0'; }

// A lone "-" means "keep the present value". The whole argument has to match, so "-5" is still
// read as a number.
bool IsKeep(const char* argument) { return argument && std::strcmp(argument, "-") == 0; }

// ASCII case ignored, as for the flag words.
bool IsWord(const char* argument, const char* word) {
  // Both strings are walked together. A shorter one differs at its terminator, so a mere prefix
  // does not match, and the zero test is reached only when both end at the same place.
  if (!argument) return false;
  for (;; ++argument, ++word) {
    unsigned char a = static_cast<unsigned char>(*argument);
    unsigned char b = static_cast<unsigned char>(*word);
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
    if (a != b) return false;
    if (a == 0) return true;
  }
}

// Left, centre and right, compared byte for byte in the script's encoding. The argument must not
// be null.
bool IsPlacementWord(const char* argument) {
  return std::strcmp(argument, u8"左"_sj) == 0 || std::strcmp(argument, u8"中"_sj) == 0 ||
         std::strcmp(argument, u8"右"_sj) == 0;
}

// The load commands take a frame animation for a file ending in ".csv" (case ignored).
bool IsAnimationFile(const char* file) {
  // The length check keeps file + length - 4 inside the string. For "anim.CSV", 8 characters, the
  // comparison starts at offset 4 and succeeds.
  const size_t length = std::strlen(file);
  return length >= 4 && IsWord(file + length - 4, ".csv");
}

// The short-name list's numbers come from a data file: an offset that leaves the int range
// stops at its end.
int AddHeld(int value, int offset) {
  // The sum is formed in long long, where two ints cannot overflow, and then held to the int
  // range: INT_MAX plus 25 gives INT_MAX.
  const long long sum = static_cast<long long>(value) + offset;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

// Writes one log line made of the message, the command name, a blank and the refused value.
// Without an app there is no log, and nothing happens.
void ReportRefused(const char* what, const char* command, int value) {
  CGameApp* app = GetGameApp();
  if (!app) return;
  const std::string line = Sj(what) + command + " " + std::to_string(value);
  app->GetErrorLog().Report(line.c_str(), 1);
}

void ReportBadObject(const char* command, int index) { ReportRefused(u8"[×]番号が範囲外です: "_sj, command, index); }

}  // namespace

// Evaluates argument 0 as the object number and returns its record, or null after logging the
// number under the command's name. If index is given it receives the number even when no such
// object exists, so callers must test the record and not the index.
ImageObjectRecord* CGameMain::ImageArgument(const char* command, int* index) {
  const int n = EvalArgument(GetArgument(0));
  if (index) *index = n;
  ImageObjectRecord* record = GetImageObject(n);
  if (!record) ReportBadObject(command, n);
  return record;
}

// Turns a curve argument into the mover's code: "+" is 1, "-" is 2, and anything else, including a
// missing argument, is 0.
int CGameMain::CurveWord(const char* argument) {
  if (!argument) return 0;
  if (std::strcmp(argument, "+") == 0) return 1;
  if (std::strcmp(argument, "-") == 0) return 2;
  return 0;
}

// Gives the step a mover command returns. Without the ON word the script runs on while the mover
// works; with it a timed wait is set, for example 1000 ms for 30 frames. A count of 0 or less
// still returns kStepWait, only with a wait of 0 ms.
int CGameMain::WaitForFrames(const char* waitArgument, int frames) {
  if (!IsFlagOn(waitArgument)) return kStepContinue;
  // A negative count would turn into a wait of weeks; it waits no time, as 0 does.
  SetTimedWait(static_cast<DWORD>(frames > 0 ? FramesToMilliseconds(frames) : 0));
  return kStepWait;
}

// Fills the whole path of a position, alpha or rate mover and starts it from step 0, replacing a
// move that is still under way. Movers with a single value use the X fields and pass 0 for Y. The
// object itself is not changed here; m_sceneAnimating is set so that the scene goes on being
// animated.
int CGameMain::StartMover(MoverRecord* mover, int frames, int fromX, int fromY, int toX, int toY, int curveX,
                          int curveY, const char* waitArgument) {
  mover->active = 1;
  mover->step = 0;
  mover->stepCount = frames;
  mover->fromX = fromX;
  mover->fromY = fromY;
  mover->toX = toX;
  mover->toY = toY;
  mover->curveX = curveX;
  mover->curveY = curveY;
  m_sceneAnimating = 1;
  return WaitForFrames(waitArgument, frames);
}

// Used in instant mode, where no mover is started, to draw the objects into the scene cache at
// once. The count lets a caller see that a composition took place.
void CGameMain::ComposeSceneNow() {
  DrawObjects(&m_sceneCache);
  ++m_sceneComposeCount;
}

// The common end of the still and animation loads. It has to run after the load, because the
// filter is applied to the picture the record then holds.
void CGameMain::FinishObjectLoad(ImageObjectRecord* record, const char* file) {
  // A mono, negative or tone setting kept from before applies to the new picture.
  CObjectManager::ApplyFilter(record, &record->filter, 0);
  CObjectManager::SetVisible(record, 1);
  MarkCgSeen(file);
}

// Reads a placement that starts at argument k, either a word or x and y, followed by an optional
// priority. After a word the priority is argument k + 1, after numbers k + 2: in <ImageLoad
// 3,chr.png,10,20,4> k is 2 and the priority is argument 4. With an empty x nothing is done, not
// even the priority.
void CGameMain::PlaceFromArguments(int index, int k, int addY) {
  ImageObjectRecord* record = GetImageObject(index);
  const char* xArgument = GetArgument(k);
  if (!record || IsEmpty(xArgument)) return;
  int priorityArgument = k + 2;
  if (IsPlacementWord(xArgument)) {
    PlaceObject(index, xArgument);
    // The offset is added only to a position chosen by word; coordinates given as numbers are
    // taken as they are.
    record->y = AddHeld(record->y, addY);
    priorityArgument = k + 1;
  } else {
    const int x = IsKeep(xArgument) ? record->x : EvalArgument(xArgument);
    const int y = IsKeep(GetArgument(k + 1)) ? record->y : EvalArgument(GetArgument(k + 1));
    CObjectManager::SetPos(record, x, y);
  }
  if (IsEmpty(GetArgument(priorityArgument))) return;
  const int priority = EvalArgument(GetArgument(priorityArgument));
  // The position is already set by now, so a refused priority leaves the object moved and only its
  // place in the draw order unchanged.
  if (!SetObjectPriority(index, priority)) ReportRefused(u8"[×]優先順位が範囲外です: "_sj, m_commandName, priority);
}

int CGameMain::CommandImageCreate() {
  const int count = EvalArgument(GetArgument(0));
  // Save files hold at most this many objects; a larger array could not be saved, and a
  // count from a damaged script must not decide how much memory the game asks for.
  if (count < 0 || count > save_file::kMaxImageObjects) {
    // The return comes before CreateImageObjects, so a refused count leaves the present array and
    // its pictures alone. A count of 0 is accepted.
    ReportRefused(u8"[×]オブジェクト数が範囲外です: "_sj, "ImageCreate", count);
    return kStepContinue;
  }
  CreateImageObjects(count);
  return kStepContinue;
}

// With ALL every object is reset and gets its own index as priority; with a number just that
// object is reset and its priority stays.
int CGameMain::CommandImageInit() {
  if (IsWord(GetArgument(0), "ALL")) {
    for (int i = 0; i < m_imageCount; ++i) {
      CObjectManager::Init(&m_images[i]);
      m_images[i].priority = i;
    }
    // The priorities were written straight into the records, past SetObjectPriority, so the draw
    // order has to be built anew from them.
    RebuildDrawOrder();
    return kStepContinue;
  }
  CObjectManager::Init(ImageArgument("ImageInit"));
  return kStepContinue;
}

// Object 0 is the background. It is fetched without ImageArgument, so no line is logged when the
// array has no object.
int CGameMain::CommandBgInit() {
  CObjectManager::Init(GetImageObject(0));
  return kStepContinue;
}

// Resets every object but the background at index 0. Priorities are left as they are, so the draw
// order needs no rebuilding.
int CGameMain::CommandChrInit() {
  for (int i = 1; i < m_imageCount; ++i) CObjectManager::Init(&m_images[i]);
  return kStepContinue;
}

// Loads a picture by its short name. The list row supplies the file, an optional part with its two
// numbers, and an amount by which a placement word's y is lowered.
int CGameMain::CommandImage() {
  int index = 0;
  ImageObjectRecord* record = ImageArgument("Image", &index);
  CGameApp* app = GetGameApp();
  if (!record || !app) return kStepContinue;
  const ImageAlias* row = app->GetImageAliasList().Find(GetArgument(1));
  // An unknown short name ends the command before anything is changed, and without a log line.
  if (!row) return kStepContinue;
  CObjectManager::LoadImage(record, row->fileName);
  FinishObjectLoad(record, row->fileName);
  if (row->secondName[0] != '\0') CObjectManager::SetParts(record, row->secondName, row->a, row->b);
  // row->b is used a second time here: with 25 in the row, a picture 200 high placed by word on
  // the 600 line gets y = 600 - 200 + 25 = 425.
  PlaceFromArguments(index, 2, row->b);
  return kStepContinue;
}

int CGameMain::CommandImageLoad() {
  int index = 0;
  // The name comes from m_commandName rather than a literal, because CommandImageLoadInit also
  // runs this function.
  ImageObjectRecord* record = ImageArgument(m_commandName, &index);
  if (!record) return kStepContinue;
  const char* file = GetArgument(1);
  // A frame animation needs more than its data: draw mode 1, a rate of 100, which replaces one set
  // earlier by <ImageRate>, and the flag that keeps the scene animated. A still picture does not
  // set that flag.
  if (IsAnimationFile(file)) {
    CObjectManager::LoadAnime(record, file);
    CObjectManager::SetDrawMode(record, 1);
    CObjectManager::SetRate(record, 100);
    m_sceneAnimating = 1;
  } else {
    CObjectManager::LoadImage(record, file);
  }
  FinishObjectLoad(record, file);
  PlaceFromArguments(index, 2, 0);
  return kStepContinue;
}

// The reset must come before the load, or it would clear the picture just loaded. A "-" in the
// placement therefore keeps the reset position, not the one the object had before.
int CGameMain::CommandImageLoadInit() {
  ImageObjectRecord* record = ImageArgument("ImageLoadInit");
  if (!record) return kStepContinue;
  CObjectManager::Init(record);
  return CommandImageLoad();
}

// OFF as the second argument removes the eye; otherwise it is loaded at the given place, where "-"
// takes the object's own coordinate.
int CGameMain::CommandImageLoadEye() {
  ImageObjectRecord* record = ImageArgument("ImageLoadEye");
  if (!record) return kStepContinue;
  if (IsWord(GetArgument(1), "OFF")) {
    CObjectManager::ClearEye(record);
    return kStepContinue;
  }
  const int x = IsKeep(GetArgument(2)) ? record->x : EvalArgument(GetArgument(2));
  const int y = IsKeep(GetArgument(3)) ? record->y : EvalArgument(GetArgument(3));
  CObjectManager::LoadEye(record, GetArgument(1), x, y);
  return kStepContinue;
}

int CGameMain::CommandImagePos() {
  int index = 0;
  if (ImageArgument("ImagePos", &index)) PlaceFromArguments(index, 1, 0);
  return kStepContinue;
}

int CGameMain::CommandImageVisible() {
  CObjectManager::SetVisible(ImageArgument("ImageVisible"), IsFlagOn(GetArgument(1)));
  return kStepContinue;
}

// Sets the three tone colours and the strength. "-" keeps a value, OFF sets all four to 0, and
// numbers are cut to a byte: 300 becomes 44 and -1 becomes 255.
int CGameMain::CommandImageRGBA() {
  ImageObjectRecord* record = ImageArgument("ImageRGBA");
  if (!record) return kStepContinue;
  const FilterRecord& f = record->filter;
  int tone[4] = {0, 0, 0, 0};
  if (!IsWord(GetArgument(1), "OFF")) {
    const int current[4] = {f.toneRed, f.toneGreen, f.toneBlue, f.toneStrength};
    for (int i = 0; i < 4; ++i) {
      const char* argument = GetArgument(1 + i);
      tone[i] = IsKeep(argument) ? current[i] : (EvalArgument(argument) & 0xFF);
    }
  }
  CObjectManager::SetRGBA(record, tone[0], tone[1], tone[2], tone[3]);
  // SetRGBA comes first, since the filter is applied from the values in the record.
  CObjectManager::ApplyFilter(record, &record->filter, 0);
  return kStepContinue;
}

// Shared by the three on/off filters; the member pointer selects the field. Anything but the ON
// word clears the flag, and the filter is applied again in both cases so that switching off also
// takes effect.
int CGameMain::SetFilterFlag(const char* command, int FilterRecord::*flag) {
  ImageObjectRecord* record = ImageArgument(command);
  if (!record) return kStepContinue;
  record->filter.*flag = IsFlagOn(GetArgument(1));
  CObjectManager::ApplyFilter(record, &record->filter, 0);
  return kStepContinue;
}

int CGameMain::CommandImageReverse() { return SetFilterFlag("ImageReverse", &FilterRecord::reverse); }
int CGameMain::CommandImageNegaposi() { return SetFilterFlag("ImageNegaposi", &FilterRecord::negative); }
int CGameMain::CommandImageMono() { return SetFilterFlag("ImageMono", &FilterRecord::mono); }

int CGameMain::CommandImageRate() {
  CObjectManager::SetRate(ImageArgument("ImageRate"), EvalArgument(GetArgument(1)));
  return kStepContinue;
}

// Argument 4 is the wait word and arguments 5 and 6 are the curves for x and y. Unlike the other
// commands here, a bad object number returns kStepNoObject.
int CGameMain::CommandImageMove() {
  ImageObjectRecord* record = ImageArgument("ImageMove");
  if (!record) return kStepNoObject;
  const int frames = EvalArgument(GetArgument(1));
  const int x = IsKeep(GetArgument(2)) ? record->x : EvalArgument(GetArgument(2));
  const int y = IsKeep(GetArgument(3)) ? record->y : EvalArgument(GetArgument(3));
  // The end position is set directly and the scene composed now, because no mover will do either.
  if (IsInstantMode()) {
    CObjectManager::SetPos(record, x, y);
    ComposeSceneNow();
    return kStepContinue;
  }
  // The path starts at the present position, so a move given during another one goes on from where
  // the object is.
  return StartMover(&record->positionMover, frames, record->x, record->y, x, y, CurveWord(GetArgument(5)),
                    CurveWord(GetArgument(6)), GetArgument(4));
}

int CGameMain::CommandImageFade() {
  ImageObjectRecord* record = ImageArgument("ImageFade");
  if (!record) return kStepContinue;
  const int frames = EvalArgument(GetArgument(1));
  const int in = IsFlagOn(GetArgument(2));
  if (IsInstantMode()) {
    CObjectManager::SetVisible(record, in);
    return kStepContinue;
  }
  // Fading out, the object is no longer visible but stays drawn through the mover until it
  // ends.
  record->alpha = in ? 0 : 255;
  CObjectManager::SetVisible(record, in);
  // The alpha runs in the mover's X values, from 0 to 255 when fading in and from 255 to 0 when
  // fading out.
  return StartMover(&record->alphaMover, frames, record->alpha, 0, in ? 255 : 0, 0, 0, 0, GetArgument(3));
}

// In instant mode nothing is done, as a shake has no end state to put in place. A bad number was
// already logged by ImageArgument.
int CGameMain::CommandImageShake() {
  ImageObjectRecord* record = ImageArgument("ImageShake");
  if (!record || IsInstantMode()) return kStepContinue;
  const int frames = EvalArgument(GetArgument(1));
  MoverRecord& mover = record->shakeMover;
  mover.active = 1;
  mover.step = 0;
  mover.stepCount = frames;
  // For a shake, fromX and fromY hold the amplitudes, not a starting position.
  mover.fromX = EvalArgument(GetArgument(2));
  mover.fromY = EvalArgument(GetArgument(3));
  mover.shakeMode = 0;
  m_sceneAnimating = 1;
  return WaitForFrames(GetArgument(4), frames);
}

// The second kind of shake, marked by shakeMode 1, which moves through phases. Its two extra
// arguments push the wait word back to argument 6.
int CGameMain::CommandImageShake2() {
  ImageObjectRecord* record = ImageArgument("ImageShake2");
  if (!record || IsInstantMode()) return kStepContinue;
  const int frames = EvalArgument(GetArgument(1));
  MoverRecord& mover = record->shakeMover;
  mover.active = 1;
  mover.step = 0;
  mover.stepCount = frames;
  mover.fromX = EvalArgument(GetArgument(2));
  mover.fromY = EvalArgument(GetArgument(3));
  mover.phaseX = 0.0;
  mover.phaseY = 0.0;
  // The script gives the phase steps in tenths: 5 becomes 0.5 and -2 becomes -0.2. The phases
  // start at 0, so nothing is left over from an earlier shake.
  mover.phaseStepX = EvalArgument(GetArgument(4)) * 0.1;
  mover.phaseStepY = EvalArgument(GetArgument(5)) * 0.1;
  mover.shakeMode = 1;
  m_sceneAnimating = 1;
  return WaitForFrames(GetArgument(6), frames);
}

// An empty argument or "-" leaves the priority alone without a log line; a number out of range is
// refused and logged.
int CGameMain::CommandImagePry() {
  int index = 0;
  if (!ImageArgument("ImagePry", &index)) return kStepContinue;
  const char* argument = GetArgument(1);
  if (IsEmpty(argument) || IsKeep(argument)) return kStepContinue;
  const int priority = EvalArgument(argument);
  if (!SetObjectPriority(index, priority)) ReportRefused(u8"[×]優先順位が範囲外です: "_sj, "ImagePry", priority);
  return kStepContinue;
}

int CGameMain::CommandImageParts() {
  CObjectManager::SetParts(ImageArgument("ImageParts"), GetArgument(1), EvalArgument(GetArgument(2)),
                           EvalArgument(GetArgument(3)));
  return kStepContinue;
}

int CGameMain::CommandImagePartsDel() {
  CObjectManager::ClearParts(ImageArgument("ImagePartsDel"));
  return kStepContinue;
}

// Moves the rate from its present value to the given percentage, with the wait word in argument 3
// and one curve in argument 4. Instant mode sets the final rate and composes the scene at once.
int CGameMain::CommandImageMoveRate() {
  ImageObjectRecord* record = ImageArgument("ImageMoveRate");
  if (!record) return kStepContinue;
  const int frames = EvalArgument(GetArgument(1));
  const int percent = EvalArgument(GetArgument(2));
  if (IsInstantMode()) {
    CObjectManager::SetRate(record, percent);
    ComposeSceneNow();
    return kStepContinue;
  }
  return StartMover(&record->rateMover, frames, CObjectManager::GetRate(record), 0, percent, 0,
                    CurveWord(GetArgument(4)), 0, GetArgument(3));
}

int CGameMain::CommandImageMoveRotate() {
  ImageObjectRecord* record = ImageArgument("ImageMoveRotate");
  if (!record) return kStepContinue;
  const char* word = GetArgument(1);
  // OFF and unknown words both leave mode 0, which no branch has to name.
  int mode = 0;
  if (std::strcmp(word, u8"左"_sj) == 0) {
    mode = 1;
  } else if (std::strcmp(word, u8"右"_sj) == 0) {
    mode = 2;
  } else if (std::strcmp(word, u8"振り子"_sj) == 0) {
    mode = 3;
  }
  // The speed is given in hundredths: 10 becomes 0.1.
  const double speed = EvalArgument(GetArgument(2)) * 0.01;
  // Only the word for keeping the angle in argument 6 gives 0; if it is missing, the angle is set
  // back to the start value.
  const int reset = std::strcmp(GetArgument(6), u8"角度維持"_sj) == 0 ? 0 : 1;
  CObjectManager::SetRotate(record, mode, speed, EvalArgument(GetArgument(3)), EvalArgument(GetArgument(4)),
                            EvalArgument(GetArgument(5)), reset);
  m_sceneAnimating = 1;
  return kStepContinue;
}

int CGameMain::CommandImageScroll() {
  CObjectSurface* surface = CObjectManager::GetObjectSurface(ImageArgument("ImageScroll"));
  // A bad object number ends here as well, after ImageArgument has logged it.
  if (!surface) return kStepContinue;
  if (!IsFlagOn(GetArgument(1))) {
    // Switching off also sets both speeds to 0, whatever the tag gave for them.
    surface->SetScroll(0, 0.0, 0.0);
    return kStepContinue;
  }
  // The speeds are fractions of a pixel a frame, so they are not read through the variables.
  surface->SetScroll(1, std::strtod(GetArgument(2), nullptr), std::strtod(GetArgument(3), nullptr));
  m_sceneAnimating = 1;
  return kStepContinue;
}
