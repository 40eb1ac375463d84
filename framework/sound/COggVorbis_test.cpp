/*
 * Checks the decoding of in-memory Ogg Vorbis data sample by sample. Test sounds are made on the
 * spot by external tools, and a test that gets no file skips itself. The expected PCM comes from
 * another decoder, from vorbisfile driven directly over the same bytes, or from one single read of
 * the whole sound. The tests then vary how the PCM is asked for: request size, looping, reading
 * past the end, chained and damaged streams. The last one calls the memory callbacks by hand.
 */
#include "framework/sound/COggVorbis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/testing/SoundTestData.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"

namespace {

using sound_test::ReadBytes;

// A missing tool shows as an empty vector, which NEED turns into a skip instead of a failure.
std::vector<BYTE> OggFile(int seconds) {
  std::filesystem::path p = sound_test::Ogg(seconds);
  return p.empty() ? std::vector<BYTE>{} : ReadBytes(p);
}

// The whole sound through one decoder, as the static buffers decode it.
std::vector<int16_t> DecodeWhole(const std::vector<BYTE>& file) {
  // One read asks for exactly the announced length without looping. A stream that decodes to less
  // than it announces would therefore show up as zeros at the tail, not as a shorter result.
  COggVorbis ogg;
  if (ogg.Open(file.data(), static_cast<DWORD>(file.size())) != 0) return {};
  std::vector<BYTE> pcm(ogg.GetPcmSize());
  ogg.Read(pcm.data(), static_cast<DWORD>(pcm.size()), 0);
  return sound_test::ToSamples(pcm.data(), pcm.size());
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: it has to
// be the test body itself that is left.
#define NEED(file)                                                          \
  if ((file).empty()) GTEST_SKIP() << "sox or oggenc is missing: no test Ogg Vorbis file"

// Open and OpenCopy number one refusal differently: garbage behind a good signature is 3 from the
// first and 1 from the second. The empty image passes a real pointer with size 0, so it must be
// told from null data and answered 2.
TEST(COggVorbisTest, OpenRefusesWhatIsNotOggVorbisWithItsCode) {
  const BYTE notOgg[] = {'O', 'g', 'g', 'X', 0, 0, 0, 0};
  const BYTE tooShort[] = {'O', 'g', 'g'};
  std::vector<BYTE> damaged = {'O', 'g', 'g', 'S'};
  damaged.resize(300, 0x5A);
  struct Case {
    const char* name;
    const BYTE* data;
    DWORD size;
    int open;
    int openCopy;
  } cases[] = {
      {"null", nullptr, 10, 1, 1},
      {"three bytes of OggS", tooShort, 3, 2, 2},
      {"an empty image", notOgg, 0, 2, 2},
      {"another signature", notOgg, sizeof(notOgg), 2, 2},
      {"OggS then garbage", damaged.data(), static_cast<DWORD>(damaged.size()), 3, 1},
  };
  for (const Case& c : cases) {
    COggVorbis ogg;
    EXPECT_EQ(ogg.Open(c.data, c.size), c.open) << c.name;
    EXPECT_FALSE(ogg.IsOpen()) << c.name;
    EXPECT_EQ(ogg.GetFormat(), nullptr) << c.name;
    EXPECT_EQ(ogg.OpenCopy(c.data, c.size), c.openCopy) << c.name;
    EXPECT_FALSE(ogg.IsOpen()) << c.name;
  }
}

TEST(COggVorbisTest, FormatAndLengthComeFromTheStream) {
  std::vector<BYTE> file = OggFile(1);
  NEED(file);
  COggVorbis ogg;
  ASSERT_EQ(ogg.Open(file.data(), static_cast<DWORD>(file.size())), 0);
  const WAVEFORMATEX* f = ogg.GetFormat();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f->nChannels, 2);
  EXPECT_EQ(f->nSamplesPerSec, 44100u);
  EXPECT_EQ(f->wBitsPerSample, 16);
  EXPECT_EQ(f->nBlockAlign, 4);
  EXPECT_EQ(f->nAvgBytesPerSec, 176400u);
  EXPECT_EQ(ogg.GetPcmSize(), 44100u * 4);
  ogg.Close();
  EXPECT_EQ(ogg.GetPcmSize(), 0u);
}

TEST(COggVorbisTest, DecodesLikeAnIndependentVorbisDecoder) {
  std::filesystem::path file = sound_test::Ogg(4);
  std::filesystem::path reference = sound_test::OggReference(file);
  if (reference.empty()) GTEST_SKIP() << "sox, oggenc or ffmpeg is missing";
  std::vector<int16_t> ours = DecodeWhole(ReadBytes(file));
  std::vector<int16_t> theirs = sound_test::ReadSamples(reference);
  // MaxDifference gets a single count for both arrays, so the lengths must agree before it runs.
  ASSERT_EQ(ours.size(), theirs.size());
  // Two floating-point decoders of one stream: a few steps of the last bit apart at most.
  EXPECT_LE(sound_test::MaxDifference(ours.data(), theirs.data(), ours.size()), 4);
}

// The library's own reader over a memory image: every sample converted by vorbisfile itself.
struct Image {
  const std::vector<BYTE>* bytes;
  size_t position = 0;
};

// Decodes with ov_read until it returns 0 at the end or a negative error; the arguments 0, 2, 1
// ask for little-endian, 16-bit, signed samples, the layout that COggVorbis delivers. An image
// that vorbisfile refuses gives an empty vector.
std::vector<BYTE> LibraryPcm(const std::vector<BYTE>& file) {
  Image image{&file};
  ov_callbacks callbacks{
      [](void* out, size_t size, size_t count, void* source) -> size_t {
        auto* i = static_cast<Image*>(source);
        // Only whole elements are handed out. The position never passes the size, here or in the
        // seek below, so the subtraction cannot wrap.
        size_t n = std::min(count, (i->bytes->size() - i->position) / size);
        std::memcpy(out, i->bytes->data() + i->position, n * size);
        i->position += n * size;
        return n;
      },
      [](void* source, ogg_int64_t offset, int origin) -> int {
        auto* i = static_cast<Image*>(source);
        ogg_int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<ogg_int64_t>(i->position)
                                                                       : static_cast<ogg_int64_t>(i->bytes->size());
        // A seek to exactly the size is allowed: vorbisfile goes to the end to learn the length of
        // the stream.
        if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(i->bytes->size())) return -1;
        i->position = static_cast<size_t>(base + offset);
        return 0;
      },
      nullptr, [](void* source) -> long { return static_cast<long>(static_cast<Image*>(source)->position); }};
  OggVorbis_File vf;
  if (ov_open_callbacks(&image, &vf, nullptr, 0, callbacks) < 0) return {};
  std::vector<BYTE> pcm;
  char chunk[4096];
  int section = 0;
  for (long n; (n = ov_read(&vf, chunk, sizeof(chunk), 0, 2, 1, &section)) > 0;) pcm.insert(pcm.end(), chunk, chunk + n);
  ov_clear(&vf);
  return pcm;
}

