// The canvas's rasteriser (platform/detail/raster.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/detail/raster.h"

namespace zeb::detail {

namespace {

// The hatch patterns, one byte per row, bit x & 7 set where the brush paints: bsHorizontal,
// bsVertical, bsFDiagonal (\), bsBDiagonal (/), bsCross, bsDiagCross.
constexpr uint8_t kHatches[6][8] = {{0xFF, 0, 0, 0, 0, 0, 0, 0},
                                    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
                                    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
                                    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
                                    {0xFF, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
                                    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}};

using TRunKernel = void (*)(uint32_t*, uint32_t*, uint32_t);

// One kernel per pen mode, so the mode's switch is resolved outside the pixel loop.
template <TPenMode Mode>
void CombineRun(uint32_t* Begin, uint32_t* End, uint32_t Color) {
  for (uint32_t* p = Begin; p != End; ++p) *p = CombinePen(Mode, Color, *p);
}

template <size_t... Modes>
constexpr std::array<TRunKernel, sizeof...(Modes)> RunKernels(std::index_sequence<Modes...>) {
  return {&CombineRun<static_cast<TPenMode>(Modes)>...};
}

constexpr auto kRunKernels = RunKernels(std::make_index_sequence<pmNotXor + 1>());

struct TProduct256 {
  uint128 High, Low;
};

TProduct256 Multiply(uint128 a, uint128 b) {
  const uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
  const uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
  const uint128 p00 = uint128{a0} * b0, p01 = uint128{a0} * b1, p10 = uint128{a1} * b0,
                p11 = uint128{a1} * b1;
  const uint128 middle = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
  return {p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64),
          (middle << 64) | static_cast<uint64_t>(p00)};
}

uint128 Magnitude(int128 v) {
  return v < 0 ? -static_cast<uint128>(v) : static_cast<uint128>(v);
}

// The stroke of AddStroke in doubled coordinates: pixel (x, y) has its centre at (2x, 2y).
struct TStroke {
  int64_t Ax, Ay, Bx, By, Radius;

  bool Contains(int64_t X, int64_t Y) const {
    const int128 dx = Bx - Ax, dy = By - Ay;
    const int128 px = int128{2} * X - Ax, py = int128{2} * Y - Ay;
    const int128 radius2 = int128{Radius} * Radius;
    const int128 along = px * dx + py * dy;
    if (along <= 0) return px * px + py * py <= radius2;
    const int128 length2 = dx * dx + dy * dy;
    if (along >= length2) {
      const int128 qx = int128{2} * X - Bx, qy = int128{2} * Y - By;
      return qx * qx + qy * qy <= radius2;
    }
    const uint128 across = Magnitude(px * dy - py * dx);
    return ProductAtMost(across, across, static_cast<uint128>(radius2),
                         static_cast<uint128>(length2));
  }

  // An estimate of the stroke's extent along row Y in doubled x; false when the row misses it.
  bool RowEstimate(int64_t Y, long double& Low, long double& High) const {
    using real = long double;
    const real y = 2 * static_cast<real>(Y), r = static_cast<real>(Radius);
    Low = HUGE_VALL;
    High = -HUGE_VALL;
    const auto widen = [&](real lo, real hi) {
      if (lo > hi) return;
      Low = std::min(Low, lo);
      High = std::max(High, hi);
    };
    for (const auto& [cx, cy] : {std::pair{Ax, Ay}, std::pair{Bx, By}}) {
      const real h = y - static_cast<real>(cy);
      if (std::fabs(h) <= r) {
        const real half = std::sqrt(r * r - h * h);
        widen(static_cast<real>(cx) - half, static_cast<real>(cx) + half);
      }
    }
    const real dx = static_cast<real>(Bx - Ax), dy = static_cast<real>(By - Ay);
    const real length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) {
      const real h = y - static_cast<real>(Ay);
      real lo = -HUGE_VALL, hi = HUGE_VALL;
      // 0 <= (x - Ax) dx + h dy <= length², then |(x - Ax) dy - h dx| <= r length.
      const auto slab = [&](real slope, real offset, real from, real to) {
        if (slope == 0) {
          if (offset < from || offset > to) hi = lo - 1;
          return;
        }
        real a = (from - offset) / slope, b = (to - offset) / slope;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
      };
      slab(dx, h * dy, 0, length * length);
      slab(dy, -h * dx, -r * length, r * length);
      widen(static_cast<real>(Ax) + lo, static_cast<real>(Ax) + hi);
    }
    return Low <= High;
  }
};

}  // namespace

