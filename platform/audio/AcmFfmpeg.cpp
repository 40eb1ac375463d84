// The compression manager over FFmpeg: a stream is one libavcodec decoder for the source's wave
// format tag (the tags of RIFF files that libavformat knows), fed through the codec's parser
// where it has one (MPEG audio, whose frames the caller's pieces split) or in blocks of the
// format's block align, and converted to interleaved 16-bit PCM by libswresample.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/audio/Acm.h"

namespace {

// No stream announces more than this (a larger sound could never become a sound buffer).
constexpr uint64_t kLargestEstimate = 1u << 30;
// The parser reads this much of a source at a time, from a padded copy.
constexpr size_t kFeedBytes = 64 * 1024;

// The decoder of a wave format: PCM by its sample size, anything else by its tag.
AVCodecID CodecOf(const WAVEFORMATEX& format) {
  // Tag and sample size decide together here, because every PCM width shares one tag. A width
  // outside these four has no decoder.
  if (format.wFormatTag == WAVE_FORMAT_PCM) {
    switch (format.wBitsPerSample) {
      case 8:
        return AV_CODEC_ID_PCM_U8;
      case 16:
        return AV_CODEC_ID_PCM_S16LE;
      case 24:
        return AV_CODEC_ID_PCM_S24LE;
      case 32:
        return AV_CODEC_ID_PCM_S32LE;
      default:
        return AV_CODEC_ID_NONE;
    }
  }
  // The list of tables ends with a null entry. A tag found in none of them gives AV_CODEC_ID_NONE.
  const AVCodecTag* tables[] = {avformat_get_riff_audio_tags(), nullptr};
  return av_codec_get_id(tables, format.wFormatTag);
}

// Null means either that the format is unknown or that the linked libavcodec has no decoder for
// it; callers treat both as not possible.
const AVCodec* DecoderOf(const WAVEFORMATEX& format) {
  AVCodecID id = CodecOf(format);
  return id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
}

bool IsMpegAudio(AVCodecID id) { return id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP1; }

// The length of the MPEG audio frame whose header is at `p`, or 0 when there is none.
uint32_t MpegFrameLength(const BYTE* p) {
  // Bit rates in kbit/s, indexed by the top four bits of the third header byte. The zeros at both
  // ends stand for rates that give no computable length, and lead to the answer 0.
  static constexpr int kRates[3][16] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
  };
  static constexpr int kLowRates[2][16] = {
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},  // MPEG-2 and 2.5 layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // layers II and III
  };
  static constexpr int kSampleRates[3] = {44100, 48000, 32000};
  // A header starts with eleven set bits: the whole first byte and the top three bits of the
  // second. The function reads three bytes at `p`, which the caller must have.
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
  int version = (p[1] >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  // The two layer bits count downwards: 3 is layer I, 2 is layer II, 1 is layer III, and the
  // reserved 0 becomes 4, refused below before it can index a table.
  int layer = 4 - ((p[1] >> 1) & 3);
  int rateIndex = (p[2] >> 2) & 3;
  if (version == 1 || layer == 4 || rateIndex == 3) return 0;
  int kbps = version == 3 ? kRates[layer - 1][p[2] >> 4] : kLowRates[layer == 1 ? 0 : 1][p[2] >> 4];
  if (kbps == 0) return 0;
  // MPEG-2 halves the MPEG-1 sample rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
  int rate = kSampleRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  int padding = (p[2] >> 1) & 1;
  if (layer == 1) return static_cast<uint32_t>((12 * kbps * 1000 / rate + padding) * 4);
  // Layer III of MPEG-2 and 2.5 has half the samples per frame, hence half the factor. For MPEG-1
  // layer III at 128 kbit/s and 44100 Hz, 144 * 128000 / 44100 gives 417 bytes, or 418 with
  // padding.
  int factor = (layer == 3 && version != 3) ? 72 : 144;
  return static_cast<uint32_t>(factor * kbps * 1000 / rate + padding);
}

