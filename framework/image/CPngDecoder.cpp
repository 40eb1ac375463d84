#include "framework/image/CPngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/image/CDIB.h"

namespace {

// libpng's limit on a single ancillary chunk (text, profiles) held in memory.
constexpr png_alloc_size_t kPngChunkMax = png_alloc_size_t{8} << 20;

[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct Source {
  const BYTE* data;
  size_t size;
  size_t position;
};

// Each request takes the next bytes of the in-memory file; a request past its end fails the
// decoding.
void ReadFromMemory(png_structp png, png_bytep destination, size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (!source || length > source->size - source->position) png_error(png, "read past the end of the data");
  std::memcpy(destination, source->data + source->position, length);
  source->position += length;
}

}  // namespace

// libpng reports errors by a long jump back into this function, so nothing here has a
// destructor, and what the error road frees lives in volatile variables.
int CPngDecoder::Decode(const BYTE* data, size_t size, Sink* sink) {
  if (!sink) return CDIB::kNoPicture;
  if (!data || png_sig_cmp(data, 0, size < 8 ? size : 8) != 0) return CDIB::kNoPngSignature;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return CDIB::kNoPngReadStruct;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return CDIB::kNoPngInfoStruct;
  }
  BYTE* volatile buffer = nullptr;
  png_bytep* volatile rows = nullptr;
  volatile int begun = 0;
  volatile int refusal = CDIB::kDamaged;
  if (setjmp(png_jmpbuf(png))) {
    std::free(buffer);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (begun) sink->Abandon();
    return refusal;
  }
  png_set_user_limits(png, CDIB::kMaxSide, CDIB::kMaxSide);
  png_set_chunk_malloc_max(png, kPngChunkMax);
  Source source{data, size, 0};
  png_set_read_fn(png, &source, ReadFromMemory);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  if (width == 0 || height == 0 || static_cast<uint64_t>(width) * height > CDIB::kMaxPixels) {
    png_error(png, "picture size");
  }
  // Every pixel becomes red, green, blue and alpha (or a filler byte of 0). The sinks put the
  // bytes in their own order as they copy the row, which costs less than libpng's swap.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand(png);
  if (depth > 8) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "row layout");
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  const int answer = sink->Begin(w, h, (colorType & PNG_COLOR_MASK_ALPHA) != 0 ? 1 : 0);
  if (answer != CDIB::kLoaded) {
    refusal = answer;
    png_error(png, "refused by the sink");
  }
  begun = 1;
  if (passes <= 1) {
    buffer = static_cast<BYTE*>(std::malloc(rowBytes));
    if (!buffer) png_error(png, "out of memory");
    for (int y = 0; y < h; ++y) {
      png_read_row(png, buffer, nullptr);
      sink->Row(y, buffer);
    }
  } else {
    buffer = static_cast<BYTE*>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!buffer || !rows) png_error(png, "out of memory");
    for (int y = 0; y < h; ++y) rows[y] = buffer + static_cast<size_t>(y) * rowBytes;
    png_read_image(png, rows);
    for (int y = 0; y < h; ++y) sink->Row(y, rows[y]);
  }
  // What follows the image data is not read: a picture whose pixels decode is drawn whatever
  // trails them.
  std::free(buffer);
  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return CDIB::kLoaded;
}
