/*
 * Builds the bytes of a save file from a SaveFileContents and takes them apart again. The head of
 * the file sits at fixed offsets; from the image count on, each section starts where the one
 * before it ends, so Encode and Decode must walk the sections in the same order. Decode first
 * finds the counts and requires the exact size they make, then fills a scratch copy, checking
 * fields as it goes, and replaces the caller's contents only at the end. Write and Read join the
 * two to stored_file.
 */
#include "game/save/SaveFile.h"

#include <cstring>
#include <memory>

#include "framework/util/StoredFile.h"
#include "game/save/ChoiceRecordLayout.h"
#include "game/save/LittleEndian.h"
#include "game/save/SaveRecordLayout.h"
#include "game/save/VariableRecords.h"
#include "scene/effect/WeatherRecordLayout.h"
#include "scene/message/WindowTextStateLayout.h"
#include "scene/object/EyeRecordLayout.h"
#include "scene/object/FilterRecordLayout.h"
#include "scene/object/ImageObjectRecordLayout.h"
#include "scene/object/RotationRecordLayout.h"
#include "scene/object/ScrollRecordLayout.h"
#include "scene/object/ZoomObjectRecordLayout.h"

namespace save_file {

namespace {

using little_endian::GetInt;
using little_endian::PutInt;

// The stored channel count, then 64 bytes for each channel.
constexpr size_t kChannelBlockSize = 4 + kChannels * 64;

// Looks only inside the field, so it can be asked before the text is used as a string.
bool Terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

// The name up to its terminator, the rest of the field zero; the last byte always stays zero.
void PutName(BYTE* out, const char* name, size_t size) {
  std::memset(out, 0, size);
  const void* end = std::memchr(name, '\0', size - 1);
  size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - name) : size - 1;
  std::memcpy(out, name, n);
}

void WriteImage(const ImageObjectSave& s, BYTE* out) {
  namespace L = image_object_record_layout;
  // Clears the record first, so bytes that no field below covers are stored as zero.
  std::memset(out, 0, L::kSize);
  PutName(out + L::kPictureName, s.pictureName, ImageObjectSave::kNameSize);
  PutName(out + L::kSecondName, s.secondName, ImageObjectSave::kNameSize);
  PutInt(out + L::kZoomRate, s.zoomRate);
  filter_record_layout::Write(s.filter, out + L::kFilter);
  PutInt(out + L::kFiltered, s.filtered);
  PutInt(out + L::kVisible, s.visible);
  PutInt(out + L::kExists, s.exists);
  PutInt(out + L::kDrawMode, s.drawMode);
  PutInt(out + L::kX, s.x);
  PutInt(out + L::kY, s.y);
  PutInt(out + L::kPriority, s.priority);
  rotation_record_layout::Write(s.rotation, out + L::kRotation);
  scroll_record_layout::Write(s.scroll, out + L::kScroll);
  eye_record_layout::Write(s.eye, out + L::kEye);
}

// Goes through ZoomObjectRecord, the type the layout code works on. ReadZoom makes the same copy
// in reverse, so a new field must be added to both.
void WriteZoom(const ZoomObjectSave& s, BYTE* out) {
  ZoomObjectRecord r;
  r.filter = s.filter;
  r.reserved = s.reserved;
  r.visible = s.visible;
  r.exists = s.exists;
  r.dstX = s.dstX, r.dstY = s.dstY, r.dstW = s.dstW, r.dstH = s.dstH;
  r.srcX = s.srcX, r.srcY = s.srcY, r.srcW = s.srcW, r.srcH = s.srcH;
  zoom_object_record_layout::Write(r, out);
}

ZoomObjectSave ReadZoom(const BYTE* in) {
  ZoomObjectRecord r;
  zoom_object_record_layout::Read(in, &r);
  ZoomObjectSave s;
  s.filter = r.filter;
  s.reserved = r.reserved;
  s.visible = r.visible;
  s.exists = r.exists;
  s.dstX = r.dstX, s.dstY = r.dstY, s.dstW = r.dstW, s.dstH = r.dstH;
  s.srcX = r.srcX, s.srcY = r.srcY, s.srcW = r.srcW, s.srcH = r.srcH;
  return s;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The counts a message record carries: every reader clamps them, but a file holding more
// than the record has room for was not written by the game.
// The speaker is checked in the stored bytes: the record's reader cuts it to fit.
bool ReadTextState(const BYTE* in, WindowTextState* s) {
  if (!Terminated(reinterpret_cast<const char*>(in + window_text_state_layout::kSpeaker),
                  WindowTextState::kSpeakerSize))
    return false;
  window_text_state_layout::Read(in, s);
  // The upper bounds are included because a full window has a count of kMaxCells, and the reveal
  // index may stand just past its last cell.
  return InRange(s->count, 0, WindowTextState::kMaxCells) && InRange(s->rubyCount, 0, WindowTextState::kMaxRuby) &&
         InRange(s->revealIndex, 0, WindowTextState::kMaxCells);
}

// Checks every entry whether or not it is active; a zeroed entry passes, since an empty text is
// terminated. The cursor may be -1 for none, up to 3 for the last of the four entries.
bool ChoicesInRange(const SaveFileContents& c) {
  if (!InRange(c.choice.cursor, -1, ChoiceBlock::kEntries - 1)) return false;
  for (const ChoiceEntry& e : c.choice.entries) {
    if (!Terminated(e.text, sizeof e.text) || !Terminated(e.script, sizeof e.script) ||
        !Terminated(e.label, sizeof e.label))
      return false;
  }
  if (!Terminated(c.mask.hitPicture, sizeof c.mask.hitPicture)) return false;
  for (const MaskChoiceEntry& e : c.mask.entries) {
    if (!Terminated(e.hoverPicture, sizeof e.hoverPicture) || !Terminated(e.script, sizeof e.script) ||
        !Terminated(e.label, sizeof e.label))
      return false;
  }
  for (const ZapEntry& e : c.zap.entries) {
    if (!InRange(e.pictureRow, ZapEntry::kMinRow, ZapEntry::kMaxRow)) return false;
    if (!Terminated(e.first, sizeof e.first) || !Terminated(e.label, sizeof e.label)) return false;
  }
  return true;
}

bool StackInRange(const JumpStack& s) {
  // top is the number of slots in use, so a full stack with top equal to kCapacity is valid.
  if (!InRange(s.top, 0, JumpStack::kCapacity)) return false;
  for (int i = 0; i < JumpStack::kCapacity; ++i) {
    if (!Terminated(s.scriptName[i], JumpStack::kNameSize)) return false;
    // Positions count only below top, while names are checked in every slot: with top at 2, only
    // positions 0 and 1 must not be negative.
    if (i < s.top && s.position[i] < 0) return false;
  }
  return true;
}

}  // namespace

// kFixedSize covers everything whose size does not depend on a count, the counts themselves
// included. Decode relies on this when it passes zero for the counts it has not read yet.
uint64_t FileSize(uint64_t images, uint64_t zooms, uint64_t numbers, uint64_t strings) {
  return kFixedSize + images * kImageSize + zooms * kZoomSize + numbers * kNumberSize + strings * kStringSize;
}

// Gives 1 for a plain file name and 0 for one that is empty, unterminated, a dot or two dots, or
// that holds a slash, a backslash or a colon. So "a.mpg" passes, while "x\a.mpg" and "c:a.mpg" do
// not.
int IsBareMovieName(const char* name, size_t fieldSize) {
  const void* end = std::memchr(name, '\0', fieldSize);
  if (!end) return 0;
  size_t n = static_cast<size_t>(static_cast<const char*>(end) - name);
  if (n == 0) return 0;
  if ((n == 1 && name[0] == '.') || (n == 2 && name[0] == '.' && name[1] == '.')) return 0;
  for (size_t i = 0; i < n; ++i) {
    if (name[i] == '/' || name[i] == '\\' || name[i] == ':') return 0;
  }
  return 1;
}

size_t MovieFolderPrefix(const char* name, size_t fieldSize) {
  static constexpr char kFolder[] = "movie";
  constexpr size_t kLength = sizeof kFolder - 1;
  // The field must have room for the five letters, the separator and at least one byte after them,
  // so that the caller is left with a field that is not empty.
  if (fieldSize <= kLength + 1) return 0;
  for (size_t i = 0; i < kLength; ++i) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, so "MOVIE" matches too. A
    // shorter name stops at its terminator, which becomes 0x20 and matches no letter.
    if ((name[i] | 0x20) != kFolder[i]) return 0;
  }
  return (name[kLength] == '\\' || name[kLength] == '/') ? kLength + 1 : 0;
}

