// The multimedia-stream objects: small reference-counted interface objects over one shared
// stream state, which holds the movie decoder (platform/movie/MovieDecoder.h) once a file is open.
// The decoder goes when the last object of the stream is released.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Cp932.h"
#include "platform/base/RefCounted.h"
#include "platform/system/HostPath.h"
#include "platform/movie/MovieDecoder.h"
#include "platform/movie/MultimediaStream.h"
#include "platform/movie/TestModeMovie.h"

using platform::internal::MovieDecoder;

const CLSID CLSID_AMMultiMediaStream = {0x49C47CE5, 0x9BA4, 0x11D0, {0x82, 0x12, 0x00, 0xC0, 0x4F, 0xC3, 0x2C, 0x45}};
const IID IID_IAMMultiMediaStream = {0xBEBE595C, 0x9A6F, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const IID IID_IMediaStream = {0xB502D1BD, 0x9A57, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const IID IID_IDirectDrawMediaStream = {0xF4104FCE, 0x9A70, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IBasicAudio = {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// The two purposes differ in the last digit of the first field alone, so IsEqualGUID has to
// compare the value whole.
const MSPID MSPID_PrimaryVideo = {0xA35FF56A, 0x9FDA, 0x11D0, {0x8F, 0xDF, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
const MSPID MSPID_PrimaryAudio = {0xA35FF56B, 0x9FDA, 0x11D0, {0x8F, 0xDF, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};

namespace {

// A movie file name is a path: nothing longer is looked at.
constexpr size_t kMaxNameChars = 32768;

// Raised and lowered by the constructor and destructor of Counted, so it covers every kind of
// stream object here.
std::atomic<int> g_liveObjects{0};
// Nesting depth of CoInitialize on the calling thread; CoCreateInstance refuses to work while it
// is 0.
thread_local int t_comInitialized = 0;

// The state every object of one stream shares.
struct StreamState {
  bool initialized = false;
  // Set by AddMediaStream even if the caller takes no object; OpenFile and GetMediaStream go by
  // these two flags.
  bool videoAdded = false;
  bool audioAdded = false;
  // Hundredths of a decibel, -10000 to 0. Kept here as well as in the decoder, so that a volume
  // set before OpenFile reaches the decoder when it is made.
  LONG volume = 0;
  // Null until OpenFile succeeds. The methods of all the objects take a null here to mean that no
  // file is open.
  std::unique_ptr<MovieDecoder> decoder;
};
using SharedState = std::shared_ptr<StreamState>;

// An object of one stream: counted, sharing the stream's state, and counted among the live
// objects that a test looks at.
template <typename... Interfaces>
class Counted : public platform::internal::RefCounted<Interfaces...> {
 protected:
  explicit Counted(SharedState state) : m_state(std::move(state)) { ++g_liveObjects; }
  // The count drops before m_state is destroyed; if this was the last object, the decoder goes
  // right after, with the state.
  ~Counted() override { --g_liveObjects; }
  StreamState& State() { return *m_state; }
  const SharedState& Shared() const { return m_state; }

 private:
  SharedState m_state;
};

// A null descriptor is skipped as a success, so a caller may ask for just one of the two formats.
// The pixel format stays zero and unflagged: only size and caps are proposed.
HRESULT FillDesiredFormat(const MovieDecoder& decoder, LPDDSURFACEDESC desc) {
  if (!desc) return S_OK;
  // The caller has to set dwSize beforehand; on a mismatch nothing is written.
  if (desc->dwSize != sizeof(DDSURFACEDESC)) return E_INVALIDARG;
  *desc = DDSURFACEDESC{};
  desc->dwSize = sizeof(DDSURFACEDESC);
  desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc->dwWidth = static_cast<DWORD>(decoder.GetWidth());
  desc->dwHeight = static_cast<DWORD>(decoder.GetHeight());
  desc->ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  return S_OK;
}

// Ties one surface rectangle to the stream. The sample takes no reference to the surface, so the
// surface has to outlive the last Update.
class Sample final : public Counted<IDirectDrawStreamSample> {
 public:
  Sample(SharedState state, LPDIRECTDRAWSURFACE surface, const RECT& rect)
      : Counted(std::move(state)), m_surface(surface), m_rect(rect) {}

  HRESULT Update(DWORD flags, HANDLE event, LPVOID apcFunction, DWORD_PTR apcData) override {
    // Just the plain, synchronous update is supported: no flags, no event, no completion callback.
    if (flags != 0 || event || apcFunction || apcData) return E_INVALIDARG;
    if (!State().decoder) return MS_E_NOTINIT;
    // The serial of the last drawn frame is kept per sample and passed by address, so two samples
    // of one movie track their drawing separately. It starts at 0, which is no frame's number.
    return State().decoder->Present(m_surface, m_rect, &m_drawnSerial);
  }

 private:
  LPDIRECTDRAWSURFACE m_surface;
  RECT m_rect;
  uint64_t m_drawnSerial = 0;  // frames are numbered from 1
};

class VideoStream final : public Counted<IDirectDrawMediaStream> {
 public:
  explicit VideoStream(SharedState state) : Counted(std::move(state)) {}

  HRESULT QueryInterface(REFIID iid, LPVOID* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both ids lead to the same pointer, as IDirectDrawMediaStream derives from IMediaStream.
    // Other ids are refused, with *out already null.
    if (!IsEqualGUID(iid, IID_IMediaStream) && !IsEqualGUID(iid, IID_IDirectDrawMediaStream)) return E_NOINTERFACE;
    // The pointer handed out carries its own reference, which the caller has to release.
    AddRef();
    *out = static_cast<IDirectDrawMediaStream*>(this);
    return S_OK;
  }

  // Current and desired format are the same: the movie's size in a plain system-memory surface.
  // The size is known from the decoder, so this works only after OpenFile.
  HRESULT GetFormat(LPDDSURFACEDESC current, IDirectDrawPalette** palette, LPDDSURFACEDESC desired,
                    LPDWORD flags) override {
    if (palette) *palette = nullptr;
    if (flags) *flags = 0;
    if (!State().decoder) return MS_E_NOSTREAM;
    HRESULT hr = FillDesiredFormat(*State().decoder, current);
    // A bad size in current ends the call before desired is touched.
    if (hr != S_OK) return hr;
    return FillDesiredFormat(*State().decoder, desired);
  }

  HRESULT CreateSample(LPDIRECTDRAWSURFACE surface, const RECT* rect, DWORD flags,
                       IDirectDrawStreamSample** sample) override {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    if (!surface) return E_POINTER;
    if (flags != 0) return E_INVALIDARG;
    if (!State().decoder) return MS_E_NOSTREAM;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    HRESULT hr = surface->GetSurfaceDesc(&desc);
    if (hr != DD_OK) return hr;
    // Tested here so that a surface the decoder can't convert to is refused at creation and not at
    // the first Update.
    if (!MovieDecoder::CanConvertTo(desc.ddpfPixelFormat)) return MS_E_INCOMPATIBLE;
    RECT area{0, 0, static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)};
    if (rect) {
      // Right and bottom are exclusive, and empty rectangles are refused. On a 100 x 80 surface
      // {10, 20, 50, 50} passes, while {90, 0, 101, 10} fails because 101 > 100.
      if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
          rect->right > area.right || rect->bottom > area.bottom) {
        return E_INVALIDARG;
      }
      area = *rect;
    }
    *sample = new Sample(Shared(), surface, area);
    return S_OK;
  }
};

class AudioStream final : public Counted<IMediaStream> {
 public:
  explicit AudioStream(SharedState state) : Counted(std::move(state)) {}

  HRESULT QueryInterface(REFIID iid, LPVOID* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualGUID(iid, IID_IMediaStream)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IMediaStream*>(this);
    return S_OK;
  }
};

// The way to the volume: GetFilterGraph hands out IGraphBuilder, whose QueryInterface leads to
// IBasicAudio on the same object.
class FilterGraph final : public Counted<IGraphBuilder, IBasicAudio> {
 public:
  explicit FilterGraph(SharedState state) : Counted(std::move(state)) {}

  HRESULT QueryInterface(REFIID iid, LPVOID* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // With two interface bases the pointers can differ, so each id needs the cast to its own base
    // before it goes through the untyped out.
    if (IsEqualGUID(iid, IID_IGraphBuilder)) {
      *out = static_cast<IGraphBuilder*>(this);
    } else if (IsEqualGUID(iid, IID_IBasicAudio)) {
      *out = static_cast<IBasicAudio*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  HRESULT put_Volume(LONG volume) override {
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    // Stored first, whether or not a file is open: OpenFile passes this value on, and an open
    // decoder gets it at once.
    State().volume = volume;
    if (State().decoder) State().decoder->SetVolume(volume);
    return S_OK;
  }
};

// UTF-16 to UTF-8; false for an unpaired surrogate or a name without its end.
bool Utf16ToUtf8(LPCWSTR text, std::string* out) {
  // On false, out holds whatever was converted up to the bad unit; callers have to drop it.
  out->clear();
  for (size_t i = 0; text[i] != 0; ++i) {
    if (i >= kMaxNameChars) return false;
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // Reading one unit ahead stays within the text, since text[i] is not the terminator. A
      // terminator here is below 0xDC00 and so counts as an unpaired surrogate.
      char32_t low = text[i + 1];
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // For the pair D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // For U+8868 the three bytes are E8 A1 A8: the top 4 bits, then 6 and 6.
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

// The root object, which creates the shared state. The order is Initialize, AddMediaStream for
// video and perhaps audio, then OpenFile; running, seeking and the times need the open decoder.
class MultiMediaStream final : public Counted<IAMMultiMediaStream> {
 public:
  MultiMediaStream() : Counted(std::make_shared<StreamState>()) {}

  HRESULT Initialize(STREAM_TYPE type, DWORD flags, IGraphBuilder* filterGraph) override {
    if (State().initialized) return E_UNEXPECTED;
    if (type != STREAMTYPE_READ || filterGraph) return E_NOTIMPL;
    if (flags != 0) return E_INVALIDARG;
    State().initialized = true;
    return S_OK;
  }

  HRESULT AddMediaStream(LPDIRECTDRAW directDraw, const MSPID* purpose, DWORD flags, IMediaStream** stream) override {
    if (stream) *stream = nullptr;
    if (!State().initialized) return E_UNEXPECTED;
    if (!purpose) return E_POINTER;
    // Streams can't be added once a file is open, because the decoder is told at opening whether
    // there is to be sound.
    if (State().decoder) return MS_E_SOURCEALREADYDEFINED;
    if (IsEqualGUID(*purpose, MSPID_PrimaryVideo)) {
      if (flags != 0) return E_INVALIDARG;
      if (State().videoAdded) return MS_E_PURPOSEID;
      State().videoAdded = true;
      if (stream) *stream = new VideoStream(Shared());
      return S_OK;
    }
    if (IsEqualGUID(*purpose, MSPID_PrimaryAudio)) {
      // The audio stream takes no DirectDraw object and is accepted only with the default
      // renderer.
      if (directDraw) return E_INVALIDARG;
      if (flags != AMMSF_ADDDEFAULTRENDERER) return E_NOTIMPL;
      if (State().audioAdded) return MS_E_PURPOSEID;
      State().audioAdded = true;
      if (stream) *stream = new AudioStream(Shared());
      return S_OK;
    }
    return MS_E_PURPOSEID;
  }

  HRESULT OpenFile(LPCWSTR fileName, DWORD flags) override {
    if (!State().initialized) return E_UNEXPECTED;
    if (!fileName) return E_POINTER;
    if (flags != 0) return E_INVALIDARG;
    if (State().decoder) return MS_E_SOURCEALREADYDEFINED;
    // Sound alone does not open a file; the video stream has to be added first.
    if (!State().videoAdded) return MS_E_NOSTREAM;
    std::string utf8, name;
    // The name goes from UTF-16 through UTF-8 to CP932, the form given to ResolvePath. A name that
    // either step refuses is reported as a missing file.
    if (!Utf16ToUtf8(fileName, &utf8) || !cp932::FromUtf8(utf8, name)) return HRESULT_FILE_NOT_FOUND;
    // A failure for which Open sets no result still comes back as an error.
    HRESULT hr = E_FAIL;
    // On failure the decoder stays null, so the stream is as before and OpenFile can be called
    // again.
    State().decoder = MovieDecoder::Open(platform::ResolvePath(name), State().audioAdded, State().volume, &hr);
    return State().decoder ? S_OK : hr;
  }

  HRESULT GetFilterGraph(IGraphBuilder** graph) override {
    if (!graph) return E_POINTER;
    *graph = nullptr;
    if (!State().initialized) return E_UNEXPECTED;
    *graph = new FilterGraph(Shared());
    return S_OK;
  }

  // Makes a new object on each call; they are interchangeable because they share the state.
  // Initialize needs no test here, as the flags can't be set without it.
  HRESULT GetMediaStream(REFMSPID purpose, IMediaStream** stream) override {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    if (IsEqualGUID(purpose, MSPID_PrimaryVideo) && State().videoAdded) {
      *stream = new VideoStream(Shared());
    } else if (IsEqualGUID(purpose, MSPID_PrimaryAudio) && State().audioAdded) {
      *stream = new AudioStream(Shared());
    } else {
      return MS_E_NOSTREAM;
    }
    return S_OK;
  }

  HRESULT SetState(STREAM_STATE state) override {
    if (state != STREAMSTATE_STOP && state != STREAMSTATE_RUN) return E_INVALIDARG;
    if (!State().decoder) return MS_E_NOTINIT;
    State().decoder->SetRunning(state == STREAMSTATE_RUN);
    return S_OK;
  }

  HRESULT GetTime(STREAM_TIME* time) override {
    if (!time) return E_POINTER;
    *time = 0;
    if (!State().decoder) return MS_E_NOTINIT;
    *time = State().decoder->GetTime();
    return S_OK;
  }

  HRESULT GetDuration(STREAM_TIME* duration) override {
    if (!duration) return E_POINTER;
    *duration = 0;
    if (!State().decoder) return MS_E_NOTINIT;
    *duration = State().decoder->GetDuration();
    return S_OK;
  }

  HRESULT Seek(STREAM_TIME time) override {
    if (!State().decoder) return MS_E_NOTINIT;
    State().decoder->Seek(time);
    return S_OK;
  }
};

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR wide, int wideChars) {
  // Only CP_ACP is accepted, and it stands for CP932 whatever the host. A length of 0 is an error;
  // -1 means a terminated text.
  if (codePage != CP_ACP || flags != 0 || !text || bytes == 0 || bytes < -1 || wideChars < 0 ||
      (wideChars > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string_view source = bytes == -1 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(bytes));
  std::string utf8 = cp932::ToUtf8(source);
  std::u16string out;
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    size_t length = cp932::DecodeUtf8(utf8.data(), utf8.size(), i, c);
    if (length == 0) {
      // An undecodable byte becomes U+FFFD and is stepped over alone, so the loop moves on in
      // every round.
      c = 0xFFFD;
      length = 1;
    }
    i += length;
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  // The terminator is converted and counted only for a length of -1: "abcdef" needs 7 units with
  // -1, but 3 with a length of 3.
  if (bytes == -1) out.push_back(u'\0');
  int needed = static_cast<int>(out.size());
  if (wideChars == 0) return needed;
  // The whole text is converted before this test, so a buffer that is too small is left untouched.
  if (needed > wideChars) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(out.begin(), out.end(), wide);
  return needed;
}

HRESULT CoInitialize(LPVOID reserved) {
  if (reserved) return E_INVALIDARG;
  // S_FALSE is a success too and raises the depth, so it also has to be matched by a
  // CoUninitialize.
  return t_comInitialized++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // A surplus call is ignored, so the depth can't go below 0.
  if (t_comInitialized > 0) --t_comInitialized;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // *out is already null here, so every refusal below leaves the caller with a null pointer.
  if (t_comInitialized == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER) || !IsEqualGUID(clsid, CLSID_AMMultiMediaStream)) return REGDB_E_CLASSNOTREG;
  if (!IsEqualGUID(iid, IID_IAMMultiMediaStream)) return E_NOINTERFACE;
  *out = static_cast<IAMMultiMediaStream*>(new MultiMediaStream());
  return S_OK;
}

namespace platform::test {

// Decoders are added to the interface objects, so one that outlives its stream shows up as well.
int LiveMultimediaObjects() { return g_liveObjects.load() + platform::internal::LiveMovieDecoders(); }

}  // namespace platform::test