bool ProductAtMost(uint128 a, uint128 b, uint128 c, uint128 d) {
  const TProduct256 left = Multiply(a, b), right = Multiply(c, d);
  return left.High != right.High ? left.High < right.High : left.Low <= right.Low;
}

TRasterTarget RasterTarget(TBitmap32* Bitmap, const TRect* Clip) {
  TRasterTarget target;
  if (Bitmap == nullptr || Bitmap->Empty()) return target;
  target.Pixels = Bitmap->Row(0);
  target.Width = Bitmap->Width();
  TRect clip{0, 0, Bitmap->Width(), Bitmap->Height()};
  if (Clip != nullptr) {
    clip.Left = std::max(clip.Left, Clip->Left);
    clip.Top = std::max(clip.Top, Clip->Top);
    clip.Right = std::min(clip.Right, Clip->Right);
    clip.Bottom = std::min(clip.Bottom, Clip->Bottom);
  }
  if (clip.Left < clip.Right && clip.Top < clip.Bottom) target.Clip = clip;
  return target;
}

const uint8_t* HatchPattern(TBrushStyle Style) {
  return Style >= bsHorizontal && Style <= bsDiagCross ? kHatches[Style - bsHorizontal] : nullptr;
}

void PaintSpan(const TRasterTarget& Target, const TPaint& Paint, int64_t Y, int64_t X0,
               int64_t X1) {
  const TRect& clip = Target.Clip;
  if (Y < clip.Top || Y >= clip.Bottom) return;
  X0 = std::max<int64_t>(X0, clip.Left);
  X1 = std::min<int64_t>(X1, clip.Right);
  if (X0 >= X1 || Paint.Mode == pmNop) return;
  uint32_t* row = Target.Row(static_cast<int>(Y));
  if (Paint.Hatch != nullptr) {
    const unsigned bits = Paint.Hatch[Y & 7];
    for (int64_t x = X0; x < X1; ++x)
      if ((bits >> (x & 7)) & 1) row[x] = CombinePen(Paint.Mode, Paint.Color, row[x]);
  } else if (Paint.Mode == pmCopy) {
    std::fill(row + X0, row + X1, Paint.Color);
  } else {
    kRunKernels[Paint.Mode](row + X0, row + X1, Paint.Color);
  }
}

void TSpanSet::Merge() {
  std::sort(FSpans.begin(), FSpans.end(),
            [](const TSpan& a, const TSpan& b) { return a.Y != b.Y ? a.Y < b.Y : a.X0 < b.X0; });
  size_t kept = 0;
  for (const TSpan& span : FSpans) {
    if (kept > 0 && FSpans[kept - 1].Y == span.Y && span.X0 <= FSpans[kept - 1].X1)
      FSpans[kept - 1].X1 = std::max(FSpans[kept - 1].X1, span.X1);
    else
      FSpans[kept++] = span;
  }
  FSpans.resize(kept);
}

bool TSpanSet::Contains(int64_t X, int64_t Y) const {
  const auto after = std::upper_bound(FSpans.begin(), FSpans.end(), std::pair{Y, X},
                                      [](const std::pair<int64_t, int64_t>& p, const TSpan& s) {
                                        return p.first != s.Y ? p.first < s.Y : p.second < s.X0;
                                      });
  if (after == FSpans.begin()) return false;
  const TSpan& span = *std::prev(after);
  return span.Y == Y && X < span.X1;
}

void TSpanSet::Paint(const TRasterTarget& Target, const TPaint& Paint) {
  Merge();
  for (const TSpan& span : FSpans) PaintSpan(Target, Paint, span.Y, span.X0, span.X1);
}

void AddStroke(TSpanSet& Spans, TPoint A, TPoint B, int Width, const TRect& Clip) {
  const int64_t shift = Width % 2 == 0 ? 1 : 0;
  const TStroke stroke{2 * int64_t{A.X} - shift, 2 * int64_t{A.Y} - shift, 2 * int64_t{B.X} - shift,
                       2 * int64_t{B.Y} - shift, Width};
  const int64_t top = std::max<int64_t>(
      Clip.Top, static_cast<int64_t>(CeilDiv(std::min(stroke.Ay, stroke.By) - stroke.Radius, 2)));
  const int64_t bottom = std::min<int64_t>(
      Clip.Bottom,
      static_cast<int64_t>(FloorDiv(std::max(stroke.Ay, stroke.By) + stroke.Radius, 2)) + 1);
  for (int64_t y = top; y < bottom; ++y) {
    long double low, high;
    if (!stroke.RowEstimate(y, low, high)) continue;
    // The estimate is within a small fraction of a pixel; exact tests settle both ends.
    int64_t x0 = std::max<int64_t>(
        Clip.Left,
        static_cast<int64_t>(std::ceil(std::max<long double>(low / 2, Clip.Left - 2))) - 1);
    int64_t x1 = std::min<int64_t>(
        Clip.Right - 1,
        static_cast<int64_t>(std::floor(std::min<long double>(high / 2, Clip.Right + 1))) + 1);
    while (x0 <= x1 && !stroke.Contains(x0, y)) ++x0;
    if (x0 > x1) continue;
    while (x1 > x0 && !stroke.Contains(x1, y)) --x1;
    while (x0 > Clip.Left && stroke.Contains(x0 - 1, y)) --x0;
    while (x1 < Clip.Right - 1 && stroke.Contains(x1 + 1, y)) ++x1;
    Spans.Add(y, x0, x1 + 1);
  }
}

