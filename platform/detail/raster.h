// The canvas's integer rasteriser: pixel operations, horizontal spans, one-pixel lines, wide
// strokes, ellipse rows, polygon rows, flood fill and scaled copies over a 32-bit pixel store.
//
// Geometry is computed in 64- and 128-bit integers (products of two 128-bit values compare
// exactly through 256 bits), so any int coordinates, ±1e9 included, give exact pixels, and work
// is bounded by the clip rectangle: nothing loops over invisible pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/bitmap.h"
#include "platform/detail/kernel_paths.h"
#include "platform/graphics.h"

namespace zeb::detail {

using int128 = __int128;
using uint128 = unsigned __int128;

inline constexpr uint32_t kRGBMask = 0x00FFFFFF;

// The pixels a canvas draws into: the bitmap and the clip rectangle inside it (normalised,
// possibly empty).
struct TRasterTarget {
  uint32_t* Pixels = nullptr;
  int Width = 0;
  TRect Clip;

  uint32_t* Row(int y) const {
    return Pixels + static_cast<size_t>(y) * static_cast<size_t>(Width);
  }
  bool Empty() const { return Clip.Left >= Clip.Right || Clip.Top >= Clip.Bottom; }
};

// The target of Bitmap clipped to Clip (the whole bitmap when Clip is null); empty without one.
TRasterTarget RasterTarget(TBitmap32* Bitmap, const TRect* Clip);

// Pen colour P combined with pixel D by Mode (the result has no bits above the RGB value).
constexpr uint32_t CombinePen(TPenMode Mode, uint32_t P, uint32_t D) {
  switch (Mode) {
    case pmBlack:
      return 0;
    case pmWhite:
      return kRGBMask;
    case pmNop:
      return D;
    case pmNot:
      return ~D & kRGBMask;
    case pmCopy:
      return P;
    case pmNotCopy:
      return ~P & kRGBMask;
    case pmMergePenNot:
      return (P | ~D) & kRGBMask;
    case pmMaskPenNot:
      return P & ~D & kRGBMask;
    case pmMergeNotPen:
      return (~P | D) & kRGBMask;
    case pmMaskNotPen:
      return ~P & D & kRGBMask;
    case pmMerge:
      return (P | D) & kRGBMask;
    case pmNotMerge:
      return ~(P | D) & kRGBMask;
    case pmMask:
      return P & D & kRGBMask;
    case pmNotMask:
      return ~(P & D) & kRGBMask;
    case pmXor:
      return (P ^ D) & kRGBMask;
    case pmNotXor:
      return ~(P ^ D) & kRGBMask;
  }
  return D;
}

// Source pixel S combined with destination D by Mode.
constexpr uint32_t CombineCopy(TCopyMode Mode, uint32_t S, uint32_t D) {
  switch (Mode) {
    case cmSrcCopy:
      return S & kRGBMask;
    case cmSrcAnd:
      return S & D & kRGBMask;
    case cmSrcPaint:
      return (S | D) & kRGBMask;
    case cmSrcInvert:
      return (S ^ D) & kRGBMask;
    case cmDstInvert:
      return ~D & kRGBMask;
    case cmNotSrcCopy:
      return ~S & kRGBMask;
  }
  return D;
}

// How pixels are painted: a resolved colour combined by a pen mode, through an 8 x 8 hatch
// pattern (bit x & 7 of row y & 7 set: painted; the others keep their colour) or solid.
struct TPaint {
  uint32_t Color = 0;
  TPenMode Mode = pmCopy;
  const uint8_t* Hatch = nullptr;
};

// The 8 x 8 pattern of a hatched brush style, aligned to the bitmap's origin; null for bsSolid
// and bsClear.
const uint8_t* HatchPattern(TBrushStyle Style);

namespace raster_kernels {
// The paths of the solid span fill (32-byte stores with AVX2, 16-byte ones on any x86-64).
extern TKernelPaths FillPaths;
}  // namespace raster_kernels

// Paints pixels [X0, X1) of row Y, clipped.
void PaintSpan(const TRasterTarget& Target, const TPaint& Paint, int64_t Y, int64_t X0, int64_t X1);

// Rows of horizontal spans collected from several pieces (the caps and joints of wide strokes,
// the arc and radii of a pie) and painted as their union, so every pixel is combined once.
class TSpanSet {
 public:
  struct TSpan {
    int64_t Y, X0, X1;  // pixels [X0, X1) of row Y
  };

