// The canvas's rasteriser (platform/detail/raster.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/detail/kernel_paths.h"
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

// Fills [Begin, End) with Color: 16-byte stores where SSE2 is there (every x86-64), the first
// and the last overlapping their neighbours, so short spans need no pixel loop either.
void FillPixelsBaseline(uint32_t* Begin, uint32_t* End, uint32_t Color) {
#if defined(__SSE2__)
  if (End - Begin >= 4) {
    const __m128i four = _mm_set1_epi32(static_cast<int>(Color));
    const auto store = [&](uint32_t* at) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), four);
    };
    // The first four unaligned, then aligned stores from the next 16-byte boundary on.
    store(Begin);
    Begin += (16 - reinterpret_cast<uintptr_t>(Begin) % 16) % 16 / 4;
    for (; End - Begin >= 16; Begin += 16) {
      _mm_store_si128(reinterpret_cast<__m128i*>(Begin), four);
      _mm_store_si128(reinterpret_cast<__m128i*>(Begin + 4), four);
      _mm_store_si128(reinterpret_cast<__m128i*>(Begin + 8), four);
      _mm_store_si128(reinterpret_cast<__m128i*>(Begin + 12), four);
    }
    for (; End - Begin >= 4; Begin += 4) store(Begin);
    if (Begin != End) store(End - 4);
    return;
  }
#endif
  std::fill(Begin, End, Color);
}

#if defined(__x86_64__)
// The same with 32-byte stores.
__attribute__((target("avx2"))) void FillPixelsAvx2(uint32_t* Begin, uint32_t* End,
                                                    uint32_t Color) {
  if (End - Begin < 8) return FillPixelsBaseline(Begin, End, Color);
  const __m256i eight = _mm256_set1_epi32(static_cast<int>(Color));
  // A lambda would not inherit the target, so the unaligned stores are spelled out.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(Begin), eight);
  Begin += (32 - reinterpret_cast<uintptr_t>(Begin) % 32) % 32 / 4;
  for (; End - Begin >= 32; Begin += 32) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(Begin), eight);
    _mm256_store_si256(reinterpret_cast<__m256i*>(Begin + 8), eight);
    _mm256_store_si256(reinterpret_cast<__m256i*>(Begin + 16), eight);
    _mm256_store_si256(reinterpret_cast<__m256i*>(Begin + 24), eight);
  }
  for (; End - Begin >= 8; Begin += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Begin), eight);
  if (Begin != End) _mm256_storeu_si256(reinterpret_cast<__m256i*>(End - 8), eight);
}

bool HasAvx2() {
  return __builtin_cpu_supports("avx2");
}

// The fills in the order of raster_kernels::FillPaths.
constexpr std::array<void (*)(uint32_t*, uint32_t*, uint32_t), 2> kFills = {FillPixelsAvx2,
                                                                            FillPixelsBaseline};
constexpr TKernelPathInfo kFillPathInfo[] = {{"avx2", HasAvx2}, {"baseline", AnyProcessor}};
#else
constexpr std::array<void (*)(uint32_t*, uint32_t*, uint32_t), 1> kFills = {FillPixelsBaseline};
constexpr TKernelPathInfo kFillPathInfo[] = {{"baseline", AnyProcessor}};
#endif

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

// The largest m with m * m <= a * b.
uint128 FloorSqrtOfProduct(uint128 a, uint128 b) {
  const long double estimate =
      std::sqrt(static_cast<long double>(a)) * std::sqrt(static_cast<long double>(b));
  uint128 m = static_cast<uint128>(estimate);
  while (m > 0 && !ProductAtMost(m, m, a, b)) --m;
  while (ProductAtMost(m + 1, m + 1, a, b)) ++m;
  return m;
}

// The largest s with s * s <= v.
int64_t FloorSqrt(int64_t v) {
  int64_t s = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (s > 0 && int128{s} * s > v) --s;
  while (int128{s + 1} * (s + 1) <= v) ++s;
  return s;
}

// floor(N / D) and ceil(N / D) for D > 0, in 64 bits when both fit.
int128 FloorQuotient(int128 N, int128 D) {
  if (N >= INT64_MIN && N <= INT64_MAX && D <= INT64_MAX) {
    const int64_t n = static_cast<int64_t>(N), d = static_cast<int64_t>(D);
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
  }
  return FloorDiv(N, D);
}

int128 CeilQuotient(int128 N, int128 D) {
  return -FloorQuotient(-N, D);
}

// An integer interval [From, To], empty when From > To.
struct TInterval {
  int128 From, To;
};

constexpr int128 kUnbounded = int128{1} << 100;

