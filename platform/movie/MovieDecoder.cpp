// The movie decoder over FFmpeg. The file is read through libavformat from a plain file handle;
// video packets wait in a queue until a frame is asked for and are then decoded by libavcodec
// and converted by libswscale straight into the surface; audio is decoded ahead by a reader
// thread, converted by libswresample to the mixer's 44.1 kHz 16-bit stereo and queued with its
// position, so that the mixer plays each sample at its time whatever was dropped or missing.
//
// Locks: the decoder's mutex guards the demuxer, both decoders and the clock; the audio queue
// (platform/movie/AudioQueue.h) has its own, which the mixer takes with the device's mutex
// held. Order: decoder, then queue; device, then queue. Nothing that may mix (MixAudioToClock,
// attaching or detaching the queue) is called with the decoder's mutex held, because the
// test-mode mixer waits, inside the queue, for the reader thread, which needs that mutex.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/AudioInternal.h"
#include "platform/movie/AudioQueue.h"
#include "platform/movie/MovieDecoder.h"
#include "platform/mm/Time.h"

namespace platform::internal {

namespace {

constexpr int64_t kUnitsPerSecond = 10000000;  // STREAM_TIME: 100 ns
constexpr AVRational kStreamTimeBase{1, kUnitsPerSecond};
constexpr int kIoBufferBytes = 64 * 1024;
constexpr int64_t kMaxPixels = int64_t{MovieDecoder::kMaxSide} * MovieDecoder::kMaxSide;
// The reader keeps this much audio decoded ahead of the mixer; what the window thread decodes
// on its way to a video packet may go further, but never past the queue's limit.
constexpr int64_t kAudioAheadFrames = kMixerRate / 2;
// A file that does not tell its length plays until its pictures and sound end.
constexpr STREAM_TIME kUnknownDuration = int64_t{24} * 3600 * 10000000;
// Video packets waiting for their frame are bounded: past this the reader stops until frames
// are taken (then the audio starves rather than memory).
constexpr size_t kVideoQueueBytes = 64u << 20;
constexpr size_t kVideoQueuePackets = 8192;
// Audio chunks closer than this to where the previous one ended continue it seamlessly; a
// larger jump is a gap (or overlap) in the file and is placed at its own time.
constexpr int64_t kAudioJoinFrames = kMixerRate / 20;
// The packets held while looking for the keyframe before a seek target.
constexpr size_t kSeekHeldPackets = 4096;

std::atomic<int> g_liveDecoders{0};

// The demuxers and decoders a movie may use: MPEG systems and elementary streams with MPEG
// video and MPEG audio. Nothing else of FFmpeg ever sees the file's bytes.
const char* const kFormats[] = {"mpeg", "mpegts", "mpegvideo"};
constexpr char kCodecWhitelist[] = "mpeg1video,mpeg2video,mp1,mp1float,mp2,mp2float,mp3,mp3float";

bool IsAllowedFormat(const AVInputFormat* format) {
  if (!format || !format->name) return false;
  for (const char* name : kFormats) {
    if (std::string(format->name) == name) return true;
  }
  return false;
}

bool IsMovieVideo(AVCodecID id) { return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO; }
bool IsMovieAudio(AVCodecID id) { return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3; }

int64_t TimeToFrames(STREAM_TIME t) { return t * kMixerRate / kUnitsPerSecond; }
STREAM_TIME FramesToTime(int64_t frames) { return frames * kUnitsPerSecond / kMixerRate; }

// The swscale format of a surface's pixel format (as the display lays them out in memory).
AVPixelFormat ScalerFormat(const DDPIXELFORMAT& f) {
  if (!(f.dwFlags & DDPF_RGB)) return AV_PIX_FMT_NONE;
  if ((f.dwRGBBitCount == 32 || f.dwRGBBitCount == 24) && f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0x00FF00 &&
      f.dwBBitMask == 0x0000FF) {
    return f.dwRGBBitCount == 32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
  }
  if (f.dwRGBBitCount == 16 && f.dwBBitMask == 0x001F) {
    if (f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0) return AV_PIX_FMT_RGB565LE;
    if (f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0) return AV_PIX_FMT_RGB555LE;
  }
  return AV_PIX_FMT_NONE;
}

int IoRead(void* opaque, uint8_t* buffer, int size) {
  FILE* file = static_cast<FILE*>(opaque);
  size_t got = std::fread(buffer, 1, static_cast<size_t>(size), file);
  if (got == 0) return AVERROR_EOF;
  return static_cast<int>(got);
}

int64_t IoSeek(void* opaque, int64_t offset, int whence) {
  FILE* file = static_cast<FILE*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) {
    off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(file);
    fseeko(file, here, SEEK_SET);
    return size;
  }
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  if (fseeko(file, static_cast<off_t>(offset), whence) != 0) return -1;
  return ftello(file);
}

}  // namespace

