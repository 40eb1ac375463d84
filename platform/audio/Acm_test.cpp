/*
 * Checks the ACM functions in three stages: which PCM format is suggested for a source, how a
 * stream is opened, sized and prepared, and whether decoded ADPCM matches sox. The first two tests
 * use headers built by hand and need no audio data. The last one makes WAV files with sox, splits
 * them with the mmio calls and sends them through Convert, which follows the order the API needs:
 * suggest, open, then size, prepare, convert and unprepare for each piece, and close. It needs a
 * POSIX shell and is skipped where sox is missing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/Acm.h"

namespace {

// The zeroed struct leaves cbSize at 0, so these headers announce no codec data after them. That
// is enough for suggesting and opening; the decoding test takes its headers from real files
// instead.
WAVEFORMATEX Source(WORD tag, WORD channels, DWORD rate, DWORD average, WORD blockAlign, WORD bits) {
  WAVEFORMATEX f{};
  f.wFormatTag = tag;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.nAvgBytesPerSec = average;
  f.nBlockAlign = blockAlign;
  f.wBitsPerSample = bits;
  return f;
}

TEST(AcmFfmpegTest, SuggestsSixteenBitPcmOfTheSourcesChannelsAndRate) {
  struct Case {
    const char* name;
    WAVEFORMATEX source;
    MMRESULT result;
  } cases[] = {
      {"MPEG Layer-3", Source(WAVE_FORMAT_MPEGLAYER3, 2, 44100, 16000, 1, 0), MMSYSERR_NOERROR},
      {"MS ADPCM", Source(WAVE_FORMAT_ADPCM, 1, 22050, 11155, 512, 4), MMSYSERR_NOERROR},
      {"IMA ADPCM", Source(WAVE_FORMAT_IMA_ADPCM, 2, 44100, 44359, 2048, 4), MMSYSERR_NOERROR},
      {"a tag nothing decodes", Source(0x7777, 2, 44100, 16000, 1, 0), ACMERR_NOTPOSSIBLE},
  };
  for (Case& c : cases) {
    WAVEFORMATEX out{};
    // With ACM_FORMATSUGGESTF_WFORMATTAG the tag is a request passed in through the output struct;
    // the other fields are for the call to fill in.
    out.wFormatTag = WAVE_FORMAT_PCM;
    EXPECT_EQ(acmFormatSuggest(nullptr, &c.source, &out, sizeof(out), ACM_FORMATSUGGESTF_WFORMATTAG), c.result)
        << c.name;
    // After a refusal the contents of `out` are not part of the contract checked here.
    if (c.result != MMSYSERR_NOERROR) continue;
    EXPECT_EQ(out.wFormatTag, WAVE_FORMAT_PCM) << c.name;
    EXPECT_EQ(out.nChannels, c.source.nChannels) << c.name;
    EXPECT_EQ(out.nSamplesPerSec, c.source.nSamplesPerSec) << c.name;
    EXPECT_EQ(out.wBitsPerSample, 16) << c.name;
    // Two bytes per 16-bit sample: stereo at 44100 Hz gives a block of 4 bytes and 44100 * 4 =
    // 176400 bytes per second.
    EXPECT_EQ(out.nBlockAlign, 2 * c.source.nChannels) << c.name;
    EXPECT_EQ(out.nAvgBytesPerSec, out.nBlockAlign * c.source.nSamplesPerSec) << c.name;
    EXPECT_EQ(out.cbSize, 0) << c.name;
  }
  WAVEFORMATEX mp3 = Source(WAVE_FORMAT_MPEGLAYER3, 2, 44100, 16000, 1, 0);
  WAVEFORMATEX out{};
  // A source that can be decoded is still refused when the wanted tag is not PCM.
  out.wFormatTag = WAVE_FORMAT_ADPCM;
  EXPECT_EQ(acmFormatSuggest(nullptr, &mp3, &out, sizeof(out), ACM_FORMATSUGGESTF_WFORMATTAG), ACMERR_NOTPOSSIBLE);
  out.wFormatTag = WAVE_FORMAT_PCM;
  // One byte less than the struct is a caller's error, so the result is INVALPARAM and not
  // NOTPOSSIBLE.
  EXPECT_EQ(acmFormatSuggest(nullptr, &mp3, &out, sizeof(out) - 1, ACM_FORMATSUGGESTF_WFORMATTAG),
            static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
  // No channels makes the header itself invalid, which is told apart from a valid format that
  // nothing decodes.
  WAVEFORMATEX silly = Source(WAVE_FORMAT_MPEGLAYER3, 0, 44100, 16000, 1, 0);
  EXPECT_EQ(acmFormatSuggest(nullptr, &silly, &out, sizeof(out), ACM_FORMATSUGGESTF_WFORMATTAG),
            static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

TEST(AcmFfmpegTest, StreamsConvertOnlyToTheSuggestedPcm) {
  WAVEFORMATEX mp3 = Source(WAVE_FORMAT_MPEGLAYER3, 2, 44100, 16000, 1, 0);
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  ASSERT_EQ(acmFormatSuggest(nullptr, &mp3, &pcm, sizeof(pcm), ACM_FORMATSUGGESTF_WFORMATTAG),
            static_cast<MMRESULT>(MMSYSERR_NOERROR));
  HACMSTREAM s = nullptr;
  // A query only asks whether the conversion is possible, so it takes no place to store a stream.
  EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &mp3, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_QUERY),
            static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_EQ(acmStreamOpen(&s, nullptr, &mp3, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_ASYNC),
            static_cast<MMRESULT>(MMSYSERR_INVALFLAG));
  // The byte rate is changed along with the sample rate, so the header stays consistent and the
  // refusal can only come from the rate differing from the source's.
  WAVEFORMATEX other = pcm;
  other.nSamplesPerSec = 48000;
  other.nAvgBytesPerSec = 48000 * 4;
  EXPECT_EQ(acmStreamOpen(&s, nullptr, &mp3, &other, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
  // Neither failed open may have stored a handle.
  EXPECT_EQ(s, nullptr);
  ASSERT_EQ(acmStreamOpen(&s, nullptr, &mp3, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME),
            static_cast<MMRESULT>(MMSYSERR_NOERROR));
  DWORD size = 0;
  // 16000 bytes are one second: 44100 samples, 39 whole frames, and one more.
  ASSERT_EQ(acmStreamSize(s, 16000, &size, ACM_STREAMSIZEF_SOURCE), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  // An MP3 frame decodes to 1152 samples per channel, 4 bytes each in 16-bit stereo: 40 * 1152 * 4
  // = 184320 bytes.
  EXPECT_EQ(size, 40u * 1152 * 4);
  ASSERT_EQ(acmStreamSize(s, 0, &size, ACM_STREAMSIZEF_SOURCE), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_EQ(size, 0u);
  // At 16000 bytes per second this is about 268435 seconds, or some 47 GB of PCM, which a DWORD
  // cannot express.
  EXPECT_EQ(acmStreamSize(s, 0xFFFFFFFFu, &size, ACM_STREAMSIZEF_SOURCE), ACMERR_NOTPOSSIBLE);
  ACMSTREAMHEADER h{};
  h.cbStruct = sizeof(h);
  BYTE src[8] = {}, dst[8] = {};
  h.pbSrc = src;
  h.cbSrcLength = sizeof(src);
  h.pbDst = dst;
  h.cbDstLength = sizeof(dst);
  // The header must be prepared on the stream before it can be converted.
  EXPECT_EQ(acmStreamConvert(s, &h, 0), ACMERR_UNPREPARED);
  ASSERT_EQ(acmStreamPrepareHeader(s, &h, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_TRUE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED);
  EXPECT_EQ(acmStreamConvert(s, &h, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_TRUE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE);
  // The source counts as consumed even though it yields no output, so a caller that advances by
  // cbSrcLengthUsed does not stall on it.
  EXPECT_EQ(h.cbSrcLengthUsed, sizeof(src));
  EXPECT_EQ(h.cbDstLengthUsed, 0u);  // eight zero bytes hold no frame
  EXPECT_EQ(acmStreamUnprepareHeader(s, &h, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  // The first call ended the prepared state, so a second one is refused.
  EXPECT_EQ(acmStreamUnprepareHeader(s, &h, 0), ACMERR_UNPREPARED);
  EXPECT_EQ(acmStreamClose(s, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

// A WAV made by sox, its format (with the extra bytes after it) and its "data".
struct Wav {
  // Raw bytes, so that Convert can view the start as a WAVEFORMATEX with the codec's data still
  // right behind it.
  std::vector<BYTE> format;
  std::vector<BYTE> data;
};

// A file that cannot be opened gives an empty vector, which the size checks in the test catch.
std::vector<BYTE> Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first sox synthesizes two seconds of stereo, a 300 to 3000 Hz sweep on one channel and a
// steady 500 Hz on the other, and the second encodes it as `args` says. The shell reports only the
// last command's status, so the output file is looked for as well.
bool MakeWithSox(const std::string& args, const std::filesystem::path& out) {
  std::string command = "sox -n -r 22050 -c 2 -b 16 -e signed " + std::string("-t wav - synth 2 sine 300-3000 sine 500 gain -8 2>/dev/null | sox -t wav - ") +
                        args + " '" + out.string() + "' 2>/dev/null";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(out);
}

// Reads the file in place through a memory mmio handle. A chunk that is not found leaves its
// vector empty.
Wav Parse(std::vector<BYTE>& file) {
  Wav w;
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(file.data());
  info.cchBuffer = static_cast<LONG>(file.size());
  HMMIO h = mmioOpenA(nullptr, &info, MMIO_READ);
  MMCKINFO riff{}, ck{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF);
  ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
    // The handle covers the whole vector, so dwDataOffset is also an index into `file`.
    w.format.assign(file.begin() + ck.dwDataOffset, file.begin() + ck.dwDataOffset + ck.cksize);
    // Moves past the format chunk, so that the search for "data" starts at the next chunk and not
    // inside this one.
    mmioAscend(h, &ck, 0);
  }
  ck = MMCKINFO{};
  ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
    w.data.assign(file.begin() + ck.dwDataOffset, file.begin() + ck.dwDataOffset + ck.cksize);
  }
  mmioClose(h, 0);
  return w;
}

// Converts `data` in pieces of `piece` bytes (all of it at once for 0).
std::vector<BYTE> Convert(const std::vector<BYTE>& formatBytes, const std::vector<BYTE>& data, size_t piece) {
  // The API takes a non-const source header, hence the copy.
  std::vector<BYTE> fmt = formatBytes;
  auto* source = reinterpret_cast<WAVEFORMATEX*>(fmt.data());
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  // Each failure returns an empty vector, which the test takes as an error.
  if (acmFormatSuggest(nullptr, source, &pcm, sizeof(pcm), ACM_FORMATSUGGESTF_WFORMATTAG) != MMSYSERR_NOERROR) return {};
  HACMSTREAM s = nullptr;
  if (acmStreamOpen(&s, nullptr, source, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) return {};
  std::vector<BYTE> out;
  if (piece == 0) piece = data.size();
  // 1000 bytes in pieces of 333 are handed over as 333, 333, 333 and 1.
  for (size_t at = 0; at < data.size(); at += piece) {
    size_t n = std::min(piece, data.size() - at);
    DWORD room = 0;
    acmStreamSize(s, static_cast<DWORD>(n), &room, ACM_STREAMSIZEF_SOURCE);
    std::vector<BYTE> part(room);
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof(h);
    h.pbSrc = const_cast<BYTE*>(data.data()) + at;
    h.cbSrcLength = static_cast<DWORD>(n);
    h.pbDst = part.data();
    h.cbDstLength = room;
    acmStreamPrepareHeader(s, &h, 0);
    // The first piece carries START and the last END; a source converted at once carries both on
    // its only piece.
    DWORD flags = (at == 0 ? ACM_STREAMCONVERTF_START : 0) | (at + n == data.size() ? ACM_STREAMCONVERTF_END : 0);
    acmStreamConvert(s, &h, flags);
    acmStreamUnprepareHeader(s, &h, 0);
    // The size asked for is room enough, not the exact output, so only the bytes reported as used
    // are kept.
    out.insert(out.end(), part.begin(), part.begin() + h.cbDstLengthUsed);
  }
  acmStreamClose(s, 0);
  return out;
}

// The ADPCM decoders agree with sox's, and a source handed over in pieces that split its
// blocks gives the same PCM as the whole source at once.
TEST(AcmFfmpegTest, AdpcmDecodesLikeSoxWholeOrInPieces) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is missing";
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("acm-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + std::to_string(std::rand()));
  std::filesystem::create_directories(dir);
  for (const char* encoding : {"ima-adpcm", "ms-adpcm"}) {
    std::filesystem::path wav = dir / (std::string(encoding) + ".wav"), raw = dir / (std::string(encoding) + ".raw");
    ASSERT_TRUE(MakeWithSox(std::string("-e ") + encoding, wav)) << encoding;
    ASSERT_EQ(std::system(("sox '" + wav.string() + "' -t raw -e signed -b 16 '" + raw.string() + "'").c_str()), 0);
    std::vector<BYTE> file = Read(wav);
    Wav w = Parse(file);
    // A WAVEFORMATEX takes 18 bytes, so at least 2 bytes of codec data must follow.
    ASSERT_GE(w.format.size(), 20u) << encoding;
    std::vector<BYTE> whole = Convert(w.format, w.data, 0);
    std::vector<BYTE> pieces = Convert(w.format, w.data, 333);
    std::vector<BYTE> theirs = Read(raw);
    ASSERT_FALSE(whole.empty()) << encoding;
    EXPECT_TRUE(whole == pieces) << encoding;
    // sox leaves out the padding of the last block.
    ASSERT_GE(whole.size(), theirs.size()) << encoding;
    // The surplus must stay below 4096 stereo frames of 4 bytes.
    EXPECT_LT(whole.size() - theirs.size(), 4096u * 4) << encoding;
    int worst = 0;
    double squares = 0;
    // Compares little-endian 16-bit samples over the length of sox's output, which the check above
    // showed to be the shorter.
    for (size_t i = 0; i + 1 < theirs.size(); i += 2) {
      int a = static_cast<int16_t>(whole[i] | (whole[i + 1] << 8));
      int b = static_cast<int16_t>(theirs[i] | (theirs[i + 1] << 8));
      worst = std::max(worst, std::abs(a - b));
      squares += static_cast<double>(a - b) * (a - b);
    }
    // The decoders round the ADPCM step differently, and the predictor carries the difference
    // on for a while: far below the signal (about 13000), and the same everywhere.
    EXPECT_LE(worst, 128) << encoding;
    // The mean square over all samples: a root mean square difference of at most 16.
    EXPECT_LE(squares / (theirs.size() / 2), 16.0 * 16.0) << encoding;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
