// A PNG held in memory decoded one row at a time into whatever keeps the picture: the caller's
// sink learns the size first and then takes each row as red, green, blue and alpha (or a
// filler byte of 0 when the picture has no alpha channel). Pictures that are not interlaced
// go through one row buffer, so no whole decoded copy of the picture exists beside the one
// the sink keeps; interlaced pictures are gathered whole first, as their passes need.
//
// The file is outside input: a picture over CDIB::kMaxSide on a side or CDIB::kMaxPixels in
// all, a damaged chunk or data that end early fail the decoding.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

class CPngDecoder {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // The picture's size, and whether its pixels carry alpha (transparency from a tRNS chunk
    // alone does not count). 0 to go on; any other value ends the decoding with that result.
    virtual int Begin(int width, int height, int alphaChannel) = 0;
    // Row y (0 at the top, each row once, in order) of width x 4 bytes: R, G, B, A.
    virtual void Row(int y, const BYTE* rgba) = 0;
    // The decoding failed after a successful Begin: whatever Begin made is to be let go.
    virtual void Abandon() = 0;
  };

  // A CDIB::LoadResult: kLoaded, kNoPngSignature, kNoPngReadStruct, kNoPngInfoStruct,
  // kDamaged, or what the sink's Begin answered.
  static int Decode(const BYTE* data, size_t size, Sink* sink);
};
