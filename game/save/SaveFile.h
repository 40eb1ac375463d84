// A save file: one moment of a game in progress, as bytes. No header, version or checksum;
// blocks follow each other without padding, integers are 32-bit little-endian, texts CP932
// zero-terminated inside their fixed widths. Offsets of the fixed part:
//        0  thumbnail, 120 x 90 x 3 bytes (SaveThumbnail)
//    32400  date, nine ints                    32436  caption[400]
//    32836  script name[32]                    32868  scene title[64]
//    32932  tarot result                       32936  script position
//    32940  two reserved ints                  32948  call stack (3604)
//    36552  choice block (696)                 37248  mask-choice block (1436)
//    38684  timed-choice block (316)           39000  current window
//    39004  window type                        39008  windows 0, 1, 2 (3 x 21260)
//   102788  choice text (21260)               124048  int n, n image objects (1196 each)
// then int m and m zoom objects (328 each); int 20 and 20 sound channels (64 each); the
// weather (60); int a, int b, a number and b string variables (48, 292); the system-icon
// flag; the save-request flag; the movie (72); the face picture name[260].
//
// Reading is all or nothing: the whole file must be exactly the size its counts make, every
// count and index in range and every name terminated inside its field, or nothing is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/data/CVariableManager.h"
#include "game/save/ChoiceRecords.h"
#include "game/save/SaveRecords.h"
#include "game/script/ScriptRecord.h"
#include "platform/base/Types.h"
#include "scene/effect/WeatherRecord.h"
#include "scene/message/WindowTextState.h"
#include "scene/object/FilterRecord.h"
#include "scene/object/ImageObjectSave.h"

namespace save_file {

inline constexpr int kThumbnailWidth = 120;
inline constexpr int kThumbnailHeight = 90;
inline constexpr size_t kThumbnailSize = kThumbnailWidth * kThumbnailHeight * 3;
inline constexpr size_t kCaptionSize = 400;
inline constexpr size_t kScriptNameSize = 32;
inline constexpr size_t kSceneTitleSize = 64;
inline constexpr size_t kFaceNameSize = 260;
inline constexpr int kWindows = 3;
inline constexpr int kChannels = 20;
// The object arrays a file may hold: the most the object-creating commands make. A file
// claiming more is damaged.
inline constexpr int kMaxImageObjects = 100;
inline constexpr int kMaxZoomObjects = 20;

inline constexpr size_t kDate = 32400;
inline constexpr size_t kCaption = 32436;
inline constexpr size_t kScriptName = 32836;
inline constexpr size_t kSceneTitle = 32868;
inline constexpr size_t kTarotResult = 32932;
inline constexpr size_t kScriptPosition = 32936;
inline constexpr size_t kReserved = 32940;
inline constexpr size_t kStack = 32948;
inline constexpr size_t kStackSize = 3604;
inline constexpr size_t kChoice = 36552;
inline constexpr size_t kMask = 37248;
inline constexpr size_t kZap = 38684;
inline constexpr size_t kCurrentWindow = 39000;
inline constexpr size_t kWindowType = 39004;
inline constexpr size_t kWindowStates = 39008;
inline constexpr size_t kChoiceText = 102788;
inline constexpr size_t kImageCount = 124048;
// Bytes after the image objects' count that do not depend on any count.
inline constexpr size_t kFixedSize = 125748;
inline constexpr size_t kImageSize = 1196;
inline constexpr size_t kZoomSize = 328;
inline constexpr size_t kNumberSize = 48;
inline constexpr size_t kStringSize = 292;

// The stored fields of one zoom object.
struct ZoomObjectSave {
  FilterRecord filter;
  int reserved = 0;
  int visible = 0;
  int exists = 0;
  int dstX = 0, dstY = 0, dstW = 0, dstH = 0;
  int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
};

struct SaveFileContents {
  BYTE thumbnail[kThumbnailSize] = {};  // blue, green, red; top row first
  SaveDate date;
  char caption[kCaptionSize] = {};
  char scriptName[kScriptNameSize] = {};
  char sceneTitle[kSceneTitleSize] = {};
  int tarotResult = 0;
  int scriptPosition = 0;  // byte offset into the script text
  int reserved[2] = {};
  JumpStack stack;
  ChoiceBlock choice;
  MaskChoiceBlock mask;
  ZapBlock zap;
  int currentWindow = 0;  // 0 to 2
  int windowType = 0;     // 0 or 1
  WindowTextState windows[kWindows];
  WindowTextState choiceText;
  std::vector<ImageObjectSave> images;
  std::vector<ZoomObjectSave> zooms;
  SoundChannelRecord channels[kChannels];
  WeatherRecord weather;
  // Every variable record, globals included; a load leaves the globals as they are.
  std::vector<NumberVariable> numbers;
  std::vector<StringVariable> strings;
  int systemIcon = 0;
  int saveRequest = 0;
  MovieRecord movie;
  char facePicture[kFaceNameSize] = {};
};

// Size of a file with these counts; 64 bits, so that counts read from a file cannot wrap.
uint64_t FileSize(uint64_t images, uint64_t zooms, uint64_t numbers, uint64_t strings);
std::vector<BYTE> Encode(const SaveFileContents& contents);
// 1 with the file's contents in `out`; 0 for a damaged file, and then `out` is untouched.
int Decode(const BYTE* data, size_t size, SaveFileContents& out);

// 1 for a movie name that names a file directly in the movie folder: not empty, no folder
// separator, drive colon or "." / ".." name.
int IsBareMovieName(const char* name, size_t fieldSize);
// 1 for a movie record's file: a bare name, or "movie\" or "movie/" (ASCII case ignored) and a
// bare name, the form the movie command records.
int IsMovieFileName(const char* name, size_t fieldSize);
// The length of that folder prefix at the start of the name (7), or 0 without one.
size_t MovieFolderPrefix(const char* name, size_t fieldSize);

// The whole file through a temporary name renamed over the old one: 1 when `path` holds it;
// 0 when anything failed, and then the old file is as it was.
int Write(const char* path, const SaveFileContents& contents);
// 1 with the file read whole and decoded; 0 when it cannot be read or is damaged (out
// untouched).
int Read(const char* path, SaveFileContents& out);

}  // namespace save_file