// Tones louder than full scale, so that decoded samples pass the 16-bit limits and must be
// held there, in stereo and in mono.
std::vector<BYTE> LoudOgg(int channels) {
  // A 16-bit WAV cannot hold samples beyond the limits, so the overshoot arises in the lossy
  // coding of the steep square waves.
  std::string c = std::to_string(channels);
  std::filesystem::path wav = sound_test::Make("loud" + c + ".wav", "sox -D -n -r 44100 -c " + c +
                                                                       " -b 16 {out} synth 2 square 440 square 660 gain -1");
  if (wav.empty()) return {};
  std::filesystem::path ogg = sound_test::Make("loud" + c + ".ogg", "oggenc -Q -q 2 -o {out} " + sound_test::Quoted(wav));
  return ogg.empty() ? std::vector<BYTE>{} : ReadBytes(ogg);
}

TEST(COggVorbisTest, DecodesByteForByteAsTheLibrarysOwnConversionInRequestsOfAnySize) {
  for (int channels : {2, 1}) {
    std::vector<BYTE> file = LoudOgg(channels);
    NEED(file);
    std::vector<BYTE> reference = LibraryPcm(file);
    ASSERT_FALSE(reference.empty());
    // The signal does reach the limits.
    std::vector<int16_t> samples = sound_test::ToSamples(reference.data(), reference.size());
    ASSERT_GT(std::count(samples.begin(), samples.end(), int16_t{32767}), 10);
    ASSERT_GT(std::count(samples.begin(), samples.end(), int16_t{-32768}), 10);
    // 1 and 3 bytes split samples and frames, 4 is one stereo frame, 4095 to 4097 straddle the
    // 4096-byte carry, and 65536 needs many decoding steps. 0 stands for the whole sound in one
    // request.
    for (DWORD request : {1u, 3u, 4u, 1000u, 4095u, 4096u, 4097u, 65536u, 0u}) {
      COggVorbis ogg;
      ASSERT_EQ(ogg.Open(file.data(), static_cast<DWORD>(file.size())), 0);
      ASSERT_EQ(ogg.GetPcmSize(), reference.size());
      const DWORD step = request ? request : static_cast<DWORD>(reference.size());
      std::vector<BYTE> got;
      std::vector<BYTE> part(step);
      while (got.size() < reference.size()) {
        ogg.Read(part.data(), step, 0);
        got.insert(got.end(), part.begin(), part.end());
      }
      // The last request may run past the end, where Read pads with zeros; that padding is cut
      // off. With 352800 bytes in requests of 65536, the sixth brings the total to 393216 and
      // 40416 are dropped.
      got.resize(reference.size());
      EXPECT_TRUE(got == reference) << channels << " channels, requests of " << step << " bytes";
    }
  }
}