  void Add(int64_t Y, int64_t X0, int64_t X1) {
    if (X0 < X1) FSpans.push_back({Y, X0, X1});
  }
  // Sorts and merges the spans; afterwards Spans() is the union, by row and then by x.
  void Merge();
  const std::vector<TSpan>& Spans() const { return FSpans; }
  // The merged spans of row Y, left to right.
  std::span<const TSpan> Row(int64_t Y) const;
  void Paint(const TRasterTarget& Target, const TPaint& Paint);

 private:
  std::vector<TSpan> FSpans;
};

// One-pixel Bresenham line from A towards B, B excluded: Visit(x, y, i) for the pixels inside
// Clip, i counting pixels from A (i = 0). The major axis steps every pixel; the minor offset of
// pixel i is floor(i * minor / major + 1/2): a tie steps at the first of the two candidates.
// Only the pixels inside Clip are visited, whatever the length of the line.
template <class Visit>
void WalkLine(TPoint A, TPoint B, const TRect& Clip, Visit&& visit);

// Adds the stroke of a round-capped pen Width pixels across from A to B: the pixels whose centre
// lies within Width / 2 of the segment (boundary included). For an even Width the segment is
// moved half a pixel up and to the left, so the stroke is Width pixels across on both sides.
void AddStroke(TSpanSet& Spans, TPoint A, TPoint B, int Width, const TRect& Clip);

// The ellipse of a box: the pixels whose centres lie inside or on the ellipse touching the four
// sides of [Left, Right) x [Top, Bottom); each row and each column of the box keeps at least its
// middle pixel(s), and the middle row(s) and column(s) run across the whole box, so thin boxes
// stay covered.
class TEllipseRows {
 public:
  struct TBox {
    int64_t Left, Top, Right, Bottom;
  };
  explicit TEllipseRows(const TBox& Box) : FBox(Box) {}
  // Pixels [X0, X1) of row Y; empty (X0 == X1) outside the box.
  void Row(int64_t Y, int64_t& X0, int64_t& X1) const;
  bool Contains(int64_t X, int64_t Y) const {
    int64_t x0, x1;
    Row(Y, x0, x1);
    return X >= x0 && X < x1;
  }
  const TBox& Box() const { return FBox; }