struct MovieDecoder::Impl {
  ~Impl();

  bool OpenFile(const std::string& path, bool withAudio, HRESULT* error);
  bool OpenVideo();
  void OpenAudio(LONG volume);

  STREAM_TIME ToTime(int64_t ts, AVRational base) const { return av_rescale_q(ts, base, kStreamTimeBase) - start; }
  STREAM_TIME RawClock();
  STREAM_TIME Clock();

  bool ReadPacket();
  AVPacket* NextVideoPacket();
  bool DecodeVideoFrame(AVFrame* out, STREAM_TIME* time);
  bool AdvanceVideo(STREAM_TIME t);
  HRESULT Draw(IDirectDrawSurface* surface, const RECT& rect);
  void DecodeAudio(const AVPacket* packet);
  void QueueAudioFrame(AVFrame* frame);
  void FinishAudio();
  void ClearVideoPackets();
  void SeekFile(STREAM_TIME t);
  bool SeekToKeyframeBefore(STREAM_TIME t);
  void ReaderLoop();

  std::mutex lock;
  std::condition_variable wake;
  bool quit = false;
  std::thread reader;

  FILE* file = nullptr;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVPacket* packet = nullptr;

  int videoIndex = -1;
  AVRational videoBase{1, 1};
  AVCodecContext* video = nullptr;
  SwsContext* scaler = nullptr;
  int scalerColorspace = -1;
  int scalerRange = -1;
  AVFrame* current = nullptr;  // the frame shown
  AVFrame* pending = nullptr;  // the next frame, decoded but not yet due
  bool hasCurrent = false;
  bool hasPending = false;
  STREAM_TIME currentTime = 0;
  STREAM_TIME pendingTime = 0;
  STREAM_TIME lastVideoTime = AV_NOPTS_VALUE;
  STREAM_TIME frameDuration = kUnitsPerSecond / 30;
  uint64_t serial = 0;
  std::deque<AVPacket*> videoPackets;
  size_t videoBytes = 0;
  bool demuxEnded = false;
  bool videoFlushed = false;
  bool videoEnded = false;

  int audioIndex = -1;
  AVRational audioBase{1, 1};
  AVCodecContext* audio = nullptr;
  AVFrame* audioFrame = nullptr;
  SwrContext* resampler = nullptr;
  AVChannelLayout resamplerLayout{};
  int resamplerRate = 0;
  int resamplerFormat = -1;
  int resamplerChannels = 0;  // 1 or 2 out of the resampler; mono is doubled afterwards
  std::shared_ptr<AudioQueue> queue;
  int64_t audioNext = INT64_MIN;  // where the next chunk continues the last one

  int width = 0;
  int height = 0;
  STREAM_TIME start = 0;
  STREAM_TIME duration = 0;
  bool running = false;
  bool audioClock = false;  // the clock is the mixer's read position
  int64_t baseFrames = 0;   // the read position at `base` (both set by a seek)
  STREAM_TIME base = 0;     // the wall clock's time at baseMs
  DWORD baseMs = 0;
};