// A chained file whose second link has another channel count: the buffer was made for the
// first link's layout, so the sound ends where the second link begins instead of pouring mono
// samples into a stereo buffer.
TEST(COggVorbisTest, AChainedLinkOfAnotherChannelCountEndsTheSound) {
  std::vector<BYTE> stereo = LoudOgg(2), mono = LoudOgg(1);
  NEED(stereo);
  NEED(mono);
  std::vector<BYTE> chained(stereo);
  chained.insert(chained.end(), mono.begin(), mono.end());
  std::vector<BYTE> first = LibraryPcm(stereo);
  COggVorbis ogg;
  ASSERT_EQ(ogg.Open(chained.data(), static_cast<DWORD>(chained.size())), 0);
  ASSERT_EQ(ogg.GetFormat()->nChannels, 2);
  // Room for 20000 bytes more than the first link holds, prefilled with a non-zero value, so the
  // zeros checked at the end can only come from Read.
  std::vector<BYTE> pcm(first.size() + 20000, 0xAB);
  EXPECT_EQ(ogg.Read(pcm.data(), static_cast<DWORD>(pcm.size()), 0), 99);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), pcm.begin()));
  EXPECT_TRUE(std::all_of(pcm.begin() + static_cast<ptrdiff_t>(first.size()), pcm.end(), [](BYTE b) { return b == 0; }));
}

TEST(COggVorbisTest, ASmallRequestIsServedFromTheCarryAndTheNextContinuesAfterIt) {
  std::vector<BYTE> file = OggFile(1);
  NEED(file);
  std::vector<int16_t> whole = DecodeWhole(file);
  COggVorbis ogg;
  ASSERT_EQ(ogg.Open(file.data(), static_cast<DWORD>(file.size())), 0);
  // 1000 bytes leave part of the 4096-byte decoding step in the carry.
  std::vector<BYTE> a(1000), b(100), c(5000);
  EXPECT_EQ(ogg.Read(a.data(), 1000, 0), 1);
  EXPECT_EQ(ogg.Read(b.data(), 100, 0), 0);
  // At most 4096 - 1000 - 100 = 2996 bytes are left in the carry, so this request takes those
  // first and then has to decode: 1 again.
  EXPECT_EQ(ogg.Read(c.data(), 5000, 0), 1);
  std::vector<BYTE> joined(a);
  joined.insert(joined.end(), b.begin(), b.end());
  joined.insert(joined.end(), c.begin(), c.end());
  std::vector<int16_t> got = sound_test::ToSamples(joined.data(), joined.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin()));
}