void TEllipseRows::Row(int64_t Y, int64_t& X0, int64_t& X1) const {
  const int64_t width = FBox.Right - FBox.Left, height = FBox.Bottom - FBox.Top;
  X0 = X1 = FBox.Left;
  if (width <= 0 || height <= 0 || Y < FBox.Top || Y >= FBox.Bottom) return;
  // Doubled offsets from the centre: u = 2x + 1 - (Left + Right), v likewise; a pixel lies inside
  // when u² H² <= W² (H² - v²). Offsets u have the parity of W - 1.
  const int64_t v = 2 * Y + 1 - (FBox.Top + FBox.Bottom);
  int64_t reach = width - 1;  // the largest |u| of the row
  if (v < -1 || v > 1) {
    const uint128 w2 = static_cast<uint128>(width) * width;
    const uint128 h2 = static_cast<uint128>(height) * height;
    const uint128 rest = h2 - static_cast<uint128>(int128{v} * v);
    const auto inside = [&](int64_t u) {
      return ProductAtMost(static_cast<uint128>(u) * u, h2, w2, rest);
    };
    const long double estimate = static_cast<long double>(width) *
                                 std::sqrt(static_cast<long double>(rest)) /
                                 static_cast<long double>(height);
    reach = std::clamp<int64_t>(static_cast<int64_t>(estimate), 0, width - 1);
    while (reach > 0 && !inside(reach)) --reach;
    while (reach < width - 1 && inside(reach + 1)) ++reach;
    if ((reach - (width - 1)) % 2 != 0) --reach;
    reach = std::max<int64_t>(reach, (width - 1) % 2);
  }
  X0 = FBox.Left + (width - 1 - reach) / 2;
  X1 = FBox.Left + (width - 1 + reach) / 2 + 1;
}

namespace {

struct TEdge {
  int64_t X0, Y0, X1, Y1;  // Y0 < Y1
};

// The first pixel whose centre lies at or right of where the edge crosses the centre line of
// row Y: ceil(X - 1/2) for the crossing X = N / D, D = 2 (Y1 - Y0).
template <class Int>
int64_t CrossingPixel(const TEdge& e, int64_t Y) {
  const Int dy = static_cast<Int>(e.Y1 - e.Y0), dx = static_cast<Int>(e.X1 - e.X0);
  const Int n = 2 * static_cast<Int>(e.X0) * dy + (2 * static_cast<Int>(Y - e.Y0) + 1) * dx;
  const Int d = 2 * dy;
  const Int num = 2 * n - d, den = 2 * d;
  Int q = num / den;
  if (num % den != 0 && num > 0) ++q;
  return static_cast<int64_t>(q);
}

}  // namespace

void AddPolygonFill(TSpanSet& Spans, std::span<const TPoint> Points, const TRect& Clip) {
  if (Points.size() < 3) return;
  std::vector<TEdge> edges;
  int64_t top = INT64_MAX, bottom = INT64_MIN, largest = 0;
  for (size_t i = 0; i < Points.size(); ++i) {
    const TPoint a = Points[i], b = Points[(i + 1) % Points.size()];
    largest = std::max({largest, std::abs(int64_t{a.X}), std::abs(int64_t{a.Y})});
    if (a.Y == b.Y) continue;
    edges.push_back(a.Y < b.Y ? TEdge{a.X, a.Y, b.X, b.Y} : TEdge{b.X, b.Y, a.X, a.Y});
    top = std::min<int64_t>(top, std::min(a.Y, b.Y));
    bottom = std::max<int64_t>(bottom, std::max(a.Y, b.Y));
  }
  // Below 2^28 every product of the crossing fits in 64 bits.
  const bool small = largest < (int64_t{1} << 28);
  std::vector<int64_t> crossings;
  for (int64_t y = std::max<int64_t>(top, Clip.Top); y < std::min<int64_t>(bottom, Clip.Bottom);
       ++y) {
    crossings.clear();
    for (const TEdge& e : edges)
      if (e.Y0 <= y && y < e.Y1)
        crossings.push_back(small ? CrossingPixel<int64_t>(e, y) : CrossingPixel<int128>(e, y));
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      Spans.Add(y, std::max<int64_t>(crossings[i], Clip.Left),
                std::min<int64_t>(crossings[i + 1], Clip.Right));
  }
}