MovieDecoder::Impl::~Impl() {
  if (queue) {
    DetachMixerSource(queue.get());
    queue->Close();
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    quit = true;
  }
  wake.notify_all();
  if (reader.joinable()) reader.join();
  ClearVideoPackets();
  av_frame_free(&current);
  av_frame_free(&pending);
  av_frame_free(&audioFrame);
  av_packet_free(&packet);
  sws_freeContext(scaler);
  swr_free(&resampler);
  av_channel_layout_uninit(&resamplerLayout);
  avcodec_free_context(&video);
  avcodec_free_context(&audio);
  avformat_close_input(&format);
  if (io) {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
  if (file) std::fclose(file);
}

bool MovieDecoder::Impl::OpenFile(const std::string& path, bool withAudio, HRESULT* error) {
  *error = VFW_E_INVALID_FILE_FORMAT;
  file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = HRESULT_FILE_NOT_FOUND;
    return false;
  }
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (!buffer) return false;
  io = avio_alloc_context(buffer, kIoBufferBytes, 0, file, IoRead, nullptr, IoSeek);
  if (!io) {
    av_free(buffer);
    return false;
  }
  const AVInputFormat* input = nullptr;
  if (av_probe_input_buffer2(io, &input, "", nullptr, 0, 0) < 0 || !IsAllowedFormat(input)) return false;
  format = avformat_alloc_context();
  if (!format) return false;
  format->pb = io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "codec_whitelist", kCodecWhitelist, 0);
  int opened = avformat_open_input(&format, "", input, &options);
  av_dict_free(&options);
  if (opened < 0) return false;  // the context is freed and nulled by the failing call
  if (avformat_find_stream_info(format, nullptr) < 0) return false;
  start = format->start_time != AV_NOPTS_VALUE ? av_rescale_q(format->start_time, AV_TIME_BASE_Q, kStreamTimeBase) : 0;
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    duration = av_rescale_q(format->duration, AV_TIME_BASE_Q, kStreamTimeBase);
  }
  packet = av_packet_alloc();
  current = av_frame_alloc();
  pending = av_frame_alloc();
  if (!packet || !current || !pending) return false;
  if (!OpenVideo()) {
    *error = VFW_E_UNSUPPORTED_STREAM;
    return false;
  }
  if (duration <= 0) {
    AVStream* v = format->streams[videoIndex];
    if (v->duration != AV_NOPTS_VALUE && v->duration > 0)
      duration = av_rescale_q(v->duration, v->time_base, kStreamTimeBase);
  }
  if (duration <= 0) duration = kUnknownDuration;
  if (withAudio) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVCodecParameters* p = format->streams[i]->codecpar;
      if (p->codec_type == AVMEDIA_TYPE_AUDIO && IsMovieAudio(p->codec_id)) {
        audioIndex = static_cast<int>(i);
        break;
      }
    }
  }
  *error = S_OK;
  return true;
}

bool MovieDecoder::Impl::OpenVideo() {
  int best = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (best >= 0 && !IsMovieVideo(format->streams[best]->codecpar->codec_id)) best = -1;
  for (unsigned i = 0; best < 0 && i < format->nb_streams; ++i) {
    if (IsMovieVideo(format->streams[i]->codecpar->codec_id)) best = static_cast<int>(i);
  }
  if (best < 0) return false;
  AVStream* stream = format->streams[best];
  const AVCodecParameters* p = stream->codecpar;
  if (p->width < 1 || p->height < 1 || p->width > kMaxSide || p->height > kMaxSide) return false;
  const AVCodec* codec = avcodec_find_decoder(p->codec_id);
  if (!codec) return false;
  video = avcodec_alloc_context3(codec);
  if (!video || avcodec_parameters_to_context(video, p) < 0) return false;
  video->thread_count = 1;
  video->max_pixels = kMaxPixels;
  if (avcodec_open2(video, codec, nullptr) < 0) return false;
  videoIndex = best;
  videoBase = stream->time_base;
  width = p->width;
  height = p->height;
  AVRational rate =
      stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    STREAM_TIME d = av_rescale_q(1, av_inv_q(rate), kStreamTimeBase);
    if (d > 0 && d <= kUnitsPerSecond) frameDuration = d;
  }
  return true;
}

