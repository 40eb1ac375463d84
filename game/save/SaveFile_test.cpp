/*
 * Holds the encoder and the decoder each against the same small save, written down twice: once as
 * filled structures and once as bytes at fixed offsets. An error the two functions share therefore
 * still shows, which a round trip alone would miss. The refusal and edge tests start from those
 * bytes, change them in one case at a time and decode the copy. The file tests write into a
 * temporary folder of their own and compare raw bytes, so the structures need no comparison
 * operator.
 */
#include "game/save/SaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/util/StoredFile.h"
#include "game/save/LittleEndian.h"
#include "platform/base/Cp932.h"
#include "scene/effect/WeatherRecordLayout.h"
#include "scene/message/WindowTextStateLayout.h"
#include "scene/object/EyeRecordLayout.h"
#include "scene/object/FilterRecordLayout.h"
#include "scene/object/LittleEndian.h"
#include "scene/object/RotationRecordLayout.h"
#include "scene/object/ScrollRecordLayout.h"
#include "scene/object/ZoomObjectRecordLayout.h"

namespace {

using save_file::SaveFileContents;

const char* Sj(const char* s) { return s; }

// Overwrites four bytes in place and checks no bounds, so a caller that also shortens the buffer
// must do that afterwards. Negative values go in as two's complement: -1 becomes four FF bytes.
void Put(std::vector<BYTE>& bytes, size_t at, int v) { little_endian::PutInt(bytes.data() + at, v); }
// Copies the text without its terminator and relies on zeros already standing behind it. Over an
// existing name the new text must be at least as long, or the old tail remains: ".." put over
// "op.mpg" would read "...mpg".
void PutText(std::vector<BYTE>& bytes, size_t at, const char* text) {
  std::memcpy(bytes.data() + at, text, std::strlen(text));
}
// Clears the whole field first, because the encoded file is compared byte for byte with a
// zero-filled buffer and leftovers behind the terminator would count as differences. The width
// comes from the array type, so a plain pointer does not compile here.
template <size_t N>
void Copy(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  // Stopping at N - 1 leaves the last byte zero, so a text that is too long is cut but stays
  // terminated.
  std::strncpy(field, text, N - 1);
}

// One of everything counted, each field given a value of its own.
std::unique_ptr<SaveFileContents> SmallSave() {
  // On the heap because the structure is large: the thumbnail alone takes 32400 bytes.
  auto c = std::make_unique<SaveFileContents>();
  // The cast keeps the value modulo 256, so byte 37 holds 259 - 256 = 3. Neighbouring bytes always
  // differ, which makes a block shifted by one byte show up at once.
  for (size_t i = 0; i < save_file::kThumbnailSize; ++i) c->thumbnail[i] = static_cast<BYTE>(i * 7);
  // Filled by position, so this depends on the order of SaveDate's members. The decoding test ties
  // the fourth value to day and the sixth to yearSince1900.
  c->date = {5, 4, 3, 19, 11, 126, 6, 352, 0};
  Copy(c->caption, "No.001 test");
  Copy(c->scriptName, "main.txt");
  Copy(c->sceneTitle, Sj(u8"序章"_sj));
  c->tarotResult = 2;
  c->scriptPosition = 1234;
  c->reserved[0] = 7;
  c->reserved[1] = 8;
  // The top is a count of used entries, not the index of the last one: 2 goes with entries 0 and
  // 1.
  c->stack.top = 2;
  c->stack.position[0] = 10;
  c->stack.position[1] = 20;
  Copy(c->stack.scriptName[0], "a.txt");
  Copy(c->stack.scriptName[1], "b.txt");
  c->choice.active = 1;
  c->choice.cursor = 1;
  c->choice.entries[0].active = 1;
  Copy(c->choice.entries[0].text, "left");
  Copy(c->choice.entries[0].label, "L1");
  Copy(c->mask.hitPicture, "hit.bmp");
  c->mask.entries[0].x = 33;
  c->mask.entries[0].red = 200;
  c->mask.active = 1;
  c->zap.active = 1;
  c->zap.entries[0].pictureRow = 3;
  c->zap.entries[0].shown = 1;
  c->currentWindow = 1;
  c->windowType = 1;
  Copy(c->windows[0].speaker, "Ann");
  // Fields not set here keep the record's own defaults, and the expected bytes must carry the same
  // ones. That is why the byte version writes default filter, rotation, scroll and eye records
  // instead of leaving zeros.
  ImageObjectSave image;
  Copy(image.pictureName, "bg.bmp");
  image.zoomRate = 100;
  image.visible = 1;
  image.exists = 1;
  image.x = -40;
  image.y = 60;
  image.priority = 3;
  c->images.push_back(image);
  save_file::ZoomObjectSave zoom;
  zoom.exists = 1;
  zoom.visible = 1;
  zoom.dstX = 580, zoom.dstY = 430, zoom.dstW = 200, zoom.dstH = 150;
  zoom.srcW = 800, zoom.srcH = 600;
  c->zooms.push_back(zoom);
  Copy(c->channels[3].file, "bgm01.ogg");
  c->channels[3].playing = 1;
  c->channels[3].volume = -500;
  c->channels[3].pan = 20;
  c->weather.rain.on = 1;
  // The braces zero the fields that are not named below. The expected bytes depend on it: the int
  // at 126972, between value and maximum, is left at zero there.
  NumberVariable number{};
  number.row = 4;
  Copy(number.name, "score");
  number.value = 9;
  number.maximum = 99;
  c->numbers.push_back(number);
  StringVariable text{};
  text.row = 5;
  Copy(text.name, "DATE");
  Copy(text.value, "12/19");
  c->strings.push_back(text);
  c->systemIcon = 1;
  c->saveRequest = 1;
  c->movie.loop = 1;
  Copy(c->movie.file, "op.mpg");
  Copy(c->movie.overlay, "frame.bmp");
  Copy(c->facePicture, "face01.bmp");
  return c;
}

// SmallSave's file, put together from the block table's offsets rather than by the encoder.
std::vector<BYTE> SmallSaveBytes() {
  std::vector<BYTE> b(127612, 0);
  for (size_t i = 0; i < 32400; ++i) b[i] = static_cast<BYTE>(i * 7);
  const int date[9] = {5, 4, 3, 19, 11, 126, 6, 352, 0};
  for (int i = 0; i < 9; ++i) Put(b, 32400 + 4 * i, date[i]);
  PutText(b, 32436, "No.001 test");
  PutText(b, 32836, "main.txt");
  PutText(b, 32868, Sj(u8"序章"_sj));
  Put(b, 32932, 2);
  Put(b, 32936, 1234);
  Put(b, 32940, 7);
  Put(b, 32944, 8);
  Put(b, 32948, 2);
  Put(b, 32952, 10);
  Put(b, 32956, 20);
  // The names start behind the top and 100 positions: 32948 + 4 + 400 = 33352. Each is 32 bytes
  // wide, so the second is at 33384.
  PutText(b, 33352, "a.txt");
  PutText(b, 33384, "b.txt");
  Put(b, 36552, 1);
  Put(b, 36556, 1);
  Put(b, 36560, 1);
  PutText(b, 36572, "left");
  PutText(b, 36668, "L1");
  PutText(b, 37248, "hit.bmp");
  // The mask block opens with a 32-byte picture name, so its first entry is at 37280 and x lies 32
  // bytes into it. The colour below is a single byte, hence the direct store instead of Put.
  Put(b, 37312, 33);
  b[37320] = 200;
  // The mask block keeps its active flag behind the entries: 32 + 10 x 140 = 1432, and 37248 +
  // 1432 = 38680. The choice and timed-choice blocks have theirs in front.
  Put(b, 38680, 1);
  Put(b, 38684, 1);
  Put(b, 38688, 3);
  Put(b, 38788, 1);
  Put(b, 39000, 1);
  Put(b, 39004, 1);
  PutText(b, 39008 + 21136, "Ann");
  Put(b, 124048, 1);
  const size_t image = 124052;
  PutText(b, image, "bg.bmp");
  Put(b, image + 520, 100);
  // The inner bytes of the nested records come from their own layout writers. What this function
  // states independently is where they start: 524, 836, 884 and 924 within the image object.
  filter_record_layout::Write(FilterRecord{}, b.data() + image + 524);
  Put(b, image + 812, 1);
  Put(b, image + 816, 1);
  Put(b, image + 824, -40);
  Put(b, image + 828, 60);
  Put(b, image + 832, 3);
  rotation_record_layout::Write(RotationRecord{}, b.data() + image + 836);
  scroll_record_layout::Write(ScrollRecord{}, b.data() + image + 884);
  eye_record_layout::Write(EyeRecord{}, b.data() + image + 924);
  Put(b, 125248, 1);
  const size_t zoom = 125252;
  filter_record_layout::Write(FilterRecord{}, b.data() + zoom);
  Put(b, zoom + 288, 1);
  Put(b, zoom + 292, 1);
  // Destination rectangle first, then source, each as x, y, width and height. The two zeros are
  // srcX and srcY, which SmallSave leaves at their defaults.
  const int rects[8] = {580, 430, 200, 150, 0, 0, 800, 600};
  for (int i = 0; i < 8; ++i) Put(b, zoom + 296 + 4 * i, rects[i]);
  Put(b, 125580, 20);
  // The channels follow their count at 125580, 64 bytes apiece, so channel 3 is at 125584 + 192 =
  // 125776.
  const size_t channel = 125584 + 3 * 64;
  PutText(b, channel, "bgm01.ogg");
  Put(b, channel + 32, 1);
  Put(b, channel + 56, -500);
  Put(b, channel + 60, 20);
  // Only the leading 1, rain.on, is set by SmallSave. The other values are WeatherRecord's
  // defaults, so changing a default there means changing this row too.
  const int weather[15] = {1, 100, 0, 0, 5, 0, 1000, 0, 0, 5, 0, 300, 5, 10, 10};
  for (int i = 0; i < 15; ++i) Put(b, 126864 + 4 * i, weather[i]);
  Put(b, 126924, 1);
  Put(b, 126928, 1);
  Put(b, 126932, 4);
  PutText(b, 126936, "score");
  Put(b, 126968, 9);
  Put(b, 126976, 99);
  Put(b, 126980, 5);
  PutText(b, 126984, "DATE");
  PutText(b, 127016, "12/19");
  Put(b, 127272, 1);
  Put(b, 127276, 1);
  Put(b, 127280, 1);
  PutText(b, 127288, "op.mpg");
  PutText(b, 127320, "frame.bmp");
  PutText(b, 127352, "face01.bmp");
  return b;
}

// Text, objects and sounds everywhere a full scene has them.
std::unique_ptr<SaveFileContents> BusySave() {
  // Starts from the small save and multiplies its records, so single values such as the date stay
  // the same. With 10 images, 5 zooms, 400 numbers and 100 strings the file takes 139348 + 19200 +
  // 29200 = 187748 bytes.
  auto c = SmallSave();
  const char* kana = Sj(u8"あ"_sj);
  for (WindowTextState* w : {&c->windows[0], &c->windows[1], &c->windows[2], &c->choiceText}) {
    w->count = 300;
    for (int i = 0; i < 300; ++i) {
      // The character is two bytes in CP932, and just those are copied, without a terminator.
      std::memcpy(w->cells[i].character, kana, 2);
      w->cells[i].size = 24;
      w->cells[i].x = 24 * (i % 20);
      w->cells[i].line = i / 20;
      w->cells[i].fade = 10;
    }
    w->rubyCount = 3;
    w->revealIndex = 300;
  }
  c->images.resize(10, c->images[0]);
  for (int i = 0; i < 10; ++i) {
    c->images[i].priority = i;
    c->images[i].rotation.mode = 2;
    c->images[i].rotation.angle = 12.5 * i;
  }
  c->zooms.resize(5, c->zooms[0]);
  for (int i = 0; i < save_file::kChannels; ++i) Copy(c->channels[i].file, ("se" + std::to_string(i) + ".ogg").c_str());
  c->numbers.resize(400, c->numbers[0]);
  c->strings.resize(100, c->strings[0]);
  return c;
}

// Ten images and five zooms add 11960 + 1640 = 13600 to the fixed 125748. In the last check,
// 32-bit arithmetic would give 125748 - 340 = 125408, a believable file size, so a damaged count
// could pass the size test.
TEST(SaveFile, SizeIsTheFixedPartAndTheCountedRecords) {
  EXPECT_EQ(save_file::FileSize(0, 0, 0, 0), 125748u);
  EXPECT_EQ(save_file::FileSize(10, 5, 0, 0), 139348u);
  EXPECT_EQ(save_file::FileSize(10, 5, 3, 2), 139348u + 3 * 48 + 2 * 292);
  EXPECT_EQ(save_file::FileSize(1, 1, 1, 1), 127612u);
  // Counts from a file near 2^32 must not wrap into a small size.
  EXPECT_GT(save_file::FileSize(0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(SaveFile, EncodesEveryBlockAtItsOffset) {
  std::vector<BYTE> encoded = save_file::Encode(*SmallSave());
  std::vector<BYTE> expected = SmallSaveBytes();
  // The sizes must agree before the loop, which indexes both buffers by the expected length.
  // Comparing byte by byte then reports the offset of the first difference, which can be looked up
  // in the block table.
  ASSERT_EQ(encoded.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(encoded[i], expected[i]) << "first difference at byte " << i;
  }
}

TEST(SaveFile, DecodesTheHandBuiltFile) {
  std::vector<BYTE> bytes = SmallSaveBytes();
  auto c = std::make_unique<SaveFileContents>();
  ASSERT_EQ(save_file::Decode(bytes.data(), bytes.size(), *c), 1);
  EXPECT_EQ(c->date.day, 19);
  EXPECT_EQ(c->date.yearSince1900, 126);
  EXPECT_STREQ(c->caption, "No.001 test");
  EXPECT_EQ(c->stack.top, 2);
  EXPECT_STREQ(c->stack.scriptName[1], "b.txt");
  EXPECT_EQ(c->zap.entries[0].pictureRow, 3);
  EXPECT_STREQ(c->windows[0].speaker, "Ann");
  ASSERT_EQ(c->images.size(), 1u);
  EXPECT_EQ(c->images[0].x, -40);
  ASSERT_EQ(c->zooms.size(), 1u);
  EXPECT_EQ(c->zooms[0].srcH, 600);
  EXPECT_EQ(c->channels[3].pan, 20);
  ASSERT_EQ(c->strings.size(), 1u);
  EXPECT_STREQ(c->strings[0].value, "12/19");
  EXPECT_STREQ(c->movie.file, "op.mpg");
  EXPECT_STREQ(c->facePicture, "face01.bmp");
}

// Comparing the second encoding with the first covers the fields that the decoding test does not
// name one by one. It cannot see a field that both directions leave out or misplace alike; the
// fixed-offset tests are there for that.
TEST(SaveFile, DecodeThenEncodeGivesTheSameBytes) {
  for (auto make : {SmallSave, BusySave}) {
    std::vector<BYTE> first = save_file::Encode(*make());
    auto c = std::make_unique<SaveFileContents>();
    ASSERT_EQ(save_file::Decode(first.data(), first.size(), *c), 1);
    EXPECT_EQ(save_file::Encode(*c), first);
  }
}

// One change to a valid file, with a name for the failure message. The function gets the vector
// itself and not just its bytes, so it can alter the length as well. The edge test uses the same
// type for changes that must be accepted.
struct Damage {
  const char* what;
  std::function<void(std::vector<BYTE>&)> apply;
};

// With n equal to the field's width this removes the terminator, so the text would run on into the
// next field.
void Fill(std::vector<BYTE>& b, size_t at, size_t n) { std::memset(b.data() + at, 'a', n); }
void PutDouble(std::vector<BYTE>& b, size_t at, double v) { le::PutF64(b.data() + at, v); }

// Covers lengths, counts, indexes and names, one case at a time. Counts are tried both beyond
// their limit and within it but at odds with the size: an image count of 2 asks for 1196 bytes
// that are not there. Names are checked in unused slots too: stack name 99 must be terminated
// although the top is 2.
TEST(SaveFile, DamagedFilesAreRefusedWhole) {
  // SmallSave: one image object, one zoom object, one number and one string variable.
  const size_t image = 124052, zoomCount = 125248, channels = 125580, counts = 126924, movie = 127280;
  const std::vector<Damage> cases = {
      {"truncated by one byte", [](auto& b) { b.pop_back(); }},
      {"truncated to the fixed part", [](auto& b) { b.resize(125748); }},
      {"one byte too many", [](auto& b) { b.push_back(0); }},
      {"empty", [](auto& b) { b.clear(); }},
      {"image count above the limit", [](auto& b) { Put(b, 124048, 101); }},
      {"negative image count", [](auto& b) { Put(b, 124048, -1); }},
      {"image count not matching the size", [](auto& b) { Put(b, 124048, 2); }},
      {"zoom count above the limit", [&](auto& b) { Put(b, zoomCount, 21); }},
      {"zoom count not matching the size", [&](auto& b) { Put(b, zoomCount, 0); }},
      {"channel count 19", [&](auto& b) { Put(b, channels, 19); }},
      {"channel count 21", [&](auto& b) { Put(b, channels, 21); }},
      {"number count near 2^32", [&](auto& b) { Put(b, counts, -1); }},
      {"string count off by one", [&](auto& b) { Put(b, counts + 4, 2); }},
      {"stack top above 100", [](auto& b) { Put(b, 32948, 101); }},
      {"negative stack top", [](auto& b) { Put(b, 32948, -1); }},
      {"negative return position", [](auto& b) { Put(b, 32956, -5); }},
      {"negative script position", [](auto& b) { Put(b, 32936, -1); }},
      {"current window 3", [](auto& b) { Put(b, 39000, 3); }},
      {"window type 2", [](auto& b) { Put(b, 39004, 2); }},
      {"choice cursor 4", [](auto& b) { Put(b, 36556, 4); }},
      {"choice cursor -2", [](auto& b) { Put(b, 36556, -2); }},
      {"cell count 401 in window 1", [](auto& b) { Put(b, 39008 + 21260 + 14400, 401); }},
      {"negative cell count in window 2", [](auto& b) { Put(b, 39008 + 2 * 21260 + 14400, -1); }},
      {"ruby count 21 in the choice text", [](auto& b) { Put(b, 102788 + 15688, 21); }},
      {"reveal index 401", [](auto& b) { Put(b, 39008 + 21168, 401); }},
      {"unterminated speaker", [](auto& b) { Fill(b, 39008 + 21136, 32); }},
      {"zap row 6", [](auto& b) { Put(b, 38688, 6); }},
      {"zap row -2", [](auto& b) { Put(b, 38688 + 2 * 104, -2); }},
      {"unterminated caption", [](auto& b) { Fill(b, 32436, 400); }},
      {"unterminated script name", [](auto& b) { Fill(b, 32836, 32); }},
      {"unterminated scene title", [](auto& b) { Fill(b, 32868, 64); }},
      {"unterminated stack name past the top", [](auto& b) { Fill(b, 32948 + 404 + 99 * 32, 32); }},
      {"unterminated choice text", [](auto& b) { Fill(b, 36560 + 3 * 172 + 12, 64); }},
      {"unterminated mask picture", [](auto& b) { Fill(b, 37248, 32); }},
      {"unterminated mask label", [](auto& b) { Fill(b, 37248 + 32 + 9 * 140 + 75, 64); }},
      {"unterminated zap label", [](auto& b) { Fill(b, 38688 + 36, 64); }},
      {"unterminated sound file", [&](auto& b) { Fill(b, channels + 4 + 19 * 64, 32); }},
      {"unterminated movie file", [&](auto& b) { Fill(b, movie + 8, 32); }},
      {"unterminated overlay", [&](auto& b) { Fill(b, movie + 40, 32); }},
      {"unterminated face picture", [&](auto& b) { Fill(b, movie + 72, 260); }},
      {"movie climbing out of its folder", [&](auto& b) { PutText(b, movie + 8, "../save/x.mpg"); }},
      {"movie in a sub-folder", [&](auto& b) { PutText(b, movie + 8, "sub/op.mpg"); }},
      {"movie behind a backslash", [&](auto& b) { PutText(b, movie + 8, "..\\op.mpg"); }},
      {"movie with a drive", [&](auto& b) { PutText(b, movie + 8, "c:op.mpg"); }},
      {"movie named ..", [&](auto& b) { std::memcpy(b.data() + movie + 8, "..\0\0\0\0", 6); }},
      {"rotation angle not a number",
       [&](auto& b) { PutDouble(b, image + 836 + 32, std::numeric_limits<double>::quiet_NaN()); }},
  };
  const std::vector<BYTE> good = SmallSaveBytes();
  // The unchanged bytes must decode first. Otherwise a flaw in the base file would make the cases
  // below pass for the wrong reason.
  auto control = std::make_unique<SaveFileContents>();
  ASSERT_EQ(save_file::Decode(good.data(), good.size(), *control), 1);
  for (const Damage& d : cases) {
    std::vector<BYTE> bytes = good;
    d.apply(bytes);
    auto out = std::make_unique<SaveFileContents>();
    // Marks that differ from what the file holds, a tarot result of 2 and one image. A decoder
    // that filled the output while still checking would overwrite them before it refused.
    out->tarotResult = 12345;
    out->images.resize(3);
    EXPECT_EQ(save_file::Decode(bytes.data(), bytes.size(), *out), 0) << d.what;
    EXPECT_EQ(out->tarotResult, 12345) << d.what;
    EXPECT_EQ(out->images.size(), 3u) << d.what;
  }
}

// Counterpart of the refusal test: the last accepted value on a side where one step further is
// refused, such as stack top 100 against 101 or zap row 5 against 6. An empty movie file is
// accepted in a record, although both name checks answer 0 for an empty name.
TEST(SaveFile, AcceptsTheEdgesOfEveryRange) {
  const std::vector<Damage> cases = {
      {"stack full", [](auto& b) { Put(b, 32948, 100); }},
      {"no choice hovered", [](auto& b) { Put(b, 36556, -1); }},
      {"last choice hovered", [](auto& b) { Put(b, 36556, 3); }},
      {"window 2 of type 0", [](auto& b) { Put(b, 39000, 2), Put(b, 39004, 0); }},
      {"full window", [](auto& b) { Put(b, 39008 + 14400, 400), Put(b, 39008 + 21168, 400); }},
      {"zap rows -1 and 5", [](auto& b) { Put(b, 38688, -1), Put(b, 38688 + 104, 5); }},
      {"no movie", [](auto& b) { std::memset(b.data() + 127288, 0, 32); }},
      // The movie command records the file with its folder.
      {"movie in its folder", [](auto& b) { PutText(b, 127288, "movie\\op.mpg"); }},
      {"movie in its folder, other case and slash", [](auto& b) { PutText(b, 127288, "Movie/op.mpg"); }},
  };
  const std::vector<BYTE> good = SmallSaveBytes();
  for (const Damage& d : cases) {
    std::vector<BYTE> bytes = good;
    d.apply(bytes);
    auto out = std::make_unique<SaveFileContents>();
    EXPECT_EQ(save_file::Decode(bytes.data(), bytes.size(), *out), 1) << d.what;
  }
  // The largest object arrays a file may hold.
  auto c = SmallSave();
  c->images.resize(save_file::kMaxImageObjects, c->images[0]);
  c->zooms.resize(save_file::kMaxZoomObjects, c->zooms[0]);
  std::vector<BYTE> full = save_file::Encode(*c);
  // Literal counts instead of the constants, so raising a limit makes this test fail until it is
  // looked at. The size is 125748 + 119600 + 6560 + 48 + 292 = 252248.
  EXPECT_EQ(full.size(), save_file::FileSize(100, 20, 1, 1));
  auto out = std::make_unique<SaveFileContents>();
  ASSERT_EQ(save_file::Decode(full.data(), full.size(), *out), 1);
  EXPECT_EQ(out->images.size(), 100u);
  EXPECT_EQ(out->zooms.size(), 20u);
}

// Dots are refused only when they are the whole name: "..op.mpg" is an ordinary file name and
// passes, while ".." does not.
TEST(SaveFile, MovieNamesMustBeBareFileNames) {
  struct Case {
    const char* name;
    int bare;
  } cases[] = {{"op.mpg", 1}, {"..op.mpg", 1}, {".", 0}, {"..", 0}, {"", 0},
               {"../op.mpg", 0}, {"a/b.mpg", 0}, {"a\\b.mpg", 0}, {"d:x.mpg", 0}, {"/etc/x", 0}};
  for (const Case& c : cases) {
    char field[32] = {};
    std::strncpy(field, c.name, sizeof field - 1);
    EXPECT_EQ(save_file::IsBareMovieName(field, sizeof field), c.bare) << c.name;
  }
  // No zero anywhere in the 32 bytes: the check has to stop at the field size and answer 0, not
  // read on.
  char full[32];
  std::memset(full, 'a', sizeof full);
  EXPECT_EQ(save_file::IsBareMovieName(full, sizeof full), 0);
}

// Behind the folder prefix the rest must itself be a bare name. "movie\" leaves nothing,
// "movie/sub/op.mpg" leaves another folder, and "movies\op.mpg" has no such prefix, so its
// separator rules it out.
TEST(SaveFile, MovieFilesAreBareNamesOrBareNamesInTheMovieFolder) {
  struct Case {
    const char* name;
    int accepted;
  } cases[] = {{"op.mpg", 1},          {"movie\\op.mpg", 1},   {"MOVIE/op.mpg", 1},      {"movie\\", 0},
               {"movie\\..", 0},      {"movie\\..\\x.mpg", 0}, {"movie/sub/op.mpg", 0}, {"movies\\op.mpg", 0},
               {"save\\op.mpg", 0},   {"movie:op.mpg", 0},     {"../movie/op.mpg", 0},  {"", 0}};
  for (const Case& c : cases) {
    char field[32] = {};
    std::strncpy(field, c.name, sizeof field - 1);
    EXPECT_EQ(save_file::IsMovieFileName(field, sizeof field), c.accepted) << c.name;
  }
  // A valid prefix does not make up for a missing terminator.
  char full[32];
  std::memcpy(full, "movie\\", 6);
  std::memset(full + 6, 'a', sizeof full - 6);
  EXPECT_EQ(save_file::IsMovieFileName(full, sizeof full), 0);
}

class SaveFileWrite : public ::testing::Test {
 protected:
  // create_directory answers false when the folder already exists, and then another number is
  // drawn, so two runs do not share a folder. Other failures throw and end the loop.
  void SetUp() override {
    std::random_device random;
    do {
      m_folder = std::filesystem::temp_directory_path() / ("save-file-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(m_folder));
  }
  // The error_code form does not throw, so a failed clean-up does not fail the test. Removal is
  // recursive because one test leaves a folder inside.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  std::string Path(const char* name) const { return (m_folder / name).string(); }
  std::filesystem::path m_folder;
};

TEST_F(SaveFileWrite, WritesAndReadsBackTheFile) {
  auto c = BusySave();
  std::string path = Path("save3.sav");
  ASSERT_EQ(save_file::Write(path.c_str(), *c), 1);
  // The stored bytes are read without the decoder first, so a fault in Write is told apart from
  // one in Read.
  std::vector<BYTE> stored;
  ASSERT_EQ(stored_file::ReadWhole(path.c_str(), stored), 1);
  EXPECT_EQ(stored, save_file::Encode(*c));
  auto back = std::make_unique<SaveFileContents>();
  ASSERT_EQ(save_file::Read(path.c_str(), *back), 1);
  EXPECT_EQ(save_file::Encode(*back), stored);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// Two ways to fail: the temporary name cannot be opened as a file, and the target's folder does
// not exist. The new contents differ from the old in size, so even a partial overwrite would show
// in the comparison.
TEST_F(SaveFileWrite, AFailedWriteAnswersZeroAndKeepsTheOldFile) {
  std::string path = Path("save5.sav");
  auto old = SmallSave();
  ASSERT_EQ(save_file::Write(path.c_str(), *old), 1);
  std::vector<BYTE> before = save_file::Encode(*old);
  // The temporary name taken by a folder: the write cannot start, whoever runs the test.
  ASSERT_TRUE(std::filesystem::create_directory(path + ".tmp"));
  auto newer = BusySave();
  EXPECT_EQ(save_file::Write(path.c_str(), *newer), 0);
  std::vector<BYTE> after;
  ASSERT_EQ(stored_file::ReadWhole(path.c_str(), after), 1);
  EXPECT_EQ(after, before);
  EXPECT_EQ(save_file::Write(Path("missing/save1.sav").c_str(), *newer), 0);
}

TEST_F(SaveFileWrite, ACrashBetweenWritingAndRenamingLeavesTheOldFileAndTheNextSaveGoesThrough) {
  std::string path = Path("save6.sav");
  auto old = SmallSave();
  ASSERT_EQ(save_file::Write(path.c_str(), *old), 1);
  const std::vector<BYTE> before = save_file::Encode(*old);
  // What a crash after the temporary file was written whole and before the rename leaves: the
  // new bytes under the temporary name (here cut short, as a crash during the write would).
  auto newer = BusySave();
  std::vector<BYTE> written = save_file::Encode(*newer);
  written.resize(written.size() / 2);
  {
    // The inner scope closes the stream, which puts the bytes on disk before the file is read and
    // saved again below.
    std::ofstream tmp(path + ".tmp", std::ios::binary);
    tmp.write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
  }
  auto read = std::make_unique<SaveFileContents>();
  ASSERT_EQ(save_file::Read(path.c_str(), *read), 1);
  EXPECT_EQ(save_file::Encode(*read), before);
  // The leftover does not block the next save, which replaces both.
  ASSERT_EQ(save_file::Write(path.c_str(), *newer), 1);
  std::vector<BYTE> after;
  ASSERT_EQ(stored_file::ReadWhole(path.c_str(), after), 1);
  EXPECT_EQ(after, save_file::Encode(*newer));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// Uses one output for both failures, a file that can be read but not decoded and one that is
// absent, so the 77 has to survive both.
TEST_F(SaveFileWrite, ADamagedOrMissingFileReadsAsNothing) {
  std::string path = Path("save9.sav");
  std::vector<BYTE> bytes = SmallSaveBytes();
  // Offset 39000 is the current window, which must be 0 to 2.
  Put(bytes, 39000, 7);
  // Stores the raw bytes directly, since the damage is made in the encoded form.
  ASSERT_EQ(stored_file::WriteReplacing(path.c_str(), bytes.data(), bytes.size()), 1);
  auto out = std::make_unique<SaveFileContents>();
  out->tarotResult = 77;
  EXPECT_EQ(save_file::Read(path.c_str(), *out), 0);
  EXPECT_EQ(save_file::Read(Path("none.sav").c_str(), *out), 0);
  EXPECT_EQ(out->tarotResult, 77);
}

}  // namespace

namespace {

// The fuzz corpus's seed of the smallest valid save, made apart from the encoder: it must
// stay a file the reader takes, or the fuzzer starts from nothing but refusals.
TEST(SaveFile, TheSmallestValidSaveHasNoObjectsNoVariablesAndTwentyChannels) {
  // Read from the source tree, so the test fails when that file is moved or removed.
  std::string path = std::string(CORVINWICK_SOURCE_DIR) + "/fuzz/corpus/save_file/valid-empty.sav";
  std::vector<BYTE> bytes;
  ASSERT_EQ(stored_file::ReadWhole(path.c_str(), bytes), 1);
  EXPECT_EQ(bytes.size(), save_file::FileSize(0, 0, 0, 0));
  auto c = std::make_unique<SaveFileContents>();
  ASSERT_EQ(save_file::Decode(bytes.data(), bytes.size(), *c), 1);
  EXPECT_TRUE(c->images.empty());
  EXPECT_TRUE(c->numbers.empty());
  // A non-zero weather value shows that the seed carries real settings and is not merely a
  // zero-filled file of the right length.
  EXPECT_EQ(c->weather.snow.power, 1000);
  EXPECT_EQ(save_file::Encode(*c), bytes);
}

}  // namespace