 private:
  TBox FBox;
};

// Paints the even-odd fill of a polygon: the pixels whose centres (x + 1/2, y + 1/2) lie inside by
// the alternate rule, so a polygon along a rectangle's corners fills the pixels
// [Left, Right) x [Top, Bottom). A centre exactly on an edge belongs to the span that edge
// opens (left end included, right end excluded).
void FillPolygon(const TRasterTarget& Target, const TPaint& Paint, std::span<const TPoint> Points);

// The 4-connected area around (X, Y) inside Target.Clip of pixels equal to Color (fsSurface) or
// different from it (fsBorder), as spans; iterative, its memory bounded by the clip area.
void FloodArea(TSpanSet& Spans, const TRasterTarget& Target, int X, int Y, uint32_t Color,
               TFillStyle Style);

// Copies Source's pixels in SourceRect scaled to Dest of Target; a rectangle with its sides
// swapped mirrors. Each destination pixel takes the source pixel under its centre (sqNearest) or
// the area-weighted mean of the source pixels it covers, each channel rounded to nearest, ties to
// even (sqAreaAverage). Source pixels outside Source leave their destination pixels unchanged.
// Source may be Target's own bitmap: the source pixels are read before any is written.
void StretchPixels(const TRasterTarget& Target, const TRect& Dest, const TBitmap32& Source,
                   const TRect& SourceRect, TStretchQuality Quality, TCopyMode Mode);

// a * b <= c * d, exactly.
bool ProductAtMost(uint128 a, uint128 b, uint128 c, uint128 d);

// floor(N / D) and ceil(N / D) for D > 0.
constexpr int128 FloorDiv(int128 N, int128 D) {
  const int128 q = N / D;
  return (N % D != 0 && N < 0) ? q - 1 : q;
}
constexpr int128 CeilDiv(int128 N, int128 D) {
  const int128 q = N / D;
  return (N % D != 0 && N > 0) ? q + 1 : q;
}

template <class Visit>
void WalkLine(TPoint A, TPoint B, const TRect& Clip, Visit&& visit) {
  const int64_t dx = int64_t{B.X} - A.X, dy = int64_t{B.Y} - A.Y;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const int64_t major = xMajor ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
  const int64_t minor = xMajor ? (dy < 0 ? -dy : dy) : (dx < 0 ? -dx : dx);
  if (major == 0) return;  // A == B: the end point is excluded, so nothing is drawn
  const int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
  const int64_t majorStart = xMajor ? A.X : A.Y, minorStart = xMajor ? A.Y : A.X;
  const int majorStep = xMajor ? stepX : stepY, minorStep = xMajor ? stepY : stepX;
  const int64_t majorLow = xMajor ? Clip.Left : Clip.Top,
                majorHigh = xMajor ? Clip.Right : Clip.Bottom;
  const int64_t minorLow = xMajor ? Clip.Top : Clip.Left,
                minorHigh = xMajor ? Clip.Bottom : Clip.Right;

  // Offsets k along the minor axis that lie inside the clip, [kLow, kHigh).
  const int64_t kLow = minorStep > 0 ? minorLow - minorStart : minorStart - minorHigh + 1;
  const int64_t kHigh = minorStep > 0 ? minorHigh - minorStart : minorStart - minorLow + 1;
  // The first pixel index whose minor offset reaches k.
  const auto firstIndex = [&](int64_t k) -> int128 {
    if (k <= 0) return 0;
    if (minor == 0) return major;
    return CeilDiv(int128{2} * major * k - major, int128{2} * minor);
  };
  int128 first = majorStep > 0 ? majorLow - majorStart : majorStart - majorHigh + 1;
  int128 last = majorStep > 0 ? majorHigh - majorStart : majorStart - majorLow + 1;
  if (first < 0) first = 0;
  if (last > major) last = major;
  if (const int128 f = firstIndex(kLow); f > first) first = f;
  if (const int128 l = firstIndex(kHigh); l < last) last = l;
  if (first >= last) return;

  // Error term r = 2 i minor + major - 2 major k, with 0 <= r < 2 major.
  const int128 scaled = int128{2} * first * minor + major;
  const int128 k = scaled / (int128{2} * major);
  int64_t r = static_cast<int64_t>(scaled - k * 2 * major);
  int64_t i = static_cast<int64_t>(first);
  int majorAt = static_cast<int>(majorStart + majorStep * i);
  int minorAt = static_cast<int>(minorStart + minorStep * static_cast<int64_t>(k));
  const int64_t end = static_cast<int64_t>(last), twoMinor = 2 * minor, twoMajor = 2 * major;
  for (; i < end; ++i) {
    if (xMajor)
      visit(majorAt, minorAt, i);
    else
      visit(minorAt, majorAt, i);
    majorAt += majorStep;
    r += twoMinor;
    if (r >= twoMajor) {
      r -= twoMajor;
      minorAt += minorStep;
    }
  }
}

}  // namespace zeb::detail