// The integers x with Low <= Slope * x + Offset <= High.
TInterval SolveLinear(int128 Slope, int128 Offset, int128 Low, int128 High) {
  if (Slope == 0) {
    if (Offset < Low || Offset > High) return {1, 0};
    return {-kUnbounded, kUnbounded};
  }
  if (Slope < 0) {
    Slope = -Slope;
    Offset = -Offset;
    std::swap(Low, High);
    Low = -Low;
    High = -High;
  }
  return {CeilQuotient(Low - Offset, Slope), FloorQuotient(High - Offset, Slope)};
}

// floor((N + k Step) / D) for k = 0, 1, 2, ... and D > 0, in 64 bits, stepped without division:
// the quotient and the remainder grow by those of Step.
class TFloorWalk {
 public:
  TFloorWalk(int64_t N, int64_t Step, int64_t D)
      : FQuotient(static_cast<int64_t>(FloorDiv(N, D))),
        FRemainder(N - FQuotient * D),
        FDenominator(D),
        FStepQuotient(static_cast<int64_t>(FloorDiv(Step, D))),
        FStepRemainder(Step - FStepQuotient * D) {}

  int64_t Floor() const { return FQuotient; }
  int64_t Ceil() const { return FQuotient + (FRemainder != 0); }
  void Next() {
    FQuotient += FStepQuotient;
    FRemainder += FStepRemainder;
    if (FRemainder >= FDenominator) {
      FRemainder -= FDenominator;
      ++FQuotient;
    }
  }

 private:
  int64_t FQuotient, FRemainder, FDenominator, FStepQuotient, FStepRemainder;
};

// A constraint Low <= Slope * x + Offset <= High on the pixels x of a row, whose Offset grows by
// Step from one row to the next.
struct TLinear {
  int128 Slope, Offset, Step, Low, High;
};

TInterval Intersection(const TInterval& a, const TInterval& b) {
  return {std::max(a.From, b.From), std::min(a.To, b.To)};
}

// The solutions of a constraint row after row, without division (values below 2^62).
class TLinearWalk {
 public:
  explicit TLinearWalk(TLinear c)
      : FFlat(c.Slope == 0), FConstraint(c), FLowNegated(0, 0, 1), FHigh(0, 0, 1) {
    if (FFlat) return;
    if (c.Slope < 0) c = {-c.Slope, -c.Offset, -c.Step, -c.High, -c.Low};
    // ceil((Low - Offset) / Slope) = -floor((Offset - Low) / Slope).
    FLowNegated = TFloorWalk(static_cast<int64_t>(c.Offset - c.Low), static_cast<int64_t>(c.Step),
                             static_cast<int64_t>(c.Slope));
    FHigh = TFloorWalk(static_cast<int64_t>(c.High - c.Offset), static_cast<int64_t>(-c.Step),
                       static_cast<int64_t>(c.Slope));
  }

  TInterval Current() const {
    if (!FFlat) return {-FLowNegated.Floor(), FHigh.Floor()};
    return SolveLinear(0, FConstraint.Offset, FConstraint.Low, FConstraint.High);
  }
  void Next() {
    if (FFlat) {
      FConstraint.Offset += FConstraint.Step;
    } else {
      FLowNegated.Next();
      FHigh.Next();
    }
  }

 private:
  bool FFlat;
  TLinear FConstraint;
  TFloorWalk FLowNegated, FHigh;
};

// The stroke of AddStroke in doubled coordinates, where pixel (x, y) has its centre at (2x, 2y):
// the two discs of radius R around the ends and, between them (the projection strictly inside
// the segment), the band |cross| <= R |B - A|. For an integer cross product that is
// |cross| <= floor(R |B - A|), so every row's span follows from integer square roots and
// divisions.
struct TStroke {
  int128 Ax, Ay, Bx, By, Radius, Dx, Dy, Length2, BandHalf;

  TStroke(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t radius)
      : Ax(ax), Ay(ay), Bx(bx), By(by), Radius(radius), Dx(bx - ax), Dy(by - ay) {
    Length2 = Dx * Dx + Dy * Dy;
    BandHalf = static_cast<int128>(
        FloorSqrtOfProduct(static_cast<uint128>(Radius * Radius), static_cast<uint128>(Length2)));
  }

  // The pixels of row Y in the two discs (empty when From > To).
  TInterval Discs(int64_t Y) const {
    TInterval span{kUnbounded, -kUnbounded};
    const int128 y = int128{2} * Y;
    for (const auto& [cx, cy] : {std::pair{Ax, Ay}, std::pair{Bx, By}}) {
      const int128 rest = Radius * Radius - (y - cy) * (y - cy);
      if (rest < 0) continue;
      const int128 reach = FloorSqrt(static_cast<int64_t>(rest));
      span = Union(span, {-((reach - cx) >> 1), (cx + reach) >> 1});  // ceil and floor of halves
    }
    return span;
  }