// Where the first frame of MPEG audio begins that the next frame's header confirms (or that
// ends the data when `final`); npos when none does yet.
constexpr size_t kNoFrame = static_cast<size_t>(-1);
// Sets `needMore` when a possible frame was found but the header after it has not arrived. The
// caller must then keep its bytes and try again with more data; otherwise npos means no candidate
// is waiting.
size_t FindMpegFrame(const std::vector<BYTE>& data, bool final, bool* needMore) {
  *needMore = false;
  // Written as a sum because data.size() - 4 would wrap round for fewer than four bytes.
  for (size_t i = 0; i + 4 <= data.size(); ++i) {
    uint32_t length = MpegFrameLength(&data[i]);
    if (length == 0) continue;
    size_t next = i + length;
    // A frame of 417 bytes at position 0 needs 421 bytes in hand to be confirmed. With `final` no
    // more can come, so the lone header is accepted.
    if (next + 4 > data.size()) {
      if (final) return i;
      *needMore = true;
      return kNoFrame;
    }
    // Ordinary bytes can look like a header by chance, so one is not enough. Bit rate and padding
    // may differ between the two frames, as they do in variable-rate audio; the mask 0xFE also
    // leaves out the checksum bit.
    uint32_t nextLength = MpegFrameLength(&data[next]);
    // The same version, layer and sample rate in the frame that follows.
    if (nextLength != 0 && (data[next + 1] & 0xFE) == (data[i + 1] & 0xFE) &&
        (data[next + 2] & 0x0C) == (data[i + 2] & 0x0C)) {
      return i;
    }
  }
  return kNoFrame;
}

// Besides refusing odd formats, this guards the divisions of the size estimates: the average rate,
// the sample rate and, through the channel count, the PCM block align are all nonzero afterwards.
bool PlausibleSource(const WAVEFORMATEX* f) {
  return f && f->nChannels >= 1 && f->nChannels <= 8 && f->nSamplesPerSec >= 1 && f->nSamplesPerSec <= 768000 &&
         f->nAvgBytesPerSec > 0;
}

void SuggestPcm(const WAVEFORMATEX& source, WAVEFORMATEX* out) {
  out->wFormatTag = WAVE_FORMAT_PCM;
  out->nChannels = source.nChannels;
  out->nSamplesPerSec = source.nSamplesPerSec;
  out->wBitsPerSample = 16;
  out->nBlockAlign = static_cast<WORD>(source.nChannels * 2);
  // Stereo at 44100 Hz gives a block align of 4 and 176400 bytes per second. The largest accepted
  // source, 8 channels at 768000 Hz, gives 12288000, which fits a DWORD.
  out->nAvgBytesPerSec = source.nSamplesPerSec * out->nBlockAlign;
  out->cbSize = 0;
}

// Compares field by field and leaves out cbSize, so a PCM destination whose cbSize was not filled
// in still matches.
bool IsSuggestedPcm(const WAVEFORMATEX& source, const WAVEFORMATEX& d) {
  WAVEFORMATEX want{};
  SuggestPcm(source, &want);
  return d.wFormatTag == want.wFormatTag && d.nChannels == want.nChannels && d.nSamplesPerSec == want.nSamplesPerSec &&
         d.wBitsPerSample == want.wBitsPerSample && d.nBlockAlign == want.nBlockAlign &&
         d.nAvgBytesPerSec == want.nAvgBytesPerSec;
}

