// The rectangle arithmetic shared by every blitter and by the alpha planes.
#pragma once

// The single-rectangle clip: a width x height rectangle at (x, y) on a surface of
// surfaceWidth x surfaceHeight. The outputs are the part that lies on the surface, and in
// offsetX, offsetY how much was cut off at the left and at the top.
struct RectClipRecord {
  int x, y;
  int surfaceWidth, surfaceHeight;
  int width, height;
  int outX, outY;
  int offsetX, offsetY;
  int outWidth, outHeight;
};

// The blit clip: a source rectangle of a source plane drawn with its top-left corner at
// (x, y), cut to the source, to the destination and to the limit rectangle of the
// destination, so that source and destination shift together.
struct ClipRecord {
  int x, y;
  int destWidth, destHeight;
  int sourceWidth, sourceHeight;
  int outX, outY;
  int outSourceX, outSourceY;
  int outWidth, outHeight;
  int limitX, limitY, limitWidth, limitHeight;
  int sourceX, sourceY, sourceRectWidth, sourceRectHeight;
};

// 1 when something of the rectangle remains (outputs set), 0 when nothing does (outWidth and
// outHeight 0).
int ClipRectRecord(RectClipRecord* clip);
int ClipBltRecord(ClipRecord* clip);

// The clip of every rectangle blit: a w x h rectangle from (sx, sy) of a sourceWidth x
// sourceHeight source drawn with its corner at (x, y) onto destWidth x destHeight, limited to
// the rectangle itself. 1 with *out filled (its outputs are the clipped rectangle), else 0.
int ClipBlitRect(int x, int y, int w, int h, int destWidth, int destHeight, int sourceWidth, int sourceHeight, int sx,
                 int sy, ClipRecord* out);