int IsMovieFileName(const char* name, size_t fieldSize) {
  const size_t prefix = MovieFolderPrefix(name, fieldSize);
  // "movie\a.mpg" has a prefix of 6 and is judged as "a.mpg". "movie\" alone leaves an empty name
  // and "movie\x\a.mpg" leaves a separator, so both give 0.
  return IsBareMovieName(name + prefix, fieldSize - prefix);
}

// Writes what it is given without checking it, so contents outside the limits that Decode applies
// give bytes that Decode refuses.
std::vector<BYTE> Encode(const SaveFileContents& c) {
  std::vector<BYTE> out(static_cast<size_t>(FileSize(c.images.size(), c.zooms.size(), c.numbers.size(),
                                                     c.strings.size())));
  BYTE* p = out.data();
  std::memcpy(p, c.thumbnail, kThumbnailSize);
  save_record_layout::WriteDate(c.date, p + kDate);
  std::memcpy(p + kCaption, c.caption, kCaptionSize);
  std::memcpy(p + kScriptName, c.scriptName, kScriptNameSize);
  std::memcpy(p + kSceneTitle, c.sceneTitle, kSceneTitleSize);
  PutInt(p + kTarotResult, c.tarotResult);
  PutInt(p + kScriptPosition, c.scriptPosition);
  PutInt(p + kReserved, c.reserved[0]);
  PutInt(p + kReserved + 4, c.reserved[1]);
  PutInt(p + kStack, c.stack.top);
  // The stack is stored as top, then all the positions, then all the names, with unused slots
  // included, so its size is the same at any depth.
  for (int i = 0; i < JumpStack::kCapacity; ++i) PutInt(p + kStack + 4 + 4 * i, c.stack.position[i]);
  std::memcpy(p + kStack + 4 + 4 * JumpStack::kCapacity, c.stack.scriptName, sizeof c.stack.scriptName);
  choice_record_layout::WriteChoice(c.choice, p + kChoice);
  choice_record_layout::WriteMask(c.mask, p + kMask);
  choice_record_layout::WriteZap(c.zap, p + kZap);
  PutInt(p + kCurrentWindow, c.currentWindow);
  PutInt(p + kWindowType, c.windowType);
  for (int w = 0; w < kWindows; ++w)
    window_text_state_layout::Write(c.windows[w], p + kWindowStates + w * window_text_state_layout::kSize);
  window_text_state_layout::Write(c.choiceText, p + kChoiceText);

  // From here offsets depend on the counts before them. With 2 images the zoom count lands at
  // kImageCount + 4 + 2 * kImageSize, the place Decode works out as zoomCountAt.
  size_t at = kImageCount;
  PutInt(p + at, static_cast<int>(c.images.size()));
  at += 4;
  for (const ImageObjectSave& s : c.images) WriteImage(s, p + at), at += kImageSize;
  PutInt(p + at, static_cast<int>(c.zooms.size()));
  at += 4;
  for (const ZoomObjectSave& s : c.zooms) WriteZoom(s, p + at), at += kZoomSize;
  // The number of channels is fixed, but it is stored all the same, and Decode refuses a file with
  // another number.
  PutInt(p + at, kChannels);
  for (int i = 0; i < kChannels; ++i) save_record_layout::WriteChannel(c.channels[i], p + at + 4 + 64 * i);
  at += kChannelBlockSize;
  weather_record_layout::Write(c.weather, p + at);
  at += weather_record_layout::kSize;
  // Both variable counts stand before the first record, so Decode can work out the whole size
  // without reading a record.
  PutInt(p + at, static_cast<int>(c.numbers.size()));
  PutInt(p + at + 4, static_cast<int>(c.strings.size()));
  at += 8;
  for (const NumberVariable& v : c.numbers) variable_records::WriteNumber(p + at, v), at += kNumberSize;
  for (const StringVariable& v : c.strings) variable_records::WriteString(p + at, v), at += kStringSize;
  PutInt(p + at, c.systemIcon);
  PutInt(p + at + 4, c.saveRequest);
  at += 8;
  save_record_layout::WriteMovie(c.movie, p + at);
  at += save_record_layout::kMovieSize;
  // The last section: at plus kFaceNameSize must come to the size allocated at the top.
  std::memcpy(p + at, c.facePicture, kFaceNameSize);
  return out;
}