void FloodArea(TSpanSet& Spans, const TRasterTarget& Target, int X, int Y, uint32_t Color,
               TFillStyle Style) {
  const TRect& clip = Target.Clip;
  if (Target.Empty() || X < clip.Left || X >= clip.Right || Y < clip.Top || Y >= clip.Bottom)
    return;
  const int width = clip.Right - clip.Left;
  std::vector<uint8_t> seen(static_cast<size_t>(width) *
                            static_cast<size_t>(clip.Bottom - clip.Top));
  const auto index = [&](int x, int y) {
    return static_cast<size_t>(y - clip.Top) * static_cast<size_t>(width) +
           static_cast<size_t>(x - clip.Left);
  };
  const auto fillable = [&](int x, int y) {
    if (seen[index(x, y)]) return false;
    const bool same = (Target.Row(y)[x] & kRGBMask) == (Color & kRGBMask);
    return Style == fsSurface ? same : !same;
  };
  std::vector<TPoint> seeds{{X, Y}};
  while (!seeds.empty()) {
    const TPoint seed = seeds.back();
    seeds.pop_back();
    if (!fillable(seed.X, seed.Y)) continue;
    int left = seed.X, right = seed.X;
    while (left > clip.Left && fillable(left - 1, seed.Y)) --left;
    while (right + 1 < clip.Right && fillable(right + 1, seed.Y)) ++right;
    std::fill(seen.begin() + static_cast<ptrdiff_t>(index(left, seed.Y)),
              seen.begin() + static_cast<ptrdiff_t>(index(right, seed.Y)) + 1, 1);
    Spans.Add(seed.Y, left, right + 1);
    // One seed per run of fillable pixels in the rows above and below.
    for (const int y : {seed.Y - 1, seed.Y + 1}) {
      if (y < clip.Top || y >= clip.Bottom) continue;
      bool inRun = false;
      for (int x = left; x <= right; ++x) {
        const bool open = fillable(x, y);
        if (open && !inRun) seeds.push_back({x, y});
        inRun = open;
      }
    }
  }
}

namespace {

// One axis of a scaled copy: destination [Start, Start + Size) from source [SourceStart,
// SourceStart + SourceSize), mirrored when Flip.
struct TAxisMap {
  int64_t Start, Size, SourceStart, SourceSize;
  bool Flip;

  static TAxisMap Of(int64_t DestFrom, int64_t DestTo, int64_t SourceFrom, int64_t SourceTo) {
    return {std::min(DestFrom, DestTo), std::abs(DestTo - DestFrom), std::min(SourceFrom, SourceTo),
            std::abs(SourceTo - SourceFrom), (DestFrom > DestTo) != (SourceFrom > SourceTo)};
  }
  // Destination index i counted from the side that maps to the source's start.
  int64_t Oriented(int64_t Dest) const {
    const int64_t i = Dest - Start;
    return Flip ? Size - 1 - i : i;
  }
  // The source pixel under the centre of destination pixel Dest.
  int64_t Nearest(int64_t Dest) const {
    return SourceStart +
           static_cast<int64_t>((int128{2} * Oriented(Dest) + 1) * SourceSize / (int128{2} * Size));
  }
};

// The source pixels a destination pixel covers with their overlap, in units where a destination
// pixel is SourceSize long and a source pixel Size long (so the weights sum to SourceSize).
struct TWeights {
  std::vector<size_t> First;  // per destination pixel, into Pixels/Weights; one past the end last
  std::vector<int64_t> Pixels, Weights;
};

TWeights AreaWeights(const TAxisMap& Map, int64_t From, int64_t To, int64_t SourceLimit,
                     std::vector<bool>& Inside) {
  TWeights w;
  Inside.assign(static_cast<size_t>(To - From), true);
  for (int64_t d = From; d < To; ++d) {
    w.First.push_back(w.Pixels.size());
    const int128 begin = int128{Map.Oriented(d)} * Map.SourceSize, end = begin + Map.SourceSize;
    const int64_t firstPixel = static_cast<int64_t>(begin / Map.Size);
    const int64_t lastPixel = static_cast<int64_t>(CeilDiv(end, Map.Size));
    for (int64_t j = firstPixel; j < lastPixel; ++j) {
      const int128 overlap =
          std::min(end, int128{j + 1} * Map.Size) - std::max(begin, int128{j} * Map.Size);
      const int64_t pixel = Map.SourceStart + j;
      if (pixel < 0 || pixel >= SourceLimit) Inside[static_cast<size_t>(d - From)] = false;
      w.Pixels.push_back(pixel);
      w.Weights.push_back(static_cast<int64_t>(overlap));
    }
  }
  w.First.push_back(w.Pixels.size());
  return w;
}

uint32_t RoundedMean(uint128 Sum, uint128 Total) {
  uint128 q = Sum / Total;
  const uint128 twice = 2 * (Sum % Total);
  if (twice > Total || (twice == Total && (q & 1))) ++q;
  return static_cast<uint32_t>(q);
}

}  // namespace