  // The band of row Y: 0 < (2x - Ax) Dx + h Dy < |B - A|² and |(2x - Ax) Dy - h Dx| <= BandHalf
  // with h = 2Y - Ay; both constraints move by a fixed step per row.
  TLinear Along(int64_t Y) const {
    return {2 * Dx, (int128{2} * Y - Ay) * Dy - Ax * Dx, 2 * Dy, 1, Length2 - 1};
  }
  TLinear Across(int64_t Y) const {
    return {2 * Dy, -(int128{2} * Y - Ay) * Dx - Ax * Dy, -2 * Dx, -BandHalf, BandHalf};
  }

  static TInterval Union(const TInterval& a, const TInterval& b) {
    if (b.From > b.To) return a;
    if (a.From > a.To) return b;
    return {std::min(a.From, b.From), std::max(a.To, b.To)};
  }
};

}  // namespace

namespace raster_kernels {
constinit TKernelPaths FillPaths(kFillPathInfo);
}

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
    raster_kernels::FillPaths.Select(kFills)(row + X0, row + X1, Paint.Color);
  } else {
    kRunKernels[Paint.Mode](row + X0, row + X1, Paint.Color);
  }
}

void TSpanSet::Merge() {
  const auto before = [](const TSpan& a, const TSpan& b) {
    return a.Y != b.Y ? a.Y < b.Y : a.X0 < b.X0;
  };
  // Most producers add their spans in order already.
  if (!std::is_sorted(FSpans.begin(), FSpans.end(), before))
    std::sort(FSpans.begin(), FSpans.end(), before);
  size_t kept = 0;
  for (const TSpan& span : FSpans) {
    if (kept > 0 && FSpans[kept - 1].Y == span.Y && span.X0 <= FSpans[kept - 1].X1)
      FSpans[kept - 1].X1 = std::max(FSpans[kept - 1].X1, span.X1);
    else
      FSpans[kept++] = span;
  }
  FSpans.resize(kept);
}

std::span<const TSpanSet::TSpan> TSpanSet::Row(int64_t Y) const {
  const auto [first, last] =
      std::equal_range(FSpans.begin(), FSpans.end(), TSpan{Y, 0, 0},
                       [](const TSpan& a, const TSpan& b) { return a.Y < b.Y; });
  return {first, last};
}

void TSpanSet::Paint(const TRasterTarget& Target, const TPaint& Paint) {
  Merge();
  for (const TSpan& span : FSpans) PaintSpan(Target, Paint, span.Y, span.X0, span.X1);
}