void MovieDecoder::Impl::OpenAudio(LONG volume) {
  if (audioIndex < 0) return;
  AVStream* stream = format->streams[audioIndex];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  audioFrame = av_frame_alloc();
  if (codec && audioFrame) audio = avcodec_alloc_context3(codec);
  if (!audio || avcodec_parameters_to_context(audio, stream->codecpar) < 0 ||
      avcodec_open2(audio, codec, nullptr) < 0) {
    avcodec_free_context(&audio);
    audioIndex = -1;
    return;
  }
  audioBase = stream->time_base;
  auto shared = std::make_shared<AudioQueue>([this] { wake.notify_one(); });
  shared->SetGain(VolumeGain(volume));
  shared->Reset(0);
  bool testMode = false;
  if (!AttachMixerSource(shared, &testMode)) {
    // No sound device: the movie plays silent on the wall clock.
    avcodec_free_context(&audio);
    audioIndex = -1;
    return;
  }
  shared->SetTestMode(testMode);
  queue = std::move(shared);
  audioClock = !testMode;
  reader = std::thread([this] { ReaderLoop(); });
}

STREAM_TIME MovieDecoder::Impl::RawClock() {
  if (audioClock) {
    // Counted from the time of the last seek, which the clock answers exactly.
    STREAM_TIME played = base + FramesToTime(queue->Position() - baseFrames);
    if (!queue->IsDetached()) return played;
    // The sound device went away under the movie: the wall clock takes over from here.
    base = played;
    baseMs = timeGetTime();
    audioClock = false;
  }
  if (!running) return base;
  DWORD elapsed = timeGetTime() - baseMs;
  return base + static_cast<STREAM_TIME>(elapsed) * (kUnitsPerSecond / 1000);
}

STREAM_TIME MovieDecoder::Impl::Clock() {
  STREAM_TIME t = RawClock();
  // A file whose pictures and sound end before the length it announced ends with them.
  if (videoEnded && !hasPending && t >= currentTime + frameDuration && (!queue || queue->Drained())) return duration;
  return std::clamp<STREAM_TIME>(t, 0, duration);
}

bool MovieDecoder::Impl::ReadPacket() {
  if (demuxEnded) return false;
  if (av_read_frame(format, packet) < 0) {
    demuxEnded = true;
    FinishAudio();
    return false;
  }
  if (packet->stream_index == videoIndex) {
    AVPacket* held = av_packet_alloc();
    if (held) {
      av_packet_move_ref(held, packet);
      videoBytes += static_cast<size_t>(held->size);
      videoPackets.push_back(held);
    }
  } else if (audio && packet->stream_index == audioIndex) {
    DecodeAudio(packet);
  }
  av_packet_unref(packet);
  return true;
}

AVPacket* MovieDecoder::Impl::NextVideoPacket() {
  while (videoPackets.empty()) {
    if (!ReadPacket()) return nullptr;
  }
  AVPacket* p = videoPackets.front();
  videoPackets.pop_front();
  videoBytes -= static_cast<size_t>(p->size);
  wake.notify_one();
  return p;
}

void MovieDecoder::Impl::ClearVideoPackets() {
  for (AVPacket* p : videoPackets) av_packet_free(&p);
  videoPackets.clear();
  videoBytes = 0;
}

bool MovieDecoder::Impl::DecodeVideoFrame(AVFrame* out, STREAM_TIME* time) {
  while (!videoEnded) {
    int r = avcodec_receive_frame(video, out);
    if (r == 0) {
      if (out->width < 1 || out->height < 1) {
        av_frame_unref(out);
        continue;
      }
      int64_t ts = out->best_effort_timestamp;
      STREAM_TIME t;
      if (ts != AV_NOPTS_VALUE) {
        t = ToTime(ts, videoBase);
      } else {
        t = lastVideoTime != AV_NOPTS_VALUE ? lastVideoTime + frameDuration : 0;
      }
      lastVideoTime = t;
      *time = t;
      return true;
    }
    if (r != AVERROR(EAGAIN) || videoFlushed) break;
    AVPacket* p = NextVideoPacket();
    if (!p) {
      avcodec_send_packet(video, nullptr);
      videoFlushed = true;
      continue;
    }
    // A damaged packet is skipped; the decoder picks up again at the next picture it can use.
    avcodec_send_packet(video, p);
    av_packet_free(&p);
  }
  videoEnded = true;
  return false;
}

bool MovieDecoder::Impl::AdvanceVideo(STREAM_TIME t) {
  bool changed = false;
  while (!videoEnded) {
    if (!hasPending) {
      av_frame_unref(pending);
      if (!DecodeVideoFrame(pending, &pendingTime)) break;
      hasPending = true;
    }
    // The first frame after opening or seeking shows at once, even when it is not yet due.
    if (hasCurrent && pendingTime > t) break;
    std::swap(current, pending);
    currentTime = pendingTime;
    hasCurrent = true;
    hasPending = false;
    changed = true;
  }
  if (changed) ++serial;
  return changed;
}