void StretchPixels(const TRasterTarget& Target, const TRect& Dest, const TBitmap32& Source,
                   const TRect& SourceRect, TStretchQuality Quality, TCopyMode Mode) {
  if (Target.Empty() || Source.Empty()) return;
  const TAxisMap across = TAxisMap::Of(Dest.Left, Dest.Right, SourceRect.Left, SourceRect.Right);
  const TAxisMap down = TAxisMap::Of(Dest.Top, Dest.Bottom, SourceRect.Top, SourceRect.Bottom);
  if (across.Size == 0 || down.Size == 0 || across.SourceSize == 0 || down.SourceSize == 0) return;
  const int64_t left = std::max<int64_t>(across.Start, Target.Clip.Left);
  const int64_t right = std::min<int64_t>(across.Start + across.Size, Target.Clip.Right);
  const int64_t top = std::max<int64_t>(down.Start, Target.Clip.Top);
  const int64_t bottom = std::min<int64_t>(down.Start + down.Size, Target.Clip.Bottom);
  if (left >= right || top >= bottom) return;

  // A copy within one bitmap reads from a snapshot, as if through a buffer.
  const bool same = Source.Row(0) == Target.Pixels;
  TBitmap32 snapshot;
  if (same) snapshot = Source;
  const TBitmap32& source = same ? snapshot : Source;

  if (Quality == sqNearest) {
    std::vector<int64_t> columns;
    for (int64_t x = left; x < right; ++x) columns.push_back(across.Nearest(x));
    for (int64_t y = top; y < bottom; ++y) {
      const int64_t sy = down.Nearest(y);
      if (sy < 0 || sy >= source.Height()) continue;
      const uint32_t* from = source.Row(static_cast<int>(sy));
      uint32_t* to = Target.Row(static_cast<int>(y));
      for (int64_t x = left; x < right; ++x) {
        const int64_t sx = columns[static_cast<size_t>(x - left)];
        if (sx >= 0 && sx < source.Width()) to[x] = CombineCopy(Mode, from[sx], to[x]);
      }
    }
    return;
  }

  std::vector<bool> columnInside, rowInside;
  const TWeights columns = AreaWeights(across, left, right, source.Width(), columnInside);
  const TWeights rows = AreaWeights(down, top, bottom, source.Height(), rowInside);
  const uint128 total =
      static_cast<uint128>(across.SourceSize) * static_cast<uint128>(down.SourceSize);
  for (int64_t y = top; y < bottom; ++y) {
    const size_t r = static_cast<size_t>(y - top);
    if (!rowInside[r]) continue;
    uint32_t* to = Target.Row(static_cast<int>(y));
    for (int64_t x = left; x < right; ++x) {
      const size_t c = static_cast<size_t>(x - left);
      if (!columnInside[c]) continue;
      uint128 sums[3] = {0, 0, 0};
      for (size_t i = rows.First[r]; i < rows.First[r + 1]; ++i) {
        const uint32_t* from = source.Row(static_cast<int>(rows.Pixels[i]));
        for (size_t j = columns.First[c]; j < columns.First[c + 1]; ++j) {
          const uint128 weight =
              static_cast<uint128>(rows.Weights[i]) * static_cast<uint128>(columns.Weights[j]);
          const uint32_t pixel = from[columns.Pixels[j]];
          for (int channel = 0; channel < 3; ++channel)
            sums[channel] += weight * ((pixel >> (8 * channel)) & 0xFF);
        }
      }
      const uint32_t mean = RoundedMean(sums[0], total) | RoundedMean(sums[1], total) << 8 |
                            RoundedMean(sums[2], total) << 16;
      to[x] = CombineCopy(Mode, mean, to[x]);
    }
  }
}

}  // namespace zeb::detail