TEST(COggVorbisTest, LoopingToSampleZeroIsSeamless) {
  std::vector<BYTE> file = OggFile(1);
  NEED(file);
  std::vector<int16_t> whole = DecodeWhole(file);
  COggVorbis ogg;
  ASSERT_EQ(ogg.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 0);
  // Two passes of the sound at 2 bytes per sample. The first end is followed by a jump back and
  // the request is full exactly at the second end, so the answer is 1 and not 99.
  std::vector<BYTE> pcm(2 * whole.size() * 2);
  EXPECT_EQ(ogg.Read(pcm.data(), static_cast<DWORD>(pcm.size()), 1), 1);
  std::vector<int16_t> got = sound_test::ToSamples(pcm.data(), pcm.size());
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), got.begin()));
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), got.begin() + static_cast<ptrdiff_t>(whole.size())));
}

TEST(COggVorbisTest, ALoopStartContinuesAtItsTime) {
  std::vector<BYTE> file = OggFile(4);
  NEED(file);
  std::vector<int16_t> whole = DecodeWhole(file);
  COggVorbis ogg;
  ASSERT_EQ(ogg.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 0);
  ogg.SetLoopStart(2500);
  // The first read takes exactly the whole sound, so the jump happens in the second, which covers
  // 2.5 s to 3.5 s of a 4 s file and meets no further end. `loop` is 0 in both: the loop start
  // alone causes the return.
  std::vector<BYTE> first(whole.size() * 2), next(44100 * 4);
  EXPECT_EQ(ogg.Read(first.data(), static_cast<DWORD>(first.size()), 0), 1);
  EXPECT_EQ(ogg.Read(next.data(), static_cast<DWORD>(next.size()), 0), 1);
  std::vector<int16_t> got = sound_test::ToSamples(next.data(), next.size());
  const size_t from = 110250 * 2;  // 2.5 s of stereo frames
  EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + from));
}

TEST(COggVorbisTest, TheEndZeroesTheRestAndAnswers99EveryTime) {
  std::vector<BYTE> file = OggFile(1);
  NEED(file);
  std::vector<int16_t> whole = DecodeWhole(file);
  COggVorbis ogg;
  ASSERT_EQ(ogg.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 0);
  std::vector<BYTE> pcm(whole.size() * 2 + 1000, 0xEE);
  EXPECT_EQ(ogg.Read(pcm.data(), static_cast<DWORD>(pcm.size()), 0), 99);
  std::vector<int16_t> got = sound_test::ToSamples(pcm.data(), whole.size() * 2);
  EXPECT_EQ(got, whole);
  for (size_t i = whole.size() * 2; i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0) << i;
  std::vector<BYTE> more(500, 0xEE);
  EXPECT_EQ(ogg.Read(more.data(), 500, 0), 99);
  EXPECT_EQ(more, std::vector<BYTE>(500, 0));
}

TEST(COggVorbisTest, ALoopStartPastTheEndEndsTheDataInsteadOfSeekingForEver) {
  std::vector<BYTE> file = OggFile(1);
  NEED(file);
  COggVorbis ogg;
  ASSERT_EQ(ogg.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 0);
  // 5 s into a 1 s sound: going back there yields no samples, so Read has to give up with 99
  // instead of jumping again and again to fill the 3 s asked for.
  ogg.SetLoopStart(5000);
  std::vector<BYTE> pcm(44100 * 4 * 3);
  EXPECT_EQ(ogg.Read(pcm.data(), static_cast<DWORD>(pcm.size()), 0), 99);
}