// One open conversion. Open must succeed before any other method is called. Convert then passes
// bytes through Feed, Decode, Receive and Emit, which writes PCM to the caller's buffer and puts
// the excess in m_pendingOutput.
class Stream {
 public:
  // Also cleans up after an Open that failed halfway: the pointers start as null, and the FFmpeg
  // free functions accept a pointer to null.
  ~Stream() {
    av_channel_layout_uninit(&m_inLayout);
    swr_free(&m_resampler);
    if (m_parser) av_parser_close(m_parser);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_context);
  }

  MMRESULT Open(const WAVEFORMATEX& source, const WAVEFORMATEX& destination) {
    m_source = source;
    m_destination = destination;
    const BYTE* extra = reinterpret_cast<const BYTE*>(&source) + sizeof(WAVEFORMATEX);
    // The extra bytes are copied because the caller's format need not outlive the open call, while
    // EstimateOutput reads them later.
    m_extra.assign(extra, extra + source.cbSize);
    m_codec = DecoderOf(source);
    m_seekFrame = m_codec && IsMpegAudio(m_codec->id);
    if (!m_codec) return ACMERR_NOTPOSSIBLE;
    m_context = avcodec_alloc_context3(m_codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_context || !m_packet || !m_frame) return MMSYSERR_NOMEM;
    // Raw ADPCM or PCM blocks do not carry these values themselves, so the decoder has to get them
    // from the wave format before it is opened.
    m_context->sample_rate = static_cast<int>(source.nSamplesPerSec);
    av_channel_layout_default(&m_context->ch_layout, source.nChannels);
    m_context->block_align = source.nBlockAlign;
    m_context->bit_rate = static_cast<int64_t>(source.nAvgBytesPerSec) * 8;
    m_context->bits_per_coded_sample = source.wBitsPerSample;
    if (!m_extra.empty()) {
      // The codec context frees this memory itself, so it must come from FFmpeg's allocator. The
      // zeroed padding is there because FFmpeg's readers may run past the end.
      m_context->extradata = static_cast<uint8_t*>(av_mallocz(m_extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
      if (!m_context->extradata) return MMSYSERR_NOMEM;
      std::memcpy(m_context->extradata, m_extra.data(), m_extra.size());
      m_context->extradata_size = static_cast<int>(m_extra.size());
    }
    if (avcodec_open2(m_context, m_codec, nullptr) < 0) return ACMERR_NOTPOSSIBLE;
    // Null is no error here: it means the codec has no parser, and Feed then cuts the source into
    // blocks.
    m_parser = av_parser_init(m_codec->id);
    return MMSYSERR_NOERROR;
  }

  // The PCM bytes that `input` source bytes are expected to give: whole frames (or blocks) at
  // the format's average rate, plus one frame of slack.
  uint64_t EstimateOutput(DWORD input) const {
    const uint64_t rate = m_source.nSamplesPerSec;
    const uint64_t average = m_source.nAvgBytesPerSec;
    const uint64_t frameBytes = m_destination.nBlockAlign;
    // Without this, an empty source would still be given the slack added below.
    if (input == 0) return 0;
    uint64_t samples;
    AVCodecID id = m_codec->id;
    if (IsMpegAudio(id)) {
      const uint64_t perFrame = id == AV_CODEC_ID_MP1 ? 384 : (rate >= 32000 ? 1152 : 576);
      // Worked in 64 bits and rounded up. For stereo MP3 at 44100 Hz and 16000 bytes per second,
      // 16000 bytes give 44100 samples, rounded up to 39 frames (44928); the extra frame makes
      // 46080 samples, or 184320 bytes.
      samples = (input * rate + average - 1) / average;
      samples = (samples + perFrame - 1) / perFrame * perFrame + perFrame;
    } else if (m_source.nBlockAlign > 0 && m_extra.size() >= 2 &&
               (id == AV_CODEC_ID_ADPCM_MS || id == AV_CODEC_ID_ADPCM_IMA_WAV)) {
      // The first two extra bytes hold the samples per block, low byte first. With 2041 samples in
      // a block of 1024 bytes, 1500 source bytes count as two blocks, so 4082 samples.
      const uint64_t perBlock = static_cast<uint64_t>(m_extra[0]) | (static_cast<uint64_t>(m_extra[1]) << 8);
      samples = (input + m_source.nBlockAlign - 1) / m_source.nBlockAlign * perBlock;
    } else {
      samples = (input * rate + average - 1) / average + 4096;
    }
    return samples * frameBytes;
  }

  // Turns a PCM size back into source bytes at the average rate, rounded up, without the slack of
  // EstimateOutput. At 44100 Hz stereo and 16000 bytes per second, 176400 PCM bytes need 16000
  // source bytes.
  uint64_t EstimateInput(DWORD output) const {
    const uint64_t samples = output / m_destination.nBlockAlign;
    return (samples * m_source.nAvgBytesPerSec + m_source.nSamplesPerSec - 1) / m_source.nSamplesPerSec;
  }

  // The order of the steps keeps the sound in sequence: a restart drops the old source first,
  // held-back output goes out before anything new is decoded, and draining follows the last of the
  // input.
  void Convert(LPACMSTREAMHEADER header, DWORD flags) {
    if (flags & ACM_STREAMCONVERTF_START) Restart();
    m_out = header->pbDst;
    m_outRoom = header->cbDstLength;
    m_outUsed = 0;
    // When even the held-back output exceeds the room, the rest stays queued, and Emit appends new
    // PCM behind it.
    size_t waiting = std::min(m_pendingOutput.size(), static_cast<size_t>(m_outRoom));
    if (waiting > 0) {
      std::memcpy(m_out, m_pendingOutput.data(), waiting);
      m_pendingOutput.erase(m_pendingOutput.begin(), m_pendingOutput.begin() + static_cast<ptrdiff_t>(waiting));
      m_outUsed = static_cast<DWORD>(waiting);
    }
    Feed(header->pbSrc, header->cbSrcLength);
    if (flags & ACM_STREAMCONVERTF_END) Drain();
    // All input counts as used because whatever is not decoded yet is kept inside the stream or
    // its parser.
    header->cbSrcLengthUsed = header->cbSrcLength;
    header->cbDstLengthUsed = m_outUsed;
    // The caller's buffer is borrowed for this call alone.
    m_out = nullptr;
  }

 private:
  // Forgets everything tied to the old source but keeps the opened decoder. The parser is replaced
  // because it holds part of a frame; the resampler is rebuilt by the next frame through
  // SetUpResampler.
  void Restart() {
    avcodec_flush_buffers(m_context);
    if (m_parser) {
      av_parser_close(m_parser);
      m_parser = av_parser_init(m_codec->id);
    }
    swr_free(&m_resampler);
    m_pendingInput.clear();
    m_pendingOutput.clear();
    m_seekFrame = IsMpegAudio(m_codec->id);
  }

  // MPEG audio may begin anywhere (past a frame header, say): the bytes before the first frame
  // are passed over, as a decoder that looks for its frame sync does.
  void SeekFrame(const BYTE* data, size_t size, bool final) {
    // Bytes pile up over several calls, so a first frame split between two pieces is still found.
    m_pendingInput.insert(m_pendingInput.end(), data, data + size);
    bool needMore = false;
    size_t at = FindMpegFrame(m_pendingInput, final, &needMore);
    if (at == kNoFrame) {
      // Keep only what may still begin a frame.
      constexpr size_t kKeep = 8192;
      // When a candidate waits for its successor, nothing may be cut, or the frame's start could
      // be lost. Otherwise 20000 bytes without a candidate shrink to the last 8192, which bounds
      // memory on long stretches of other data.
      if (!needMore && m_pendingInput.size() > kKeep) {
        m_pendingInput.erase(m_pendingInput.begin(), m_pendingInput.end() - kKeep);
      }
      if (final) m_pendingInput.clear();
      return;
    }
    // Must be cleared before Feed is called, since Feed would otherwise come straight back here.
    m_seekFrame = false;
    // Feed gets a separate copy because, without a parser, it appends its input to m_pendingInput,
    // which cannot be its own source.
    std::vector<BYTE> frames(m_pendingInput.begin() + static_cast<ptrdiff_t>(at), m_pendingInput.end());
    m_pendingInput.clear();
    Feed(frames.data(), frames.size());
  }

  // Takes one of three routes: the search for the first MPEG frame, the parser, or whole blocks
  // cut from m_pendingInput.
  void Feed(const BYTE* data, size_t size) {
    if (m_seekFrame) {
      SeekFrame(data, size, false);
      return;
    }
    if (m_parser) {
      std::vector<BYTE> chunk;
      while (size > 0) {
        size_t n = std::min(size, kFeedBytes);
        // The parser may read a little past the end of its input, so each piece is followed by
        // zeroed padding that the caller's buffer does not promise.
        chunk.assign(n + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::memcpy(chunk.data(), data, n);
        size_t offset = 0;
        while (offset < n) {
          uint8_t* packet = nullptr;
          int packetSize = 0;
          // The parser may take bytes without giving a packet, because it holds an unfinished
          // frame until later bytes complete it. That also carries frames across the pieces and
          // across calls.
          int used = av_parser_parse2(m_parser, m_context, &packet, &packetSize, chunk.data() + offset,
                                      static_cast<int>(n - offset), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
          if (used < 0) break;
          offset += static_cast<size_t>(used);
          if (packetSize > 0) Decode(packet, static_cast<size_t>(packetSize));
          // No bytes taken and no packet given means no progress; going on would loop for ever.
          if (used == 0 && packetSize == 0) break;
        }
        data += n;
        size -= n;
      }
      return;
    }
    m_pendingInput.insert(m_pendingInput.end(), data, data + size);
    // Without a block align, everything in hand is one block. If nothing is in hand either, the
    // block is 0, and the loop's first test keeps it from spinning.
    const size_t block = m_source.nBlockAlign > 0 ? m_source.nBlockAlign : m_pendingInput.size();
    size_t offset = 0;
    // With blocks of 1024 bytes, 1500 bytes decode one block and leave 476, which wait for the
    // next call.
    while (block > 0 && m_pendingInput.size() - offset >= block) {
      Decode(m_pendingInput.data() + offset, block);
      offset += block;
    }
    m_pendingInput.erase(m_pendingInput.begin(), m_pendingInput.begin() + static_cast<ptrdiff_t>(offset));
  }

  void Drain() {
    // At the end a single frame with no successor may be accepted, so a sound of one frame is
    // still decoded.
    if (m_seekFrame) SeekFrame(nullptr, 0, true);
    if (m_parser) {
      uint8_t* packet = nullptr;
      int packetSize = 0;
      uint8_t empty[AV_INPUT_BUFFER_PADDING_SIZE] = {};
      // An input of size 0 tells the parser that the data has ended, which makes it hand over the
      // last frame it was holding.
      av_parser_parse2(m_parser, m_context, &packet, &packetSize, empty, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
      if (packetSize > 0) Decode(packet, static_cast<size_t>(packetSize));
    } else if (!m_pendingInput.empty()) {
      // The last block may be shorter than the block align; the decoder gets what there is.
      Decode(m_pendingInput.data(), m_pendingInput.size());
      m_pendingInput.clear();
    }
    // A null packet tells the decoder to give out the frames it still holds back.
    if (avcodec_send_packet(m_context, nullptr) >= 0) Receive();
    // After such an end the decoder takes no more packets until it is flushed, so this lets the
    // stream be used again.
    avcodec_flush_buffers(m_context);
  }

  void Decode(const BYTE* data, size_t size) {
    // FFmpeg's packet sizes are ints and include padding, so a larger block is passed over.
    if (size > static_cast<size_t>(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) return;
    if (av_new_packet(m_packet, static_cast<int>(size)) < 0) return;
    // The packet owns a copy, so `data` may lie in a buffer that the caller reuses straight
    // afterwards.
    std::memcpy(m_packet->data, data, size);
    int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) return;  // a damaged packet is skipped
    Receive();
  }

  // One packet can give no frame or several, so frames are taken until the decoder reports that it
  // needs input or has ended.
  void Receive() {
    while (avcodec_receive_frame(m_context, m_frame) >= 0) {
      Emit(m_frame);
      av_frame_unref(m_frame);
    }
  }

  // The input side follows the decoded frame, not the wave header, because the two can differ. The
  // resampler is kept while sample format, rate and layout stay the same, and rebuilt when one of
  // them changes.
  bool SetUpResampler(AVFrame* frame) {
    bool same = m_resampler && frame->format == m_inFormat && frame->sample_rate == m_inRate &&
                av_channel_layout_compare(&frame->ch_layout, &m_inLayout) == 0;
    if (same) return true;
    swr_free(&m_resampler);
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, m_destination.nChannels);
    int r = swr_alloc_set_opts2(&m_resampler, &outLayout, AV_SAMPLE_FMT_S16, static_cast<int>(m_destination.nSamplesPerSec),
                                &frame->ch_layout, static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                nullptr);
    av_channel_layout_uninit(&outLayout);
    if (r < 0 || swr_init(m_resampler) < 0) {
      // Leaves the pointer null, so the next frame tries again instead of using a half-made
      // resampler.
      swr_free(&m_resampler);
      return false;
    }
    m_inFormat = frame->format;
    m_inRate = frame->sample_rate;
    // A channel layout can own memory, so the old one is released before the new one is copied.
    av_channel_layout_uninit(&m_inLayout);
    av_channel_layout_copy(&m_inLayout, &frame->ch_layout);
    return true;
  }

  void Emit(AVFrame* frame) {
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || !SetUpResampler(frame)) return;
    // An upper bound that includes samples the resampler still holds; the number really made comes
    // from swr_convert below.
    int capacity = swr_get_out_samples(m_resampler, frame->nb_samples);
    if (capacity <= 0) return;
    std::vector<BYTE> pcm(static_cast<size_t>(capacity) * m_destination.nBlockAlign);
    // Interleaved output has a single plane, hence one pointer.
    uint8_t* out[1] = {pcm.data()};
    int made = swr_convert(m_resampler, out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                           frame->nb_samples);
    if (made <= 0) return;
    size_t bytes = static_cast<size_t>(made) * m_destination.nBlockAlign;
    // The subtraction cannot wrap, because m_outUsed grows by no more than the room left. If 1000
    // bytes remain and a stereo frame makes 1152 samples (4608 bytes), 1000 are copied and 3608
    // wait.
    size_t fits = std::min(bytes, static_cast<size_t>(m_outRoom - m_outUsed));
    if (m_out && fits > 0) {
      std::memcpy(m_out + m_outUsed, pcm.data(), fits);
      m_outUsed += static_cast<DWORD>(fits);
    } else {
      fits = 0;
    }
    m_pendingOutput.insert(m_pendingOutput.end(), pcm.begin() + static_cast<ptrdiff_t>(fits),
                           pcm.begin() + static_cast<ptrdiff_t>(bytes));
  }

  WAVEFORMATEX m_source{};
  WAVEFORMATEX m_destination{};
  std::vector<BYTE> m_extra;
  const AVCodec* m_codec = nullptr;
  AVCodecContext* m_context = nullptr;
  AVCodecParserContext* m_parser = nullptr;
  AVPacket* m_packet = nullptr;
  AVFrame* m_frame = nullptr;
  SwrContext* m_resampler = nullptr;
  // Matches no real sample format. This field, m_inRate and m_inLayout describe the frames for
  // which m_resampler was built.
  int m_inFormat = -1;
  int m_inRate = 0;
  AVChannelLayout m_inLayout{};
  bool m_seekFrame = false;  // MPEG audio whose first frame has not been found yet
  // Bytes still in search of a first frame, or an unfinished block. With a parser, a split frame
  // waits inside the parser instead.
  std::vector<BYTE> m_pendingInput;
  // Decoded PCM that found no room, oldest first; Convert delivers it ahead of new output.
  std::vector<BYTE> m_pendingOutput;
  // The destination of the conversion in progress, with its size and the bytes written so far;
  // null between conversions.
  BYTE* m_out = nullptr;
  DWORD m_outRoom = 0;
  DWORD m_outUsed = 0;
};

// A plain cast: the handle must come from acmStreamOpen and not have been closed.
Stream* FromHandle(HACMSTREAM stream) { return reinterpret_cast<Stream*>(stream); }

}  // namespace

MMRESULT acmFormatSuggest(HACMDRIVER driver, LPWAVEFORMATEX source, LPWAVEFORMATEX destination,
                          DWORD destinationSize, DWORD flags) {
  if (driver || !destination || destinationSize < sizeof(WAVEFORMATEX)) return MMSYSERR_INVALPARAM;
  if (!PlausibleSource(source)) return MMSYSERR_INVALPARAM;
  if ((flags & ACM_FORMATSUGGESTF_WFORMATTAG) && destination->wFormatTag != WAVE_FORMAT_PCM) return ACMERR_NOTPOSSIBLE;
  // The suggestion is built apart, so a refusal by one of the later checks leaves the caller's
  // destination unchanged. Each flag turns the matching destination field from an output into a
  // demand.
  WAVEFORMATEX want{};
  SuggestPcm(*source, &want);
  if ((flags & ACM_FORMATSUGGESTF_NCHANNELS) && destination->nChannels != want.nChannels) return ACMERR_NOTPOSSIBLE;
  if ((flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) && destination->nSamplesPerSec != want.nSamplesPerSec) {
    return ACMERR_NOTPOSSIBLE;
  }
  if ((flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) && destination->wBitsPerSample != 16) return ACMERR_NOTPOSSIBLE;
  if (!DecoderOf(*source)) return ACMERR_NOTPOSSIBLE;
  *destination = want;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, LPWAVEFORMATEX source, LPWAVEFORMATEX destination,
                       LPWAVEFILTER filter, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (flags & ACM_STREAMOPENF_ASYNC) return MMSYSERR_INVALFLAG;
  if (driver || filter || callback || !destination || !PlausibleSource(source)) return MMSYSERR_INVALPARAM;
  if (!(flags & ACM_STREAMOPENF_QUERY) && !stream) return MMSYSERR_INVALPARAM;
  // Cleared before the format checks, so a caller that ignores their result finds a null handle.
  if (stream) *stream = nullptr;
  if (!IsSuggestedPcm(*source, *destination) || !DecoderOf(*source)) return ACMERR_NOTPOSSIBLE;
  // A query stops after the format checks: no decoder is opened, and `stream` may be null.
  if (flags & ACM_STREAMOPENF_QUERY) return MMSYSERR_NOERROR;
  auto* s = new (std::nothrow) Stream;
  if (!s) return MMSYSERR_NOMEM;
  MMRESULT r = s->Open(*source, *destination);
  // Deleting the stream releases whatever Open had allocated before it failed.
  if (r != MMSYSERR_NOERROR) {
    delete s;
    return r;
  }
  *stream = reinterpret_cast<HACMSTREAM>(s);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  // Output still waiting in the stream is dropped with it.
  delete FromHandle(stream);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, LPDWORD output, DWORD flags) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!output) return MMSYSERR_INVALPARAM;
  uint64_t n;
  if ((flags & ACM_STREAMSIZEF_DESTINATION) != 0) {
    n = FromHandle(stream)->EstimateInput(input);
  } else {
    n = FromHandle(stream)->EstimateOutput(input);
  }
  // Compared in 64 bits, before the narrowing to a DWORD could cut the number. On refusal `output`
  // is not written.
  if (n > kLargestEstimate) return ACMERR_NOTPOSSIBLE;
  *output = static_cast<DWORD>(n);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  // A null buffer is accepted when its length is 0. A header without source bytes can thus be used
  // to collect waiting output or to end the stream.
  if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER) || (!header->pbSrc && header->cbSrcLength) ||
      (!header->pbDst && header->cbDstLength)) {
    return MMSYSERR_INVALPARAM;
  }
  header->fdwStatus = ACMSTREAMHEADER_STATUSF_PREPARED;
  header->cbSrcLengthUsed = 0;
  header->cbDstLengthUsed = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
  // The prepared flag is the one cleared here; a done flag from an earlier conversion stays set.
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  header->fdwStatus &= ~static_cast<DWORD>(ACMSTREAMHEADER_STATUSF_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
  // Refuses a header that was not prepared, since the buffer pointers are checked in
  // acmStreamPrepareHeader and not again here.
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  header->fdwStatus &= ~static_cast<DWORD>(ACMSTREAMHEADER_STATUSF_DONE);
  // The conversion finishes within this call, so the header is marked done on return. Damaged
  // packets are not reported; the caller learns from cbDstLengthUsed how much PCM it got.
  FromHandle(stream)->Convert(header, flags);
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return MMSYSERR_NOERROR;
}