HRESULT MovieDecoder::Impl::Draw(IDirectDrawSurface* surface, const RECT& rect) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  HRESULT hr = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
  // System memory is never really lost: a surface marked lost is taken back as it is.
  if (hr == DDERR_SURFACELOST && surface->Restore() == DD_OK) hr = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
  if (hr != DD_OK) return hr;
  AVPixelFormat target = ScalerFormat(desc.ddpfPixelFormat);
  int w = rect.right - rect.left;
  int h = rect.bottom - rect.top;
  if (target == AV_PIX_FMT_NONE || rect.left < 0 || rect.top < 0 || w < 1 || h < 1 ||
      rect.right > static_cast<LONG>(desc.dwWidth) || rect.bottom > static_cast<LONG>(desc.dwHeight)) {
    surface->Unlock(desc.lpSurface);
    return DDERR_INVALIDPIXELFORMAT;
  }
  SwsContext* next =
      sws_getCachedContext(scaler, current->width, current->height, static_cast<AVPixelFormat>(current->format), w, h,
                           target, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!next) {
    surface->Unlock(desc.lpSurface);
    return DDERR_GENERIC;
  }
  // The decoder stores the file's colour fields as they come, also values its enumerations do
  // not name: read as plain numbers.
  int colorspace = 0, colorRange = 0;
  static_assert(sizeof current->colorspace == sizeof colorspace && sizeof current->color_range == sizeof colorRange);
  std::memcpy(&colorspace, &current->colorspace, sizeof colorspace);
  std::memcpy(&colorRange, &current->color_range, sizeof colorRange);
  int range = colorRange == AVCOL_RANGE_JPEG ? 1 : 0;
  if (next != scaler || colorspace != scalerColorspace || range != scalerRange) {
    int cs = colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    sws_setColorspaceDetails(next, sws_getCoefficients(cs), range, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                             1 << 16);
    scalerColorspace = colorspace;
    scalerRange = range;
  }
  scaler = next;
  int bytes = target == AV_PIX_FMT_BGR0 ? 4 : target == AV_PIX_FMT_BGR24 ? 3 : 2;
  uint8_t* origin = static_cast<uint8_t*>(desc.lpSurface) + static_cast<ptrdiff_t>(rect.top) * desc.lPitch +
                    static_cast<ptrdiff_t>(rect.left) * bytes;
  uint8_t* planes[4] = {origin, nullptr, nullptr, nullptr};
  int strides[4] = {static_cast<int>(desc.lPitch), 0, 0, 0};
  sws_scale(scaler, current->data, current->linesize, 0, current->height, planes, strides);
  if (target == AV_PIX_FMT_BGR0) {
    // swscale fills the fourth byte with 255; the display keeps it 0 (colour keys compare
    // whole pixels).
    for (int y = 0; y < h; ++y) {
      uint8_t* row = origin + static_cast<ptrdiff_t>(y) * desc.lPitch;
      for (int x = 0; x < w; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, row + x * 4, 4);
        pixel &= 0x00FFFFFFu;
        std::memcpy(row + x * 4, &pixel, 4);
      }
    }
  }
  surface->Unlock(desc.lpSurface);
  return DD_OK;
}

void MovieDecoder::Impl::DecodeAudio(const AVPacket* p) {
  if (avcodec_send_packet(audio, p) < 0 && p) return;
  while (avcodec_receive_frame(audio, audioFrame) == 0) {
    QueueAudioFrame(audioFrame);
    av_frame_unref(audioFrame);
  }
}