TEST(COggVorbisTest, DamagedAudioPagesEndTheSoundRatherThanStallingTheReader) {
  std::vector<BYTE> file = OggFile(4);
  NEED(file);
  // Spoil one byte in every page after the first three (the headers and the first audio).
  size_t page = 0;
  for (size_t i = 0; i + 4 <= file.size(); ++i) {
    if (std::memcmp(&file[i], "OggS", 4) != 0) continue;
    // An Ogg page carries a checksum over itself, so a single changed byte makes the library
    // reject the page; XOR with 0xFF makes sure that the byte does change.
    if (page++ >= 3 && i + 40 < file.size()) file[i + 40] ^= 0xFF;
  }
  COggVorbis ogg;
  ASSERT_EQ(ogg.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 0);
  std::vector<BYTE> pcm(44100 * 4 * 20);
  // Looping: every pass meets the damage; the reader must come back all the same.
  int r = ogg.Read(pcm.data(), static_cast<DWORD>(pcm.size()), 1);
  EXPECT_TRUE(r == 1 || r == 99) << r;
}

TEST(COggVorbisTest, MemoryCallbacksKeepToTheImage) {
  std::vector<BYTE> file = OggFile(1);
  NEED(file);
  COggVorbis ogg;
  ASSERT_EQ(ogg.Open(file.data(), static_cast<DWORD>(file.size())), 0);
  void* self = &ogg;
  const long size = static_cast<long>(file.size());
  EXPECT_EQ(COggVorbis::fseek_memory(self, -10, SEEK_END), 0);
  EXPECT_EQ(COggVorbis::ftell_memory(self), size - 10);
  // Elements of 4 bytes: only the two whole ones left are copied.
  BYTE out[16];
  // 10 bytes are left: two elements take 8 and the position stops at size - 2. The following calls
  // find 2 bytes, less than one element, and must not move it; nor may the refused seek.
  EXPECT_EQ(COggVorbis::fread_memory(out, 4, 4, self), 2u);
  EXPECT_EQ(std::memcmp(out, file.data() + size - 10, 8), 0);
  EXPECT_EQ(COggVorbis::fread_memory(out, 4, 4, self), 0u);
  EXPECT_EQ(COggVorbis::fread_memory(out, 4, 4, self), 0u);
  EXPECT_EQ(COggVorbis::fseek_memory(self, -5, SEEK_SET), -1);
  EXPECT_EQ(COggVorbis::ftell_memory(self), size - 2);
  EXPECT_EQ(COggVorbis::fseek_memory(self, 100, SEEK_SET), 0);
  EXPECT_EQ(COggVorbis::fseek_memory(self, -40, SEEK_CUR), 0);
  EXPECT_EQ(COggVorbis::ftell_memory(self), 60);
  // 3 is none of SEEK_SET, SEEK_CUR and SEEK_END. It is answered like a success, but the position
  // goes to 0 and not to 7, and the log gets a message.
  EXPECT_EQ(COggVorbis::fseek_memory(self, 7, 3), 0);
  EXPECT_EQ(COggVorbis::ftell_memory(self), 0);
  EXPECT_EQ(GetEngineLog().GetLastMessage(), std::string(u8"COggVorbis::fseek_memoryで無効なorigin"_sj));
  EXPECT_EQ(COggVorbis::fclose_memory(self), 0);
  EXPECT_EQ(COggVorbis::fread_memory(out, 1, 4, nullptr), 0u);
  EXPECT_EQ(COggVorbis::fseek_memory(nullptr, 0, SEEK_SET), -1);
  EXPECT_EQ(COggVorbis::ftell_memory(nullptr), -1);
  EXPECT_EQ(COggVorbis::fclose_memory(nullptr), -1);
}

}  // namespace