// Works in two passes: the first reads only the counts and settles the size, the second copies and
// checks the fields. It returns 1 on success and 0 at the first thing that does not hold.
int Decode(const BYTE* data, size_t size, SaveFileContents& out) {
  if (!data || size < kFixedSize) return 0;
  // The counts, each checked before anything that follows it is located by it.
  int n = GetInt(data + kImageCount);
  if (!InRange(n, 0, kMaxImageObjects)) return 0;
  size_t zoomCountAt = kImageCount + 4 + static_cast<size_t>(n) * kImageSize;
  // A file with n images and nothing else counted still includes the zoom count, so this size puts
  // the read at zoomCountAt inside the data.
  if (size < FileSize(static_cast<uint64_t>(n), 0, 0, 0)) return 0;
  int m = GetInt(data + zoomCountAt);
  if (!InRange(m, 0, kMaxZoomObjects)) return 0;
  size_t channelsAt = zoomCountAt + 4 + static_cast<size_t>(m) * kZoomSize;
  // The same step with the zoom objects added brings the channel count and both variable counts
  // inside the data.
  if (size < FileSize(static_cast<uint64_t>(n), static_cast<uint64_t>(m), 0, 0)) return 0;
  if (GetInt(data + channelsAt) != kChannels) return 0;
  size_t countsAt = channelsAt + kChannelBlockSize + weather_record_layout::kSize;
  uint32_t a = little_endian::GetU32(data + countsAt);
  uint32_t b = little_endian::GetU32(data + countsAt + 4);
  // a and b have no limit of their own. This exact match bounds them by the real size, so the
  // reserves below cannot ask for more records than the file holds, and it refuses extra bytes at
  // the end.
  if (FileSize(static_cast<uint64_t>(n), static_cast<uint64_t>(m), a, b) != size) return 0;

  // Everything is read into this scratch copy, so any return of 0 below leaves out as it was.
  auto c = std::make_unique<SaveFileContents>();
  std::memcpy(c->thumbnail, data, kThumbnailSize);
  save_record_layout::ReadDate(data + kDate, &c->date);
  std::memcpy(c->caption, data + kCaption, kCaptionSize);
  std::memcpy(c->scriptName, data + kScriptName, kScriptNameSize);
  std::memcpy(c->sceneTitle, data + kSceneTitle, kSceneTitleSize);
  if (!Terminated(c->caption, kCaptionSize) || !Terminated(c->scriptName, kScriptNameSize) ||
      !Terminated(c->sceneTitle, kSceneTitleSize))
    return 0;
  c->tarotResult = GetInt(data + kTarotResult);
  c->scriptPosition = GetInt(data + kScriptPosition);
  if (c->scriptPosition < 0) return 0;
  c->reserved[0] = GetInt(data + kReserved);
  c->reserved[1] = GetInt(data + kReserved + 4);
  c->stack.top = GetInt(data + kStack);
  for (int i = 0; i < JumpStack::kCapacity; ++i) c->stack.position[i] = GetInt(data + kStack + 4 + 4 * i);
  std::memcpy(c->stack.scriptName, data + kStack + 4 + 4 * JumpStack::kCapacity, sizeof c->stack.scriptName);
  // The names and positions are checked together with top, so this has to wait until the whole
  // stack is read.
  if (!StackInRange(c->stack)) return 0;
  choice_record_layout::ReadChoice(data + kChoice, &c->choice);
  choice_record_layout::ReadMask(data + kMask, &c->mask);
  choice_record_layout::ReadZap(data + kZap, &c->zap);
  if (!ChoicesInRange(*c)) return 0;
  c->currentWindow = GetInt(data + kCurrentWindow);
  c->windowType = GetInt(data + kWindowType);
  if (!InRange(c->currentWindow, 0, kWindows - 1) || !InRange(c->windowType, 0, 1)) return 0;
  for (int w = 0; w < kWindows; ++w) {
    if (!ReadTextState(data + kWindowStates + w * window_text_state_layout::kSize, &c->windows[w])) return 0;
  }
  if (!ReadTextState(data + kChoiceText, &c->choiceText)) return 0;

  // The second walk starts behind the image count, which is already in n, and later steps over the
  // other counts in the same way.
  size_t at = kImageCount + 4;
  c->images.resize(static_cast<size_t>(n));
  for (ImageObjectSave& s : c->images) {
    // An image record can be refused by its own reader, which ends the decoding; a zoom record is
    // taken as it is.
    if (!image_object_record_layout::Read(data + at, &s)) return 0;
    at += kImageSize;
  }
  at += 4;
  c->zooms.reserve(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i, at += kZoomSize) c->zooms.push_back(ReadZoom(data + at));
  // Steps over the channel count, which was compared with kChannels above.
  at += 4;
  for (int i = 0; i < kChannels; ++i, at += save_record_layout::kChannelSize) {
    save_record_layout::ReadChannel(data + at, &c->channels[i]);
    if (!Terminated(c->channels[i].file, sizeof c->channels[i].file)) return 0;
  }
  weather_record_layout::Read(data + at, &c->weather);
  // The extra 8 bytes are the two variable counts, already held in a and b.
  at += weather_record_layout::kSize + 8;
  c->numbers.reserve(a);
  for (uint32_t i = 0; i < a; ++i, at += kNumberSize) c->numbers.push_back(variable_records::ReadNumber(data + at));
  c->strings.reserve(b);
  for (uint32_t i = 0; i < b; ++i, at += kStringSize) c->strings.push_back(variable_records::ReadString(data + at));
  c->systemIcon = GetInt(data + at);
  c->saveRequest = GetInt(data + at + 4);
  at += 8;
  save_record_layout::ReadMovie(data + at, &c->movie);
  at += save_record_layout::kMovieSize;
  if (!Terminated(c->movie.overlay, sizeof c->movie.overlay)) return 0;
  // The movie's name becomes a path the movie layer opens and writes beside: only a file
  // directly in the movie folder is taken.
  if (!Terminated(c->movie.file, sizeof c->movie.file)) return 0;
  // An empty name is let through first, because IsMovieFileName gives 0 for it and a save without
  // a movie would be refused.
  if (c->movie.file[0] != '\0' && !IsMovieFileName(c->movie.file, sizeof c->movie.file)) return 0;
  std::memcpy(c->facePicture, data + at, kFaceNameSize);
  if (!Terminated(c->facePicture, kFaceNameSize)) return 0;

  // The only place where out changes, reached after the last check.
  out = std::move(*c);
  return 1;
}

// Gives 0 for a null path, otherwise the result of WriteReplacing. The bytes are complete in
// memory before the file is touched.
int Write(const char* path, const SaveFileContents& contents) {
  if (!path) return 0;
  std::vector<BYTE> bytes = Encode(contents);
  return stored_file::WriteReplacing(path, bytes.data(), bytes.size());
}

// A null path, a file that cannot be read and contents that Decode refuses all give 0, with out
// unchanged.
int Read(const char* path, SaveFileContents& out) {
  if (!path) return 0;
  std::vector<BYTE> bytes;
  if (!stored_file::ReadWhole(path, bytes)) return 0;
  return Decode(bytes.data(), bytes.size(), out);
}

}  // namespace save_file