void MovieDecoder::Impl::QueueAudioFrame(AVFrame* frame) {
  if (frame->nb_samples < 1 || frame->sample_rate < 1 || frame->ch_layout.nb_channels < 1) return;
  bool same = resampler && frame->sample_rate == resamplerRate && frame->format == resamplerFormat &&
              av_channel_layout_compare(&frame->ch_layout, &resamplerLayout) == 0;
  if (!same) {
    swr_free(&resampler);
    av_channel_layout_uninit(&resamplerLayout);
    resamplerChannels = frame->ch_layout.nb_channels == 1 ? 1 : 2;
    AVChannelLayout out{};
    av_channel_layout_default(&out, resamplerChannels);
    int r = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, static_cast<int>(kMixerRate), &frame->ch_layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (r < 0 || swr_init(resampler) < 0) {
      swr_free(&resampler);
      return;
    }
    av_channel_layout_copy(&resamplerLayout, &frame->ch_layout);
    resamplerRate = frame->sample_rate;
    resamplerFormat = frame->format;
  }
  int capacity = swr_get_out_samples(resampler, frame->nb_samples);
  if (capacity < 1) return;
  std::vector<int16_t> converted(static_cast<size_t>(capacity) * resamplerChannels);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(converted.data())};
  int made =
      swr_convert(resampler, out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (made < 1) return;
  std::vector<int16_t> stereo(static_cast<size_t>(made) * 2);
  if (resamplerChannels == 1) {
    // Mono sounds on both sides at its full level, as a mono sound buffer does.
    for (int i = 0; i < made; ++i) stereo[2 * i] = stereo[2 * i + 1] = converted[i];
  } else {
    std::copy_n(converted.begin(), stereo.size(), stereo.begin());
  }
  int64_t at = audioNext;
  if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
    int64_t stamped = TimeToFrames(ToTime(frame->best_effort_timestamp, audioBase));
    if (audioNext == INT64_MIN || std::llabs(stamped - audioNext) > kAudioJoinFrames) at = stamped;
  }
  if (at == INT64_MIN) at = 0;
  audioNext = at + made;
  queue->Push(at, std::move(stereo));
}

void MovieDecoder::Impl::FinishAudio() {
  if (!audio) return;
  DecodeAudio(nullptr);
  queue->End();
}

void MovieDecoder::Impl::ReaderLoop() {
  std::unique_lock<std::mutex> guard(lock);
  while (!quit) {
    bool wanted = !demuxEnded && queue->Ahead() < kAudioAheadFrames;
    bool blocked = wanted && (videoBytes >= kVideoQueueBytes || videoPackets.size() >= kVideoQueuePackets);
    queue->SetStarved(blocked);
    if (!wanted || blocked) {
      wake.wait_for(guard, std::chrono::milliseconds(20));
      continue;
    }
    ReadPacket();
  }
}

void MovieDecoder::Impl::SeekFile(STREAM_TIME t) {
  if (t > 0 && SeekToKeyframeBefore(t)) return;
  av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE);
}

// Positions the file so that the first video packet read is a keyframe at or before t (or the
// last one of the file), with the audio read on the way decoded: false when the demuxer cannot
// seek there, and the caller starts from the beginning.
bool MovieDecoder::Impl::SeekToKeyframeBefore(STREAM_TIME t) {
  STREAM_TIME margin = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    STREAM_TIME target = t - margin;
    if (target <= 0) return false;
    int64_t ts = av_rescale_q(target + start, kStreamTimeBase, videoBase);
    if (av_seek_frame(format, videoIndex, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
    std::vector<AVPacket*> held;
    bool found = false;
    bool early = false;
    bool ended = false;
    while (held.size() < kSeekHeldPackets) {
      if (av_read_frame(format, packet) < 0) {
        ended = true;
        break;
      }
      bool key = packet->stream_index == videoIndex && (packet->flags & AV_PKT_FLAG_KEY);
      bool keep = key || (audio && packet->stream_index == audioIndex);
      if (keep) {
        AVPacket* copy = av_packet_alloc();
        if (copy) {
          av_packet_move_ref(copy, packet);
          held.push_back(copy);
        }
      }
      av_packet_unref(packet);
      if (key) {
        int64_t pts = held.back()->pts != AV_NOPTS_VALUE ? held.back()->pts : held.back()->dts;
        found = true;
        early = pts == AV_NOPTS_VALUE || ToTime(pts, videoBase) <= t;
        break;
      }
    }
    if ((found && !early) || (!found && !ended)) {
      for (AVPacket* p : held) av_packet_free(&p);
      if (!found) return false;
      margin = margin * 2 + kUnitsPerSecond;
      continue;
    }
    for (AVPacket* p : held) {
      if (p->stream_index == videoIndex) {
        videoBytes += static_cast<size_t>(p->size);
        videoPackets.push_back(p);
      } else {
        DecodeAudio(p);
        av_packet_free(&p);
      }
    }
    if (ended) {
      demuxEnded = true;
      FinishAudio();
    }
    return true;
  }
  return false;
}

MovieDecoder::MovieDecoder(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) { ++g_liveDecoders; }

MovieDecoder::~MovieDecoder() {
  m_impl.reset();
  --g_liveDecoders;
}

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const std::string& hostPath, bool withAudio, LONG volume,
                                                 HRESULT* error) {
  // A damaged movie is answered by the result codes; FFmpeg's own complaints go nowhere.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  auto impl = std::make_unique<Impl>();
  HRESULT result = E_FAIL;
  if (!impl->OpenFile(hostPath, withAudio, &result)) {
    if (error) *error = result;
    return nullptr;
  }
  impl->OpenAudio(volume);
  if (error) *error = S_OK;
  return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(impl)));
}