void AddStroke(TSpanSet& Spans, TPoint A, TPoint B, int Width, const TRect& Clip) {
  const int64_t shift = Width % 2 == 0 ? 1 : 0;
  const TStroke stroke(2 * int64_t{A.X} - shift, 2 * int64_t{A.Y} - shift, 2 * int64_t{B.X} - shift,
                       2 * int64_t{B.Y} - shift, Width);
  // Rows whose centres 2y lie within the radius of the segment's vertical extent.
  const int128 reachTop = std::min(stroke.Ay, stroke.By) - stroke.Radius;
  const int128 reachBottom = std::max(stroke.Ay, stroke.By) + stroke.Radius;
  const int64_t top = static_cast<int64_t>(std::max<int128>(Clip.Top, -((-reachTop) >> 1)));
  const int64_t bottom =
      static_cast<int64_t>(std::min<int128>(Clip.Bottom, (reachBottom >> 1) + 1));
  // Coordinates below 2^29 and radii below 2^28 keep every term of the band below 2^62.
  const int128 limit = int128{1} << 29;
  const bool walk = stroke.Length2 > 0 && stroke.Radius < limit / 2 &&
                    std::max({stroke.Ax, -stroke.Ax, stroke.Ay, -stroke.Ay, stroke.Bx, -stroke.Bx,
                              stroke.By, -stroke.By}) < limit;
  TLinearWalk along(walk ? stroke.Along(top) : TLinear{}),
      across(walk ? stroke.Across(top) : TLinear{});
  for (int64_t y = top; y < bottom; ++y) {
    TInterval band{1, 0};
    if (walk) {
      band = Intersection(along.Current(), across.Current());
      along.Next();
      across.Next();
    } else if (stroke.Length2 > 0) {
      const TLinear a = stroke.Along(y), c = stroke.Across(y);
      band = Intersection(SolveLinear(a.Slope, a.Offset, a.Low, a.High),
                          SolveLinear(c.Slope, c.Offset, c.Low, c.High));
    }
    const TInterval row = TStroke::Union(stroke.Discs(y), band);
    const int128 from = std::max<int128>(row.From, Clip.Left);
    const int128 to = std::min<int128>(row.To, Clip.Right - 1);
    if (from <= to) Spans.Add(y, static_cast<int64_t>(from), static_cast<int64_t>(to) + 1);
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

// Where an edge crosses the centre line of row Y: the first pixel whose centre lies at or right
// of the crossing X = N / D, ceil(X - 1/2) = ceil((2 N - D) / (2 D)), with N = 2 X0 (Y1 - Y0) +
// (2 (Y - Y0) + 1) (X1 - X0) and D = 2 (Y1 - Y0).
template <class Int>
Int CrossingNumerator(const TEdge& e, int64_t Y) {
  const Int dy = static_cast<Int>(e.Y1 - e.Y0), dx = static_cast<Int>(e.X1 - e.X0);
  const Int n = 2 * static_cast<Int>(e.X0) * dy + (2 * static_cast<Int>(Y - e.Y0) + 1) * dx;
  return 2 * n - 2 * dy;
}

int64_t CrossingPixel(const TEdge& e, int64_t Y) {
  return static_cast<int64_t>(CeilDiv(CrossingNumerator<int128>(e, Y), int128{4} * (e.Y1 - e.Y0)));
}

// The crossing of an edge stepped from row to row without division (coordinates below 2^28, so
// every term fits in 64 bits): the numerator grows by 4 (X1 - X0) per row over the fixed
// denominator 4 (Y1 - Y0), kept as quotient and remainder.
struct TEdgeWalk {
  int64_t Bottom;
  TFloorWalk Crossing;

  TEdgeWalk(const TEdge& e, int64_t Y)
      : Bottom(e.Y1),
        Crossing(CrossingNumerator<int64_t>(e, Y), 4 * (e.X1 - e.X0), 4 * (e.Y1 - e.Y0)) {}
  int64_t Pixel() const { return Crossing.Ceil(); }
  void Step() { Crossing.Next(); }
};

void PaintCrossings(const TRasterTarget& Target, const TPaint& Paint, int64_t Y,
                    std::vector<int64_t>& Crossings) {
  // A row has few crossings: insertion sort.
  for (size_t i = 1; i < Crossings.size(); ++i)
    for (size_t j = i; j > 0 && Crossings[j] < Crossings[j - 1]; --j)
      std::swap(Crossings[j], Crossings[j - 1]);
  for (size_t i = 0; i + 1 < Crossings.size(); i += 2)
    PaintSpan(Target, Paint, Y, Crossings[i], Crossings[i + 1]);
}

}  // namespace

void FillPolygon(const TRasterTarget& Target, const TPaint& Paint, std::span<const TPoint> Points) {
  if (Points.size() < 3 || Target.Empty()) return;
  std::vector<TEdge> edges;
  int64_t largest = 0;
  for (size_t i = 0; i < Points.size(); ++i) {
    const TPoint a = Points[i], b = Points[(i + 1) % Points.size()];
    largest = std::max({largest, std::abs(int64_t{a.X}), std::abs(int64_t{a.Y})});
    if (a.Y != b.Y)
      edges.push_back(a.Y < b.Y ? TEdge{a.X, a.Y, b.X, b.Y} : TEdge{b.X, b.Y, a.X, a.Y});
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Y0 < b.Y0; });
  int64_t bottom = INT64_MIN;
  for (const TEdge& e : edges) bottom = std::max(bottom, e.Y1);
  const int64_t top = std::max<int64_t>(edges.front().Y0, Target.Clip.Top);
  bottom = std::min<int64_t>(bottom, Target.Clip.Bottom);
  std::vector<int64_t> crossings;

  if (largest >= (int64_t{1} << 28)) {  // far coordinates: each crossing on its own, exactly
    for (int64_t y = top; y < bottom; ++y) {
      crossings.clear();
      for (const TEdge& e : edges)
        if (e.Y0 <= y && y < e.Y1) crossings.push_back(CrossingPixel(e, y));
      PaintCrossings(Target, Paint, y, crossings);
    }
    return;
  }
  // The active edges, entered by their top row and left after their bottom one, kept sorted by
  // their crossing: from row to row the order barely changes, so insertion sort is cheap.
  std::vector<TEdgeWalk> active;
  size_t next = 0;
  for (int64_t y = top; y < bottom; ++y) {
    for (; next < edges.size() && edges[next].Y0 <= y; ++next)
      if (edges[next].Y1 > y) active.emplace_back(edges[next], y);
    std::erase_if(active, [y](const TEdgeWalk& w) { return w.Bottom <= y; });
    for (size_t i = 1; i < active.size(); ++i)
      for (size_t j = i; j > 0 && active[j].Pixel() < active[j - 1].Pixel(); --j)
        std::swap(active[j], active[j - 1]);
    for (size_t i = 0; i + 1 < active.size(); i += 2)
      PaintSpan(Target, Paint, y, active[i].Pixel(), active[i + 1].Pixel());
    for (TEdgeWalk& walk : active) walk.Step();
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