int MovieDecoder::GetWidth() const { return m_impl->width; }
int MovieDecoder::GetHeight() const { return m_impl->height; }
STREAM_TIME MovieDecoder::GetDuration() const { return m_impl->duration; }

STREAM_TIME MovieDecoder::GetTime() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->Clock();
}

void MovieDecoder::SetRunning(bool running) {
  // In the test mode the mixer first catches up, so that the change sounds from now on.
  MixAudioToClock();
  Impl& d = *m_impl;
  std::lock_guard<std::mutex> guard(d.lock);
  if (running == d.running) return;
  // The wall clock stands at the time reached; the audio clock stands by itself with the mixer.
  STREAM_TIME reached = std::clamp<STREAM_TIME>(d.RawClock(), 0, d.duration);
  if (!running && !d.audioClock) d.base = reached;
  d.running = running;
  d.baseMs = timeGetTime();
  if (d.queue) d.queue->SetPlaying(running);
}

void MovieDecoder::Seek(STREAM_TIME time) {
  MixAudioToClock();
  Impl& d = *m_impl;
  std::lock_guard<std::mutex> guard(d.lock);
  time = std::clamp<STREAM_TIME>(time, 0, d.duration);
  d.base = time;
  d.baseMs = timeGetTime();
  d.ClearVideoPackets();
  avcodec_flush_buffers(d.video);
  d.hasCurrent = false;
  d.hasPending = false;
  d.lastVideoTime = AV_NOPTS_VALUE;
  d.demuxEnded = false;
  d.videoFlushed = false;
  d.videoEnded = false;
  if (d.queue) {
    d.baseFrames = TimeToFrames(time);
    d.queue->Reset(d.baseFrames);
    avcodec_flush_buffers(d.audio);
    swr_free(&d.resampler);
    d.audioNext = INT64_MIN;
  }
  d.SeekFile(time);
  d.wake.notify_all();
}

void MovieDecoder::SetVolume(LONG volume) {
  MixAudioToClock();
  std::lock_guard<std::mutex> guard(m_impl->lock);
  if (m_impl->queue) m_impl->queue->SetGain(VolumeGain(volume));
}

bool MovieDecoder::CanConvertTo(const DDPIXELFORMAT& format) { return ScalerFormat(format) != AV_PIX_FMT_NONE; }

HRESULT MovieDecoder::Present(IDirectDrawSurface* surface, const RECT& rect, uint64_t* drawnSerial) {
  Impl& d = *m_impl;
  std::lock_guard<std::mutex> guard(d.lock);
  if (!d.running) return MS_E_NOTRUNNING;
  STREAM_TIME t = d.Clock();
  d.AdvanceVideo(t);
  if (d.hasCurrent && *drawnSerial != d.serial) {
    HRESULT hr = d.Draw(surface, rect);
    if (hr != DD_OK) return hr;
    *drawnSerial = d.serial;
  }
  if (d.videoEnded && !d.hasPending && d.Clock() >= d.duration) return MS_S_ENDOFSTREAM;
  return S_OK;
}

int LiveMovieDecoders() { return g_liveDecoders.load(); }

}  // namespace platform::internal
